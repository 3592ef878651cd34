#!/usr/bin/env bash
# Builds the Debian package of the wizard with CPack: a release build with Debian's own
# compiler and linker flags (dpkg-buildflags, hardening on) in build-deb, without the tests.
# Prints the path of the .deb; install it with `sudo apt install ./<file>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --packages-only

build_dir="${DEB_BUILD_DIR:-build-deb}"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$(cd "$build_dir" && pwd)"/fiscal-wizard_*.deb
