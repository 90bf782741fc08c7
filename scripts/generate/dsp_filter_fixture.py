#!/usr/bin/python3
"""Writes libzorvodsp/testdata/dsp_filter_fixture.txt, the scipy references of the filter tests.

Records, one header line each followed by lines of numbers (all values repr-exact):
  sosfilt <name> <fs>
      sos <count> ...   6 values a section, b0 b1 b2 a0 a1 a2 (scipy.signal design, output='sos')
      x <count> ...     the input (float32 values)
      y <count> ...     scipy.signal.sosfilt(sos, x) in double precision
  lfilter <name>
      b; a; x; y        scipy.signal.lfilter(b, a, x)
  cookbook <type> <fs> <f> <q> <gain>
      ba 6 b0 b1 b2 a0 a1 a2   the Audio EQ Cookbook design (formulas below), not normalised
      mag <count> f |H| ...    scipy.signal.freqz of that design at frequencies in Hz
"""
from pathlib import Path

import numpy as np
from scipy import signal


def real_line(tag, values):
    values = np.atleast_1d(np.asarray(values, dtype=float))
    return " ".join([tag, str(len(values))] + [repr(float(v)) for v in values])


def test_input(n):
    # An impulse, a step and two sines, rounded to float32 as the processors see them.
    k = np.arange(n)
    x = 0.4 * np.sin(0.05 * k) + 0.3 * np.sin(1.3 * k + 0.2)
    x[0] += 1.0
    x[n // 2:] += 0.25
    return x.astype(np.float32).astype(float)


def sosfilt_records():
    designs = [
        ("butter4_lowpass_1k", 48000.0, signal.butter(4, 1000.0, "lowpass", fs=48000.0, output="sos")),
        ("cheby1_6_bandpass", 44100.0, signal.cheby1(6, 1.0, [300.0, 3000.0], "bandpass", fs=44100.0, output="sos")),
        ("ellip5_highpass_80", 48000.0, signal.ellip(5, 0.5, 60.0, 80.0, "highpass", fs=48000.0, output="sos")),
        ("butter2_highpass_20", 48000.0, signal.butter(2, 20.0, "highpass", fs=48000.0, output="sos")),
    ]
    lines = []
    for name, fs, sos in designs:
        x = test_input(700)
        y = signal.sosfilt(sos, x)
        lines += [f"sosfilt {name} {fs!r}", real_line("sos", sos.ravel()), real_line("x", x), real_line("y", y)]
    return lines


def lfilter_records():
    x = test_input(300)
    cases = [
        ("first_order", [0.3, -0.2], [1.0, -0.7]),
        ("two_point_average", [0.5, 0.5], [1.0]),
    ]
    lines = []
    for name, b, a in cases:
        y = signal.lfilter(b, a, x)
        lines += [f"lfilter {name}", real_line("b", b), real_line("a", a), real_line("x", x), real_line("y", y)]
    return lines


def cookbook(kind, fs, f, q, gain):
    """Audio EQ Cookbook designs with the library's conventions: the gain multiplies the numerator
    of the low-pass, high-pass, band-pass and notch designs; the shelves take their slope S from
    q and keep the absolute value under the root."""
    w0 = 2.0 * np.pi * f / fs
    c, s = np.cos(w0), np.sin(w0)
    alpha = s / (2.0 * q)
    g = 10.0 ** (gain / 20.0)
    A = 10.0 ** (gain / 40.0)
    if kind == "LowPass":
        b, a = [g * (1 - c) / 2, g * (1 - c), g * (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "HighPass":
        b, a = [g * (1 + c) / 2, -g * (1 + c), g * (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "BandPass":
        b, a = [g * alpha, 0.0, -g * alpha], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "BandPassPeak":
        b, a = [g * s / 2, 0.0, -g * s / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "Notch":
        b, a = [g, -2 * g * c, g], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "AllPass":
        b, a = [1 - alpha, -2 * c, 1 + alpha], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "PeakingEQ":
        b, a = [1 + alpha * A, -2 * c, 1 - alpha * A], [1 + alpha / A, -2 * c, 1 - alpha / A]
    else:
        al = s / 2 * np.sqrt(abs((A + 1 / A) * (1 / q - 1) + 2))
        k = 2 * np.sqrt(A) * al
        if kind == "LowShelf":
            b = [A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - k)]
            a = [(A + 1) + (A - 1) * c + k, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k]
        else:
            b = [A * ((A + 1) + (A - 1) * c + k), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - k)]
            a = [(A + 1) - (A - 1) * c + k, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - k]
    return np.array(b, dtype=float), np.array(a, dtype=float)


def cookbook_records():
    kinds = ["LowPass", "HighPass", "BandPass", "BandPassPeak", "Notch", "AllPass", "PeakingEQ", "LowShelf",
             "HighShelf"]
    settings = [(48000.0, 1000.0, 1.0 / np.sqrt(2.0), 6.0), (44100.0, 250.0, 2.5, -9.0), (96000.0, 8000.0, 0.5, 3.0)]
    lines = []
    for kind in kinds:
        for fs, f, q, gain in settings:
            b, a = cookbook(kind, fs, f, q, gain)
            freqs = np.geomspace(20.0, 0.45 * fs, 25)
            _, h = signal.freqz(b, a, worN=freqs, fs=fs)
            mag = np.ravel(np.column_stack((freqs, np.abs(h))))
            lines += [f"cookbook {kind} {fs!r} {f!r} {q!r} {gain!r}", real_line("ba", np.concatenate((b, a))),
                      real_line("mag", mag)]
    return lines


def main():
    lines = sosfilt_records() + lfilter_records() + cookbook_records()
    path = Path(__file__).resolve().parents[2] / "libzorvodsp" / "testdata" / "dsp_filter_fixture.txt"
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
