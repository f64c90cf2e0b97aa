#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, starting from its seed corpus
# (fuzz/corpus/<target>/) when there is one. Usage: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build="$1" seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
ran=0
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    dict=()
    [ -f "$root/fuzz/$name.dict" ] && dict=("-dict=$root/fuzz/$name.dict")
    echo "--- $name for $seconds s"
    ASAN_OPTIONS="detect_leaks=1" "$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 "${dict[@]}" \
        "$work/corpus" "${seeds[@]}" 2>"$work/log.txt" || {
        tail -n 60 "$work/log.txt"
        echo "fuzz target $name found a failure" >&2
        exit 1
    }
    grep -E '^stat::number_of_executed_units' "$work/log.txt" || true
    ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
