#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent and non-interactive: packages already present are not fetched again.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-image-formats-plugins
    qt6-translations-l10n
    libgl-dev
    libinih-dev zlib1g-dev libxlsxwriter-dev
    libsqlite3-dev libpq-dev postgresql
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    fonts-dejavu-core poppler-utils python3 python3-openpyxl libreoffice-calc-nogui
    xvfb xauth desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
