#!/usr/bin/python3
"""Reference of the voiced-peak replacement under envelope transformation, computed with numpy.

Two analysis frames (Hann window of 801 samples, N = 1024, 16 kHz, hop 256) of a harmonic tone
at F0 = 203.3 Hz whose 4th harmonic is 28 dB below its neighbours' trend, whose 6th is absent and
whose 9th is 14 dB below it, with a little noise: the spectrum (phases referred to the window
centre), amplitudes, phases, bin frequencies (the harmonic's own frequency over its lobe), phase
locks (offset to the peak of the bin's region) and classes (63 for peaks within 40 dB of the
strongest, else 0). The new envelope is the tone's nominal harmonic level (no weak or missing
harmonic) interpolated over frequency, at the frame's envelope scale.

The replacement is computed here from its definition, frame after frame with the state carried
over (previous phases, harmonic classes and phases), single precision where the routine works
in single precision. Cases: (scale, prewarp, threshold factor, always-replaced partials).
Usage: pvkernel_replacement_fixture.py > phasevocoder/kernel/src/peaks/peak_replacement_fixture_test.h
"""
import numpy as np

F32 = np.float32
N, SR, L, HOP, F0 = 1024, 16000.0, 801, 256, 203.3
VUF, CENTROID = 3000.0, 1000.0
HARMONICS = 16
BINS = N // 2 + 1
TWO_PI = F32(6.2831855)

CASES = [
    (1.0, False, 10.0, []),
    (1.25, True, float(10 ** (12 / 20)), [3]),
]


def nominal(h):
    return h ** -0.7


def tone_levels():
    lv = np.array([nominal(h) for h in range(1, HARMONICS + 1)])
    lv[3] *= 10 ** (-28 / 20)
    lv[5] = 0.0
    lv[8] *= 10 ** (-14 / 20)
    return lv


def frames():
    rng = np.random.default_rng(2207)
    phases = rng.uniform(-np.pi, np.pi, HARMONICS)
    levels = tone_levels()
    total = L + HOP
    t = np.arange(total)
    x = sum(levels[h - 1] * np.cos(2 * np.pi * h * F0 / SR * t + phases[h - 1]) for h in range(1, HARMONICS + 1))
    x = x + 1e-4 * rng.standard_normal(total)
    n = np.arange(L)
    w = 0.5 - 0.5 * np.cos(2 * np.pi * (n + 1) / (L + 1))
    c = (L - 1) / 2
    k = np.arange(BINS)
    basis = np.exp(-2j * np.pi * np.outer(k, n - c) / N)
    out = []
    for start in (0, HOP):
        X = (basis @ (w * x[start:start + L])).astype(np.complex64)
        A = np.abs(X).astype(F32)
        P = np.angle(X).astype(F32)
        # Regions between the local minima of A, each led by its maximum.
        peaks = [q for q in range(1, BINS - 1) if A[q] > A[q - 1] and A[q] >= A[q + 1]]
        minima = [0] + [int(np.argmin(A[a:b + 1])) + a for a, b in zip(peaks[:-1], peaks[1:])] + [BINS]
        lock = np.zeros(BINS, dtype=np.int8)
        cls = np.zeros(BINS, dtype=np.uint8)
        fr = (k * SR / N).astype(F32)
        top = A.max()
        for i, p in enumerate(peaks):
            lo, hi = minima[i], minima[i + 1]
            for q in range(lo, hi):
                lock[q] = np.clip(p - q, -127, 127)
            if A[p] > 0.01 * top:
                cls[lo:hi] = 63
            h = int(round(p * SR / N / F0))
            if h >= 1 and abs(p * SR / N - h * F0) < 1.5 * SR / N:
                fr[lo:hi] = F32(h * F0)
        out.append(dict(X=X, A=A, P=P, Fr=fr, lock=lock, cls=cls))
    return out


def envelope(scale):
    hs = np.arange(0, HARMONICS + 2)
    levels = np.array([nominal(max(h, 1)) for h in hs]) * 200.0
    f = np.arange(BINS) * SR / N
    return np.interp(f / scale, hs * F0, levels).astype(F32)


