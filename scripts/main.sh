#!/usr/bin/env bash
# Installs the dependencies, builds the project and runs the main job end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
# Ends by printing how long each step took (wall clock), the figures the README states.
start=$SECONDS
./scripts/install-deps.sh
packages=$((SECONDS - start))
./scripts/build.sh -DZORVO_BUILD_TESTS=OFF -DZORVO_BUILD_BENCHMARKS=OFF
build=$((SECONDS - start - packages))
./scripts/demo.sh
echo "main: $((SECONDS - start)) s in all: packages ${packages} s, build ${build} s" \
  "(${JOBS:-$(nproc)} jobs), demo $((SECONDS - start - packages - build)) s"
