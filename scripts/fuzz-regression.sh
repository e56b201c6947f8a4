#!/usr/bin/env bash
# Runs every fuzz target in the given folder (default build-sanitize/fuzz) once over each input of
# fuzz/corpus/<target>/ and fuzz/crashes/<target>/, without fuzzing further. Fails on the first
# crash, leak, hang or sanitizer finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin=${1:-build-sanitize/fuzz}
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"

targets=0 inputs=0
for target in "$bin"/*_fuzzer; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    dirs=()
    for d in fuzz/corpus/"$name" fuzz/crashes/"$name"; do
        [ -d "$d" ] && dirs+=("$d")
    done
    if [ ${#dirs[@]} -eq 0 ]; then
        echo "fuzz regression: $name has no corpus (fuzz/corpus/$name)" >&2
        exit 1
    fi
    count=$(find "${dirs[@]}" -type f | wc -l)
    echo "fuzz regression: $name over $count inputs"
    # -runs=0 runs the inputs already there and stops.
    (cd "$(dirname "$target")" && "./$name" -runs=0 -timeout=30 -rss_limit_mb=4096 \
        "${dirs[@]/#/$root/}" >"$name.log" 2>&1) || {
        tail -n 60 "$(dirname "$target")/$name.log" >&2
        echo "fuzz regression: $name FAILED" >&2
        exit 1
    }
    targets=$((targets + 1))
    inputs=$((inputs + count))
done
if [ "$targets" -eq 0 ]; then
    echo "fuzz regression: no fuzz targets in $bin" >&2
    exit 1
fi
echo "fuzz regression: $targets targets, $inputs inputs, no finding"
