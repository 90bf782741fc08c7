#!/usr/bin/env bash
# Builds the OSC decoder's libFuzzer target (only that target) with clang and the address and
# undefined-behaviour sanitizers into build-fuzz/, and runs it for the given number of seconds
# (default 300), then prints its CPU-minutes, executions and findings (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build osc_decoder_fuzz
corpus="$build_dir/osc-fuzz-corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_run osc_decoder_fuzz "$build_dir/osc-" \
  "$build_dir/bin/osc_decoder_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$build_dir/osc-" -print_final_stats=1 "$corpus" libzorvodsp/src/osc/fuzz/seeds
fuzz_report
