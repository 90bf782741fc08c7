#!/usr/bin/env bash
# Builds the SDIF HRTF set loader's libFuzzer target (only that target and its seed writer) with
# clang and the address and undefined-behaviour sanitizers into build-fuzz/, writes the seeds from
# the test file writer, and runs it for the given number of seconds (default 300), then prints
# its CPU-minutes, executions and findings (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build hrtf_sets_fuzz hrtf_sets_fuzz_seeds
corpus="$build_dir/hrtf-fuzz-corpus"
seeds="$build_dir/hrtf-fuzz-seeds"
mkdir -p "$corpus" "$seeds"
"$build_dir/bin/hrtf_sets_fuzz_seeds" "$seeds"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_run hrtf_sets_fuzz "$build_dir/hrtf-" \
  "$build_dir/bin/hrtf_sets_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build_dir/hrtf-" -print_final_stats=1 "$corpus" "$seeds" \
  libvorta/src/hrtf/fuzz/seeds
fuzz_report
