#!/usr/bin/env python3
"""Reads the reports of a ctest run of the test programs' shards and prints, per test, its time.

Every test program runs as a few ctest tests ("shards", see cmake/ZorvoTests.cmake); each shard
writes a GoogleTest JSON report to <build>/test-reports/<program>.<index>of<count>.json. A shard
that crashed or timed out writes none: its tests are then found in ctest's own log
(Testing/Temporary/LastTest.log), and the test that was running is named.

  test-report.py BUILD_DIR            every test (shard by shard, in the order run), then failures
  test-report.py --slowest N BUILD_DIR    the N slowest tests
"""

import argparse
import glob
import json
import os
import re
import sys

REPORT_OPTION = re.compile(r"--gtest_output=json:([^\s\"]+\.json)")
SHARD_ENV = re.compile(r"GTEST_TOTAL_SHARDS=(\d+)\"? \"?GTEST_SHARD_INDEX=(\d+)")


def seconds(text):
    return float(text.rstrip("s")) if text else 0.0


def load_report(path):
    """(seed, [(suite.name, status, seconds, failure texts)]) in the order the tests ran."""
    with open(path, encoding="utf-8", errors="replace") as f:
        report = json.load(f)
    tests = []
    for suite in report.get("testsuites", []):
        for test in suite.get("testsuite", []):
            failures = [f.get("failure", "") for f in test.get("failures", [])]
            if failures:
                status = "FAILED"
            elif test.get("result") == "SKIPPED":
                status = "skipped"
            else:
                status = "ok"
            tests.append((test.get("timestamp", ""), suite["name"] + "." + test["name"], status,
                          seconds(test.get("time")), failures))
    tests.sort(key=lambda t: t[0])  # the order they ran in (shuffled)
    return report.get("random_seed", 0), [t[1:] for t in tests]


def ctest_blocks(build_dir):
    """ctest's log of the last run: {command's report path: (test name, shard, output)}."""
    path = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    blocks = {}
    for block in re.split(r"\n(?=\d+/\d+ Testing: )", log):
        header = re.match(r"\d+/\d+ Testing: (.*)", block)
        report = REPORT_OPTION.search(block)
        if not header or not report:
            continue
        shard = SHARD_ENV.search(block)
        where = f"shard {int(shard.group(2)) + 1}/{shard.group(1)}" if shard else "one process"
        output = block.split("\nOutput:\n", 1)[-1].split("<end of output>", 1)[0]
        blocks[report.group(1)] = (header.group(1).strip(), where, output)
    return blocks


def unfinished_test(output):
    """The test a crashed or killed shard was running: its last start without an end."""
    running = None
    for line in output.splitlines():
        m = re.match(r"\[ RUN      \] (\S+)", line)
        if m:
            running = m.group(1)
        elif running and re.match(r"\[ +(OK|FAILED|SKIPPED) +\] " + re.escape(running) + r"\b", line):
            running = None
    return running


def collect(build_dir):
    tests = []  # (program, shard, name, status, seconds, failures)
    shards = []  # (program, shard, seed, test count, seconds) of each report
    lost = []  # (ctest name, shard, test running when it ended)
    blocks = ctest_blocks(build_dir)
    for path in sorted(glob.glob(os.path.join(build_dir, "test-reports", "*.json"))):
        m = re.match(r"(.+)\.(\d+)of(\d+)\.json$", os.path.basename(path))
        program, shard = (m.group(1), f"shard {m.group(2)}/{m.group(3)}") if m else (path, "")
        try:
            seed, run = load_report(path)
        except (OSError, ValueError) as e:
            lost.append((program, shard, f"(unreadable report: {e})"))
            continue
        shards.append((program, shard, seed, len(run), sum(t[2] for t in run)))
        tests.extend((program, shard) + t for t in run)
    for report, (name, shard, output) in sorted(blocks.items()):
        if not os.path.exists(report):
            lost.append((name, shard, unfinished_test(output) or "(no test had started)"))
    return tests, shards, lost


def print_all(build_dir):
    tests, shards, lost = collect(build_dir)
    if not tests and not lost:
        print("no test reports in", os.path.join(build_dir, "test-reports"))
        return 0
    print("== every test (s), shard by shard in the order run")
    by_shard = {}
    for t in tests:
        by_shard.setdefault((t[0], t[1]), []).append(t)
    for program, shard, seed, count, total in shards:
        print(f"{program} {shard}: {count} tests, {total:.2f} s, seed {seed}")
        for _, _, name, status, secs, _ in by_shard.get((program, shard), []):
            print(f"  {secs:8.3f}  {status:7s} {name}")
    failed = [t for t in tests if t[3] == "FAILED"]
    skipped = sum(1 for t in tests if t[3] == "skipped")
    print(f"== tests: {len(tests)} in {len(shards) + len(lost)} processes, {skipped} skipped, "
          f"{len(failed)} failed, {len(lost)} shards without a report")
    for program, shard, name, _, _, failures in failed:
        print(f"FAILED {name} ({program}, {shard}); alone: {program} --gtest_filter={name}")
        for text in failures:
            print("    " + text.replace("\n", "\n    "))
    for name, shard, running in lost:
        print(f"ENDED WITHOUT A REPORT {name} ({shard}, crashed or timed out) while running: {running}; "
              f"its output: ctest --output-on-failure above, or Testing/Temporary/LastTest.log")
    return 1 if failed or lost else 0


def print_slowest(build_dir, count):
    tests, _, _ = collect(build_dir)
    for program, _, name, _, secs, _ in sorted(tests, key=lambda t: -t[4])[:count]:
        print(f"  {secs:7.2f}  {program} {name}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--slowest", type=int, metavar="N", help="print only the N slowest tests")
    parser.add_argument("build_dir")
    args = parser.parse_args()
    if args.slowest:
        return print_slowest(args.build_dir, args.slowest)
    return print_all(args.build_dir)


if __name__ == "__main__":
    sys.exit(main())
