#!/usr/bin/env bash
# Runs the main job's demo into a scratch folder, then the README's first maxhost example exactly
# as written there (the indented command after the marker line), and compares its standard
# output with the lines the README shows after it.
# Usage: scripts/check-readme-example.sh [BUILD_DIR]   (default build/)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

DEMO_OUT="$work/demo-output" BUILD_DIR="$build" "$repo/scripts/demo.sh" > "$work/demo.log" \
  || { cat "$work/demo.log"; exit 1; }

# The block: indented lines after the marker; the command starts with "$ " and continues while
# its lines end with a backslash; the expected output follows, up to the next blank line.
awk '
  /scripts\/check-readme-example.sh runs this example/ {inblock = 1; next}
  inblock && /^$/ {exit}
  inblock {
    line = substr($0, 5)
    if (state == 0) { sub(/^\$ /, "", line); print line > cmdfile; if (line !~ /\\$/) state = 1; next }
    print line > outfile
  }' cmdfile="$work/command.sh" outfile="$work/expected.txt" "$repo/README.md"
[ -s "$work/command.sh" ] || { echo "check-readme-example: no example found in README.md" >&2; exit 1; }

ln -s "$build" "$work/build"
(cd "$work" && bash -o pipefail "$work/command.sh") > "$work/actual.txt" 2> "$work/stderr.txt" || {
  echo "check-readme-example: the example failed:" >&2
  cat "$work/command.sh" "$work/stderr.txt" >&2
  exit 1
}
if ! diff -u "$work/expected.txt" "$work/actual.txt"; then
  echo "check-readme-example: the example's output differs from README.md" >&2
  exit 1
fi
if [ -s "$work/stderr.txt" ]; then
  echo "check-readme-example: the example wrote to standard error:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
[ -s "$work/demo-output/speech-stereo.wav" ] || { echo "check-readme-example: no speech-stereo.wav" >&2; exit 1; }
echo "check-readme-example: the demo and the README example ran as documented"
