#!/usr/bin/env bash
# Retakes the pictures in docs/screenshots: the screenshots test under Xvfb (real fonts and
# a real window system), once at 100 % and once at 200 % (QT_SCALE_FACTOR=2).
#   scripts/take-screenshots.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j"${JOBS:-2}" --target console_screenshots_test
out="$PWD/docs/screenshots"
mkdir -p "$out"
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
for scale in 1 2; do
    XDG_CONFIG_HOME="$config/config" XDG_DATA_HOME="$config/data" XDG_RUNTIME_DIR="$config" \
        VORPANEL_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
        xvfb-run -a -s "-screen 0 1920x1200x24" "$build/tests/console/console_screenshots_test"
done
ls -l "$out"
