#!/usr/bin/python3
"""Reference values of the phase-vocoder kernel's spectral-envelope routines.

Computed with numpy and scipy only (never from the kernel's output); run with /usr/bin/python3.
Writes into phasevocoder/kernel/testdata/:
  envelope_explog.txt  "exp x value" / "log x value": float32 numpy exp and log;
  envelope_lpc.txt     a 1024-sample test signal and its order-30 and order-200 predictors from
                       the biased autocorrelation solved by scipy.linalg.solve_toeplitz;
  envelope_lpc_wide.txt a frame whose spectrum spans 170 dB (a 130 Hz pulse train through three formant
                       resonators at 16 kHz, resampled to 48 kHz by scipy.signal.resample_poly: the
                       band above 8 kHz holds only the resampler's stop-band), 1024 samples with a
                       periodic Hann window, rounded to float32; its predictors of orders 30 and 200
                       (scipy.linalg.solve_toeplitz: error, a0 .. ap), the amplitudes and phases of
                       A on the bins of a 1024-point FFT (numpy's rfft in double), which give the
                       all-pole envelope 0.5·ln(E·N) - ln|A(k)|;
  envelope_dct.txt     type-I DCTs (scipy.fft.dct type 1) of random vectors;
  envelope_loudness.txt equal-loudness weights per FFT bin from the ISO 226:2003 contour formula;
  envelope_lf.txt      LF pulse shape constants (scipy.optimize.brentq on the pulse's zero mean,
                       integrated by scipy.integrate.quad) and its spectrum at harmonics 0..30
                       by numerical quadrature;
  envelope_lsf.txt     line spectral frequencies of the order-30 predictor by numpy.roots of its sum
                       and difference polynomials; numpy.roots of test polynomials;
                       scipy.signal.deconvolve and lfilter (with an initial state) results;
  envelope_tenv.txt    iterative cepstral true envelopes of test spectra: the residual form (each
                       iteration smooths what lies above) and the classic A = max(X, V) form;
  envelope_tenv_module.txt a 1024-sample frame of a decaying-harmonic tone through two formant
                       resonators at 44.1 kHz, and the order-30 cepstrum of the residual true
                       envelope (full resolution, no lifter, 2 dB) of its log amplitude spectrum:
                       symmetric Hamming window (0.54 - 0.46 cos 2 pi n / (N - 1)), numpy's rfft,
                       amplitudes clamped at the float minimum 2^-126 before the log;
  envelope_transform.txt a pulse train through two formant resonators, its windowed log amplitude
                       spectrum, its classic true envelope and the log correction that keeps the
                       formants in place under a transposition by 1.5 (np.interp of the envelope
                       at 1.5 times each bin frequency, held at the last bin, minus the envelope);
                       and the all-pole model of order 20 of that envelope's power spectrum
                       exp(2·env) (and of exp(-2·env)): autocorrelation by numpy's irfft of the
                       spectrum over its largest value, scipy.linalg.solve_toeplitz, the model gain
                       sqrt(m·E) and the LSF by numpy.roots of the sum and difference polynomials.
  envelope_tenv_default.txt a lone 440 Hz sine (amplitude 0.5, 48 kHz, N 1024, Hann window) and its
                       true envelope in the analysis' default configuration (word 513: Hamming
                       lifter with the order scaled by 1.2, presmoothing pass, coarse grid with
                       energy control; 2 dB), written from the estimator's published steps with
                       scipy's type-I DCT, at orders 48 (the order of an F0 limit of 500 Hz) and
                       218 (110 Hz).
"""
import os

import numpy as np
from scipy.fft import dct
from scipy.linalg import solve_toeplitz
from scipy import integrate, optimize
from scipy import signal as sps

HERE = os.path.dirname(os.path.abspath(__file__))
OUTDIR = os.path.join(HERE, "..", "..", "phasevocoder", "kernel", "testdata")


