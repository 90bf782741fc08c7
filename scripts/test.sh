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

# CPU seconds (user, system) of this script's finished child processes, all phases so far
# (the kernel's count for the script's process: no process of its own is started to read it).
ticks=$(getconf CLK_TCK)
children_cpu() {
  local stat fields
  read -r stat </proc/$$/stat
  read -r -a fields <<<"${stat##*) }" # the fields after the command's name, from the state on
  cpu_user=${fields[13]} cpu_sys=${fields[14]}  # cutime and cstime, in clock ticks
}

# phase NAME COMMAND...: runs COMMAND and records its wall-clock and CPU time under NAME.
phase_times=()
phase() {
  local name=$1 start=$SECONDS status=0 user0 sys0
  shift
  children_cpu
  user0=$cpu_user sys0=$cpu_sys
  "$@" || status=$?
  children_cpu
  phase_times+=("$(printf '  %-10s %6d s   %s' "$name" $((SECONDS - start)) \
    "$(cpu_text $((cpu_user - user0)) $((cpu_sys - sys0)))")")
  return $status
}

# cpu_text USER SYS: clock ticks as seconds.
cpu_text() {
  printf 'cpu %6d.%d s user %5d.%d s sys' $(($1 / ticks)) $(($1 * 10 / ticks % 10)) \
    $(($2 / ticks)) $(($2 * 10 / ticks % 10))
}

summary() {
  echo "== time by phase (wall clock, ${jobs} jobs; CPU time of the phase's processes)"
  printf '%s\n' "${phase_times[@]}"
  # Wall clock ~ CPU time / cores on a machine of its own.
  children_cpu
  printf '  %-10s %8s   %s\n' all "" "$(cpu_text "$cpu_user" "$cpu_sys")"
  if [ -d "$build_dir/test-reports" ]; then
    echo "== ten slowest tests (s)"
    ./scripts/test-report.py --slowest 10 "$build_dir" || true
    echo "== test order seed: $GTEST_RANDOM_SEED (the same orders again: GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED)"
  fi
}
trap summary EXIT

# intercept_tls_get_addr=0: GCC 12's leak checker takes a thread-local block that the allocator
# happens to place 16 bytes past a page boundary for an old glibc's block with a header before
# it, reads a range from what lies there and crashes scanning it ("Tracer caught signal 11"), in
# whichever process's allocations land so. The blocks stay reachable through the thread's own
# table of them, which the checker scans with the thread's static storage.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# ctest runs several test processes at once: OpenBLAS starting a thread per core in each of them
# costs more than it saves on the tests' small matrices.
export OPENBLAS_NUM_THREADS="${OPENBLAS_NUM_THREADS:-1}"

# Each test program runs as a few processes (shards, cmake/ZorvoTests.cmake), each in its own
# random order: one seed for the whole run, printed, so that a failing order can be repeated.
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}"

# Under a virtual X server: tests of windows need one; offscreen painting tests unset DISPLAY.
# After ctest's line per shard: every test with its time, and the failed ones by name.
run_tests() {
  local status=0
  rm -rf "$build_dir/test-reports"
  echo "test order seed: $GTEST_RANDOM_SEED" | tee "$build_dir/ctest.log"
  xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$jobs" |
    tee -a "$build_dir/ctest.log" || status=$?
  ./scripts/test-report.py "$build_dir" | tee -a "$build_dir/ctest.log" || status=1
  return $status
}

# ThreadSanitizer: gcc's runtime (libtsan2), never together with the address sanitizer, in its own
# build folder; builds and runs only the concurrency tests (files *_concurrency_test.cpp), with
# maxhost and every external they run, under a virtual X server (the editor needs a display).
tsan_dir="${TSAN_BUILD_DIR:-build-tsan}"
tsan_build() {
  cmake -S . -B "$tsan_dir" -G Ninja -DZORVO_TSAN=ON -DZORVO_SANITIZE=OFF -DZORVO_WERROR=ON \
    -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=OFF &&
    cmake --build "$tsan_dir" --target concurrency_tests --parallel "$jobs"
}
tsan_tests() {
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
    xvfb-run -a ctest --test-dir "$tsan_dir" -L concurrency --output-on-failure --timeout 600 -j "$jobs"
}

rm -f "$build_dir/ctest.log"
phase packages ./scripts/install-deps.sh
phase configure cmake -S . -B "$build_dir" -G Ninja -DZORVO_SANITIZE=ON -DZORVO_WERROR=ON \
  -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=ON
phase build cmake --build "$build_dir" --parallel "$jobs"
phase tests run_tests
phase tsan-build tsan_build
phase tsan-tests tsan_tests
