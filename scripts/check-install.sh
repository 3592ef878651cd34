#!/usr/bin/env bash
# Checks what the build installs: installs it into a scratch folder (DESTDIR), validates the
# menu entry and the AppStream metadata there, makes the Debian package from the same build with
# CPack and checks it with lintian (an error fails). Run after scripts/setup.sh or test.sh.
# scripts/package.sh makes the package to ship, with Debian's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch" cmake --install "$build_dir" --prefix /usr >/dev/null
test -x "$scratch/usr/bin/FiscalWizard"
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
(cd "$build_dir" && cpack -G DEB -B "$scratch/package" >/dev/null)
lintian --fail-on error "$scratch"/package/*.deb
echo "check-install.sh: install, menu entry, AppStream metadata and package are sound"
