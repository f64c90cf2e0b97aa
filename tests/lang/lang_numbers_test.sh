#!/usr/bin/env bash
# Every language text number read in src/ is in every section of data/lang.ini; and the check
# sees a number that one section lacks.
set -euo pipefail
root="$1"
script="$root/scripts/check-lang-numbers.py"
python3 "$script" "$root"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src" "$scratch/data"
printf 'std::string t = texts.text(401);\n' > "$scratch/src/a.cpp"
printf '[Polski]\r\n401=Port\r\n[English]\r\n400=Port\r\n' > "$scratch/data/lang.ini"
if python3 "$script" "$scratch" 2> "$scratch/err"; then
    echo "a section without number 401 passed the check" >&2
    exit 1
fi
grep -q '^\[English\] lacks 401 (src/a.cpp)' "$scratch/err"
! grep -q 'Polski' "$scratch/err"
