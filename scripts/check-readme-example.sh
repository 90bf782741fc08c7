#!/usr/bin/env bash
# Runs the main job's demo into a scratch folder, then every example of README.md and docs/*.md
# exactly as written there (scripts/doc-examples.py says how the blocks are marked and checked).
# Usage: scripts/check-readme-example.sh [BUILD_DIR]   (default build/)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The folder already holds files of the user's that the demo must neither check nor touch: a
# sound at another rate and one at full scale (the README's first example writes into it too).
mkdir "$work/demo-output" "$work/foreign"
sox -V1 -n -r 44100 -b 16 "$work/foreign/recording-44k.wav" synth 0.1 sine 440 gain -6
sox -V1 -n -r 48000 -b 16 "$work/foreign/full-scale.wav" synth 0.1 square 440
cp "$work"/foreign/*.wav "$work/demo-output/"
DEMO_OUT="$work/demo-output" BUILD_DIR="$build" "$repo/scripts/demo.sh" > "$work/demo.log" \
  || { cat "$work/demo.log"; echo "check-readme-example: the demo failed (its output above)" >&2; exit 1; }
for f in "$work"/foreign/*.wav; do
  if ! cmp -s "$f" "$work/demo-output/${f##*/}"; then
    echo "check-readme-example: the demo changed or removed the user's demo-output/${f##*/}" >&2
    exit 1
  fi
  if grep -qF "${f##*/}" "$work/demo.log"; then
    echo "check-readme-example: the demo checked the user's demo-output/${f##*/}:" >&2
    grep -F "${f##*/}" "$work/demo.log" >&2
    exit 1
  fi
  rm "$work/demo-output/${f##*/}"
done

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
