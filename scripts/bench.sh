#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them (not part of CI) and prints
# each figure that has a goal (bench/goals.tsv) beside it. Arguments go to
# every benchmark program, e.g. --benchmark_repetitions=2. Exits non-zero
# when a program fails or a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEROVANE_BUILD_TESTS=OFF \
  -DMEROVANE_BUILD_BENCH=ON
cmake --build build/bench -j "$(nproc)"

results=build/bench/results
rm -rf "$results"
mkdir -p "$results"
failed=()
for b in build/bench/bench/*_bench; do
  [[ -x $b ]] || continue
  name=$(basename "$b")
  if ! QT_QPA_PLATFORM=offscreen "$b" --benchmark_out="$results/$name.json" \
      --benchmark_out_format=json "$@"; then
    failed+=("$name")
  fi
done

# Start-up to the first painted frame, as a user starts the program.
if ! STARTUP_JSON="$results/startup.json" ./scripts/startup_bench.sh build/bench/gui/merovane; then
  failed+=(startup)
fi

echo
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
./scripts/bench_report.py bench/goals.tsv "$results" || status=1
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  status=1
fi
exit "$status"
