#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/vorpanel-cli share/applications/vorpanel.desktop \
         share/metainfo/com.omberly.Vorpanel.metainfo.xml \
         share/icons/hicolor/scalable/apps/vorpanel.svg share/vorpanel/lang.ini; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done

desktop-file-validate "$prefix/share/applications/vorpanel.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.omberly.Vorpanel.metainfo.xml"

capture="$(ls "$source"/tests/data/captures/*fst*.txt 2>/dev/null | head -n 1 || true)"
[ -n "$capture" ] || fail "no FST capture under tests/data/captures"
out="$("$prefix/bin/vorpanel-cli" records --grammar fst "$capture")"
records="$(grep -c '"event":"record"' <<<"$out" || true)"
[ "$records" -ge 1 ] || fail "the installed vorpanel-cli read no record from $(basename "$capture")"
echo "installed vorpanel-cli read $records records from $(basename "$capture")"

# The installed program finds its language file in share/vorpanel.
"$prefix/bin/vorpanel-cli" table --lang Slovensky --csv "$prefix/table.csv" "$capture"
rows="$(wc -l <"$prefix/table.csv")"
[ "$rows" -eq $((records + 1)) ] || fail "table.csv has $rows lines for $records records"
head -c 200 "$prefix/table.csv" | grep -q '^"*[A-Za-z]' || fail "table.csv has no header row"
echo "1 passed, 0 failed"
