#!/usr/bin/env bash
# Checks what the build installs: installs it into a scratch folder (DESTDIR), validates the
# menu entry, the AppStream metadata and the manual page there, looks for every icon size and
# for the print module in the package's library folder (the program itself does not link the
# print support), makes the Debian package from the same build with CPack and checks it with
# lintian (an error fails). Then builds the package to ship twice (scripts/package.sh, in two fresh folders) and
# compares the two: they must be the same bytes. Run after scripts/setup.sh or test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch" cmake --install "$build_dir" --prefix /usr >/dev/null
test -x "$scratch/usr/bin/FiscalWizard"
modules="$(find "$scratch/usr/lib" -path '*/fiscal-wizard/fiscalwizard-print.so')"
if [ "$(echo "$modules" | grep -c .)" != 1 ] || ! readelf -d "$modules" | grep -q 'libQt6PrintSupport'; then
  echo "check-install.sh: no print module in /usr/lib/.../fiscal-wizard: $modules" >&2
  exit 1
fi
if readelf -d "$scratch/usr/bin/FiscalWizard" | grep -q 'PrintSupport'; then
  echo "check-install.sh: the program links the print support itself" >&2
  exit 1
fi
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
  icon="$scratch/usr/share/icons/hicolor/${size}x${size}/apps/example.fiscalwizard.FiscalWizard.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || { file "$icon" >&2; exit 1; }
done
test -s "$scratch/usr/share/icons/hicolor/scalable/apps/example.fiscalwizard.FiscalWizard.svg"
# The manual page formats without a warning.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/usr/share/man/man1/FiscalWizard.1.gz" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
(cd "$build_dir" && cpack -G DEB -B "$scratch/package" >/dev/null)
lintian --fail-on error "$scratch"/package/*.deb

# Reproducible: the same commit built twice, in two folders, gives the same package.
debs=()
for n in 1 2; do
  debs+=("$(DEB_BUILD_DIR="$scratch/deb-$n" ./scripts/package.sh | tail -n 1)")
done
if ! cmp "${debs[0]}" "${debs[1]}"; then
  echo "check-install.sh: two builds of one commit gave different packages" >&2
  for deb in "${debs[@]}"; do
    ar tv "$deb" >&2
    dpkg-deb --contents "$deb" >"$deb.contents"
  done
  diff "${debs[0]}.contents" "${debs[1]}.contents" >&2 || true
  command -v diffoscope >/dev/null && diffoscope "${debs[0]}" "${debs[1]}" >&2
  exit 1
fi
lintian --fail-on error "${debs[0]}"
echo "check-install.sh: install, menu entry, AppStream metadata, manual page and package are sound;" \
  "two builds of the package are the same bytes"
