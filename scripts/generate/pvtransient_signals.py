#!/usr/bin/python3
"""Test signals of the transient-detection quality benchmark (pvkernel_bench, BM_TransientQuality).

Writes into the folder given as the first argument (48 kHz, mono, 32-bit float WAV):
  tone_clicks.wav    10 s of a 196 Hz harmonic tone (10 partials, 1/h) with a click every 0.5 s
                     from 0.25 s on;
  speech_clicks.wav  espeak-ng speech, resampled to 48 kHz with sox, with clicks mixed in at
                     pseudo-random known times (at least 0.3 s apart);
  tone_clicks.txt, speech_clicks.txt   the click times in seconds, one per line.
A click is one sample of 0.9 added to the signal.

Usage: scripts/generate/pvtransient_signals.py build-rel/pvtransient
Needs numpy, scipy, espeak-ng and sox (Debian packages).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

RATE = 48000
CLICK = 0.9
TEXT = ("The quick brown fox jumps over the lazy dog. Peter Piper picked a peck of pickled peppers. "
        "She sells sea shells by the sea shore, and the shells she sells are surely sea shells.")


def write(folder, name, signal, clicks):
    wavfile.write(os.path.join(folder, name + ".wav"), RATE, signal.astype(np.float32))
    with open(os.path.join(folder, name + ".txt"), "w", encoding="ascii") as f:
        for t in clicks:
            f.write("%.9f\n" % t)


def tone(folder):
    n = np.arange(10 * RATE)
    x = sum(np.sin(2 * np.pi * 196.0 * h * n / RATE) / h for h in range(1, 11)) * 0.2
    clicks = [int(0.25 * RATE) + k * RATE // 2 for k in range(20)]
    for c in clicks:
        x[c] += CLICK
    write(folder, "tone_clicks", x, [c / RATE for c in clicks])


def speech(folder):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "speech.wav")
        resampled = os.path.join(tmp, "speech48.wav")
        subprocess.run(["espeak-ng", "-w", raw, TEXT], check=True)
        subprocess.run(["sox", raw, "-r", str(RATE), "-c", "1", "-e", "floating-point", "-b", "32", resampled],
                       check=True)
        rate, x = wavfile.read(resampled)
    assert rate == RATE
    x = np.asarray(x, dtype=np.float64)
    x *= 0.5 / max(1e-9, np.max(np.abs(x)))
    rng = np.random.default_rng(29)
    clicks = []
    t = int(0.3 * RATE)
    while t < len(x) - int(0.3 * RATE):
        clicks.append(t)
        t += int(rng.uniform(0.3, 0.7) * RATE)
    for c in clicks:
        x[c] += CLICK
    write(folder, "speech_clicks", x, [c / RATE for c in clicks])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "pvtransient"
    os.makedirs(folder, exist_ok=True)
    tone(folder)
    speech(folder)


if __name__ == "__main__":
    main()
