#!/usr/bin/python3
"""Writes libvorta/src/hrtf/VortaKemarHrtfTables.cpp: the built-in HRTF set's directions, ITDs
(one table for both rates) and left-ear filters (six biquad sections) at 44.1 and 48 kHz, fitted from the MIT KEMAR HRIRs
(normal pinna) of Debian's libmysofa1 data file. Run with Debian's python3 (numpy, scipy,
netCDF4); reruns write the same bytes. CI does not run it.

    /usr/bin/python3 scripts/generate/kemar_tables.py [path/to/MIT_KEMAR_normal_pinna.sofa]

Filter fit, per direction and rate:
  1. The left HRIR (receiver 0; at 48 kHz resampled with resample_poly 160/147).
  2. Its minimum-phase spectrum on a 4096-point grid (real cepstrum folded onto positive
     quefrencies), magnitude floored at -100 dB below the peak.
  3. 200 log-spaced frequencies from 40 Hz to 20 kHz (this spacing is the
     log-frequency weighting: every octave weighs about the same).
  4. An order-12 rational fit B/A to the minimum-phase target: equation-error least squares,
     then 8 Steiglitz-McBride iterations (each reweighting by 1/|A| of the previous one).
  5. Poles pushed inside radius 0.985 (radius clamped, angle kept); zeros outside the unit
     circle reflected inside (magnitude-preserving up to a gain that step 6 absorbs).
  6. The overall gain refitted by least squares on the log magnitudes; sections from
     scipy zpk2sos, gain kept in section 0, a0 = 1 in every section.
Row 0 at 48 kHz keeps two pinned leading sections; the other four are fitted to the target
divided by them (same method, order 8).

ITD, per direction: the lag of the maximum of the cross-correlation of the left and right
HRIRs, both low-passed at 1.5 kHz (4th-order Butterworth, zero phase), refined by a parabola
through the three samples around the peak; in ms, left minus right delay (positive when the
left ear lags). Made antisymmetric under the left-right mirror ((itd(d) - itd(mirror d)) / 2),
then scaled so direction 314 gives 0.341544; directions 279 and 313 pinned to -/+0.361528 and
every other value clipped to that magnitude.
"""
import sys

import netCDF4
import numpy as np
from scipy import signal

OUT = "libvorta/src/hrtf/VortaKemarHrtfTables.cpp"
RINGS = [(-40, 56), (-30, 60), (-20, 72), (-10, 72), (0, 72), (10, 72), (20, 72), (30, 60), (40, 56),
         (50, 45), (60, 36), (70, 24), (80, 12), (90, 1)]
NFFT = 4096
POLE_RADIUS = 0.985
ITD_314 = 0.341544
ITD_MAX = 0.361528
ROW0_48K_PINNED = [[0.724114, -0.326159, 0.680622, -0.577703, 0.367947],
                   [1.0, -1.27771, 0.921537, -0.955111, 0.705299]]


def grid():
    az, el = [], []
    for e, n in RINGS:
        step = 360.0 / n
        for k in range(n):
            a = -k * step
            if a < -180.0 - 1e-9:
                a += 360.0
            az.append(a)
            el.append(e)
    return np.array(az), np.array(el)


def match(az, el, pos):
    first = 0
    idx = []
    for e, n in RINGS:
        ring = np.where(np.round(pos[:, 1]) == e)[0]
        assert len(ring) == n, (e, len(ring), n)
        assert az.size > first and el[first] == e
        for d in range(first, first + n):
            sofa_az = (-az[d]) % 360.0
            diff = np.abs((pos[ring, 0] - sofa_az + 180.0) % 360.0 - 180.0)
            idx.append(ring[np.argmin(diff)])
        first += n
    assert first == 710
    return np.array(idx)


