#!/usr/bin/env bash
# Builds and runs the SDIF library's ThreadSanitizer check (first initialisation raced by eight
# threads, then concurrent readers) with clang into build-tsan/. Never run by the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${TSAN_BUILD_DIR:-build-tsan}"
mkdir -p "$out"
src=libzorvodsp/src
clang++ -std=c++20 -g -O1 -fsanitize=thread -I"$src" "$src/sdif/fuzz/ZspSdifThreads_tsan.cpp" \
  $(ls "$src"/sdif/libsdif/*.cpp | grep -v '_test\.cpp$') "$src/sdif/testing/ZspSdifTestWriter.cpp" \
  -o "$out/sdif_threads_tsan" -lpthread
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" "$out/sdif_threads_tsan"
