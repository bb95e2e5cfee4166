#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitizers/
# and runs the whole suite as scripts/test.sh does (same private folders, data sources and
# PostgreSQL server); arguments go to ctest. Too slow for CI: run it before handing in C++ work.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export QUILLET_BUILD_DIR="${QUILLET_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
export QUILLET_CMAKE_ARGS="-DQUILLET_SANITIZE=address,undefined -DQUILLET_BENCH=OFF"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The CSV import's PostgreSQL cases pass, but at their exit GCC 12's leak tracer crashes while
# walking psqlODBC's thread-local block (a fault of the tracer, not a leak): those processes run
# without the leak check, every other one with it. ctest names a parameterised case with its
# parameter after a blank ("…/OdbcPostgres  # GetParam() = …"), hence the blank in the pattern.
export QUILLET_TESTS_WITHOUT_LEAK_CHECK='CsvImport\..*/OdbcPostgres( |$)'
exec bash "$root/scripts/test.sh" "$@"
