#!/usr/bin/env bash
# Builds Vorpanel and runs every test:
#   1. the normal build: all tests (core, threaded, gui);
#   2. AddressSanitizer + UndefinedBehaviorSanitizer: all tests;
#   3. ThreadSanitizer: the Qt-free threaded tests;
#   4. libFuzzer: each fuzz target for FUZZ_SECONDS (default 60) under ASan + UBSan.
# Options: --quick (step 1 only), --no-fuzz, --no-sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

quick=0 fuzz=1 sanitizers=1
for arg in "$@"; do
    case "$arg" in
        --quick) quick=1 ;;
        --no-fuzz) fuzz=0 ;;
        --no-sanitizers) sanitizers=0 ;;
        *) echo "usage: $0 [--quick] [--no-fuzz] [--no-sanitizers]" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
jobs="${JOBS:-2}"
export CTEST_OUTPUT_ON_FAILURE=1

step() { echo; echo "=== $*"; }

step "includes point down the layers"
python3 scripts/check-layers.py

step "build and test (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --timeout 600

if [ "$quick" -eq 1 ]; then
    exit 0
fi

if [ "$sanitizers" -eq 1 ]; then
    step "AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORPANEL_SANITIZE=address \
        -DVORPANEL_BENCH=OFF >/dev/null
    cmake --build build-asan -j"$jobs"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir build-asan -LE install -j"$jobs" --timeout 900

    step "ThreadSanitizer on the threaded core tests (build-tsan/)"
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVORPANEL_SANITIZE=thread \
        -DVORPANEL_GUI=OFF -DVORPANEL_BENCH=OFF >/dev/null
    cmake --build build-tsan -j"$jobs"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        ctest --test-dir build-tsan -L threaded -j"$jobs" --timeout 900
fi

if [ "$fuzz" -eq 1 ]; then
    step "libFuzzer targets, ${FUZZ_SECONDS:-60} s each (build-fuzz/)"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVORPANEL_SANITIZE=address -DVORPANEL_FUZZ=ON -DVORPANEL_GUI=OFF \
        -DVORPANEL_TESTS=OFF -DVORPANEL_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs"
    scripts/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-60}"
fi

step "all tests passed"
