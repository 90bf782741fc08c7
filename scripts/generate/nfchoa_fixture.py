#!/usr/bin/python3
"""Writes libvorta/src/hoa/VortaNFCHoaFixture_test.h, the scipy references of the near-field
compensation filter tests.

The analog filter of order n for a source at r and loudspeakers at R is
F_n(s; r) / F_n(s; R), F_n(s; d) = sum_k (n+k)! / ((n-k)! k!) (c / (2 d s))^k, c = 343.2 m/s;
multiplied through by s^n both are polynomials in s, whose roots (numpy.roots) give the analog
zeros and poles. scipy.signal.bilinear_zpk maps them to the z-domain (s = 2 fs (1 - 1/z) /
(1 + 1/z), no prewarping; the zero-pole form keeps the large low-frequency gains of high orders
accurate) and scipy.signal.freqz_zpk gives the magnitude at the listed frequencies, 0 Hz and the
Nyquist frequency included.

Run with Debian's /usr/bin/python3 (python3-numpy, python3-scipy).
"""
from math import factorial
from pathlib import Path

import numpy as np
from scipy import signal

C = 343.2
CASES = [  # order, rate, source distance, loudspeaker radius
    (1, 44100.0, 1.0, 1.5),
    (2, 44100.0, 1.0, 1.5),
    (2, 48000.0, 0.5, 1.0),
    (3, 48000.0, 0.5, 1.0),
    (4, 48000.0, 2.0, 1.0),
    (5, 96000.0, 0.3, 2.0),
]
FREQUENCIES = [0.0, 20.0, 100.0, 500.0, 2000.0, 10000.0]


def polynomial(n, d):
    # s^n F_n(s; d), highest power first.
    return [factorial(n + k) / (factorial(n - k) * factorial(k)) * (C / (2.0 * d)) ** k for k in range(n + 1)]


def main():
    rows = []
    for n, fs, r, big_r in CASES:
        num, den = polynomial(n, r), polynomial(n, big_r)
        z, p, k = signal.bilinear_zpk(np.roots(num), np.roots(den), num[0] / den[0], fs)
        freqs = FREQUENCIES + [fs / 2.0]
        _, h = signal.freqz_zpk(z, p, k, worN=np.array(freqs), fs=fs)
        mags = ", ".join(repr(float(abs(v))) for v in h)
        fl = ", ".join(repr(f) for f in freqs)
        rows.append(f"    {{{n}, {fs!r}, {r!r}, {big_r!r}, {{{fl}}}, {{{mags}}}}},")
    text = """// Written by scripts/generate/nfchoa_fixture.py (scipy.signal.bilinear_zpk and freqz_zpk): magnitudes of the
// near-field compensation filters at the listed frequencies. Do not edit.
#pragma once

#include <array>

namespace NFCHoaFixture
{

struct Case
{
    unsigned int order;
    double samplerate;
    double sourceDistance;
    double speakerRadius;
    std::array<double, 7> frequencies;
    std::array<double, 7> magnitudes;
};

inline Case const kCases[] = {
""" + "\n".join(rows) + """
};

} // namespace NFCHoaFixture
"""
    out = Path(__file__).resolve().parents[2] / "libvorta" / "src" / "hoa" / "VortaNFCHoaFixture_test.h"
    out.write_text(text)


if __name__ == "__main__":
    main()