def write_explog():
    rng = np.random.default_rng(1)
    xs_exp = np.concatenate([np.linspace(-87.0, 88.5, 401), rng.uniform(-20, 20, 200), [0.0, 1.0, -1.0, 0.5, 1e-6]])
    xs_log = np.concatenate([np.exp(np.linspace(-80, 80, 401)), rng.uniform(0.5, 2.5, 200),
                             [1.0, 2.0, 1.23, 1.2300001, 0.1, 3.0e-38, 1e38]])
    with open(os.path.join(OUTDIR, "envelope_explog.txt"), "w") as f:
        f.write("# function argument float32-reference (scripts/generate/pvenvelope_fixture.py)\n")
        for x in xs_exp.astype(np.float32):
            f.write(f"exp {float(x)!r} {float(np.exp(x))!r}\n")
        for x in xs_log.astype(np.float32):
            f.write(f"log {float(x)!r} {float(np.log(x))!r}\n")


def test_signal(n, rng):
    """A 120 Hz pulse train at 16 kHz through two resonators, plus a little white noise."""
    sr = 16000.0
    x = np.zeros(n)
    x[::int(sr / 120)] = 1.0
    for fc, bw in ((700.0, 90.0), (1200.0, 120.0)):
        r = np.exp(-np.pi * bw / sr)
        x = sps.lfilter([1.0], [1.0, -2 * r * np.cos(2 * np.pi * fc / sr), r * r], x)
    x += 0.01 * rng.standard_normal(n)
    return x * np.hanning(n)


def biased_autocorr(x, p):
    n = len(x)
    return np.array([np.dot(x[: n - j], x[j:]) / n for j in range(p + 1)])


def write_lpc():
    rng = np.random.default_rng(2)
    x = test_signal(1024, rng)
    with open(os.path.join(OUTDIR, "envelope_lpc.txt"), "w") as f:
        f.write("# signal values; then per order: order p, error, a0 .. ap (scripts/generate/pvenvelope_fixture.py)\n")
        f.write("signal " + " ".join(repr(float(v)) for v in x) + "\n")
        for p in (30, 200):
            r = biased_autocorr(x, p)
            a = solve_toeplitz(r[:p], -r[1 : p + 1])
            err = r[0] + np.dot(a, r[1 : p + 1])
            f.write(f"order {p} {err!r} 1.0 " + " ".join(repr(float(v)) for v in a) + "\n")


def write_lpc_wide():
    sr, n = 16000.0, 2000
    x = np.zeros(n)
    x[:: int(sr / 130)] = 1.0
    for fc, bw in ((700.0, 90.0), (1200.0, 120.0), (2600.0, 200.0)):
        r = np.exp(-np.pi * bw / sr)
        x = sps.lfilter([1.0 - r], [1.0, -2 * r * np.cos(2 * np.pi * fc / sr), r * r], x)
    y = sps.resample_poly(x, 3, 1)[3000:4024]
    N = len(y)
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(N) / N)
    frame = (0.3 * y / np.max(np.abs(y)) * window).astype(np.float32).astype(np.float64)
    with open(os.path.join(OUTDIR, "envelope_lpc_wide.txt"), "w") as f:
        f.write("# frame values (float32); then per order: order p, error, a0 .. ap; |A| and arg A on bins\n"
                "# 0 .. N/2 (amp p ..., phase p ...)\n")
        f.write("signal " + " ".join(str(np.float32(v)) for v in frame) + "\n")
        for p in (30, 200):
            r = biased_autocorr(frame, p)
            a = np.concatenate([[1.0], solve_toeplitz(r[:p], -r[1 : p + 1])])
            err = r[0] + np.dot(a[1:], r[1 : p + 1])
            A = np.fft.rfft(a, N)
            f.write(f"order {p} {err!r} " + " ".join(repr(float(v)) for v in a) + "\n")
            f.write(f"amp {p} " + " ".join(f"{v:.10g}" for v in np.abs(A)) + "\n")
            f.write(f"phase {p} " + " ".join(f"{v:.9g}" for v in np.angle(A)) + "\n")


def write_dct():
    rng = np.random.default_rng(3)
    with open(os.path.join(OUTDIR, "envelope_dct.txt"), "w") as f:
        f.write("# dct input values ...; output values (scipy.fft.dct type 1, unnormalised)\n")
        for e in (2, 4, 8, 64, 512):
            v = rng.uniform(-3, 3, e + 1).astype(np.float32).astype(np.float64)
            y = dct(v, type=1) / 2.0  # scipy's type 1 is twice the half-weighted end-point sum
            f.write("in " + " ".join(repr(float(t)) for t in v) + "\n")
            f.write("out " + " ".join(repr(float(t)) for t in y) + "\n")


