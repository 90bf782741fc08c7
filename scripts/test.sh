#!/usr/bin/env bash
# Installs the dependencies, builds everything (tests and benchmarks included) with the address
# and undefined-behaviour sanitizers and warnings as errors, and runs every test. At its end (also
# after a failure) it prints how long each phase took and the ten slowest tests.
# BUILD_DIR (default build) and JOBS (default: every core) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
jobs="${JOBS:-$(nproc)}"

# A machine kept between runs reuses its compiler cache across fresh clones: paths are hashed
# relative to this checkout, and the build folder's own path is not hashed. The test programs'
# precompiled headers are cached only with the two sloppiness settings below.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="pch_defines,time_macros"
fi

# phase NAME COMMAND...: runs COMMAND and records its wall-clock time under NAME.
phase_times=()
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  phase_times+=("$(printf '  %-10s %6d s' "$name" $((SECONDS - start)))")
  return $status
}

summary() {
  echo "== time by phase (wall clock, ${jobs} jobs)"
  printf '%s\n' "${phase_times[@]}"
  # CPU time of every phase's processes: wall clock ~ this / cores on a machine of its own.
  # (times must run in this shell, not in a pipe's subshell, to see the phases' processes)
  local cpu
  cpu=$(mktemp)
  times >"$cpu"
  tail -1 "$cpu" | awk '{ print "  cpu (user, sys of all phases)", $1, $2 }'
  rm -f "$cpu"
  local log="$build_dir/ctest.log"
  if [ -f "$log" ]; then
    echo "== ten slowest tests (s)"
    # (awk reads to the end: head would end the pipe early, and pipefail would fail the script)
    sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$log" | sort -rn |
      awk 'NR <= 10 { printf "  %7.2f  %s\n", $1, $2 }'
  fi
}
trap summary EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# ctest runs one process per test, several at once: OpenBLAS starting a thread per core in each
# of them costs more than it saves on the tests' small matrices.
export OPENBLAS_NUM_THREADS="${OPENBLAS_NUM_THREADS:-1}"

# Under a virtual X server: tests of windows need one; offscreen painting tests unset DISPLAY.
run_tests() {
  xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$jobs" | tee "$build_dir/ctest.log"
}

# ThreadSanitizer: gcc's runtime (libtsan2), never together with the address sanitizer, in its own
# build folder; builds and runs only the concurrency tests (files *_concurrency_test.cpp).
tsan_dir="${TSAN_BUILD_DIR:-build-tsan}"
tsan_build() {
  cmake -S . -B "$tsan_dir" -G Ninja -DZORVO_TSAN=ON -DZORVO_SANITIZE=OFF -DZORVO_WERROR=ON \
    -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=OFF &&
    cmake --build "$tsan_dir" --target concurrency_tests --parallel "$jobs"
}
tsan_tests() {
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
    ctest --test-dir "$tsan_dir" -L concurrency --output-on-failure --timeout 600 -j "$jobs"
}

rm -f "$build_dir/ctest.log"
phase packages ./scripts/install-deps.sh
phase configure cmake -S . -B "$build_dir" -G Ninja -DZORVO_SANITIZE=ON -DZORVO_WERROR=ON \
  -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=ON
phase build cmake --build "$build_dir" --parallel "$jobs"
phase tests run_tests
phase tsan-build tsan_build
phase tsan-tests tsan_tests
