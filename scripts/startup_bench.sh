#!/usr/bin/env bash
# Start-up to the first painted frame of built programs, under Xvfb:
#   scripts/startup_bench.sh [PROGRAM...]   (default build/rel/gui/merovane)
# RUNS=N (default 10) starts of each program, taken in turn so that programs
# compared share the machine's load. Preloads bench/startup/first_frame_probe.c,
# which marks the loader's end, main, QApplication's constructor, the X
# connection, the event loop and the first frame put on the screen (ms from
# just before the start); prints each run, then per program the medians and
# the load. Every start finds a fresh settings folder, as on a first start.
# IDLE=1 then starts the first program once more, leaves it 5 s and prints
# the CPU ticks it used in its last 4 s and its resident memory.
# STARTUP_JSON=FILE writes the first program's medians there as Google
# Benchmark JSON (one "benchmark" per mark), for scripts/bench_report.py.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# > 0)) || set -- build/rel/gui/merovane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/probe.so" bench/startup/first_frame_probe.c -ldl

export STARTUP_RUNS=${RUNS:-10} STARTUP_WORK=$work IDLE=${IDLE:-0}
export STARTUP_PROGRAMS="$*"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -euo pipefail
  read -r -a programs <<< "$STARTUP_PROGRAMS"
  fresh_home() {
    rm -rf "$STARTUP_WORK/home"
    mkdir -p "$STARTUP_WORK/home/.config"
    export HOME=$STARTUP_WORK/home XDG_CONFIG_HOME=$STARTUP_WORK/home/.config \
           XDG_DATA_HOME=$STARTUP_WORK/home/.local/share XDG_CACHE_HOME=$STARTUP_WORK/home/.cache
  }
  # One start of each first, so that the page cache holds every library.
  for p in "${programs[@]}"; do
    fresh_home
    STARTUP_PROBE_T0=$EPOCHREALTIME LD_PRELOAD=$STARTUP_WORK/probe.so "$p" >/dev/null 2>&1 || true
  done
  for ((i = 1; i <= STARTUP_RUNS; ++i)); do
    for p in "${programs[@]}"; do
      fresh_home
      echo "$p $(STARTUP_PROBE_T0=$EPOCHREALTIME LD_PRELOAD=$STARTUP_WORK/probe.so "$p" \
        2>&1 >/dev/null | grep "^startup-probe" | tr "\n" " ") load $(cut -d" " -f1 /proc/loadavg)"
    done
  done > "$STARTUP_WORK/runs.txt"
  if [[ $IDLE == 1 ]]; then
    fresh_home
    "${programs[0]}" >/dev/null 2>&1 &
    pid=$!
    sleep 1
    t1=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    sleep 4
    t2=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    echo "idle ${programs[0]}: $((t2 - t1)) CPU ticks in 4 s, $(grep VmRSS /proc/$pid/status | tr -s " ")" \
      > "$STARTUP_WORK/idle.txt"
    kill $pid
    wait $pid || true
  fi
'
cat "$work/runs.txt"
python3 - "$work/runs.txt" "${STARTUP_JSON:-}" <<'PY'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    words = line.split()
    program = runs.setdefault(words[0], {"load": []})
    for i, w in enumerate(words):
        if w == "startup-probe":
            program.setdefault(words[i + 1], []).append(float(words[i + 2]))
        if w == "load":
            program["load"].append(float(words[i + 1]))
order = ["loaded", "main", "qapplication", "x-connect", "qapplication-done", "event-loop",
         "first-frame"]
for name, marks in runs.items():
    print(f"{name}: medians (ms):",
          "  ".join(f"{m} {statistics.median(marks[m]):.0f}" for m in order if m in marks),
          f"  runs {len(marks.get('first-frame', []))},"
          f" load {min(marks['load']):.1f}-{max(marks['load']):.1f}")
if sys.argv[2] and runs:
    marks = next(iter(runs.values()))
    rows = [{"name": m, "run_name": m, "run_type": "aggregate", "aggregate_name": "median",
             "real_time": statistics.median(marks[m]), "time_unit": "ms"}
            for m in order if m in marks]
    with open(sys.argv[2], "w") as out:
        json.dump({"benchmarks": rows}, out, indent=1)
PY
if [[ -f $work/idle.txt ]]; then cat "$work/idle.txt"; fi
