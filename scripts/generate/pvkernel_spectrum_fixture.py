#!/usr/bin/python3
"""Reference frequencies of the phase-vocoder spectrum conversion, computed with numpy in double.

Two frames `step` samples apart of a Hann-windowed sum of two sinusoids at off-centre frequencies
are transformed (numpy's rfft, zero padded to N); the packed single-precision spectra, the
reassignment values Im(conj(X) Xd) (Xd: spectrum with the window's derivative per sample) and the
reference frequencies per bin are written. The references are computed from the single-precision
spectra, so only the estimator's own arithmetic differs:
  phase difference: phases referred to the window centre (W-1)/2, advance minus k*2*pi*step/N
                    wrapped to [-pi, pi], f = (k*2*pi*step/N + wrapped)/(2*pi*step)*sr;
  reassignment:     f = k*sr/N - Im(conj(X) Xd)/|X|^2 * sr/(2*pi).
Usage: pvkernel_spectrum_fixture.py > phasevocoder/kernel/testdata/spectrum_conversion.txt
"""
import numpy as np

CASES = [
    # W, N, sr, step, [(frequency in bins, amplitude, phase)]
    (512, 512, 44100.0, 128, [(40.3, 1.0, 0.4), (47.8, 0.3, 2.0)]),
    (401, 512, 48000.0, 50, [(63.5, 0.8, -1.0), (20.25, 0.5, 0.1)]),
    (1024, 2048, 48000.0, 256, [(200.77, 1.0, 1.1), (331.1, 0.01, -2.5)]),
    (2047, 2048, 96000.0, 512, [(12.2, 0.7, 3.0), (700.45, 0.2, 0.0)]),
]


def hann(w):
    n = np.arange(w)
    if w == 1:
        return np.ones(1), np.zeros(1)
    return 0.5 - 0.5 * np.cos(2 * np.pi * n / (w - 1)), np.pi / (w - 1) * np.sin(2 * np.pi * n / (w - 1))


def spectra(w, nfft, partials, start):
    n = np.arange(w) + start
    x = sum(a * np.cos(2 * np.pi * b / nfft * n + p) for b, a, p in partials)
    win, dwin = hann(w)
    x_spec = np.fft.rfft(win * x, nfft).astype(np.complex64).astype(np.complex128)
    d_spec = np.fft.rfft(dwin * x, nfft)
    fr = (np.conj(x_spec) * d_spec).imag.astype(np.float32)
    return x_spec, fr


def packed(x):
    half = len(x) - 1
    out = [x[0].real, x[half].real]
    for k in range(1, half):
        out += [x[k].real, x[k].imag]
    return np.array(out, dtype=np.float32)


def fmt(values):
    return " ".join("%.9g" % v for v in values)


print("# spectrum conversion references (scripts/generate/pvkernel_spectrum_fixture.py)")
for w, nfft, sr, step, partials in CASES:
    x1, _ = spectra(w, nfft, partials, 0)
    x2, fr2 = spectra(w, nfft, partials, step)
    k = np.arange(nfft // 2 + 1)
    centre = np.exp(1j * 2 * np.pi * k * (w - 1) / 2 / nfft)
    ph1 = np.angle(x1 * centre)
    ph2 = np.angle(x2 * centre)
    e = 2 * np.pi * k * step / nfft
    d = ph2 - ph1 - e
    d -= 2 * np.pi * np.round(d / (2 * np.pi))
    f_vs = (e + d) / (2 * np.pi * step) * sr
    f_r = k * sr / nfft - fr2.astype(np.float64) / np.abs(x2) ** 2 * sr / (2 * np.pi)
    print(f"case {w} {nfft} {sr!r} {step}")
    print("frame1 " + fmt(packed(x1)))
    print("frame2 " + fmt(packed(x2)))
    print("reassign " + fmt(fr2))
    # Bins around each partial, where the amplitude is well above the rounding of the spectrum.
    bins = sorted({int(round(b)) + o for b, _, _ in partials for o in (-1, 0, 1)})
    for b in bins:
        print(f"ref {b} {f_vs[b]!r} {f_r[b]!r} {np.abs(x2[b])!r}")
