#!/usr/bin/env bash
# Installs the dependencies, builds the project and runs the main job end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DZORVO_BUILD_TESTS=OFF -DZORVO_BUILD_BENCHMARKS=OFF
exec ./scripts/demo.sh
