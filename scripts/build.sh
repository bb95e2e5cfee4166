#!/usr/bin/env bash
# Configures and builds Quillet, its tests and benchmarks in build/ (Release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# QUILLET_BUILD_TARGETS="a b" builds only those targets (a quicker loop while working on one piece).
targets=()
for t in ${QUILLET_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" "$@"
