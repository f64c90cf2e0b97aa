#!/usr/bin/env bash
# layers_test.sh SOURCE_DIR
# The include check passes on the source tree, and on small trees of its own it refuses each
# kind of fault: an include up the layers, one beside, Qt in a Qt-free folder, an unknown folder.
set -euo pipefail
source="$1"
check="$source/scripts/check-layers.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$check" "$source" || fail "the source tree has includes against the layers"

# tree NAME FILE LINE: a tree whose only file FILE holds LINE.
tree() {
    mkdir -p "$work/$1/src" "$work/$1/sim" "$(dirname "$work/$1/$2")"
    printf '%s\n' "$3" >"$work/$1/$2"
}
expect() { # expect pass|fail NAME [MESSAGE]
    local out rc=0
    out="$(python3 "$check" "$work/$2" 2>&1)" || rc=$?
    case "$1" in
        pass) [ "$rc" -eq 0 ] || fail "$2: refused: $out" ;;
        fail) [ "$rc" -eq 1 ] || fail "$2: not refused (exit $rc)"
              grep -qF -- "$3" <<<"$out" || fail "$2: says '$out', not '$3'" ;;
    esac
}

tree down src/lang/texts.cpp '#include "platform/cp1250.h"'
expect pass down
tree logic_down src/console/logic/rows.cpp '#include "devicelink/parser.h"'
expect pass logic_down
tree up src/tools/dialog.cpp '#include "console/formmain.h"'
expect fail up 'tools includes "console/formmain.h" from console, which is above it'
tree core_up src/platform/serial.cpp '#include "devicelink/parser.h"'
expect fail core_up 'from devicelink, which is above it'
tree beside src/devicelink/reader.cpp '#include "lang/langfile.h"'
expect fail beside 'from lang, which is beside it'
tree qt_up src/platform/qt/codec.cpp '#include "console/logic/settings.h"'
expect fail qt_up 'platform/qt includes "console/logic/settings.h" from console/logic, which is above it'
tree qt src/console/logic/page.cpp '#include <QString>'
expect fail qt 'console/logic is Qt-free but includes <QString>'
tree unknown src/gadgets/gadget.cpp '#include "platform/cp1250.h"'
expect fail unknown 'its folder is not in the layer list'
echo "layers: all cases as expected"
