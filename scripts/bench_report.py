#!/usr/bin/env python3
"""Prints each benchmark figure that has a goal beside it.

usage: bench_report.py GOALS.tsv RESULTS_DIR

RESULTS_DIR holds one Google Benchmark JSON file per program, named after
it. The figure is the median wall time when the run has repetitions, else
the single run's. Exits 1 when a goal is missed or a figure is missing.
"""
import json
import pathlib
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def figures(path):
    runs = json.loads(path.read_text()).get("benchmarks", [])
    found = {}
    for run in runs:
        name = run.get("run_name", run["name"])
        if name.endswith("/real_time"):
            name = name[: -len("/real_time")]
        value = run["real_time"] * TO_MS[run.get("time_unit", "ns")]
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                found[name] = value
        else:
            found.setdefault(name, value)
    return found


def main(goals_path, results):
    missed = 0
    print(f"{'benchmark':<72} {'now ms':>9} {'goal ms':>8}")
    for line in pathlib.Path(goals_path).read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        program, name, goal, what = line.split("\t")
        result = pathlib.Path(results) / f"{program}.json"
        value = figures(result).get(name) if result.exists() else None
        label = f"{program} {name}"
        if value is None:
            print(f"{label:<72} {'-':>9} {'< ' + goal:>8}  no figure  ({what})")
            missed += 1
            continue
        verdict = "met" if value < float(goal) else "MISSED"
        missed += verdict != "met"
        print(f"{label:<72} {value:>9.3f} {'< ' + goal:>8}  {verdict}  ({what})")
    return 1 if missed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
