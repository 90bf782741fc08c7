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

# vorta5.zorvoverb~: the spoken sentence and a click track as two sources, circling the listener in
# opposite directions inside a default ring of 8 loudspeakers, rendered through the room model.
/usr/bin/python3 scripts/generate/zorvoverb_demo.py "$out/speech.wav" "$out/zorvoverb-in.wav" \
  "$out/zorvoverb-script.txt" > /dev/null
"$host" --in "$out/zorvoverb-in.wav" --out "$out/zorvoverb-8ch.wav" -f "$out/zorvoverb-script.txt" \
  vorta5.zorvoverb~ @sources 2 @speakers 8 @internals 8 > "$out/zorvoverb.txt"
echo "demo: vorta5.zorvoverb~ rendered 2 moving sources onto 8 loudspeakers: $out/zorvoverb-8ch.wav"
echo "demo: vorta5.zorvoverb~ state (also in $out/zorvoverb.txt):"
sed -n 's/^outlet 8: /  /p' "$out/zorvoverb.txt" | grep -v '^  /\(early\|cluster\|reverb\)/delays' || true
if grep -q '^\(error\|bug\)' "$out/zorvoverb.txt"; then
  grep '^\(error\|bug\)' "$out/zorvoverb.txt" >&2
  exit 1
fi