def minphase_spectrum(h):
    mag = np.abs(np.fft.fft(h, NFFT))
    mag = np.maximum(mag, mag.max() * 1e-5)
    c = np.fft.ifft(np.log(mag)).real
    fold = np.zeros(NFFT)
    fold[0] = c[0]
    fold[1:NFFT // 2] = 2 * c[1:NFFT // 2]
    fold[NFFT // 2] = c[NFFT // 2]
    return np.exp(np.fft.fft(fold))


def fit(target, w, order):
    """B/A of the given order with a0 = 1 fitted to complex target values at frequencies w."""
    z = np.exp(-1j * np.outer(w, np.arange(order + 1)))
    weight = np.ones(len(w))
    a = np.r_[1.0, np.zeros(order)]
    for _ in range(9):
        # B(z) - T A(z) ~ 0 with a0 = 1: unknowns b0..bN, a1..aN.
        m = np.hstack([z, -target[:, None] * z[:, 1:]]) * weight[:, None]
        rhs = target * weight
        m_ri = np.vstack([m.real, m.imag])
        rhs_ri = np.r_[rhs.real, rhs.imag]
        x = np.linalg.lstsq(m_ri, rhs_ri, rcond=None)[0]
        b = x[:order + 1]
        a = np.r_[1.0, x[order + 1:]]
        weight = 1.0 / np.maximum(np.abs(z @ a), 1e-3)
    return b, a


def stabilise(b, a, target, w):
    zeros, poles, _ = signal.tf2zpk(b, a)
    r = np.abs(poles)
    poles = np.where(r > POLE_RADIUS, poles / r * POLE_RADIUS, poles)
    rz = np.abs(zeros)
    zeros = np.where(rz > 1.0, zeros / rz ** 2, zeros)
    _, h = signal.freqz_zpk(zeros, poles, 1.0, worN=w)
    gain = np.exp(np.mean(np.log(np.abs(target)) - np.log(np.maximum(np.abs(h), 1e-300))))
    sos = signal.zpk2sos(zeros, poles, gain)
    return sos


def lsd(sos, target, w):
    _, h = signal.sosfreqz(sos, worN=w)
    d = 20 * np.log10(np.abs(h) / np.abs(target))
    return np.sqrt(np.mean(d ** 2))


def fit_row(h, fs, pinned=None):
    spectrum = minphase_spectrum(h)
    freqs = np.fft.fftfreq(NFFT, 1 / fs)[:NFFT // 2]
    bins = np.unique(np.round(np.geomspace(40.0, 20000.0, 200) / fs * NFFT).astype(int))
    w = 2 * np.pi * freqs[bins] / fs
    target = spectrum[bins]
    if pinned is None:
        b, a = fit(target, w, 12)
        sos = stabilise(b, a, target, w)
    else:
        head = np.array([[s[0], s[1], s[2], 1.0, s[3], s[4]] for s in pinned])
        _, hh = signal.sosfreqz(head, worN=w)
        rest = target / hh
        b, a = fit(rest, w, 8)
        sos = np.vstack([head, stabilise(b, a, rest, w)])
    assert sos.shape == (6, 6)
    for s in sos:
        assert np.all(np.abs(np.roots(s[3:])) < 1.0)
    return sos, lsd(sos, target, w)


def to_maxmsp(sos):
    out = []
    for k, s in enumerate(sos):
        s = s / s[3]
        out += [s[0], s[1], s[2], s[4], s[5]]
    return out


def normalise_sections(sos):
    """Gain in section 0, monic numerators elsewhere, a0 = 1 everywhere."""
    sos = sos / sos[:, 3:4]
    gain = 1.0
    for k in range(1, 6):
        g = sos[k, 0]
        gain *= g
        sos[k, :3] /= g
    sos[0, :3] *= gain
    return sos


def itd_ms(left, right, fs):
    bl, al = signal.butter(4, 1500.0 / (fs / 2))
    l = signal.filtfilt(bl, al, left)
    r = signal.filtfilt(bl, al, right)
    x = signal.correlate(l, r, mode="full")
    lags = np.arange(-len(r) + 1, len(l))
    k = int(np.argmax(x))
    y0, y1, y2 = x[k - 1], x[k], x[k + 1]
    frac = 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2)
    return (lags[k] + frac) / fs * 1000.0


def fmt(v):
    return repr(float(v))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"
    f = netCDF4.Dataset(path)
    ir = np.array(f.variables["Data.IR"][:], dtype=float)
    pos = np.array(f.variables["SourcePosition"][:], dtype=float)
    fs = float(f.variables["Data.SamplingRate"][:][0])
    assert fs == 44100.0 and ir.shape == (710, 2, 512)
    az, el = grid()
    idx = match(az, el, pos)

    # Mirror directions on the grid: the same ring, azimuth negated.
    unit = np.c_[np.sin(np.radians(az)) * np.cos(np.radians(el)), np.cos(np.radians(az)) * np.cos(np.radians(el)),
                 np.sin(np.radians(el))]
    mirror = np.array([int(np.argmin(np.sum((unit - u * [-1, 1, 1]) ** 2, axis=1))) for u in unit])

    raw = np.array([itd_ms(ir[i, 0], ir[i, 1], fs) for i in idx])
    itd = 0.5 * (raw - raw[mirror])
    itd *= ITD_314 / itd[314]
    moved = {278: itd[278] + ITD_314, 314: itd[314] - ITD_314, 279: itd[279] + ITD_MAX, 313: itd[313] - ITD_MAX}
    itd[278], itd[314] = -ITD_314, ITD_314
    itd[279], itd[313] = -ITD_MAX, ITD_MAX
    itd = np.clip(itd, -ITD_MAX, ITD_MAX)
    itd[0] = itd[709] = 0.0
    assert np.all(np.abs(itd + itd[mirror]) < 1e-12)

    rows = {}
    errs = {}
    for rate in (44100, 48000):
        rows[rate], errs[rate] = [], []
        for d in range(710):
            h = ir[idx[d], 0]
            if rate == 48000:
                h = signal.resample_poly(h, 160, 147)
            pinned = ROW0_48K_PINNED if (rate == 48000 and d == 0) else None
            sos, e = fit_row(h, rate, pinned)
            if pinned is None:
                sos = normalise_sections(sos)
            rows[rate].append(to_maxmsp(sos))
            errs[rate].append(e)
        if rate == 48000:
            assert rows[rate][0][:10] == [v for s in ROW0_48K_PINNED for v in s]
        print(f"{rate} Hz: log-spectral distance mean {np.mean(errs[rate]):.3f} dB, worst {np.max(errs[rate]):.3f} dB")
    for d, m in sorted(moved.items()):
        print(f"ITD pinning moved row {d} by {m:+.6f} ms")

    with open(OUT, "w") as out:
        out.write("// Generated by scripts/generate/kemar_tables.py; do not edit.\n")
        out.write("//\n// HRTF data: MIT KEMAR measurements (normal pinna).\n")
        out.write("// This data is Copyright 1994 by the MIT Media Laboratory. It is provided free with no\n")
        out.write("// restrictions on use, provided the authors are cited when the data is used in any\n")
        out.write("// research or commercial application. Authors: Bill Gardner and Keith Martin, MIT Media\n")
        out.write("// Lab Machine Listening Group.\n//\n")
        out.write("// Six biquad sections per row, five values each: a0 a1 a2 b1 b2 with\n")
        out.write("// y[n] = a0 x[n] + a1 x[n-1] + a2 x[n-2] - b1 y[n-1] - b2 y[n-2]; the gain is in section 0.\n")
        out.write('#include "hrtf/VortaKemarHrtfTables.h"\n\nnamespace Vorta::KemarHrtf\n{\n\n')
        out.write("double const kemarAzimuths[kNumDirections] = {\n")
        for a in az:
            out.write("    %s,\n" % ("%.6g" % a if abs(a) > 0 else "0.0"))
        out.write("};\n\nstd::int16_t const kemarElevations[kNumDirections] = {\n")
        for e in el:
            out.write("    %d,\n" % e)
        out.write("};\n\n")
        # One ITD table serves both rates (the header names it under both).
        out.write("double const itd_kemar_2b_biquads_44100[kNumDirections] = {\n")
        for v in itd:
            out.write("    %s,\n" % fmt(v))
        out.write("};\n\n")
        for rate in (44100, 48000):
            out.write("double const hrtf_kemar_2b_biquads_%d[kNumDirections][kRowLength] = {\n" % rate)
            for row in rows[rate]:
                out.write("    {" + ", ".join(fmt(v) for v in row) + "},\n")
            out.write("};\n\n")
        out.write("} // namespace Vorta::KemarHrtf\n")


if __name__ == "__main__":
    main()
