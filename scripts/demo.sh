#!/usr/bin/env bash
# The main job, run on an existing build: a spoken sentence (espeak-ng, resampled to 48 kHz by
# sox) is analysed by tessu~, harmonised by morvi~ (the voice with its fifth), transposed up a
# fifth with its formants kept by tramel.trans~, and placed with a click track in a ring of 8
# loudspeakers by vorta5.zorvoverb~, through the headless host maxhost. Everything is rendered at
# 48 kHz, every file below full scale.
# Results go to demo-output/ (or $DEMO_OUT); the build is build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s.%N)
out="${DEMO_OUT:-demo-output}"
mkdir -p "$out"
host="${BUILD_DIR:-build}/bin/maxhost"

# espeak-ng speaks at 22.05 kHz; the sentence peaks at -12 dBFS, the headroom morvi~ needs when it
# adds the fifth to the voice (about +7 dB on this sentence).
espeak-ng -w "$out/speech-22k.wav" "Sound engineers patch these objects live, and expect clear answers."
sox -V1 -D "$out/speech-22k.wav" -b 16 "$out/speech.wav" rate -v 48000 gain -n -12
rm -f "$out/speech-22k.wav"
echo "demo: speech (48 kHz, peak -12 dBFS) written to $out/speech.wav"

# tessu~ outlets from the left: frequency (Hz), level, periodicity (right to left, one estimate a hop).
"$host" --in "$out/speech.wav" tessu~ > "$out/tessu.txt"
awk '/^outlet 2: float/ {per=$4} /^outlet 0: float/ && per > 0.8 {print $4}' "$out/tessu.txt" \
  | sort -n | awk '{v[NR]=$1} END {if (NR) printf "demo: tessu~ %d voiced estimates, median frequency %.1f Hz\n", NR, v[int((NR+1)/2)]; else print "demo: tessu~ found no voiced frames"}'

# "trans 0 700": two voices rebuilt from the sentence's periods, at its own pitch (0 cents) and a
# fifth above (700 cents). morvi~ reports no latency: its voices follow the input by about 2050
# frames here (two of its longest analysed periods, plus up to a block and a pitch period).
"$host" --in "$out/speech.wav" --out "$out/morvi-harmony.wav" -e "trans 0 700" morvi~ > "$out/morvi.txt"
echo "demo: morvi~ harmonised speech (the voice resynthesised at its pitch and a fifth above, about 43 ms late) written to $out/morvi-harmony.wav"

# tramel.trans~: the sentence up a fifth (700 cents) with its formants kept. Its output follows
# the input by the latency it reports ("getlatency"), so the input gets that many frames of
# silence at the end and the output loses as many at the start: the whole sentence, aligned.
trans_box=(tramel.trans~ @transpose 700 @envpres 1)
latency=$("$host" --sr 48000 -e ":dsp 1" -e getlatency "${trans_box[@]}" | awk '/^outlet 1: latency / {print $4}')
if [ -z "$latency" ]; then
  echo "demo: tramel.trans~ reported no latency" >&2
  exit 1
fi
sox -V1 "$out/speech.wav" "$out/tramel-in.wav" pad 0 "${latency}s"
"$host" --in "$out/tramel-in.wav" --out "$out/tramel-raw.wav" "${trans_box[@]}" > "$out/tramel.txt"
sox -V1 "$out/tramel-raw.wav" "$out/tramel-fifth.wav" trim "${latency}s" "$(soxi -V1 -s "$out/speech.wav")s"
rm -f "$out/tramel-in.wav" "$out/tramel-raw.wav"
echo "demo: tramel.trans~ reported a latency of $latency frames; the sentence up a fifth with its formants kept written to $out/tramel-fifth.wav"
if grep -q '^\(error\|bug\)' "$out/tramel.txt"; then
  grep '^\(error\|bug\)' "$out/tramel.txt" >&2
  exit 1
fi

