#!/usr/bin/python3
"""Reference window tables of the phase vocoder, computed with scipy.

Writes phasevocoder/libfft/testdata/windows.txt: for every window type, odd and even lengths and
the parameters used by the Gaussian and the Kaiser window, the window w and its companion tables
tw(n) = (n-c) w(n), dw = dw/dn, tdw(n) = (n-c) dw(n) and ddw = d2w/dn2 (c = (N-1)/2).

The windows come from scipy.signal.windows (symmetric forms); the derivatives are the closed forms
of each family, the Kaiser ones written with scipy.special's modified Bessel functions.

Line format: type N p table v0 v1 ... v(N-1)
"""
import os
import sys

import numpy as np
from scipy.signal import windows
from scipy.special import i0, i1

COSINE = {
    0: (1, 0, 0, 0), 2: (0.5, -0.5, 0, 0), 3: (0.54, -0.46, 0, 0), 6: (0.42, -0.5, 0.08, 0),
    7: (0.42659, -0.49656, 0.07685, 0), 8: (0.375, -0.5, 0.125, 0),
    9: (0.42323, -0.49755, 0.07922, 0), 10: (0.44959, -0.49364, 0.05677, 0),
    11: (0.35875, -0.48829, 0.14128, -0.01168), 12: (0.40217, -0.49703, 0.09392, -0.00183),
    13: (0.40897, -0.5, 0.09103, 0), 14: (0.375, -0.5, 0.125, 0),
    15: (0.3635819, -0.4891775, 0.1365995, -0.0106411), 16: (0.338946, -0.481973, 0.161054, -0.018027),
    17: (0.3125, -0.46875, 0.1875, -0.03125),
}


def cosine(t, N):
    a = COSINE[t]
    # scipy's general_cosine uses alternating signs with positive coefficients.
    w = windows.general_cosine(N, [abs(x) for x in a], sym=True)
    n = np.arange(N)
    k = 2 * np.pi / (N - 1)
    th = k * n
    dw = -k * sum(j * a[j] * np.sin(j * th) for j in range(1, 4))
    ddw = -k * k * sum(j * j * a[j] * np.cos(j * th) for j in range(1, 4))
    return w, dw, ddw


def triangular(N):
    w = windows.bartlett(N, sym=True)
    c = (N - 1) / 2
    n = np.arange(N)
    dw = np.where(n < c, 1 / c, np.where(n > c, -1 / c, 0.0))
    if N % 2 == 0:  # the two middle samples are a flat top
        dw[N // 2 - 1] = 0.0
        dw[N // 2] = -0.0
    return w, dw, np.zeros(N)


def gauss(N, p):
    sigma = N / p
    w = windows.gaussian(N, std=sigma, sym=True)
    d = np.arange(N) - (N - 1) / 2
    return w, -(d / sigma**2) * w, w * (d * d / sigma**2 - 1) / sigma**2


def kaiser(N, beta):
    beta = abs(beta)
    w = windows.kaiser(N, beta, sym=True)
    c = (N - 1) / 2
    g = 1 / i0(beta)
    n = np.arange(N)
    t = (n - c) / c
    dw = np.zeros(N)
    ddw = np.zeros(N)
    for k in range(1, N - 1):
        v = np.sqrt(1 - t[k] ** 2)
        z = beta * v
        I0, I1 = i0(z), i1(z)
        I1z = I1 / z if z > 0 else 0.5
        # d/dn I0(beta v) = beta I1(z) v', v' = -t/(c v), v'' = -1/(c^2 v^3)
        dw[k] = g * beta * I1 * (-t[k] / (c * v))
        ddw[k] = g * beta * ((I0 - I1z) * beta * (t[k] / (c * v)) ** 2 - I1 / (c * c * v**3))
    # At the ends v -> 0 and I1(z)/v -> beta/2.
    e = g * beta * beta / (2 * c)
    dw[0], dw[-1] = e, -e
    ddw[0] = ddw[-1] = (beta * beta - 4) * g * beta * beta / (8 * c * c)
    return w, dw, ddw


def main(out):
    lines = []
    cases = [(t, None) for t in sorted(COSINE)] + [(1, None), (4, 3.0), (4, 0.5), (5, 6.0), (5, -6.0), (5, 0.0)]
    for t, p in cases:
        for N in (2, 3, 5, 8, 9, 16, 33):
            if t in COSINE:
                w, dw, ddw = cosine(t, N)
            elif t == 1:
                w, dw, ddw = triangular(N)
            elif t == 4:
                w, dw, ddw = gauss(N, p)
            else:
                w, dw, ddw = kaiser(N, p)
            d = np.arange(N) - (N - 1) / 2
            tables = {"w": w, "tw": d * w, "dw": dw, "tdw": d * dw, "ddw": ddw}
            for name, values in tables.items():
                lines.append(f"{t} {N} {p if p is not None else 0.0!r} {name} " +
                             " ".join(repr(float(v)) for v in values))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(here, "..", "..", "phasevocoder", "libfft", "testdata", "windows.txt"))
