#!/usr/bin/env python3
"""Runs a benchmark program of this build against other builds' externals, in alternating
processes, and prints each counter of each benchmark for every side and their ratios.

The program loads its externals from the folder ZORVO_BENCH_EXTERNALS names (vorta5_externals_bench;
PITCH_BENCH_EXTERNALS for pitch_blocks_bench, --variable), else from its own build. Each round runs
the program once with this build's externals and once with each other folder's, in an order that
turns from round to round, so that a machine whose speed drifts (other work, frequency scaling)
weighs on every side alike. Each line gives, per benchmark and counter, the range of this build's
values over the rounds, each other's, and the ratio this / other: the median and range of the
rounds' ratios (a process against its neighbours of the same round).

  scripts/bench-alternating.py --other ../before/build-rel/externals --rounds 6 \\
      --taskset 13 build-rel/bin/vorta5_externals_bench --benchmark_filter='TypeBlock/type:24/'

Arguments after the program go to it unchanged (a filter, repetitions: with
--benchmark_repetitions, only the medians of the repetitions are read); --counters chooses the
counters shown (default: every counter of the benchmark and its real time); --anchor NAME adds
"x_anchor", each benchmark's real time over that of the benchmark whose name starts with NAME in
the same process (one the program runs itself whatever the externals, such as BM_ZitaRev1);
--save FILE keeps every run's values.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

SKIPPED = ("real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads", "family_index",
           "per_family_instance_index")


def run_once(program, arguments, externals, variable, taskset, anchor):
    env = dict(os.environ)
    if externals is None:
        env.pop(variable, None)
    else:
        env[variable] = externals
    command = ([] if taskset is None else ["taskset", "-c", taskset]) + [program] + arguments + [
        "--benchmark_format=json"]
    finished = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if finished.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with status {finished.returncode}")
    report = json.loads(finished.stdout)
    benchmarks = report.get("benchmarks", [])
    if any(b.get("run_type") == "aggregate" for b in benchmarks):
        benchmarks = [b for b in benchmarks if b.get("aggregate_name") == "median"]
    values = {}
    for bench in benchmarks:
        if bench.get("error_occurred"):
            sys.exit(f"{bench['name']}: {bench.get('error_message', 'error')}")
        counters = {"real_time": float(bench["real_time"])}
        for key, value in bench.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool) and key not in SKIPPED:
                counters[key] = float(value)
        label = bench.get("label", "")
        values[bench["name"] + (f" ({label})" if label else "")] = counters
    if anchor is not None:
        reference = [c["real_time"] for name, c in values.items() if name.startswith(anchor)]
        if not reference:
            sys.exit(f"no benchmark {anchor} in the run")
        for counters in values.values():
            counters["x_anchor"] = counters["real_time"] / reference[0]
    return values, report.get("context", {}).get("load_avg", [])


def figure(x):
    return f"{x:.4g}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--other", required=True, action="append",
                        help="another build's externals folder (repeatable)")
    parser.add_argument("--rounds", type=int, default=6, help="rounds of processes (default 6)")
    parser.add_argument("--variable", default="ZORVO_BENCH_EXTERNALS",
                        help="the environment variable the program reads (default ZORVO_BENCH_EXTERNALS)")
    parser.add_argument("--taskset", help="the cores the processes run on (taskset -c)")
    parser.add_argument("--counters", help="the counters shown, comma-separated (default: all)")
    parser.add_argument("--anchor", help="the benchmark each one's real time is divided by (x_anchor)")
    parser.add_argument("--save", help="a JSON file receiving every run's values, side by side, round by round")
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    for folder in options.other:
        if not os.path.isdir(folder):
            sys.exit(f"no folder {folder}")
    shown = None if options.counters is None else options.counters.split(",")

    sides = [None] + options.other  # None: this build's own externals
    runs = {side: [] for side in sides}
    loads = []
    for r in range(options.rounds):
        order = sides[r % len(sides):] + sides[:r % len(sides)]
        for side in order:
            values, load = run_once(options.program, options.arguments, side, options.variable, options.taskset,
                                    options.anchor)
            runs[side].append(values)
            loads.extend(load)
        print(f"round {r + 1} of {options.rounds} done", file=sys.stderr)

    if options.save is not None:
        with open(options.save, "w", encoding="utf-8") as f:
            json.dump({"this": runs[None], "others": {side: runs[side] for side in options.other},
                       "load_avg": loads}, f, indent=1)
    if loads:
        print(f"load average over the runs: {min(loads):.1f} to {max(loads):.1f}")
    print(f"this build: {options.program}; {options.rounds} rounds")
    ours = runs[None]
    for name in ours[0]:
        print(name)
        for counter in ours[0][name]:
            if shown is not None and counter not in shown:
                continue
            mine = [run[name][counter] for run in ours if name in run]
            line = f"  {counter}: this {figure(min(mine))} to {figure(max(mine))} (median {figure(statistics.median(mine))})"
            for side in options.other:
                other = [run[name][counter] for run in runs[side] if name in run and counter in run[name]]
                if not other:
                    continue
                ratios = [a / b for a, b in zip(mine, other) if b != 0]
                line += (f"; {side}: {figure(min(other))} to {figure(max(other))} "
                         f"(median {figure(statistics.median(other))})")
                if ratios:
                    line += (f", this / it {statistics.median(ratios):.3f} "
                             f"({min(ratios):.3f} to {max(ratios):.3f})")
            print(line)


if __name__ == "__main__":
    main()
