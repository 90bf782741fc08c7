#!/usr/bin/env bash
# Builds the scene view's picture-loading libFuzzer target (only that target) with clang and the
# address and undefined-behaviour sanitizers into build-fuzz/, and runs it for the given number
# of seconds (default 300). Seeds: PNG and JPEG files written by the toolkit's writers at start,
# plus a small GIF, a GIF whose frame declares 65535 × 65535 pixels, a text file named ".png" and
# the inputs that crashed a reader once (libzorvogui/fuzz/picture-seeds). Inputs are what "/backgroundimage/file" reads. Prints its
# CPU-minutes, executions and findings at the end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build picture_fuzz
corpus="$build_dir/picture-fuzz-corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export PICTURE_FUZZ_SEED_DIR="$build_dir/picture-fuzz-seeds"
mkdir -p "$PICTURE_FUZZ_SEED_DIR"
fuzz_run picture_fuzz "$build_dir/picture-" \
  env -u DISPLAY "$build_dir/bin/picture_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/picture-" "$corpus" \
  libzorvogui/fuzz/picture-seeds "$PICTURE_FUZZ_SEED_DIR"
fuzz_report
