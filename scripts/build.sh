#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR).
# Extra CMake arguments may follow, e.g. scripts/build.sh -DZORVO_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