def cepstral_smooth(log_amplitudes, order):
    """Low-order cepstral smoothing of a one-sided log spectrum (rectangular lifter)."""
    n = len(log_amplitudes)
    nfft = 2 * n - 2
    cep = np.real(np.fft.ifft(np.concatenate([log_amplitudes, log_amplitudes[-2:0:-1]])))
    cep[order + 1 : nfft - order] = 0.0
    return np.real(np.fft.fft(cep))[:n], cep[: order + 1]


def true_envelope_classic(logamp, order, thr, max_iter=200):
    """The classic true envelope: A = max(X, V), V = smoothing of A, until X - V <= thr."""
    a = logamp.copy()
    for it in range(max_iter):
        v, cep = cepstral_smooth(a, order)
        if np.max(logamp - v) <= thr:
            break
        a = np.maximum(logamp, v)
    return v, cep, it + 1


def true_envelope_residual(logamp, order, thr, max_iter=200):
    """The same envelope built from increments: each iteration smooths what still lies above."""
    env = np.zeros(len(logamp))
    work = logamp.copy()
    cep_total = np.zeros(order + 1)
    for it in range(max_iter):
        inc, cep = cepstral_smooth(work, order)
        cep_total += cep
        env = env + inc
        work = np.maximum(work - inc, 0.0)
        if work.max() <= thr:
            break
    return env, cep_total, it + 1


def tenv_spectrum(nfft, f0, sr, rng):
    """Log amplitudes of a harmonic spectrum with two formants and a noise floor."""
    n = nfft // 2 + 1
    f = np.arange(n) * sr / nfft
    formant = np.exp(-((f - 600) / 150.0) ** 2) + 0.6 * np.exp(-((f - 1800) / 250.0) ** 2) + 0.02
    comb = np.zeros(n)
    for h in np.arange(f0, sr / 2, f0):
        comb += np.exp(-0.5 * ((f - h) / (1.2 * sr / nfft)) ** 2)
    amp = formant * (comb + 1e-3 * (1 + rng.uniform(0, 1, n)))
    return np.log(amp).astype(np.float32).astype(np.float64)


def write_tenv():
    rng = np.random.default_rng(4)
    with open(os.path.join(OUTDIR, "envelope_tenv.txt"), "w") as f:
        f.write("# case: nfft order accuracy_db iterations classic_iterations; input log amplitudes; envelope and\n"
                "# cepstrum of the residual iteration; envelope of the classic max(X, V) iteration\n")
        for nfft, order, acc, f0 in ((256, 12, 2.0, 180.0), (512, 20, 1.0, 150.0), (2048, 30, 2.0, 130.0)):
            x = tenv_spectrum(nfft, f0, 44100.0 * nfft / 2048.0, rng)
            thr = np.float32(acc * 0.11512925464970224)
            env, cep, iters = true_envelope_residual(x, order, float(thr))
            classic, _, classic_iters = true_envelope_classic(x, order, float(thr))
            f.write(f"case {nfft} {order} {acc!r} {iters} {classic_iters}\n")
            f.write("in " + " ".join(repr(float(t)) for t in x) + "\n")
            f.write("env " + " ".join(repr(float(t)) for t in env) + "\n")
            f.write("cep " + " ".join(repr(float(t)) for t in cep) + "\n")
            f.write("classic " + " ".join(repr(float(t)) for t in classic) + "\n")


