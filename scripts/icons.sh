#!/usr/bin/env bash
# Makes the program's PNG icons, at every size the hicolor theme asks for, from the one SVG
# (data/icons/scalable) with rsvg-convert (librsvg2-bin). The PNGs are committed, so the build
# needs no SVG renderer; run this after changing the SVG and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v rsvg-convert >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q librsvg2-bin
fi
id=example.fiscalwizard.FiscalWizard
svg="data/icons/scalable/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "data/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$svg" \
    --output "data/icons/${size}x${size}/$id.png"
done
echo "icons.sh: data/icons/<size>/$id.png written"
