#!/usr/bin/env bash
# Configures and builds Quillet, its tests and benchmarks in build/ (Release), or in
# $QUILLET_BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
# QUILLET_CMAKE_ARGS adds settings of an instrumented build (scripts/test-sanitizers.sh, fuzz.sh).
read -ra extra_args <<< "${QUILLET_CMAKE_ARGS:-}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${extra_args[@]}" >/dev/null
# Qt's moc step of an existing build folder can miss a header that appeared since the last
# build; when the set of headers changed, let it scan everything again.
headers_now="$(cd "$root" && find Source Tests bench -name '*.h' 2>/dev/null | sort | md5sum)"
if [ "$(cat "$build/.quillet-headers" 2>/dev/null)" != "$headers_now" ]; then
  find "$build" -maxdepth 2 -type d -name '*_autogen' -exec rm -rf {} + 2>/dev/null || true
  printf '%s' "$headers_now" > "$build/.quillet-headers"
fi
# QUILLET_BUILD_TARGETS="a b" builds only those targets (a quicker loop while working on one piece).
targets=()
for t in ${QUILLET_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" "$@"
