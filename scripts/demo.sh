#!/usr/bin/env bash
# The main job, run on an existing build.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "demo: built libraries:"
ls build/lib
