#!/usr/bin/env bash
# Installs what the build, the tests and the package checks need on Debian 12, then configures
# and builds (--packages-only: installs and stops there).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libqt6xml6
          qt6-qpa-plugins libgl-dev libgtest-dev libgmock-dev googletest
          fonts-liberation fonts-dejavu-core libxml2-utils clang libclang-rt-14-dev
          qt6-translations-l10n desktop-file-utils appstream lintian poppler-utils xvfb man-db file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

[ "${1:-}" = "--packages-only" ] && exit 0

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
