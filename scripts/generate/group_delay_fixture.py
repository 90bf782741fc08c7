#!/usr/bin/python3
"""Writes libzorvodsp/testdata/group_delay_fixture.txt: group delays in samples, from
scipy.signal.group_delay, of biquad cascades on the display's grid of N bins w_k = k pi / N.
A record: "cascade N rate" then "sos count b0 b1 b2 a0 a1 a2 ..." and "gd N values".
The cascade's delay is the sum over its sections.
"""
from pathlib import Path

import numpy as np
from scipy import signal

CASES = [
    (16, 48000.0, [[1.0, -1.0, 0.5, 1.0, 0.0, 0.0]]),
    (16, 48000.0, [[0.2, 0.3, 0.1, 1.0, -0.6, 0.25]]),
    (32, 44100.0, [[1.0, 0.5, 0.0, 1.0, -0.9, 0.0]]),
    (32, 44100.0, [[0.9, -1.2, 0.45, 1.0, -1.2, 0.5], [1.0, 2.0, 1.0, 1.0, -0.3, 0.1]]),
    (24, 96000.0, [[0.5, 0.0, 0.0, 1.0, 0.4, 0.0], [0.3, -0.1, 0.2, 1.0, 0.1, 0.6]]),
]

out = Path(__file__).resolve().parents[2] / "libzorvodsp" / "testdata" / "group_delay_fixture.txt"
with out.open("w") as f:
    for n, rate, sos in CASES:
        w = np.arange(n) * np.pi / n
        total = np.zeros(n)
        for row in sos:
            _, gd = signal.group_delay((row[:3], row[3:]), w=w)
            total += gd
        f.write(f"cascade {n} {rate!r}\n")
        f.write("sos %d %s\n" % (len(sos), " ".join(repr(float(v)) for row in sos for v in row)))
        f.write("gd %d %s\n" % (n, " ".join(repr(float(v)) for v in total)))
