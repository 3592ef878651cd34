#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (g++) into build-asan
# and runs the tests there. Arguments go to ctest (for example -R 'BenchFile|Routes').
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${ASAN_BUILD_DIR:-build-asan}"
# -O1 -g1, as the sanitizers advise: a third less compile time than -O2 -g, lines still in reports.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIZARD_ASAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build "$build_dir" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Any report fails the test that caused it. Leaks are checked at exit against scripts/lsan.supp,
# which names the few that Qt itself leaves behind and nothing of ours; Qt is built without
# frame pointers, so the allocations' stacks are taken the slow way, a few frames deep, for
# those names to be seen.
export ASAN_OPTIONS="detect_leaks=1 fast_unwind_on_malloc=0 malloc_context_size=10 strict_string_checks=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
