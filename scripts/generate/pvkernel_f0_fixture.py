#!/usr/bin/python3
"""Reference peaks and harmonic histograms of the phase-vocoder F0 estimator, computed with numpy.

Writes phasevocoder/kernel/testdata/f0_spectra.txt. Two numpy-made magnitude spectra (1024-point
FFT, 513 bins, 16 kHz): a Hann-windowed tone of ten harmonics of 220 Hz with falling levels, and
the same tone with a seeded noise floor. For each: the spectrum ("bins" line), the peaks of the
four-point picker after the normalisation to 50 dB ("peak freq ampl_lin" lines; the cubic through
each four-sample window is fitted with numpy.polyfit and its maximum taken among the roots of its
derivative), and the harmonic-number histogram of those peaks for f0 from 50 to 1000 Hz, peaks up
to 3500 Hz, subdivision 4 and tolerance 0.4 ("cell band peak h" lines for the non-zero cells and
"sum band value" lines for the band sums), evaluated band by band from the tolerance intervals.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "phasevocoder", "kernel", "testdata", "f0_spectra.txt")
FS, NFFT = 16000.0, 1024
F0MIN, F0MAX, FMAX, SUB, DELTA = 50.0, 1000.0, 3500.0, 4.0, 0.4
LEVEL = 10 ** (50 / 20)
RISE = np.float32(1 - 20 * 2.0 ** -24)


def tone(noise):
    t = np.arange(NFFT) / FS
    x = sum((0.8 ** h) * np.sin(2 * np.pi * 220.0 * (h + 1) * t + 0.3 * h) for h in range(10))
    if noise:
        x = x + 0.05 * np.random.default_rng(7).standard_normal(NFFT)
    w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(NFFT) / NFFT)
    return np.abs(np.fft.rfft(x * w)).astype(np.float32)


def normalise(s, kmin):
    m = s[kmin:].max()
    g = np.float32(LEVEL) / m
    y = np.maximum(s * g, np.float32(1.0)).astype(np.float32)
    y[:kmin] = np.minimum(y[:kmin], np.float32(LEVEL))
    return y


def peaks(y, kmin, kmax):
    out = []
    end = min(len(y) - 3, kmax)
    for j in range(kmin, end):
        y0, y1, y2, y3 = y[j:j + 4]
        if not y0 < RISE * y1:
            continue
        peak = RISE * y1 > y2
        flat = (not peak) and y1 >= y2 and RISE * y2 > y3
        if not (peak or flat):
            continue
        first = j
        if peak and j > 0:
            e, f = y[j - 1], y3
            if (y0 > e and (f > y2 or e > f)) or (y0 <= e and f > e and f > y2):
                first = j - 1
        v = y[first:first + 4].astype(np.float64)
        c = np.polyfit(np.arange(4.0), v, 3)
        r = np.roots(np.polyder(c))
        r = r[np.isreal(r)].real
        x = r[np.argmax(np.polyval(c, r))]
        out.append(((first + x) * FS / NFFT, np.polyval(c, x)))
    return out


def histogram(pk):
    cste = FMAX * SUB
    nb = int(cste / F0MIN + 0.5)
    band_f = cste / (nb - np.arange(nb))

    def k_of(f):
        if f > FMAX:
            return nb - 1
        m = int(cste / f + 0.5)
        return 0 if m > nb else nb - m

    top = min(FMAX, (1 + DELTA) * F0MAX)
    m = int(cste / top + 0.5)
    nbb = 0 if m > nb else nb - m
    cells = {}
    for i, (u, _) in enumerate(pk, start=1):
        if u >= FMAX:
            break
        h = 1
        while u / h > F0MIN:
            F = u / h
            if F < F0MAX:
                w = DELTA * F / h
                lo, hi = max(F0MIN, F - w), min(FMAX, F + w)
                klo = k_of(lo)
                khi = max(0, nb - int(cste / hi + 0.5))
                for k in range(klo, khi + 1):
                    if (k, i) not in cells:
                        cells[(k, i)] = h
                    else:
                        mid = 0.5 * (u / h * (1 + DELTA / h) + u / (h - 1) * (1 - DELTA / (h - 1)))
                        if band_f[k] < mid:
                            cells[(k, i)] = h
            h += 1
    sums = np.zeros(nb)
    for k in range(nbb):
        for (kk, i), h in cells.items():
            if kk != k:
                continue
            u, a = pk[i - 1]
            db = 20 * np.log10(a) if a >= 1e-20 else 0.0
            g = k_of(u / h)
            if g == k:
                sums[k] += db
            else:
                s = 0.5 if g < k else -0.5
                d = abs(h * cste / (nb - k + s) - u) / (DELTA * band_f[k])
                if d < 1:
                    sums[k] += (1 - d) * db
    return cells, sums


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    kmin = int(np.floor(F0MIN * 0.25 / (FS / NFFT)))
    kmax = int(np.floor(FMAX / (FS / NFFT)))
    with open(OUT, "w") as f:
        f.write("# F0 estimator references (scripts/generate/pvkernel_f0_fixture.py)\n")
        for name, noise in (("tone", False), ("noisy", True)):
            s = tone(noise)
            f.write(f"spectrum {name}\n")
            f.write("bins " + " ".join(repr(float(v)) for v in s) + "\n")
            pk = peaks(normalise(s, kmin), kmin, kmax)
            for fr, a in pk:
                f.write(f"peak {fr!r} {a!r}\n")
            cells, sums = histogram(pk)
            for (k, i), h in sorted(cells.items()):
                f.write(f"cell {k} {i} {h}\n")
            for k, v in enumerate(sums):
                if v != 0:
                    f.write(f"sum {k} {v!r}\n")
            f.write("end\n")


if __name__ == "__main__":
    main()
