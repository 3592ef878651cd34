#!/usr/bin/env bash
# Builds the Debian package of the wizard with CPack: a release build with Debian's own
# compiler and linker flags (dpkg-buildflags, hardening on) in build-deb (DEB_BUILD_DIR), without
# the tests. Prints the path of the .deb; install it with `sudo apt install ./<file>.deb`.
#
# Reproducible: SOURCE_DATE_EPOCH (the last commit's time unless set) gives every date and file
# time in the package, and the compiler writes the source and build folders as "." and "build",
# so two builds of one commit, in any folders, give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --packages-only

build_dir="${DEB_BUILD_DIR:-build-deb}"
mkdir -p "$build_dir"
build_abs="$(cd "$build_dir" && pwd)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
# The last map that matches is used: the build folder's may lie inside the source folder.
cxxflags+=" -ffile-prefix-map=$PWD=. -ffile-prefix-map=$build_abs=build"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
(cd "$build_dir" && rm -f fiscal-wizard_*.deb && cpack -G DEB >/dev/null)
ls "$build_abs"/fiscal-wizard_*.deb
