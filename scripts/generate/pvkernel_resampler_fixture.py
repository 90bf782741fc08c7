#!/usr/bin/python3
"""Reference kernels of the phase-vocoder resampler, designed with scipy.signal.

Writes phasevocoder/kernel/testdata/resampler_kernel.txt. For each case (input rate, output rate,
stop-band attenuation) the resampler's Kaiser design is redone here (transition width pi/10 of
the lower of the two Nyquist bands, beta from scipy.signal.kaiser_beta, half-length from the
Kaiser order formula, phase count from the attenuation) and its first kernel is computed as a
windowed-sinc low-pass with scipy.signal.firwin over the oversampled length (2h + 1) L with a
Kaiser window, scaled to a sum of L. Lines:
  case <name> <in rate> <out rate> <attenuation> <L> <h> <beta>
  tap <k> <value>            for k = 0 .. z (offset from the centre tap, oversampled units)
"""
import math
import os

import numpy as np
from scipy.signal import firwin, kaiser_beta

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "phasevocoder", "kernel", "testdata", "resampler_kernel.txt")

CASES = [("up441to48", 44100.0, 48000.0, 70.0), ("down48to2205", 48000.0, 22050.0, 70.0),
         ("same48at52", 48000.0, 48000.0, 52.0)]


def design(rate_in, rate_out, att):
    rho = rate_out / rate_in
    dw = float(np.float32(math.pi / 10)) if rho > 1 else float(np.float32(rho * math.pi / 10))
    h = math.ceil((att - 8) / 2.285 / dw * 0.5)
    beta = kaiser_beta(att)
    L = int(10 ** (att / 40) + 1) // 2
    if L % 2 == 0:
        L += 1
    min_cut = rho * math.pi if rho < 1 else math.pi
    theta = float(np.float32(min_cut - 0.5 * dw))
    return L, h, beta, theta


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# resampler kernel reference (scripts/generate/pvkernel_resampler_fixture.py)\n")
        for name, rin, rout, att in CASES:
            L, h, beta, theta = design(rin, rout, att)
            M = (2 * h + 1) * L
            taps = firwin(M, theta / math.pi / L, window=("kaiser", beta), scale=False)
            taps = taps * (L / taps.sum())
            z = (M - 1) // 2
            f.write(f"case {name} {rin!r} {rout!r} {att!r} {L} {h} {beta!r}\n")
            for k in range(z + 1):
                f.write(f"tap {k} {taps[z + k]!r}\n")


if __name__ == "__main__":
    main()
