#!/usr/bin/env bash
# Builds everything with ThreadSanitizer into build-tsan and runs the tests there.
# Arguments go to ctest (for example -R 'TThreads|SearchDevice').
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build-tsan}"
# -O1 -g1, as the sanitizers advise: a third less compile time than -O2 -g, lines still in reports.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIZARD_TSAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build "$build_dir" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Any report of a data race fails the test that caused it. A test that starts a program
# (QProcess, pdftotext reading a PDF back) forks while threads run; the child only executes
# the program, so the sanitizer may let it go on (die_after_fork=0).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# Recent kernels randomise mappings more than this sanitizer accepts; run without that when
# the platform allows it.
run=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
