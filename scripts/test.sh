#!/usr/bin/env bash
# Sets up, builds and runs every test; needs no display. Then builds the tests again with the
# sanitizers and runs them, and runs the fuzz targets over their corpora (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
bash scripts/sanitize.sh
