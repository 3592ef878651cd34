#!/usr/bin/env bash
# Renders every page of the wizard and the driver-settings dialog offscreen on the default
# bench, with the fonts of the tests, into docs/images/ (or the folder given as the first
# argument): one PNG a page, named by its class. Fails when a page cannot be shown.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images}"
./scripts/setup.sh
mkdir -p "$out"
SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  "${BUILD_DIR:-build}/tests/screenshots/screenshots" --gtest_brief=1
echo "screenshots.sh: pictures in $out"
