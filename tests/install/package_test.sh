#!/usr/bin/env bash
# package_test.sh BUILD_DIR: builds the Debian package and checks what it declares and holds.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb="$(ls "$work"/out/*.deb | head -n 1)"
[ -n "$deb" ] || { echo "FAIL: no package built" >&2; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libxlsxwriter libinih qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || { echo "FAIL: Depends lacks $lib: $depends" >&2; exit 1; }
done

# apt resolves every declared dependency (simulated: nothing is installed on this machine).
apt-get install -s -y "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; echo "FAIL: apt cannot install the package" >&2; exit 1; }

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/vorpanel usr/bin/vorpanel-cli usr/share/vorpanel/lang.ini \
         usr/share/applications/vorpanel.desktop; do
    [ -e "$work/root/$f" ] || { echo "FAIL: package lacks $f" >&2; exit 1; }
done
"$work/root/usr/bin/vorpanel-cli" --help >/dev/null
echo "package $(basename "$deb") depends on: $depends"
echo "1 passed, 0 failed"
