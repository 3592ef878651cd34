#!/usr/bin/env bash
# Builds the fuzz targets of the parameter file reader, the ОФД template loader, the bench file
# reader and the serial port list with clang, libFuzzer, AddressSanitizer and clang's
# UndefinedBehaviorSanitizer in a build directory of their own, and runs each for a bounded
# time. Fails on a crash, a hang, a leak or a sanitizer report; the input that caused it is
# kept in <build dir>/fuzz-artifacts. FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done

# -O1 -g1, as for the sanitizer suites: less compile time, lines still in reports.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DWIZARD_FUZZ=ON
targets=(param_file ofd_template bench_json port_list)
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build_dir/fuzz-artifacts"
for target in "${targets[@]}"; do
  corpus="$build_dir/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds} s"
  # Inputs far beyond libFuzzer's default 4 KB: the length and nesting limits are reached.
  "$build_dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-artifacts/$target-" \
    "$corpus" "tests/fuzz/seeds/$target"
done
echo "fuzz.sh: no crash, hang or sanitizer report"
