#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillet on the sample project.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
QUILLET_BUILD_TARGETS="Quillet quillet_resources" bash "$root/scripts/build.sh"
build="${QUILLET_BUILD_DIR:-$root/build}"
sample_project="$(bash "$root/scripts/sample-project.sh" "$build")"
if [ -n "$sample_project" ]; then
  exec "$build/bin/Quillet" "$sample_project"
else
  exec "$build/bin/Quillet"
fi
