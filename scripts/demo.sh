#!/usr/bin/env bash
# The main job, run on an existing build: a spoken sentence (espeak-ng) is analysed by tessu~
# and harmonised by morvi~ (a fifth above), through the headless host maxhost.
# Results go to demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=demo-output
mkdir -p "$out"
host=build/bin/maxhost

espeak-ng -w "$out/speech.wav" "Sound engineers patch these objects live, and expect clear answers."
echo "demo: speech written to $out/speech.wav"

# tessu~ outlets from the left: frequency (Hz), level, periodicity (right to left, one estimate a hop).
"$host" --in "$out/speech.wav" tessu~ > "$out/tessu.txt"
awk '/^outlet 2: float/ {per=$4} /^outlet 0: float/ && per > 0.8 {print $4}' "$out/tessu.txt" \
  | sort -n | awk '{v[NR]=$1} END {if (NR) printf "demo: tessu~ %d voiced estimates, median frequency %.1f Hz\n", NR, v[int((NR+1)/2)]; else print "demo: tessu~ found no voiced frames"}'

"$host" --in "$out/speech.wav" --out "$out/morvi-fifth.wav" -e "trans 700" morvi~ > "$out/morvi.txt"
echo "demo: morvi~ harmonised speech (a fifth above) written to $out/morvi-fifth.wav"
