#!/usr/bin/env bash
# The Windows build: builds the wizard and its Windows test programs with MinGW-w64 and Qt for
# Windows into build-win, runs the Windows tests under wine offscreen (one wineserver of the
# build's own for the whole run) and makes build-win/FiscalWizard-<version>-win64.zip.
#
#   WIN_TOOLCHAIN    the toolchain folder (default ../shared/toolchains/windows beside the repository);
#                    without it the script says so and ends with success ("skipped")
#   WIN_BUILD_DIR    the build folder (build-win)
#   WIN_BOTH_MODELS  1: the route suite in both apartment models of the COM double; otherwise in
#                    the free-threaded one only (enough for CI; the binding's table covers both)
#   Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain="${WIN_TOOLCHAIN:-../shared/toolchains/windows}"
if [ ! -x "$toolchain/install.sh" ]; then
  echo "windows.sh: no Windows toolchain in $toolchain (set WIN_TOOLCHAIN to its folder): skipped"
  exit 0
fi
build_dir="${WIN_BUILD_DIR:-build-win}"
models="free"
[ "${WIN_BOTH_MODELS:-0}" = 1 ] && models="free;apartment"

# The packages and Qt for Windows; the last line printed is the CMake arguments.
cmake_args=$("$toolchain/install.sh" | tail -n 1)
# Release without debug information at -O1: the tests run it, and it builds in half the time of -O3.
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja $cmake_args -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  "-DWIZARD_COM_MODELS=$models" >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}" \
  --target FiscalWizard test_windows_binding test_windows_routes test_windows_program windows_zip

# One wineserver for every program (each would otherwise pay wine's start-up), in a prefix of the
# build's own; no X display: every program runs offscreen.
WINEPREFIX="$(cd "$build_dir" && pwd)/wine"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEQT_QPA_PLATFORM=offscreen
unset DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wine cmd /c exit >/dev/null 2>&1
ctest --test-dir "$build_dir" --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
ls "$(cd "$build_dir" && pwd)"/FiscalWizard-*-win64.zip
