#!/usr/bin/python3
"""Writes libzorvogui/testdata/frequency_display_fixture.txt: what the frequency-response display
must plot for two biquad cascades given as "/cascades" (Max's biquad~ form b0 b1 b2 a1 a2):
the display's logarithmic grid of WIDTH points from 10 Hz to 10000 Hz (bounds whose float32
logarithms are exact, so that both sides build the same grid), then scipy.signal.freqz's magnitude (dB) and phase (rad,
summed over the sections) at those frequencies.
Lines: "rate R", "cascade n values", "f n ...", "db n ...", "ph n ...", "end".
"""
from pathlib import Path

import numpy as np
from scipy import signal

WIDTH = 48
CASES = [
    (48000.0, [[0.2, 0.3, 0.1, -0.6, 0.25]]),
    (44100.0, [[0.9, -1.2, 0.45, -1.2, 0.5], [1.0, 2.0, 1.0, -0.3, 0.1]]),
]


def grid():
    a = 1.0
    b = 4.0
    n = WIDTH
    f = [10.0 ** (float(a) + i * (b - a) / (n - 1)) for i in range(n - 1)]
    f.append(10.0 ** float(b))
    return np.array(f)


def numbers(tag, values):
    return "%s %d %s\n" % (tag, len(values), " ".join(repr(float(v)) for v in values))


out = Path(__file__).resolve().parents[2] / "libzorvogui" / "testdata" / "frequency_display_fixture.txt"
with out.open("w") as fixture:
    for rate, sections in CASES:
        fr = grid()
        db = np.zeros(len(fr))
        ph = np.zeros(len(fr))
        for s in sections:
            _, h = signal.freqz(s[:3], [1.0, s[3], s[4]], worN=fr, fs=rate)
            db += 20.0 * np.log10(np.maximum(np.abs(h), 2.0 ** -52))
            ph += np.angle(h)
        fixture.write("rate %r\n" % rate)
        fixture.write(numbers("cascade", [v for s in sections for v in s]))
        fixture.write(numbers("f", fr))
        fixture.write(numbers("db", db))
        fixture.write(numbers("ph", ph))
        fixture.write("end\n")
