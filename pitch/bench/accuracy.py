#!/usr/bin/python3
"""Pitch accuracy of tessu~ (through maxhost) and aubio's yin on two signals.

1. A harmonic tone with vibrato over a slow glide, whose true pitch is known sample by sample.
2. A sentence spoken by espeak-ng, with Praat's autocorrelation pitch as the reference.

Each tracker's latency is removed before comparing: the constant shift (within +-60 ms, 1 ms
steps) that best aligns its track with the true pitch of the tone, applied to both signals.
Reported: the median absolute error in cents over the reference's voiced frames, and the gross
pitch error (share of those frames off by more than 20 %, unvoiced answers included).

Usage: pitch/bench/accuracy.py [BUILD_DIR]   (Debian's python3 with numpy and scipy; needs
maxhost and tessu~ built, and aubio-tools, praat and espeak-ng installed)
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build"))
SENTENCE = ("The quick brown fox jumps over the lazy dog, and then it runs away "
            "to find another place to sleep.")


def tone(path, sr=44100, seconds=8.0):
    t = np.arange(int(seconds * sr)) / sr
    # Glide 110 -> 330 Hz (geometric) with a 5.5 Hz vibrato of +-50 cents.
    cents = 1200 * np.log2(3.0) * t / seconds + 50 * np.sin(2 * np.pi * 5.5 * t)
    f0 = 110.0 * 2 ** (cents / 1200)
    phase = 2 * np.pi * np.cumsum(f0) / sr
    x = sum(np.sin(h * phase) / h for h in range(1, 13) if True)
    x = 0.25 * x / np.max(np.abs(x))
    wavfile.write(path, sr, x.astype(np.float32))
    return lambda times: np.interp(times, t, f0)


def speech(path):
    subprocess.run(["espeak-ng", "-v", "en", "-s", "140", "-w", path, SENTENCE], check=True)


def run_tessu(path):
    sr, _ = wavfile.read(path)
    out = subprocess.run([os.path.join(BUILD, "bin", "maxhost"), "--in", path,
                          "tessu~", "2", "60", "5"], check=True, capture_output=True, text=True).stdout
    freqs = [float(l.split()[-1]) for l in out.splitlines() if l.startswith("outlet 0: float")]
    per = [float(l.split()[-1]) for l in out.splitlines() if l.startswith("outlet 2: float")]
    e = sr / 4
    window = int(np.ceil(e / min(60.0, 0.25 * e))) + 2
    frame = 4 * ((window + 3) // 4)
    hop_blocks = max(1, int(np.ceil(0.005 * e / 16)))
    times = (np.arange(len(freqs)) + 1) * hop_blocks * 64 / sr
    # The frame holds the latest 2L downsampled samples: its centre is L * 4 samples back.
    times = times - frame * 4 / sr
    return times, np.array(freqs), np.array(per)


def run_aubio(path, window):
    out = subprocess.run(["aubiopitch", "-i", path, "-p", "yin", "-B", str(window), "-H", "256", "-u", "Hz"],
                         check=True, capture_output=True, text=True).stdout
    rows = np.array([[float(v) for v in l.split()] for l in out.splitlines() if l.strip()])
    return rows[:, 0], rows[:, 1]


def praat(path):
    with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
        out = f.name
    subprocess.run(["praat", "--run", os.path.join(HERE, "praat_pitch.praat"), path, out], check=True,
                   capture_output=True)
    rows = np.loadtxt(out, ndmin=2)
    os.unlink(out)
    return rows[:, 0], rows[:, 1]


def errors(times, freqs, ref_times, ref_freqs, shift):
    est = np.interp(ref_times, times - shift, freqs, left=0.0, right=0.0)
    valid = est > 0
    cents = np.full(len(ref_freqs), np.inf)
    cents[valid] = 1200 * np.log2(est[valid] / ref_freqs[valid])
    return cents


def summary(cents):
    gross = np.mean(np.abs(cents) > 1200 * np.log2(1.2))
    return np.median(np.abs(cents)), 100 * gross


def best_shift(times, freqs, ref_times, ref_freqs):
    shifts = np.arange(-0.060, 0.0605, 0.001)
    scores = [summary(errors(times, freqs, ref_times, ref_freqs, s))[0] for s in shifts]
    return shifts[int(np.argmin(scores))]


def main():
    work = tempfile.mkdtemp(prefix="pitch_accuracy_")
    tone_path, speech_path = os.path.join(work, "tone.wav"), os.path.join(work, "speech.wav")
    truth = tone(tone_path)
    speech(speech_path)

    t_ref = np.arange(0.1, 7.9, 0.005)
    f_ref = truth(t_ref)
    p_times, p_freqs = praat(speech_path)

    trackers = {"tessu~ (down 2, minfreq 60, 5 ms)": lambda p: run_tessu(p)[:2],
                "aubio yin (window 2048, hop 256)": lambda p: run_aubio(p, 2048),
                "aubio yin (window 1024, hop 256)": lambda p: run_aubio(p, 1024)}
    print("| tracker | latency removed (ms) | tone: median error (cents) | tone: GPE (%) "
          "| speech vs Praat: median error (cents) | speech: GPE (%) |")
    print("|---|---|---|---|---|---|")
    for name, track in trackers.items():
        t, f = track(tone_path)
        shift = best_shift(t, f, t_ref, f_ref)
        tone_median, tone_gpe = summary(errors(t, f, t_ref, f_ref, shift))
        t, f = track(speech_path)
        sp_median, sp_gpe = summary(errors(t, f, p_times, p_freqs, shift))
        print(f"| {name} | {1000 * shift:.0f} | {tone_median:.2f} | {tone_gpe:.2f} | {sp_median:.2f} | {sp_gpe:.2f} |")
    print(f"\nspeech: {len(p_times)} frames voiced by Praat; tone: {len(t_ref)} frames")


if __name__ == "__main__":
    main()
