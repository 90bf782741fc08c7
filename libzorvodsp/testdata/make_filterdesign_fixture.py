#!/usr/bin/python3
"""Writes filterdesign_fixture.txt, the scipy references of the filter-design tests.

Records, one header line each followed by lines of numbers (all values repr-exact):
  design <family> <btype> <order> <fs> <f1> <f2> <rp> <rs>
      zeros <count> re im ...      digital zeros (scipy.signal.iirfilter, output='zpk')
      poles <count> re im ...
      gain <k>
      mag <count> f |H| ...        magnitude response at frequencies in Hz (freqz_zpk)
  zpk2sos <name>
      zeros / poles / gain as above; sos <rows> then 6 values a row (scipy.signal.zpk2sos)
  freqz <name> <n> <whole>
      b <count> ... ; a <count> ... ; h <n> re im ...  (scipy.signal.freqz)
  lfilter <name>
      b; a; zi; x; y; zf  (each "<tag> <count> values", scipy.signal.lfilter with zi)
  convolve <name>
      u; v; w  (numpy.convolve)
"""
from pathlib import Path

import numpy as np
from scipy import signal

FAMILIES = ["butter", "cheby1", "cheby2", "bessel", "ellip"]
BTYPES = ["lowpass", "highpass", "bandpass", "bandstop"]
RATES = [44100.0, 48000.0]
RP = 1.0
RS = 40.0


def edges(btype, order):
    if btype in ("lowpass", "highpass"):
        return 500.0 * order + 300.0, 0.0
    return 200.0 * order + 100.0, 200.0 * order + 3100.0


def complex_line(tag, values):
    values = np.atleast_1d(np.asarray(values, dtype=complex))
    parts = [tag, str(len(values))]
    for v in values:
        parts += [repr(float(v.real)), repr(float(v.imag))]
    return " ".join(parts)


def real_line(tag, values):
    values = np.atleast_1d(np.asarray(values, dtype=float))
    return " ".join([tag, str(len(values))] + [repr(float(v)) for v in values])


def design_records():
    lines = []
    for family in FAMILIES:
        for btype in BTYPES:
            for order in range(1, 9):
                for fs in RATES:
                    f1, f2 = edges(btype, order)
                    wn = f1 if btype in ("lowpass", "highpass") else [f1, f2]
                    z, p, k = signal.iirfilter(order, wn, rp=RP, rs=RS, btype=btype, analog=False,
                                               ftype=family, output="zpk", fs=fs)
                    freqs = np.concatenate((np.geomspace(20.0, 0.9 * fs / 2, 60), [f1] + ([f2] if f2 else [])))
                    _, h = signal.freqz_zpk(z, p, k, worN=freqs, fs=fs)
                    lines.append(f"design {family} {btype} {order} {fs!r} {f1!r} {f2!r} {RP!r} {RS!r}")
                    lines.append(complex_line("zeros", z))
                    lines.append(complex_line("poles", p))
                    lines.append(f"gain {float(k)!r}")
                    mag = []
                    for f, v in zip(freqs, np.abs(h)):
                        mag += [repr(float(f)), repr(float(v))]
                    lines.append(" ".join(["mag", str(len(freqs))] + mag))
    return lines


def zpk2sos_records():
    lines = []
    for family in FAMILIES:
        for btype in BTYPES:
            for order in (2, 3, 4, 6):
                f1, f2 = edges(btype, order)
                wn = f1 if btype in ("lowpass", "highpass") else [f1, f2]
                z, p, k = signal.iirfilter(order, wn, rp=RP, rs=RS, btype=btype, ftype=family, output="zpk",
                                           fs=48000.0)
                sos = signal.zpk2sos(z, p, k, pairing="nearest")
                lines.append(f"zpk2sos {family}-{btype}-{order}")
                lines.append(complex_line("zeros", z))
                lines.append(complex_line("poles", p))
                lines.append(f"gain {float(k)!r}")
                lines.append(" ".join(["sos", str(sos.shape[0])] + [repr(float(v)) for v in sos.ravel()]))
    return lines


def stable_denominator(rng, order):
    radii = rng.uniform(0.2, 0.95, order)
    angles = rng.uniform(0.0, np.pi, order)
    roots = []
    for i in range(order):
        if i % 2 == 1 and i + 1 <= order:
            continue
        if i + 1 < order:
            r = radii[i] * np.exp(1j * angles[i])
            roots += [r, np.conj(r)]
        else:
            roots.append(radii[i] * np.cos(angles[i]))
    return np.real(np.poly(roots[:order]))


def freqz_records(rng):
    lines = []
    cases = [(1, 1, 8), (3, 1, 5), (2, 3, 16), (5, 5, 64), (9, 4, 3), (12, 7, 4), (4, 9, 100), (7, 7, 1)]
    for index, (nb, na, n) in enumerate(cases):
        b = rng.normal(size=nb)
        a = stable_denominator(rng, na - 1) * rng.uniform(0.5, 2.0)
        for whole in (False, True):
            _, h = signal.freqz(b, a, worN=n, whole=whole)
            lines.append(f"freqz case{index} {n} {int(whole)}")
            lines.append(real_line("b", b))
            lines.append(real_line("a", a))
            lines.append(complex_line("h", h))
    return lines


def lfilter_records(rng):
    lines = []
    for order in range(0, 10):
        for nb, na in ((order + 1, order + 1), (order + 1, max(order - 1, 1)), (max(order - 2, 1), order + 1)):
            b = rng.normal(size=nb)
            a = stable_denominator(rng, na - 1)
            if order % 2 == 1:
                a = a * 2.5  # a(0) other than 1
            m = max(nb, na) - 1
            zi = rng.normal(size=m)
            x = rng.normal(size=40)
            if m > 0:
                y, zf = signal.lfilter(b, a, x, zi=zi)
            else:
                y, zf = signal.lfilter(b, a, x), np.zeros(0)
            lines.append(f"lfilter order{order}-{nb}-{na}")
            for tag, values in (("b", b), ("a", a), ("zi", zi), ("x", x), ("y", y), ("zf", zf)):
                lines.append(real_line(tag, values))
    return lines


def convolve_records(rng):
    lines = []
    for nu, nv in ((1, 1), (2, 2), (5, 3), (32, 32), (33, 1), (1, 33), (40, 17), (100, 64), (257, 300)):
        u = rng.normal(size=nu)
        v = rng.normal(size=nv)
        lines.append(f"convolve {nu}x{nv}")
        lines.append(real_line("u", u))
        lines.append(real_line("v", v))
        lines.append(real_line("w", np.convolve(u, v)))
    return lines


def main():
    rng = np.random.default_rng(20240611)
    lines = design_records() + zpk2sos_records() + freqz_records(rng) + lfilter_records(rng) + convolve_records(rng)
    (Path(__file__).resolve().parent / "filterdesign_fixture.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
