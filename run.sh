#!/usr/bin/env bash
# Builds Vorpanel and starts the console.
#   ./run.sh                  the console on the configured serial port
#   ./run.sh --simulate fst   the console on a simulated AlcoSensor FST (also: iv)
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-2}"

if [ ! -x build/src/app/vorpanel ]; then
    echo "The core and its command line are built (build/src/cli/vorpanel-cli); the console window is not part of this build yet."
    exit 0
fi

if [ "${1:-}" = "--simulate" ]; then
    exec scripts/run-simulated.sh "${2:-fst}"
fi
exec build/src/app/vorpanel "$@"