def write_tenv_module():
    n, sr, f0, order, acc = 1024, 44100.0, 210.0, 30, 2.0
    t = np.arange(n) / sr
    x = np.zeros(n)
    for h in np.arange(1, int(sr / 2 / f0)):
        x += np.cos(2 * np.pi * h * f0 * t + 0.3 * h) * np.exp(-h * f0 / 3000.0)
    for fc, bw in ((700.0, 90.0), (2100.0, 160.0)):
        r = np.exp(-np.pi * bw / sr)
        x = sps.lfilter([1.0 - r], [1.0, -2 * r * np.cos(2 * np.pi * fc / sr), r * r], x)
    x = (0.5 * x / np.max(np.abs(x))).astype(np.float32).astype(np.float64)
    w = 0.54 - 0.46 * np.cos(2 * np.pi * np.arange(n) / (n - 1))
    amp = np.abs(np.fft.rfft(x * w))
    logamp = np.log(np.maximum(amp, 2.0 ** -126))
    thr = np.float32(acc * 0.11512925464970224)
    env, cep, iters = true_envelope_residual(logamp, order, float(thr))
    with open(os.path.join(OUTDIR, "envelope_tenv_module.txt"), "w") as f:
        f.write("# case: nfft sample_rate order accuracy_db iterations; signal; log amplitudes; envelope; cepstrum\n")
        f.write(f"case {n} {sr!r} {order} {acc!r} {iters}\n")
        f.write("signal " + " ".join(repr(float(v)) for v in x) + "\n")
        f.write("logamp " + " ".join(repr(float(v)) for v in logamp) + "\n")
        f.write("env " + " ".join(repr(float(v)) for v in env) + "\n")
        f.write("cep " + " ".join(repr(float(v)) for v in cep) + "\n")


