#!/usr/bin/env python3
"""Runs a benchmark program of this build against another build's externals, in alternating
processes, and prints each counter of each benchmark for both sides and their ratio.

The program loads its externals from the folder ZORVO_BENCH_EXTERNALS names (vorta5_externals_bench;
PITCH_BENCH_EXTERNALS for pitch_blocks_bench, --variable), else from its own build. Round r runs
the program once with this build's externals and once with the other folder's, which goes first
alternating from round to round, so that a machine whose speed drifts (other work, frequency
scaling) weighs on both sides alike. Each line gives, per benchmark and counter, the range of this
build's values over the rounds, the other's, and the ratio this / other: the median and range of
the rounds' ratios (a process against its neighbour of the same round).

  scripts/bench-alternating.py --other ../before/build-rel/externals --rounds 6 \\
      --taskset 13 build-rel/bin/vorta5_externals_bench --benchmark_filter='TypeBlock/type:24/'

Arguments after the program go to it unchanged (a filter, repetitions); --counters chooses the
counters shown (default: every counter of the benchmark and its real time).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run_once(program, arguments, externals, variable, taskset):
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
    values = {}
    for bench in report.get("benchmarks", []):
        if bench.get("error_occurred"):
            sys.exit(f"{bench['name']}: {bench.get('error_message', 'error')}")
        counters = {"real_time": float(bench["real_time"])}
        for key, value in bench.items():
            if isinstance(value, (int, float)) and key not in (
                    "real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
                    "family_index", "per_family_instance_index"):
                counters[key] = float(value)
        label = bench.get("label", "")
        values[bench["name"] + (f" ({label})" if label else "")] = counters
    return values, report.get("context", {}).get("load_avg", [])


def figure(x):
    return f"{x:.4g}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--other", required=True, help="the other build's externals folder")
    parser.add_argument("--rounds", type=int, default=6, help="rounds of two processes (default 6)")
    parser.add_argument("--variable", default="ZORVO_BENCH_EXTERNALS",
                        help="the environment variable the program reads (default ZORVO_BENCH_EXTERNALS)")
    parser.add_argument("--taskset", help="the cores the processes run on (taskset -c)")
    parser.add_argument("--counters", help="the counters shown, comma-separated (default: all)")
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if not os.path.isdir(options.other):
        sys.exit(f"no folder {options.other}")
    shown = None if options.counters is None else options.counters.split(",")

    ours, theirs, loads = [], [], []
    for r in range(options.rounds):
        order = [None, options.other] if r % 2 == 0 else [options.other, None]
        for externals in order:
            values, load = run_once(options.program, options.arguments, externals, options.variable, options.taskset)
            (ours if externals is None else theirs).append(values)
            loads.extend(load)
        print(f"round {r + 1} of {options.rounds} done", file=sys.stderr)

    if loads:
        print(f"load average over the runs: {min(loads):.1f} to {max(loads):.1f}")
    print(f"this build: {options.program}; other: {options.other}; {options.rounds} rounds")
    for name in ours[0]:
        print(name)
        for counter in ours[0][name]:
            if shown is not None and counter not in shown:
                continue
            mine = [run[name][counter] for run in ours if name in run]
            other = [run[name][counter] for run in theirs if name in run]
            ratios = [a / b for a, b in zip(mine, other) if b != 0]
            line = (f"  {counter}: this {figure(min(mine))} to {figure(max(mine))}, "
                    f"other {figure(min(other))} to {figure(max(other))}")
            if ratios:
                line += (f", this / other {statistics.median(ratios):.3f} "
                         f"({min(ratios):.3f} to {max(ratios):.3f})")
            print(line)


if __name__ == "__main__":
    main()
