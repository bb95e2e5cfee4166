#!/usr/bin/env bash
# Builds the fuzz targets of Tests/fuzz with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for a bounded time from its saved
# corpus, one process per target, going on after a crash so that one run lists every fault.
# New inputs and crashes land in a scratch folder (printed at the end): minimise the ones worth
# keeping into Tests/fuzz/corpus/<target>/, where every test run replays them.
# Usage: bash scripts/fuzz.sh [seconds per target] [target ...]   (targets: fuzz_sql_parser ...)
# Needs clang and its runtimes (Debian: clang, libclang-rt-14-dev); not part of CI.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: install clang and libclang-rt-14-dev to fuzz" >&2
  exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/Tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export QUILLET_BUILD_DIR="${QUILLET_FUZZ_BUILD_DIR:-$root/build-fuzz}"
export QUILLET_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
-DQUILLET_SANITIZE=address,undefined -DQUILLET_FUZZERS=ON -DQUILLET_BENCH=OFF"
QUILLET_BUILD_TARGETS="${targets[*]}" bash "$root/scripts/build.sh"

work="$(mktemp -d /tmp/quillet-fuzz-XXXXXX)"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/new"
  echo "== $t (${seconds} s)"
  (cd "$work/$t" && "$QUILLET_BUILD_DIR/fuzz/$t" -fork=1 -ignore_crashes=1 -max_len=4096 \
      -rss_limit_mb=4096 -max_total_time="$seconds" -artifact_prefix="$work/$t/" \
      "$work/$t/new" "$root/Tests/fuzz/corpus/$t" > "$work/$t/log" 2>&1) || true
  grep -E "^#[0-9]+: cov|DONE" "$work/$t/log" | tail -1 || true
  crashes=$(find "$work/$t" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "   new inputs: $(find "$work/$t/new" -type f | wc -l), faults: $crashes"
done
echo "scratch folder: $work"
