#!/usr/bin/env bash
# Runs the main job's demo into a scratch folder, then every example of README.md and docs/*.md
# exactly as written there (scripts/doc-examples.py says how the blocks are marked and checked).
# Usage: scripts/check-readme-example.sh [BUILD_DIR]   (default build/)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

DEMO_OUT="$work/demo-output" BUILD_DIR="$build" "$repo/scripts/demo.sh" > "$work/demo.log" \
  || { cat "$work/demo.log"; exit 1; }

# The examples see what a user sees after the main command: build/, demo-output/ and the
# checkout's docs/ and scripts/, and a home folder of their own (presets and reference pages go
# there).
ln -s "$build" "$work/build"
ln -s "$repo/docs" "$work/docs"
ln -s "$repo/scripts" "$work/scripts"
mkdir "$work/home"
# Not exec: the scratch folder (about 80 MB) is removed when the checks end.
/usr/bin/python3 "$repo/scripts/doc-examples.py" "$work" "$build/externals/main-externals.txt" \
  "$repo/README.md" "$repo"/docs/*.md
