#!/usr/bin/env bash
# Builds the key-mapping file loader's libFuzzer target (only that target) with clang and the
# address and undefined-behaviour sanitizers into build-fuzz/, and runs it for the given number
# of seconds (default 300) on the seeds in libzorvogui/fuzz/seeds (a mapping file, entities and
# comments, quoted "/>" in attribute values). Inputs are what "/keymapping/load" and the
# key-mapping editor's "Load..." read. Prints its CPU-minutes, executions and findings at the
# end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build keymappings_fuzz
corpus="$build_dir/keymappings-fuzz-corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# No X display: the loader needs none.
fuzz_run keymappings_fuzz "$build_dir/keymappings-" \
  env -u DISPLAY "$build_dir/bin/keymappings_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build_dir/keymappings-" -dict=libzorvogui/fuzz/xml.dict "$corpus" \
  libzorvogui/fuzz/seeds libzorvogui/fuzz/regressions
fuzz_report
