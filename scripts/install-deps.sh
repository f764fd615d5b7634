#!/usr/bin/env bash
# Installs the Debian packages TALLUX needs to build, run and test, where missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev qt6-translations-l10n
  libgtest-dev googletest libbenchmark-dev libsqlite3-dev
  libxml2-dev libxml2-utils
  libarchive-dev libdeflate-dev
  # SHA-256 of the backups
  nettle-dev
  libxlsxwriter-dev python3-openpyxl
  xvfb xauth x11-apps imagemagick poppler-utils
  fonts-liberation fonts-liberation2 fonts-dejavu-core
  cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev socat
  locales
  dpkg-dev lintian desktop-file-utils
  libqrencode-dev zbar-tools
  # lrelease: Swedish texts for Qt's print dialogs
  qt6-l10n-tools
  clang-16 libclang-rt-16-dev
  # the start benchmark: the shipped program's first paint, seen through XDamage
  libxcb-damage0-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installerar: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