# vorta5.zorvoverb~: the spoken sentence and a click track as two sources, their direct sound
# circling the listener in opposite directions inside a default ring of 8 loudspeakers, rendered
# through the room model. The input ends with silence for the tail (its reverberation time and
# the time it takes to build up), and each render is checked: by its end the tail must have
# fallen 60 dB below its level when the input stopped.
tail_check() {
  local drop
  drop=$(/usr/bin/python3 scripts/generate/tail_drop.py "$out/zorvoverb-in.wav" "$1")
  echo "demo: $1: the tail falls $drop dB after the input stops"
  if ! awk -v d="$drop" 'BEGIN {exit !(d >= 60)}'; then
    echo "demo: the reverberation of $1 is cut before it has fallen 60 dB" >&2
    exit 1
  fi
}
/usr/bin/python3 scripts/generate/zorvoverb_demo.py "$out/speech.wav" "$out/zorvoverb-in.wav" \
  "$out/zorvoverb-script.txt" > /dev/null
"$host" --in "$out/zorvoverb-in.wav" --out "$out/zorvoverb-8ch.wav" -f "$out/zorvoverb-script.txt" \
  vorta5.zorvoverb~ @sources 2 @speakers 8 @internals 8 > "$out/zorvoverb.txt"
echo "demo: vorta5.zorvoverb~ rendered 2 moving sources onto 8 loudspeakers: $out/zorvoverb-8ch.wav"
tail_check "$out/zorvoverb-8ch.wav"
echo "demo: vorta5.zorvoverb~ state (also in $out/zorvoverb.txt):"
sed -n 's/^outlet 8: /  /p' "$out/zorvoverb.txt" | grep -v '^  /\(early\|cluster\|reverb\)/delays\|^  /dsp/latency' || true
if grep -q '^\(error\|bug\)' "$out/zorvoverb.txt"; then
  grep '^\(error\|bug\)' "$out/zorvoverb.txt" >&2
  exit 1
fi

# The same scene for headphones: "/panning/type binaural" renders the direct sound through the
# built-in KEMAR set, the early reflections with interaural delays and gains, and the tail with
# the diffuse field's interaural coherence, onto 2 channels (left and right ear).
{ echo "/panning/type binaural"; cat "$out/zorvoverb-script.txt"; } > "$out/zorvoverb-binaural-script.txt"
"$host" --in "$out/zorvoverb-in.wav" --out "$out/zorvoverb-binaural.wav" -f "$out/zorvoverb-binaural-script.txt" \
  vorta5.zorvoverb~ @sources 2 @speakers 2 @internals 8 > "$out/zorvoverb-binaural.txt"
echo "demo: vorta5.zorvoverb~ rendered the 2 moving sources for headphones: $out/zorvoverb-binaural.wav"
tail_check "$out/zorvoverb-binaural.wav"
if grep -q '^\(error\|bug\)' "$out/zorvoverb-binaural.txt"; then
  grep '^\(error\|bug\)' "$out/zorvoverb-binaural.txt" >&2
  exit 1
fi

# Every sound file the demo wrote at 48 kHz and below full scale (sox reports the peak of all
# channels first). Only these: the folder may hold files of the user's (the README's first
# example writes one there), at any rate and level.
written=(speech.wav morvi-harmony.wav tramel-fifth.wav zorvoverb-in.wav zorvoverb-8ch.wav zorvoverb-binaural.wav)
status=0
for name in "${written[@]}"; do
  f="$out/$name"
  rate=$(soxi -V1 -r "$f")
  peak=$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
  echo "demo: $f: $rate Hz, peak $peak dBFS"
  if [ "$rate" != 48000 ] || ! awk -v p="$peak" 'BEGIN {exit !(p < 0)}'; then
    echo "demo: $f is not at 48 kHz or not below full scale" >&2
    status=1
  fi
done
echo "demo: done in $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}') s"
exit $status
