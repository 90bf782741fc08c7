#!/usr/bin/python3
"""Writes libzorvodsp/testdata/frequency_response_fixture.txt: amplitudes (dB) and phases (rad)
from scipy.signal.freqz of biquad cascades and FIRs at given frequencies (Hz).
A record: "cascade rate" or "fir rate", then "sos count b0 b1 b2 a0 a1 a2 ..." or "taps count
values", "f count frequencies", "db count", "ph count" (a cascade: sums over its sections of dB
and of wrapped phases) and "unwrap count" (numpy.unwrap of "ph", cut-off pi).
"""
from pathlib import Path

import numpy as np
from scipy import signal

FLOOR = 2.0 ** -52

CASCADES = [
    (44100.0, [[1.0, 0.0, 0.0, 1.0, -1.8, 0.81]]),
    (48000.0, [[0.2, 0.3, 0.1, 1.0, -0.6, 0.25]]),
    (48000.0, [[0.2, 0.3, 0.1, 1.0, -0.6, 0.25], [0.2, 0.3, 0.1, 1.0, -0.6, 0.25]]),
    (96000.0, [[0.9, -1.2, 0.45, 1.0, -1.2, 0.5], [1.0, 2.0, 1.0, 1.0, -0.3, 0.1], [0.5, 0.0, 0.0, 1.0, 0.4, 0.0]]),
]

FIRS = [
    (44100.0, [0.5]),
    (44100.0, [0.0, 1.0]),
    (48000.0, list(np.hanning(31) / np.sum(np.hanning(31)))),
    (32000.0, [0.3, -0.2, 0.7, 0.05, -0.4, 0.1, 0.25]),
]


def frequencies(rate):
    # Below the Nyquist frequency, where some of the filters have a zero and the phase is noise.
    return np.concatenate(([0.0, rate / 4], np.linspace(20.0, 0.49 * rate, 60)))


def floored_db(h):
    return 20.0 * np.log10(np.maximum(np.abs(h), FLOOR))


def numbers(tag, values):
    return "%s %d %s\n" % (tag, len(values), " ".join(repr(float(v)) for v in values))


out = Path(__file__).resolve().parents[2] / "libzorvodsp" / "testdata" / "frequency_response_fixture.txt"
with out.open("w") as f:
    for rate, sos in CASCADES:
        fr = frequencies(rate)
        db = np.zeros(len(fr))
        ph = np.zeros(len(fr))
        for row in sos:
            _, h = signal.freqz(row[:3], row[3:], worN=fr, fs=rate)
            # Squared magnitudes floored at 2^-52 before the logarithm, numerator and denominator apart.
            _, hb = signal.freqz(row[:3], [1.0], worN=fr, fs=rate)
            _, ha = signal.freqz(row[3:], [1.0], worN=fr, fs=rate)
            db += 10 * np.log10(np.maximum(np.abs(hb) ** 2, FLOOR)) - 10 * np.log10(np.maximum(np.abs(ha) ** 2, FLOOR))
            ph += np.angle(h)
        f.write(f"cascade {rate!r}\n")
        f.write("sos %d %s\n" % (len(sos), " ".join(repr(float(v)) for row in sos for v in row)))
        f.write(numbers("f", fr) + numbers("db", db) + numbers("ph", ph) + numbers("unwrap", np.unwrap(ph)))
    for rate, taps in FIRS:
        fr = frequencies(rate)
        _, h = signal.freqz(taps, [1.0], worN=fr, fs=rate)
        ph = np.angle(h)
        f.write(f"fir {rate!r}\n")
        f.write(numbers("taps", taps) + numbers("f", fr) + numbers("db", floored_db(h)) + numbers("ph", ph))
        f.write(numbers("unwrap", np.unwrap(ph)))