def tenv_default_config(x, a, win_len, acc_db, max_iter=200):
    """True envelope of the one-sided log spectrum x in the analysis' default configuration: Hamming
    lifter (order scaled by 1.2), presmoothing pass (factor 2), coarse grid (maximum over each
    group of bins) with energy control; the result evaluated on the cepstral grid and linearly
    interpolated to the bins. Returns the envelope, the cepstrum and the order in use."""
    def dct_half(v):
        return dct(v, type=1) / 2.0  # the estimator's unnormalised type-I DCT is half scipy's

    thr = float(np.float32(acc_db * 0.11512925464970224))
    n = len(x)
    N = 2 * n - 2
    e = int(np.floor((a - 1) * 1.2 + 1 + 0.5))
    d = 2
    while d < max(min(2 * e, N), min(win_len, N) // 2):
        d *= 2
    p = min(e, d // 2 - 1)
    K = 4
    while K < 8 * a and K < d:
        K *= 2
    k = np.arange(p + 1)
    w = 0.54 - 0.46 * np.cos(2 * np.pi * (p + k) / (2 * p))
    w = w / w[0]
    if d < N:
        D, h, m = N // K, N // K // 2, K // 2
        G = np.empty(m + 1)
        G[0] = x[: h + 1].max()
        G[m] = x[n - h :].max()
        for i in range(1, m):
            G[i] = x[i * D - h + 1 : i * D + h + 1].max()
    else:
        G = x.copy()

    def one_pass(G, q, stride):
        G = G.copy()
        cep, env, cur, it = None, None, thr + 1, 0
        while it < max_iter and cur > thr:
            Y = dct_half(G)
            g = 1.0
            if it > 0:
                low = np.sum(Y[: q + 1] ** 2)
                g = (low + np.sum(Y[q + 1 :] ** 2)) / max(low, 1.1920929e-7)
            Y[: q + 1] *= g * w[np.arange(q + 1) * stride]
            cep = Y[: q + 1].copy() if it == 0 else cep + Y[: q + 1]
            Y[q + 1 :] = 0.0
            Y = dct_half(Y) * 2.0 / (len(Y) - 1)
            env = Y.copy() if it == 0 else env + Y
            G = np.maximum(G - Y, 0.0)
            cur = G.max()
            it += 1
        return cep, env

    # The presmoothing pass shapes the spectrum's two edges for the main pass.
    orig = G.copy()
    _, smooth = one_pass(G, p // 2, 2)
    L = K // (p * 2)
    lam = 1.0 - np.arange(L + 1) / L
    G = orig.copy()
    if not smooth[0] <= orig[0] + thr:
        G[: L + 1] = lam * smooth[: L + 1] + (1 - lam) * orig[: L + 1]
    j = len(G) - 1 - np.arange(L + 1)
    if not smooth[-1] <= orig[-1] + thr:
        G[j] = lam * smooth[j] + (1 - lam) * orig[j]
    cep, _ = one_pass(G, p, 1)
    c = (2.0 / K) * cep
    grid = np.arange(d // 2 + 1)
    env_d = c[0] + 2.0 * np.cos(2 * np.pi * np.outer(grid, np.arange(1, p + 1)) / d) @ c[1:]
    env = np.interp(np.arange(n), grid * (N // d), env_d) if d < N else env_d
    return env, c, p


def write_tenv_default():
    n, sr, f, acc = 1024, 48000.0, 440.0, 2.0
    x = 0.5 * np.sin(2 * np.pi * f * np.arange(n) / sr)
    w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)
    amp = np.abs(np.fft.rfft(x * w))
    logamp = np.log(np.maximum(amp, 1.1754943508222875e-36)).astype(np.float32).astype(np.float64)
    with open(os.path.join(OUTDIR, "envelope_tenv_default.txt"), "w") as out:
        out.write("# lone 440 Hz sine at 48 kHz, N 1024, Hann window: log amplitudes; per case: order argument,\n"
                  "# window length, accuracy (dB), order in use; envelope (default configuration 513)\n")
        out.write("in " + " ".join(repr(float(v)) for v in logamp) + "\n")
        for order in (48, 218):
            env, _, p = tenv_default_config(logamp, order, n, acc)
            out.write(f"case {order} {n} {acc!r} {p}\n")
            out.write("env " + " ".join(repr(float(v)) for v in env) + "\n")


# ISO 226:2003 table 1 (frequency, alpha_f, L_U, T_f), followed by the kernel's 18 kHz point that
# repeats the 20 Hz parameters.
ISO226 = np.array([
    (20, 0.532, -31.6, 78.5), (25, 0.506, -27.2, 68.7), (31.5, 0.480, -23.0, 59.5), (40, 0.455, -19.1, 51.1),
    (50, 0.432, -15.9, 44.0), (63, 0.409, -13.0, 37.5), (80, 0.387, -10.3, 31.5), (100, 0.367, -8.1, 26.5),
    (125, 0.349, -6.2, 22.1), (160, 0.330, -4.5, 17.9), (200, 0.315, -3.1, 14.4), (250, 0.301, -2.0, 11.4),
    (315, 0.288, -1.1, 8.6), (400, 0.276, -0.4, 6.2), (500, 0.267, 0.0, 4.4), (630, 0.259, 0.3, 3.0),
    (800, 0.253, 0.5, 2.2), (1000, 0.250, 0.0, 2.4), (1250, 0.246, -2.7, 3.5), (1600, 0.244, -4.1, 1.7),
    (2000, 0.243, -1.0, -1.3), (2500, 0.243, 1.7, -4.2), (3150, 0.243, 2.5, -6.0), (4000, 0.242, 1.2, -5.4),
    (5000, 0.242, -2.1, -1.5), (6300, 0.245, -7.1, 6.0), (8000, 0.254, -11.2, 12.6), (10000, 0.271, -10.7, 13.9),
    (12500, 0.301, -3.1, 12.3), (18000, 0.532, -31.6, 78.5)])


def iso226_contour(phon):
    f, af, lu, tf = ISO226.T
    a = 4.47e-3 * (10 ** (0.025 * phon) - 1.15) + (0.4 * 10 ** ((tf + lu) / 10 - 9)) ** af
    return f, 10 / af * np.log10(a) - lu + 94


def write_loudness():
    with open(os.path.join(OUTDIR, "envelope_loudness.txt"), "w") as f:
        f.write("# case: bins binwidth level normalise; then amplitude and power weights\n")
        for bins, width, level, norm in ((513, 44100 / 1024, 50.0, 1), (300, 50.0, 120.0, 0), (64, 400.0, -10.0, 0)):
            freqs, lp = iso226_contour(min(max(level, 0.0), 90.0))
            c = np.interp(np.arange(bins) * np.float32(width), freqs, lp)
            w = 10 ** ((-c - np.max(-c)) / 20)
            p = w * w
            if norm:
                w, p = w / w.sum(), p / p.sum()
            f.write(f"case {bins} {float(np.float32(width))!r} {level!r} {norm}\n")
            f.write("amp " + " ".join(repr(float(t)) for t in w) + "\n")
            f.write("pow " + " ".join(repr(float(t)) for t in p) + "\n")


def lf_pulse(te, am, ta, alpha, epar):
    """The LF derivative-of-flow pulse over one period (Ee = 1), as a function of t."""
    wg = np.pi / (am * te)
    e0 = -1.0 / (np.exp(alpha * te) * np.sin(wg * te))
    eps = epar / ta if ta > 0 else 0.0
    g = np.exp(-eps * (1 - te)) if ta > 0 else 0.0

    def e(t):
        if t <= te:
            return e0 * np.exp(alpha * t) * np.sin(wg * t)
        if ta <= 0:
            return 0.0
        return -(np.exp(-eps * (t - te)) - g) / (1 - g)
    return e


def lf_parameters(te, am, ta):
    """epar and alpha by root finding on the defining equations (the mean by quadrature)."""
    if ta > 0:
        epar = optimize.brentq(lambda x: np.exp(-x * (1 - te) / ta) + x - 1, 1e-9, 1.1, xtol=1e-15)
    else:
        epar = 1.0

    def mean(alpha):
        e = lf_pulse(te, am, ta, alpha, epar)
        pts = [te]
        return integrate.quad(e, 0, 1, points=pts, limit=200, epsabs=1e-13, epsrel=1e-13)[0]
    alpha = optimize.brentq(mean, -20.0, 20.0, xtol=1e-13)
    return epar, alpha


def write_lf():
    with open(os.path.join(OUTDIR, "envelope_lf.txt"), "w") as f:
        f.write("# case: te am ta epar alpha; spectrum re im at w = 2 pi k, k = 0 .. 30 (Ee = 1)\n")
        for te, am, ta in ((0.65, 0.745, 0.038), (0.6, 0.7, 0.0), (0.5, 0.8, 0.1)):
            te, am, ta = (float(np.float32(v)) for v in (te, am, ta))
            epar, alpha = lf_parameters(te, am, ta)
            e = lf_pulse(te, am, ta, alpha, epar)
            f.write(f"case {te!r} {am!r} {ta!r} {epar!r} {alpha!r}\n")
            vals = []
            for k in range(31):
                w = 2 * np.pi * k
                re = integrate.quad(lambda t: e(t) * np.cos(w * t), 0, 1, points=[te], limit=400, epsabs=1e-12)[0]
                im = integrate.quad(lambda t: -e(t) * np.sin(w * t), 0, 1, points=[te], limit=400, epsabs=1e-12)[0]
                vals += [re, im]
            f.write("spectrum " + " ".join(repr(float(v)) for v in vals) + "\n")


def write_lsf():
    rng = np.random.default_rng(6)
    x = test_signal(1024, np.random.default_rng(2))
    r = biased_autocorr(x, 30)
    a = np.concatenate([[1.0], solve_toeplitz(r[:30], -r[1:31])])
    a1 = np.concatenate([a, [0.0]])
    a2 = a1[::-1]
    angles = []
    for poly in (a1 + a2, a1 - a2):
        for z in np.roots(poly):
            w = np.angle(z)
            if 1e-9 < w < np.pi - 1e-9:
                angles.append(w)
    with open(os.path.join(OUTDIR, "envelope_lsf.txt"), "w") as f:
        f.write("# lsf: a0..ap then the LSF; roots: coefficients | re im pairs sorted by (re, im);\n"
                "# deconv: b | a | quotient; filter: b | a | zi | x | y\n")
        f.write("lsfa " + " ".join(repr(float(v)) for v in a) + "\n")
        f.write("lsf " + " ".join(repr(float(v)) for v in sorted(angles)) + "\n")
        for c in ([1.0, -6.0, 11.0, -6.0], [2.0, 0.5, -1.0, 3.0, 0.25, -0.7], rng.uniform(-1, 1, 9)):
            rts = sorted(np.roots(c), key=lambda z: (round(z.real, 9), z.imag))
            f.write("rootsc " + " ".join(repr(float(v)) for v in c) + "\n")
            f.write("rootsr " + " ".join(f"{float(z.real)!r} {float(z.imag)!r}" for z in rts) + "\n")
        for b, d in ((rng.uniform(-1, 1, 7), [1.0, -0.5]), (rng.uniform(-1, 1, 9), [2.0, 0.3, -0.4])):
            q, _ = sps.deconvolve(b, d)
            f.write("deconvb " + " ".join(repr(float(v)) for v in b) + "\n")
            f.write("deconva " + " ".join(repr(float(v)) for v in d) + "\n")
            f.write("deconvq " + " ".join(repr(float(v)) for v in q) + "\n")
        b, d = [0.5, -0.2, 0.1], [2.0, -0.6, 0.3]
        zi = [0.1, -0.05]
        xin = rng.uniform(-1, 1, 20)
        # scipy's state is for the normalised filter (a0 = 1), like the kernel's.
        y, _ = sps.lfilter(b, d, xin, zi=zi)
        f.write("filterb " + " ".join(repr(float(v)) for v in b) + "\n")
        f.write("filtera " + " ".join(repr(float(v)) for v in d) + "\n")
        f.write("filterz " + " ".join(repr(float(v)) for v in zi) + "\n")
        f.write("filterx " + " ".join(repr(float(v)) for v in xin) + "\n")
        f.write("filtery " + " ".join(repr(float(v)) for v in y) + "\n")


def write_transform():
    sr, nfft, f0, order, acc, factor = 16000.0, 1024, 150.0, 30, 2.0, 1.5
    x = np.zeros(nfft)
    x[::int(round(sr / f0))] = 1.0
    for fc, bw in ((600.0, 80.0), (1700.0, 150.0), (2600.0, 200.0)):
        r = np.exp(-np.pi * bw / sr)
        x = sps.lfilter([1.0 - r], [1.0, -2 * r * np.cos(2 * np.pi * fc / sr), r * r], x)
    x = x * np.hanning(nfft)
    logamp = np.log(np.maximum(np.abs(np.fft.rfft(x)), 1e-30)).astype(np.float32).astype(np.float64)
    thr = np.float32(acc * 0.11512925464970224)
    env, _, iters = true_envelope_classic(logamp, order, float(thr))
    bins = np.arange(len(env), dtype=np.float64)
    correction = np.interp(factor * bins, bins, env) - env
    with open(os.path.join(OUTDIR, "envelope_transform.txt"), "w") as f:
        f.write("# case: sample rate, FFT size, order, accuracy (dB), transposition factor, iterations; the\n"
                "# frame's log amplitudes; its classic true envelope; the log correction for the factor\n")
        f.write(f"case {sr!r} {nfft} {order} {acc!r} {factor!r} {iters}\n")
        f.write("in " + " ".join(repr(float(t)) for t in logamp) + "\n")
        f.write("env " + " ".join(repr(float(t)) for t in env) + "\n")
        f.write("correction " + " ".join(repr(float(t)) for t in correction) + "\n")
        for tag, sign in (("lsf", 2.0), ("lsfinv", -2.0)):
            gain, lsf = envelope_lsf(env.astype(np.float32).astype(np.float64), sign, 20)
            f.write(f"{tag} {gain!r} " + " ".join(repr(float(t)) for t in lsf) + "\n")


def envelope_lsf(env, sign, p):
    """LSF and gain of the order-p all-pole model of the power spectrum exp(sign·env)."""
    power = np.exp(sign * env)
    h = len(power) - 1
    m = max(np.hypot(power[0], power[h]), np.max(power[1:h]))
    r = np.fft.irfft(power / m, n=2 * h)
    a = np.concatenate([[1.0], solve_toeplitz(r[:p], -r[1 : p + 1])])
    err = r[0] + np.dot(a[1:], r[1 : p + 1])
    a1 = np.concatenate([a, [0.0]])
    a2 = a1[::-1]
    angles = []
    for poly in (a1 + a2, a1 - a2):
        for z in np.roots(poly):
            w = np.angle(z)
            if 1e-9 < w < np.pi - 1e-9:
                angles.append(w)
    return float(np.sqrt(m * abs(err))), sorted(angles)


def main():
    os.makedirs(OUTDIR, exist_ok=True)
    write_explog()
    write_lpc()
    write_lpc_wide()
    write_dct()
    write_loudness()
    write_lf()
    write_lsf()
    write_tenv()
    write_tenv_module()
    write_tenv_default()
    write_transform()


if __name__ == "__main__":
    main()
