#!/usr/bin/env bash
# Builds the tests and the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-sanitize/, runs every test there, then runs each fuzz target over its
# corpus and the inputs that once crashed it. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_FUZZ=ON -DTAVRIN_BUILD_BENCH=OFF "$@"
cmake --build build-sanitize --parallel "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
(cd build-sanitize && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)

bash scripts/fuzz-regression.sh build-sanitize/fuzz