def wrap_rint(x):
    x = F32(x)
    return F32(x - F32(np.rint(x * F32(0.15915494))) * TWO_PI)


def round_away(x):
    return np.sign(x) * np.floor(np.abs(x) + 0.5)


def unwrap(v):
    v = np.array(v, dtype=F32)
    for q in range(1, len(v)):
        d = F32(v[q] - v[q - 1])
        if abs(d) > np.pi:
            v[q] = F32(v[q] - TWO_PI * F32(round_away(d / TWO_PI)))
    return v


def pulse_time(phases, freqs, maxdelay, first):
    m = len(freqs)
    scores = np.zeros(41)
    rad = F32(2 * np.pi / SR)
    for i in range(41):
        t = (i - 20) * maxdelay / 20
        sh = np.array([F32(phases[q] + t * freqs[q] * 2 * np.pi) for q in range(m)], dtype=F32)
        S = F32(0)
        D = F32(0)
        for q in range(first + 1, m):
            df = F32(F32(freqs[q - 1] - freqs[q]) * rad)
            S = F32(S + 1)
            D = F32(D + abs(F32(wrap_rint(sh[q - 1] - sh[q]) / df)))
        scores[i] = F32(D / S)
    j = int(np.argmin(scores))
    if 0 < j < 40 and scores[j] >= 0.01:
        q = F32((scores[j + 1] + scores[j - 1] - 2 * scores[j]) / 2)
        if q >= 0.01:
            return (j - 20 + (scores[j + 1] - scores[j - 1]) * -0.5 / (2 * q)) * maxdelay / 20
    return (j - 20) * maxdelay / 20


class State:
    def __init__(self):
        self.prev = np.zeros(BINS, dtype=F32)
        self.hclass = np.zeros(N, dtype=np.uint8)
        self.hphase = np.zeros(N, dtype=F32)


