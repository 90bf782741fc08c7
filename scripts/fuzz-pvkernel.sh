#!/usr/bin/env bash
# Builds the phase-vocoder kernel's libFuzzer targets (catalogue, break-point files, parameter
# files, argument vectors, beat-position files, the f0 command's spectra and command line, whole
# networks started from argument vectors and run over a short signal) with
# clang and the address and undefined-behaviour sanitizers into build-fuzz/, and runs
# each for the given number of seconds (default 120). Seeds are in phasevocoder/kernel/src/fuzz/seeds;
# crashes are written to the build folder and become regression fixtures of the unit tests.
# Prints each run's CPU-minutes, executions and findings at the end (scripts/fuzz-common.sh).
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev; installed when missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-120}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(${FUZZ_TARGETS:-catalogue breakpoints paramfile leccmd envparams beats f0spectra f0cmdline network})
fuzz_build pvkernel_catalogue_fuzz pvkernel_breakpoints_fuzz pvkernel_paramfile_fuzz pvkernel_leccmd_fuzz \
  pvkernel_envparams_fuzz pvkernel_beats_fuzz pvkernel_f0spectra_fuzz pvkernel_f0cmdline_fuzz pvkernel_network_fuzz
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
root="$PWD"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
for t in "${targets[@]}"; do
  corpus="$build_dir/pvkernel-$t-corpus"
  mkdir -p "$corpus"
  # The network target runs in a scratch folder: its argument vectors may name files (without a
  # folder) that options write. The others run from the repository root (their seeds name files
  # under phasevocoder/kernel/src/fuzz/files).
  work="$root"
  if [ "$t" = network ]; then work="$build_dir/pvkernel-network-work"; mkdir -p "$work"; fi
  fuzz_run "pvkernel_${t}_fuzz" "$build_dir/pvkernel-$t-" \
    env -C "$work" "$build_dir/bin/pvkernel_${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build_dir/pvkernel-$t-" -print_final_stats=1 "$corpus" \
    "$root/phasevocoder/kernel/src/fuzz/seeds/$t"
done
fuzz_report
