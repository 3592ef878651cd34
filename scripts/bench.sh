#!/usr/bin/env bash
# Runs every benchmark of bench/ in its short mode (a few samples, at a quick time scale), so
# that one that stops working fails CI; the figures are printed, not judged. Needs the build of
# scripts/test.sh (BUILD_DIR, build unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake --build "$build_dir" --parallel "$(nproc)"

# The short mode of each benchmark; a benchmark without one here fails the run.
declare -A short=(
  [StartupBenchmark]="--pairs 3"
  [SearchBenchmark]="--ports 4 --scale 0.05"
)
failed=0
for source in bench/*Benchmark.cpp; do
  name="$(basename "$source" .cpp)"
  if [ -z "${short[$name]:-}" ]; then
    echo "bench.sh: $name has no short mode here" >&2
    failed=1
    continue
  fi
  echo "== $name ${short[$name]}"
  # shellcheck disable=SC2086
  if ! timeout 300 "$build_dir/$name" ${short[$name]}; then
    echo "bench.sh: $name failed" >&2
    failed=1
  fi
done
exit "$failed"