def replace(fr_in, env, scale, prewarp, thr, rset, st):
    X = fr_in["X"].astype(np.complex128)
    pw = (X.real.astype(F32) ** 2 + X.imag.astype(F32) ** 2).astype(F32)
    pw[0] = 0
    A, P, Fr = fr_in["A"].copy(), fr_in["P"].copy(), fr_in["Fr"].copy()
    lock, cls = fr_in["lock"].copy(), fr_in["cls"].copy()
    f0 = F32(F0)
    lim = max(CENTROID, F32(F32(VUF) / F32(scale))) if prewarp else VUF

    def edge(f):
        return min(max(int(np.rint(float(f) * N / SR)), 1), N // 2 - 1)

    mags, peak, rng_ = [], [], []
    h = 1
    while F32(h) * f0 < lim:
        lo, hi = edge(F32(F32(h) * f0 - f0 / 2)), edge(F32(F32(h) * f0 + f0 / 2))
        band = pw[lo:hi]
        a = lo + int(np.argmax(band)) if hi > lo and band.max() > 0 else -1
        mags.append(F32(np.sqrt(band.max())) if a >= 0 else F32(0))
        peak.append(-1)
        rng_.append((0, -1))
        if a >= 0:
            cands = [b for b in range(lo + 1, hi) if lock[b] == 0 and cls[b] != 0 and (lock[b - 1] > 0 or lock[b + 1] < 0)]
            if cands:
                cp = max(cands, key=lambda b: (pw[b], -b))
                first, last = lo, hi
                for q in range(a, lo, -1):
                    if pw[q + 1] > pw[q] and pw[q - 1] > pw[q]:
                        first = q
                        break
                for q in range(a, hi):
                    if pw[q + 1] > pw[q] and pw[q - 1] > pw[q]:
                        last = q
                        break
                if first <= cp <= last:
                    peak[-1] = cp
                    rng_[-1] = (first, last)
        h += 1
    count = len(mags)

    def ebin(n):
        return int(np.rint(N * n * float(f0) * scale / SR))

    def inenv(e):
        return 0 <= e < len(env)

    src = []
    for i in range(count):
        n = i + 1
        s = -1
        if inenv(ebin(n)):
            U = env[ebin(n)]
            if peak[i] < 0 or n in rset or U > mags[i] * F32(thr):
                def ok(j):
                    e = ebin(j + 1)
                    return (j != i and mags[j] * F32(thr) > U and peak[j] >= 0 and inenv(e)
                            and mags[j] * F32(thr) > env[e] and (j + 1) not in rset)
                O = max(1, int(np.rint(F32(n) * F32(scale))))
                d = next((m - 1 for m in range(min(count, O), 0, -1) if ok(m - 1)), -1)
                u = next((m - 1 for m in range(O + 1, count + 1) if ok(m - 1)), -1)
                if d >= 0 and u >= 0:
                    s = u if mags[u] > mags[d] else d
                else:
                    s = d if d >= 0 else u
        src.append(s)

    ph, fq = [], []
    skipped, last = 0, None
    for i in range(count):
        n = i + 1
        if peak[i] >= 0:
            ph.append(P[peak[i]])
            fq.append(Fr[peak[i]])
            last = (Fr[peak[i]], n)
        elif last is not None and st.hclass[i] in (63, 192):
            f = F32(F32(n) * last[0] / F32(last[1]))
            ph.append(F32(st.hphase[i] + 2 * np.pi * float(f) * HOP / SR))
            fq.append(f)
        elif n <= 2:
            skipped += 1
    first = 2 - skipped
    doit = True
    if len(fq) - first >= 2:
        T = pulse_time(ph, fq, 0.5 / float(f0), first)
    elif not fq or peak[0] < 0:
        T, doit = 0.0, False
    else:
        T = float(ph[0]) / float(fq[0])
    aligned = unwrap([F32(ph[q] + 2 * np.pi * float(fq[q]) * T) for q in range(len(fq))])

    target = [(0, -1)] * count
    for i in range(count):
        n = i + 1
        own = peak[i]
        st.hclass[i] = 63 if own >= 0 else 0
        st.hphase[i] = P[own] if own >= 0 else 0
        s = src[i]
        if not doit or not inenv(ebin(n)) or s < 0 or peak[s] < 0:
            continue
        ps = peak[s]
        ratio = F32(F32(n) / F32(s + 1))
        if own >= 0:
            shz, tb = F32(Fr[own] - Fr[ps]), own
        else:
            shz, tb = F32(Fr[ps] * F32(ratio - 1)), int(np.rint(N * float(Fr[ps]) * float(ratio) / SR))
        shf = F32(N * float(shz) / SR)
        shi = int(np.rint(shf))
        frac = F32(shf - shi)
        lo, hi = rng_[s]
        if abs(frac) <= 2 ** -23:
            start, end, second, w1, w2 = lo + shi, hi + shi, 0, F32(1), F32(0)
        elif frac > 0:
            start, end, second, w1, w2 = lo + 1 + shi, hi + shi, 1, frac, F32(1 - frac)
        else:
            start, end, second, w1, w2 = lo + shi, hi - 1 + shi, 1, F32(1 - abs(frac)), F32(abs(frac))
        origin = start
        start = max(start, 0)
        if end < start or max(tb, end) >= min(len(env), BINS) - 1:
            continue
        target[i] = (start, end)
        srcA = A[lo:hi + 1].copy()
        srcL = lock[lo:hi + 1].copy()
        v = unwrap(P[lo:hi + 1])
        v = (v - v[ps - lo]).astype(F32)
        M = srcA.max()
        q = start - 1 if start - 1 < BINS else BINS - 1
        while q >= 1 and lock[q] > 0:
            lock[q] = 0
            q -= 1
        q = end + 1
        while q < BINS and lock[q] < 0:
            lock[q] = 0
            q += 1
        ft = F32(shz + Fr[ps])
        psi = F32(np.interp(ft, np.array(fq, dtype=np.float64), aligned.astype(np.float64)))
        phit = wrap_rint(F32(psi - 2 * np.pi * float(ft) * T))
        st.hclass[i] = 192
        st.hphase[i] = phit
        g = F32(env[tb] / M)
        tps = F32(2 * np.pi * HOP)
        for t in range(start, end + 1):
            k1 = t - origin
            k2 = k1 + second
            A[t] = F32(g * np.exp(F32(w1 * np.log(max(F32(2 ** -23), srcA[k1])) + w2 * np.log(max(F32(2 ** -23), srcA[k2])))))
            x = F32(w1 * v[k1] + w2 * v[k2] + phit)
            P[t] = F32(x - TWO_PI * F32(round_away(x / TWO_PI)))
            cls[t] = 255
            lock[t] = srcL[k2] if w2 > w1 else srcL[k1]
            wt = F32(F32(t) * tps / F32(N))
            Fr[t] = F32(F32(wrap_rint(F32(P[t] - st.prev[t] - wt)) + wt) * F32(SR) / tps)
        peak[i] = -1
        rng_[i] = (0, -1)
    st.hclass[count:] = 0
    for i in range(count - 1):
        (a0, a1), (b0, b1) = target[i], target[i + 1]
        if a1 < a0 or b1 < b0 or b0 <= a1 + 1:
            continue
        for q in range(a1 + 1, b0):
            A[q] = F32(A[a1] + (A[b0] - A[a1]) * F32(q - a1) / F32(b0 - a1))
    st.prev = P.copy()
    return dict(A=A, P=P, Fr=Fr, lock=lock, cls=cls, hclass=st.hclass[:count].copy(), count=count, T=T)


def fmt(values):
    return ", ".join("%.9g" % v for v in values)


def ints(values):
    return ", ".join(str(int(v)) for v in values)


def main():
    fs = frames()
    print("// Generated by scripts/generate/pvkernel_replacement_fixture.py: do not edit.")
    print("#pragma once\n")
    print("namespace pvreplace_fixture\n{")
    print("constexpr int kN = %d;\nconstexpr double kSampleRate = %.1f;\nconstexpr double kHop = %d;" % (N, SR, HOP))
    print("constexpr double kF0 = %.9g;\nconstexpr double kVuf = %.9g;\nconstexpr double kCentroid = %.9g;" % (F0, VUF, CENTROID))
    print("constexpr int kBins = %d;\nconstexpr int kFrames = %d;\nconstexpr int kCases = %d;" % (BINS, len(fs), len(CASES)))
    print("struct Frame\n{\n    float re[kBins], im[kBins], amp[kBins], pha[kBins], fre[kBins];")
    print("    signed char lock[kBins];\n    unsigned char cls[kBins];\n};")
    print("struct Result\n{\n    float amp[kBins], pha[kBins], fre[kBins];\n    signed char lock[kBins];")
    print("    unsigned char cls[kBins];\n    int count;\n    unsigned char harmClass[32];\n};")
    print("struct Case\n{\n    double scale;\n    bool prewarp;\n    float thresh;\n    int set[2];")
    print("    float env[kBins];\n    Result out[kFrames];\n};")
    print("constexpr Frame kFrame[kFrames] = {")
    for f in fs:
        print("    {{%s},\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     {%s}}," % (
            fmt(f["X"].real), fmt(f["X"].imag), fmt(f["A"]), fmt(f["P"]), fmt(f["Fr"]), ints(f["lock"]), ints(f["cls"])))
    print("};")
    print("constexpr Case kCase[kCases] = {")
    for scale, prewarp, thr, rset in CASES:
        env = envelope(scale)
        st = State()
        outs = [replace(f, env, scale, prewarp, thr, rset, st) for f in fs]
        rs = (rset + [0, 0])[:2]
        print("    {%.9g, %s, %.9g, {%d, %d},\n     {%s},\n     {" % (
            scale, "true" if prewarp else "false", F32(thr), rs[0], rs[1], fmt(env)))
        for o in outs:
            print("      {{%s},\n       {%s},\n       {%s},\n       {%s},\n       {%s},\n       %d,\n       {%s}}," % (
                fmt(o["A"]), fmt(o["P"]), fmt(o["Fr"]), ints(o["lock"]), ints(o["cls"]), o["count"], ints(o["hclass"])))
        print("     }},")
    print("};")
    print("} // namespace pvreplace_fixture")


if __name__ == "__main__":
    main()
