#!/usr/bin/env bash
# Builds the older scene plane's libFuzzer target (what the plane reads from files: snapshot files
# of "readsnapshot", then recalled and interpolated, and background pictures, drawn plain, scaled
# and turned; every step painted offscreen) with clang and the address and undefined-behaviour
# sanitizers into build-fuzz/, and runs it for the given number of seconds (default 300). Seeds:
# the snapshot seeds of the older library (legacy/libzorvodsp/fuzz/seeds/snapshot), the newer
# scene view's picture seeds (libzorvogui/fuzz/picture-seeds), and a snapshot file, a PNG and a
# JPEG that the target writes at start. Crashes are written to the build folder; the CPU-minutes,
# executions and findings are printed at the end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_build legacy_plane_fuzz
corpus="$build_dir/legacy-plane-corpus"
export PLANE_FUZZ_SEED_DIR="$build_dir/legacy-plane-seeds"
mkdir -p "$corpus" "$PLANE_FUZZ_SEED_DIR"
# A picture whose header hides its size (a GIF frame, say) may ask for more memory than the run
# allows: the allocation then fails (null), as on a loaded machine, instead of ending the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_run legacy_plane_fuzz "$build_dir/legacy-plane-" \
  env -u DISPLAY "$build_dir/bin/legacy_plane_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/legacy-plane-" "$corpus" \
  legacy/libzorvodsp/fuzz/seeds/snapshot libzorvogui/fuzz/picture-seeds "$PLANE_FUZZ_SEED_DIR"
fuzz_report
