#!/usr/bin/python3
"""Input and script of the reverberator demo.

Usage: zorvoverb_demo.py SPEECH_WAV INPUT_WAV SCRIPT

Writes INPUT_WAV, two channels at the speech's rate: the speech (source 1) and a click every
0.4 s (source 2), followed by silence for the reverberation tail; and SCRIPT, the maxhost script
that sets the room (reverberation time TR0 seconds), moves source 1 around the listener at 2 m and
source 2 the other way at 3 m, one whole turn while the input sounds and on through the tail, one
position every 10 blocks, then dumps the engine's state.

The silence lasts the longest decay time of the tail (TR0 times the largest of the relative decay
times, 1 at the engine's defaults: the time the tail takes to fall by 60 dB) plus TAIL_ONSET, the
time the late reverberation takes to build up after the direct sound (its start, 95 ms at the
defaults, and the longest delays of its feedback network): the file then holds the tail until it
is 60 dB below its level when the input stops.
"""
import math
import struct
import sys
import wave

speech_path, input_path, script_path = sys.argv[1:4]

with wave.open(speech_path, "rb") as w:
    rate = w.getframerate()
    width = w.getsampwidth()
    channels = w.getnchannels()
    raw = w.readframes(w.getnframes())
if width != 2:
    sys.exit("speech must be 16-bit PCM")
samples = struct.unpack("<%dh" % (len(raw) // 2), raw)[::channels]
TR0 = 2.2  # seconds
LONGEST_RELATIVE_DECAY = 1.0  # "/reverb/trl" and "/reverb/trm" at their defaults ("/reverb/trh" is 0.5)
TAIL_ONSET = 0.4  # seconds
tail = int(round((TR0 * LONGEST_RELATIVE_DECAY + TAIL_ONSET) * rate))
frames = len(samples) + tail

speech = list(samples) + [0] * tail
# Each click a "tock": 12 ms of a 1 kHz tone falling 60 dB, well inside the hearing range (a
# pulse of alternating samples would be a tone at half the sampling rate, barely heard).
clicks = [0] * frames
period = int(0.4 * rate)
CLICK_HZ = 1000.0
CLICK_SECONDS = 0.012
click_length = int(CLICK_SECONDS * rate)
for start in range(0, len(samples), period):
    for i in range(min(click_length, frames - start)):
        t = i / rate
        envelope = 10.0 ** (-3.0 * t / CLICK_SECONDS)
        clicks[start + i] = int(round(16000 * envelope * math.sin(2.0 * math.pi * CLICK_HZ * t)))

with wave.open(input_path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<hh", a, b) for a, b in zip(speech, clicks)))

# One whole turn while the input sounds (so that every loudspeaker gets direct sound), going on
# at the same speed through the tail.
block = 64
blocks_per_step = 10
steps = max(1, (frames + block * blocks_per_step - 1) // (block * blocks_per_step))
steps_per_turn = max(1, (len(samples) + block * blocks_per_step - 1) // (block * blocks_per_step))
with open(script_path, "w") as s:
    s.write("# two sources on circles around the listener\n")
    s.write("/reverb/tr0 %g\n/early/min 15\n/early/max 45\n/cluster/max 120\n" % TR0)
    for step in range(steps):
        turn = 360.0 * step / steps_per_turn
        s.write("/source/1/aed %.3f 0 2\n" % (turn % 360.0))
        s.write("/source/2/aed %.3f 0 3\n" % ((180.0 - turn) % 360.0))
        s.write(":tick %d\n" % blocks_per_step)
    s.write("/dump\n")
print(rate)
