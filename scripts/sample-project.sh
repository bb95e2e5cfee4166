#!/usr/bin/env bash
# Prints the path of the sample project, making it when it is missing. Until projects can be
# made, prints nothing.
set -euo pipefail
exit 0
