#!/usr/bin/env bash
# Builds the SDIF reader's libFuzzer target (only that target and its seed writer) with clang and
# the address and undefined-behaviour sanitizers into build-fuzz/, writes the seeds from the test
# file writer, and runs it for the given number of seconds (default 300), then prints its
# CPU-minutes, executions and findings (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build sdif_reader_fuzz sdif_fuzz_seeds
corpus="$build_dir/sdif-fuzz-corpus"
seeds="$build_dir/sdif-fuzz-seeds"
mkdir -p "$corpus" "$seeds"
"$build_dir/bin/sdif_fuzz_seeds" "$seeds"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_run sdif_reader_fuzz "$build_dir/sdif-" \
  "$build_dir/bin/sdif_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build_dir/sdif-" -print_final_stats=1 "$corpus" "$seeds" \
  libzorvodsp/src/sdif/fuzz/seeds
fuzz_report
