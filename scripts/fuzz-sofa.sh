#!/usr/bin/env bash
# Builds the SOFA reader's libFuzzer target and that of the HRTF sets read from SOFA files (the
# whole load of an HRTF set and of a near-field compensation set; only these targets) with clang
# and the address and undefined-behaviour sanitizers into build-fuzz/, seeds them with the test
# fixtures compiled by ncgen as netCDF-4 and classic files, and runs each for the given number of
# seconds (default 300). FUZZ_TARGETS chooses ("sofa_file_fuzz hrtf_sofa_fuzz" by default).
# Leaks are suppressed only inside Debian's netCDF and HDF5 (scripts/fuzz-sofa.supp).
#
# hrtf_sofa_fuzz loads as the host does: classic and non-HDF5 files are refused by signature, the
# rest is read by the reader program (build-fuzz/bin/vorta-sofa-reader, built with the target) in
# a child process, whose crashes, time-outs and limits are refusals; any finding of this target is
# a crash of the host side. sofa_file_fuzz runs the reader in its own process, as the reader
# program does: its netCDF/HDF5 findings are what the child process contains.
#
# Malformed HDF5 files crash Debian's HDF5 (1.10) inside nc_open within seconds, which would end a
# plain libFuzzer run of sofa_file_fuzz before it reaches the reader's own code. The targets
# therefore run in fork mode, keep going after crashes and write every crashing input to
# $build_dir/<target>-artifacts/; at the end each one is run again and its stack sorted:
# "netCDF/HDF5" when the innermost frame that is not the sanitizer's lies in those libraries and
# the memory at fault is not the reader's, "READER" otherwise (a finding to mend). The table at
# the end gives each run's CPU-minutes, executions and findings (every input written, whoever's
# fault; scripts/fuzz-common.sh).
# Needs clang, libFuzzer and ncgen (Debian: clang, libclang-rt-14-dev, netcdf-bin; all installed by
# scripts/install-deps.sh, which runs first when clang or libFuzzer is missing). The tests
# run it only to check that the fuzz build makes its targets (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
targets="${FUZZ_TARGETS:-sofa_file_fuzz hrtf_sofa_fuzz}"
# shellcheck disable=SC2086
fuzz_build $targets
seeds="$build_dir/sofa-fuzz-seeds"
corpus="$build_dir/sofa-fuzz-corpus"
mkdir -p "$seeds"
for target in $targets; do mkdir -p "$corpus-$target"; done
for cdl in libsofa/testdata/*.cdl; do
  name="$(basename "$cdl" .cdl)"
  ncgen -k nc4 -o "$seeds/$name-nc4.sofa" "$cdl"
  ncgen -k classic -o "$seeds/$name-classic.sofa" "$cdl"
done
# An allocation above 1 GiB fails (returns null) as it would on a loaded machine, so a header
# that declares gigabytes is netCDF's error path, not an out-of-memory stop of the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=1024}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/fuzz-sofa.supp}"
status=0
for target in $targets; do
artifacts="$build_dir/$target-artifacts"
mkdir -p "$artifacts"
fuzzer="$build_dir/bin/$target"
echo "== $target"
fuzz_run "$target" "$artifacts/" \
  "$fuzzer" -fork="${FUZZ_JOBS:-2}" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -max_len=65536 -timeout=5 -rss_limit_mb=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus-$target" "$seeds"

for input in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$input" ] || continue
  case "$input" in *.txt) continue ;; esac
  report="$input.txt"
  "$fuzzer" -timeout=5 -rss_limit_mb=4096 "$input" > "$report" 2>&1 || true
  frame="$(grep -E '^ +#[0-9]+ ' "$report" | grep -E 'libhdf5|libnetcdf|/libsofa/|/libvorta/' | head -n 1 || true)"
  # Memory that the reader or the target allocated, overrun inside netCDF, is the reader's fault.
  allocated="$(sed -n '/allocated by thread/,/^$/p' "$report")"
  if grep -q 'terminate called' "$report"; then
    where="READER (an exception escaped)"
    status=1
  elif [[ "$allocated" == */libsofa/* || "$allocated" == */libvorta/* ]]; then
    where="READER (its buffer overrun)"
    status=1
  elif [[ "$frame" == *libhdf5* || "$frame" == *libnetcdf* ]]; then
    where="netCDF/HDF5"
  elif grep -qE '^==[0-9]+==ERROR|SUMMARY|deadly signal|Timeout' "$report"; then
    where="READER"
    status=1
  else
    where="no longer reproduces"
  fi
  echo "$where: $(basename "$input")  ${frame#"${frame%%[! ]*}"}"
done
done
fuzz_report || true
exit $status
