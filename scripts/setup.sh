#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: only missing packages are fetched. Runs as root (or via sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-webengine-dev qt6-multimedia-dev qt6-serialport-dev
  libpugixml-dev libxlsxwriter-dev libboost-dev libssl-dev libcpp-httplib-dev libsqlite3-dev libpq-dev libsodium-dev
  postgresql sqlite3 clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick fonts-noto-cjk libgl-dev
  espeak-ng sox socat curl qt6-translations-l10n
  libsystemd-dev dpkg-dev file lintian help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
