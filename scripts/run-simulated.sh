#!/usr/bin/env bash
# Starts the console on a simulated instrument, so it can be tried without hardware:
# vorpanel-sim plays the instrument on a pseudo-terminal, the console gets a settings
# folder of its own in which COM1 is bound to that terminal and the mode is the
# instrument's, and the simulator is stopped when the console exits.
#   scripts/run-simulated.sh fst      [vorpanel-sim options]  "FST - Pamięć", memory downloads
#   scripts/run-simulated.sh fst-test [vorpanel-sim options]  "FST - Test", FST test printouts
#   scripts/run-simulated.sh iv       [vorpanel-sim options]  "ASIV", IV printouts
# The simulated FST announces itself again after each download, as if the operator asked
# for the memory once more; SIM_INTERVAL (ms, default 5000) sets how long it waits.
# BUILD_DIR (default build) names the build folder; RECORDS (default 200) the FST tests.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-fst}"
[ $# -gt 0 ] && shift
build="${BUILD_DIR:-build}"
sim="$build/sim/vorpanel-sim"
app="$build/src/app/vorpanel"

case "$mode" in
    fst) sim_args=(--fst --records "${RECORDS:-200}"); mode_value=1 ;;
    fst-test) sim_args=(--fst --test-mode); mode_value=2 ;;
    iv) sim_args=(--iv); mode_value=0 ;;
    *) echo "usage: $0 fst|fst-test|iv [vorpanel-sim options]" >&2; exit 2 ;;
esac
sim_args+=(--interval "${SIM_INTERVAL:-5000}")
for program in "$sim" "$app"; do
    if [ ! -x "$program" ]; then
        echo "$program is not built; run ./run.sh or cmake --build $build first." >&2
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/vorpanel-sim.XXXXXX")"
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints the terminal's device path on its first line.
"$sim" "${sim_args[@]}" "$@" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
device=""
for _ in $(seq 100); do
    if [ -s "$work/sim.out" ]; then
        device="$(head -n 1 "$work/sim.out")"
        [ -n "$device" ] && break
    fi
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ -z "$device" ] || [ ! -e "$device" ]; then
    echo "The simulator did not start:" >&2
    cat "$work/sim.err" >&2
    exit 1
fi
echo "Simulated $mode instrument on $device (COM1)."

# The console's settings (QSettings "Omberly"/"Vorpanel" in its own XDG_CONFIG_HOME):
# COM1 in the instrument's mode, COM1 bound to the terminal. The operator's own settings
# are not touched.
mkdir -p "$work/config/Omberly"
cat >"$work/config/Omberly/Vorpanel.conf" <<CONF
[General]
CommPort=0
FST=$mode_value

[Ports]
COM1=$device
CONF

status=0
XDG_CONFIG_HOME="$work/config" "$app" || status=$?
exit "$status"
