#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program (e.g. --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/src/app/tavrin "$@"
