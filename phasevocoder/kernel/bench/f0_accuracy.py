#!/usr/bin/python3
"""F0 accuracy of the kernel's F0 estimator against Praat and aubio, in one run.

Signals at 48 kHz: a harmonic glide 110 -> 330 Hz with a 5.5 Hz vibrato of +-50 cents (true pitch
known), a 110 Hz sawtooth, harmonic tones of 60 to 900 Hz, and a sentence spoken by espeak-ng
(resampled to 48 kHz with sox), for which Praat's autocorrelation pitch is the reference.

Trackers: the estimator with the "-Af0" analysis's defaults (harmonic histogram, f0 50-1000 Hz,
band 3500 Hz, subdivision 4, 50 dB) through build/bin/f0, on Hann-windowed spectra of 2048
samples every 256 (numpy), timed at the window centre; Praat's "To Pitch (ac)"; aubio's yin and
yinfft (aubiopitch, window 2048, hop 256). Each tracker's latency is removed as the constant shift
(within +-60 ms) that best aligns its glide track with the true pitch. Reported: gross pitch error
(share of reference frames off by more than 20 %, unvoiced answers included), median and 95th
percentile of the absolute error in cents.

Usage: phasevocoder/kernel/bench/f0_accuracy.py [BUILD_DIR]   (Debian's python3 with numpy and
scipy; needs build/bin/f0, and praat, aubio-tools, espeak-ng and sox installed)
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
PRAAT_SCRIPT = os.path.join(ROOT, "pitch", "bench", "praat_pitch.praat")
SR = 48000
WINDOW, HOP = 2048, 256
SENTENCE = ("The quick brown fox jumps over the lazy dog, and then it runs away "
            "to find another place to sleep.")


def write(path, x):
    wavfile.write(path, SR, (0.25 * x / np.max(np.abs(x))).astype(np.float32))


def glide(path, seconds=8.0):
    t = np.arange(int(seconds * SR)) / SR
    cents = 1200 * np.log2(3.0) * t / seconds + 50 * np.sin(2 * np.pi * 5.5 * t)
    f0 = 110.0 * 2 ** (cents / 1200)
    phase = 2 * np.pi * np.cumsum(f0) / SR
    write(path, sum(np.sin(h * phase) / h for h in range(1, 13)))
    return lambda times: np.interp(times, t, f0)


def sawtooth(path, f0=110.0, seconds=2.0):
    t = np.arange(int(seconds * SR)) / SR
    write(path, 2 * (t * f0 - np.floor(0.5 + t * f0)))
    return lambda times: np.full(len(times), f0)


def tones(path, freqs, seconds=1.0):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    x = np.concatenate([sum(0.8 ** h * np.sin(2 * np.pi * f * (h + 1) * t) for h in range(10)) for f in freqs])
    write(path, x)
    edges = np.arange(len(freqs) + 1) * seconds
    return lambda times: np.array([freqs[min(int(tt // seconds), len(freqs) - 1)] for tt in times]), edges


def speech(path):
    raw = path + ".raw.wav"
    subprocess.run(["espeak-ng", "-v", "en", "-s", "140", "-w", raw, SENTENCE], check=True)
    subprocess.run(["sox", raw, "-r", str(SR), path], check=True)


def run_f0(path):
    sr, x = wavfile.read(path)
    x = x.astype(np.float64)
    w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(WINDOW) / WINDOW)
    frames = [x[i:i + WINDOW] * w for i in range(0, len(x) - WINDOW, HOP)]
    spectra = np.abs(np.fft.rfft(np.array(frames), axis=1)).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as f:
        f.write(spectra.tobytes())
        name = f.name
    out = subprocess.run([os.path.join(BUILD, "bin", "f0"), f"-fe{sr}", f"-t{WINDOW // 2 + 1}", f"-i{HOP}",
                          "-fm50", "-fM1000", "-F3500", "-j4", "-sn50", "-oi" + name],
                         check=True, capture_output=True, text=True).stdout
    os.unlink(name)
    rows = np.array([[float(v) for v in l.split()] for l in out.splitlines() if l.strip()])
    return rows[:, 0] + WINDOW / 2 / sr, rows[:, 1]


def run_aubio(path, method):
    out = subprocess.run(["aubiopitch", "-i", path, "-p", method, "-B", str(WINDOW), "-H", str(HOP), "-u", "Hz"],
                         check=True, capture_output=True, text=True).stdout
    rows = np.array([[float(v) for v in l.split()] for l in out.splitlines() if l.strip()])
    return rows[:, 0], rows[:, 1]


def run_praat(path):
    with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
        out = f.name
    subprocess.run(["praat", "--run", PRAAT_SCRIPT, path, out], check=True, capture_output=True)
    rows = np.loadtxt(out, ndmin=2)
    os.unlink(out)
    return rows[:, 0], rows[:, 1]


def cents_error(times, freqs, ref_times, ref_freqs, shift):
    est = np.interp(ref_times, times - shift, freqs, left=0.0, right=0.0)
    cents = np.full(len(ref_freqs), np.inf)
    ok = est > 0
    cents[ok] = 1200 * np.log2(est[ok] / ref_freqs[ok])
    return np.abs(cents)


def summary(c):
    gpe = 100 * np.mean(c > 1200 * np.log2(1.2))
    return gpe, np.median(c), np.percentile(c, 95)


def best_shift(times, freqs, ref_times, ref_freqs):
    shifts = np.arange(-0.060, 0.0605, 0.001)
    return shifts[int(np.argmin([np.median(cents_error(times, freqs, ref_times, ref_freqs, s)) for s in shifts]))]


def main():
    work = tempfile.mkdtemp(prefix="f0_accuracy_")
    paths = {k: os.path.join(work, k + ".wav") for k in ("glide", "saw", "tones", "speech")}
    truth = {"glide": glide(paths["glide"]), "saw": sawtooth(paths["saw"])}
    tone_truth, edges = tones(paths["tones"], [60, 90, 130, 200, 300, 450, 650, 900])
    truth["tones"] = tone_truth
    speech(paths["speech"])
    refs = {"glide": np.arange(0.1, 7.9, 0.005), "saw": np.arange(0.1, 1.9, 0.005),
            "tones": np.concatenate([np.arange(a + 0.1, b - 0.1, 0.005) for a, b in zip(edges[:-1], edges[1:])])}
    p_times, p_freqs = run_praat(paths["speech"])
    trackers = {"-Af0 estimator (histogram)": run_f0, "Praat ac": run_praat,
                "aubio yin": lambda p: run_aubio(p, "yin"), "aubio yinfft": lambda p: run_aubio(p, "yinfft")}
    print("| tracker | shift (ms) | glide GPE/median/p95 | saw 110 Hz | tones 60-900 Hz | speech vs Praat |")
    print("|---|---|---|---|---|---|")
    for name, track in trackers.items():
        t, f = track(paths["glide"])
        shift = best_shift(t, f, refs["glide"], truth["glide"](refs["glide"]))
        cells = []
        for k in ("glide", "saw", "tones"):
            tk, fk = (t, f) if k == "glide" else track(paths[k])
            cells.append("%.1f %% / %.1f / %.1f" % summary(cents_error(tk, fk, refs[k], truth[k](refs[k]), shift)))
        ts, fs = track(paths["speech"])
        cells.append("%.1f %% / %.1f / %.1f" % summary(cents_error(ts, fs, p_times, p_freqs, shift)))
        print(f"| {name} | {1000 * shift:.0f} | " + " | ".join(cells) + " |")
    print(f"\nspeech: {len(p_times)} frames voiced by Praat")


if __name__ == "__main__":
    main()
