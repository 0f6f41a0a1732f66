#!/usr/bin/env bash
# Installs the Debian packages Varnock needs to build, run and test; only the missing ones.
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools
          libqt6sql6-sqlite libqt6sql6-psql libpq-dev libgl-dev libsodium-dev libzint-dev libbenchmark-dev
          libsqlite3-dev xvfb xauth fonts-liberation2)
# "--test": also what the report tests read their PDFs back with, the X platform the display
# checks run on under Xvfb (windows measured in the real fonts), what looks at a display's
# windows (xwininfo), and the PostgreSQL server the suite runs a second time on.
if [ "${1:-}" = "--test" ]; then
    packages+=(poppler-utils zbar-tools qt6-qpa-plugins x11-utils postgresql)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
