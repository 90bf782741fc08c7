#!/usr/bin/python3
"""Checks that a set written by scripts/write-wfs-set.py loads in vorta5.zorvoverb~ and renders
the wave field of its geometry.

Usage: check-wfs-set.py [BUILD_DIR]      (default build/)

A set for 8 loudspeakers 0.25 m apart on the line 2 m in front is written; a short pulse is
rendered from a source at a grid point (the room's sections muted, so only the direct sound
remains) under "/panning/type wfs". Each loudspeaker's output must arrive after the distance from
the point to the loudspeaker over the speed of sound (energy centroid within 0.02 ms) and carry
that loudspeaker's share of the wave field (cos(phi) / sqrt(r), energy ratios within 5 %).
"""
import math
import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np
from scipy.io import wavfile

warnings.simplefilter("ignore", wavfile.WavFileWarning)  # maxhost's files carry a PEAK chunk

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 48000
SPEAKERS, SPACING, DISTANCE = 8, 0.25, 2.0
SOURCE = (0.5, 4.0)  # a grid point: x from -3 every 0.25 m, 2 m beyond the line
PULSE_AT = 9600  # frames: after the engine's 60 ms fade-in


def fail(text):
    sys.exit("check-wfs-set: " + text)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build"))
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([os.path.join(REPO, "scripts", "write-wfs-set.py"), "--speakers", str(SPEAKERS),
                        "--spacing", str(SPACING), "--distance", str(DISTANCE), "set.sdif", "speakers.txt"],
                       cwd=work, check=True, capture_output=True)
        pulse = np.zeros(RATE // 2, dtype=np.float32)
        pulse[PULSE_AT:PULSE_AT + 16] = 0.5 * np.hanning(16)  # smooth: fractional delays keep its energy
        wavfile.write(os.path.join(work, "pulse.wav"), RATE, pulse)
        done = subprocess.run([os.path.join(build, "bin", "maxhost"), "--in", "pulse.wav", "--out", "out.wav",
                               "-e", "/panning/type wfs", "-f", "speakers.txt", "-e", "/load set.sdif",
                               "-e", "/source/1/xyz %g %g 0" % SOURCE, "-e", "/room/filter/mute 1",
                               "-e", "/early/filter/mute 1", "-e", "/cluster/filter/mute 1",
                               "vorta5.zorvoverb~", "@speakers", str(SPEAKERS)],
                              cwd=work, capture_output=True, text=True)
        if done.returncode != 0 or "properly loaded" not in done.stdout or "error" in done.stdout:
            fail("the set did not load and render:\n" + done.stdout + done.stderr)
        _, out = wavfile.read(os.path.join(work, "out.wav"))
    out = out.astype(np.float64)
    if out.shape[1] != SPEAKERS:
        fail("%d channels rendered, %d expected" % (out.shape[1], SPEAKERS))

    frames = np.arange(len(out))
    centre = PULSE_AT + 7.5  # the pulse's own energy centroid
    arrivals, energies, shares = [], [], []
    for s in range(SPEAKERS):
        x = -0.5 * (SPEAKERS - 1) * SPACING + s * SPACING
        r = math.hypot(x - SOURCE[0], DISTANCE - SOURCE[1])
        power = out[:, s] ** 2
        energies.append(power.sum())
        arrivals.append(((frames * power).sum() / power.sum() - centre) / RATE * 1000.0)
        shares.append(((SOURCE[1] - DISTANCE) / r / math.sqrt(r)) ** 2)
        expected = 1000.0 * r / 343.0
        if abs(arrivals[-1] - expected) > 0.02:
            fail("loudspeaker %d: the wave arrives after %.3f ms, %.3f ms expected" % (s + 1, arrivals[-1], expected))
    for s in range(SPEAKERS):
        measured = energies[s] / max(energies)
        expected = shares[s] / max(shares)
        if abs(measured - expected) > 0.05 * expected:
            fail("loudspeaker %d: energy %.4f of the loudest, %.4f expected" % (s + 1, measured, expected))
    print("check-wfs-set: the set loads and each of the %d loudspeakers carries its delay and gain" % SPEAKERS)


if __name__ == "__main__":
    main()
