#!/usr/bin/env bash
# Runs the FFT benchmarks (build/bin/zorvodsp_bench, built by scripts/build.sh) and prints, per
# size, the fastest of five repetitions of the library's transform and of FFTW's, and their ratio.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=FFT_Real).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${BUILD_DIR:-build}/bin/zorvodsp_bench"
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_filter='^FFT_' --benchmark_format=json "$@" > "$json"
/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "min":
        continue
    kind, impl, n = b["run_name"].split("/")[:3]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
    runs.setdefault((kind, int(n)), {})[impl] = b["real_time"] * scale
for kind in ("FFT_Complex", "FFT_Real", "FFT_PlatformInPlace"):
    rows = sorted(n for (k, n) in runs if k == kind)
    if not rows:
        continue
    mine = "vdsp" if kind == "FFT_PlatformInPlace" else "zsp"
    others = [o for o in ("fftw", "fftwfull") if any(o in runs[(kind, n)] for n in rows)]
    print(f"{kind}: ns per transform (fastest of 5), ratio = {mine} / other")
    print(f"{'n':>7} {mine:>11}" + "".join(f" {o:>11} {'ratio':>6}" for o in others))
    for n in rows:
        r = runs[(kind, n)]
        line = f"{n:>7} {r[mine]:>11.1f}"
        for o in others:
            line += f" {r[o]:>11.1f} {r[mine] / r[o]:>6.2f}"
        print(line)
    print()
PY
