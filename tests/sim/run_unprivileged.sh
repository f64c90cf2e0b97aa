#!/usr/bin/env bash
# Runs the simulator tests, and the device link's cases against the simulator and on
# pseudo-terminals, once as an unprivileged user. Root passes the exclusive hold that the
# link takes on its line, so a run as root alone would not show what a user meets (for
# example a simulator that cannot look at a line the console holds).
# Usage: run_unprivileged.sh <sim_tests> <devicelink_link_tests> <vorpanel-sim>
set -euo pipefail
if [ "$#" -ne 3 ]; then
    echo "usage: $0 <sim_tests> <devicelink_link_tests> <vorpanel-sim>" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the ordinary run of these tests is already unprivileged"
    exit 77
fi
user=nobody
# Copies where that user may run them: the build tree may sit in a folder closed to it.
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$1" "$2" "$3" "$dir/"
chmod 755 "$dir"
chmod 755 "$dir"/*
cd "$dir"
runuser -u "$user" -- env TMPDIR=/tmp VORPANEL_SIM_PROGRAM="$dir/$(basename "$3")" \
    "./$(basename "$1")"
runuser -u "$user" -- env TMPDIR=/tmp \
    "./$(basename "$2")" --gtest_filter='SimLink.*:PtyLink.*'
