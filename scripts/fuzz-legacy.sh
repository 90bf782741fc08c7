#!/usr/bin/env bash
# Builds the older library's libFuzzer targets (XML reader, and the other readers of outside files
# found in legacy/libzorvodsp/fuzz) with clang and the address and undefined-behaviour sanitizers
# into build-fuzz/, and runs each for the given number of seconds (default 300). Seeds are in
# legacy/libzorvodsp/fuzz/seeds/<name>; crashes are written to the build folder. Targets:
# LEGACY_FUZZ_TARGETS (default: all six). Prints each run's CPU-minutes, executions and findings
# at the end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(${LEGACY_FUZZ_TARGETS:-xml snapshot colour filereader sdifutils audiofile})
fuzz_build $(printf -- 'legacy_%s_fuzz ' "${targets[@]}")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for t in "${targets[@]}"; do
  corpus="$build_dir/legacy-$t-corpus"
  mkdir -p "$corpus"
  fuzz_run "legacy_${t}_fuzz" "$build_dir/legacy-$t-" \
    "$build_dir/bin/legacy_${t}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build_dir/legacy-$t-" -print_final_stats=1 "$corpus" \
    "legacy/libzorvodsp/fuzz/seeds/$t"
done
fuzz_report
