#!/usr/bin/env bash
# Finds the name clashes of file-local helpers that a unity build can meet, whatever the batches:
# configures build-unity-check/ with one batch per target and checks each batch's syntax only
# (a few CPU-minutes); exits non-zero on a clash. Run it after adding sources; a clash is fixed by
# giving the helper a name of its own (see cmake/Zorvo.cmake). JOBS sets the parallel checks (default: every core); CMake
# options may follow. Test and benchmark programs are checked too (ZORVO_UNITY_TESTS, on by default).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${BUILD_DIR:-build-unity-check}"
cmake -S . -B "$dir" -G Ninja -DZORVO_SANITIZE=ON -DZORVO_WERROR=ON -DZORVO_BUILD_TESTS=ON \
  -DZORVO_BUILD_BENCHMARKS=ON -DZORVO_UNITY_BATCH_SIZE=0 "$@" >/dev/null
# Generated sources (faust's reference reverb, the kernel's catalogue keys) must exist before their batch is checked (their
# rules also build the libraries the benchmark depends on). A failure shows its log.
generated=$(ninja -C "$dir" -t targets all | sed -nE 's/^([^:]*(generated[^:]*\.h|catalogue_keys\.cpp)): CUSTOM_COMMAND.*/\1/p')
if [ -n "$generated" ] && ! ninja -C "$dir" -j "${JOBS:-$(nproc)}" $generated >"$dir/generated.log" 2>&1; then
  tail -50 "$dir/generated.log"
  echo "check-unity: building the generated sources failed (log: $dir/generated.log)" >&2
  exit 1
fi
python3 - "$dir" <<'EOF' | xargs -0 -r -n1 -P "${JOBS:-$(nproc)}" bash -c
import json, re, sys
for e in json.load(open(sys.argv[1] + "/compile_commands.json")):
    if "/Unity/unity_" in e["file"]:
        command = re.sub(r" -o \S+", " -fsyntax-only", e["command"])
        print(f"cd {e['directory']} && {command}", end="\0")
EOF
