#!/usr/bin/env bash
# Installs the dependencies, builds everything (tests and benchmarks included) with the address
# and undefined-behaviour sanitizers and warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DZORVO_SANITIZE=ON -DZORVO_WERROR=ON -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=ON
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Under a virtual X server: tests of windows need one; offscreen painting tests unset DISPLAY.
xvfb-run -a ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 600 -j "${JOBS:-$(nproc)}"

# ThreadSanitizer: gcc's runtime (libtsan2), never together with the address sanitizer, in its own
# build folder; builds and runs only the concurrency tests (files *_concurrency_test.cpp).
tsan_dir="${TSAN_BUILD_DIR:-build-tsan}"
cmake -S . -B "$tsan_dir" -G Ninja -DZORVO_TSAN=ON -DZORVO_SANITIZE=OFF -DZORVO_WERROR=ON \
  -DZORVO_BUILD_TESTS=ON -DZORVO_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_dir" --target concurrency_tests --parallel "${JOBS:-$(nproc)}"
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
  ctest --test-dir "$tsan_dir" -L concurrency --output-on-failure --timeout 600 -j "${JOBS:-$(nproc)}"
