#!/usr/bin/env bash
# Builds the older binaural panners' HRTF set loader fuzz targets (SDIF sets and coll files) and
# their seed writer with clang and the address and undefined-behaviour sanitizers into
# build-fuzz/, writes the seeds from the tests' fixtures, and runs each target for the given
# number of seconds (default 300). Targets: LEGACY_HRTF_FUZZ_TARGETS (default "hrtfsdif hrtfcoll").
# Prints each run's CPU-minutes, executions and findings at the end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(${LEGACY_HRTF_FUZZ_TARGETS:-hrtfsdif hrtfcoll})
fuzz_build legacy_hrtf_fuzz_seeds $(printf -- 'legacy_%s_fuzz ' "${targets[@]}")
seeds="$build_dir/legacy-hrtf-seeds"
mkdir -p "$seeds/sdif" "$seeds/coll"
"$build_dir/bin/legacy_hrtf_fuzz_seeds" "$seeds"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for t in "${targets[@]}"; do
  corpus="$build_dir/legacy-$t-corpus"
  mkdir -p "$corpus"
  # A whole coll set is some 130 kB of text.
  kind=sdif max_len=65536
  [ "$t" = hrtfcoll ] && kind=coll max_len=262144
  fuzz_run "legacy_${t}_fuzz" "$build_dir/legacy-$t-" \
    "$build_dir/bin/legacy_${t}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$build_dir/legacy-$t-" -print_final_stats=1 "$corpus" "$seeds/$kind" \
    "legacy/libvorta/fuzz/seeds/$kind"
done
fuzz_report
