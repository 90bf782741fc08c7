#!/usr/bin/env bash
# Builds the audio-file readers' libFuzzer target (only that target) with clang and the address
# and undefined-behaviour sanitizers into build-fuzz/, seeds it with the unit tests' byte-writer
# fixtures (WAV, RF64, Wave64, BWF, AIFF, AIFF-C) and small sox/lame files (FLAC, MP3), and runs
# it for the given number of seconds (default 300). Each input is tried as .wav, .w64, .aif, .mp3
# and .flac. Prints its CPU-minutes, executions and findings at the end (scripts/fuzz-common.sh).
# Needs clang, libFuzzer, sox and lame (Debian: clang, libclang-rt-14-dev, sox, lame; all installed
# by scripts/install-deps.sh, which runs first when clang or libFuzzer is missing). The tests
# run it only to check that the fuzz build makes its target (FUZZ_DRY_RUN, scripts/fuzz-common.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
tests_dir="${TESTS_BUILD_DIR:-build}"
fuzz_build audiofile_readers_fuzz
seeds="$build_dir/audiofile-fuzz-seeds"
corpus="$build_dir/audiofile-fuzz-corpus"
mkdir -p "$seeds" "$corpus"
# The byte writer copies every fixture it writes into ZORVO_FUZZ_SEED_DIR.
if [ -x "$tests_dir/bin/zorvodsp_tests" ]; then
  ZORVO_FUZZ_SEED_DIR="$PWD/$seeds" "$tests_dir/bin/zorvodsp_tests" \
    --gtest_filter='WavFileReader*:AiffFileReader*:AudioFileReader*' >/dev/null 2>&1 || true
fi
sox -n -r 8000 -c 2 -b 16 "$seeds/tone.flac" synth 0.05 sine 440
sox -n -r 8000 -c 1 -b 16 "$seeds/tone-src.wav" synth 0.2 sine 440
lame --quiet -b 32 "$seeds/tone-src.wav" "$seeds/tone.mp3"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=1024}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_run audiofile_readers_fuzz "$build_dir/audiofile-" \
  "$build_dir/bin/audiofile_readers_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -rss_limit_mb=4096 -artifact_prefix="$build_dir/audiofile-" -print_final_stats=1 "$corpus" "$seeds" \
  libzorvodsp/src/audiofiles/fuzz/seeds
fuzz_report
