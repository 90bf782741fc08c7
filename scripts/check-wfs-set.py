#!/usr/bin/python3
"""Checks that a set written by scripts/write-wfs-set.py loads in vorta5.zorvoverb~ and renders
the wave field of its geometry.

Usage: check-wfs-set.py [BUILD_DIR]      (default build/)

A set for 8 loudspeakers 0.25 m apart on the line 2 m in front is written; a short pulse is
rendered from a source at a grid point (the room's sections muted, so only the direct sound
remains) under "/panning/type wfs". Each loudspeaker's output must arrive after the distance from
the point to the loudspeaker over the speed of sound (energy centroid within 0.02 ms) and carry
that loudspeaker's share of the wave field (cos(phi) / sqrt(r), energy ratios within 5 %).

The writer refuses what the reader refuses: its limits are compared with the sources that set
the reader's (the filter-set limits, the box's loudspeaker count, the file size limit), each
option beyond them is refused with its reason and no file, and a set at every limit at once
(the highest rate, the most loudspeakers, delays close to 1 s) loads.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import types
import warnings

import numpy as np
from scipy.io import wavfile

warnings.simplefilter("ignore", wavfile.WavFileWarning)  # maxhost's files carry a PEAK chunk

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WRITER = os.path.join(REPO, "scripts", "write-wfs-set.py")
RATE = 48000
SPEAKERS, SPACING, DISTANCE = 8, 0.25, 2.0
SOURCE = (0.5, 4.0)  # a grid point: x from -3 every 0.25 m, 2 m beyond the line
PULSE_AT = 9600  # frames: after the engine's 60 ms fade-in


def fail(text):
    sys.exit("check-wfs-set: " + text)


def source_constant(relative, pattern):
    with open(os.path.join(REPO, relative)) as f:
        found = re.search(pattern, f.read())
    if not found:
        fail("no %r in %s" % (pattern, relative))
    return float(found.group(1))


def check_limits(build, work):
    # The writer's own constants, read from its source (its name holds dashes: no import).
    writer = types.ModuleType("writer")
    with open(WRITER) as f:
        exec(compile(f.read(), WRITER, "exec"), writer.__dict__)
    limits = "libzorvodsp/src/dsp/ZspFilterSetLimits.h"
    pairs = [
        (writer.MIN_RATE, source_constant(limits, r"kMinSampleRate = ([0-9.e+-]+);")),
        (writer.MAX_RATE, source_constant(limits, r"kMaxSampleRate = ([0-9.e+-]+);")),
        (writer.MAX_DELAY_MS, 1000.0 * source_constant(limits, r"kMaxDelay = ([0-9.e+-]+);")),
        (writer.MAX_GAIN, source_constant(limits, r"kMaxLevel = ([0-9.e+-]+);")),
        (writer.MAX_SPEAKERS,
         source_constant("libvorta/src/zorvoverb/VortaZorvoVerb.h", r"MaximumSpeakers = ([0-9]+);")),
        (writer.MAX_FILE_BYTES, 2 ** 30 * source_constant("liboutsidefiles/src/OutsideFileFormats.h",
                                                           r'WfsSet\{"WFS set", ([0-9]+) \* GiB\}')),
    ]
    for mine, theirs in pairs:
        if mine != theirs:
            fail("the writer's limit %r is not the reader's %r" % (mine, theirs))

    refused = [
        (["--rate", "0"], "--rate takes 1 to 768000 Hz"),
        (["--rate", "768001"], "--rate takes 1 to 768000 Hz"),
        (["--speakers", "65"], "--speakers takes 2 to 64 loudspeakers"),
        (["--speakers", "1"], "--speakers takes 2 to 64 loudspeakers"),
        (["--spacing", "nan"], "lengths are finite numbers of metres"),
        (["--grid-y", "0.25", "inf"], "lengths are finite numbers of metres"),
        (["--distance", "0"], "need a positive spacing, distance and step"),
        (["--grid-x", "3", "-3"], "a grid range runs from MIN to MAX"),
        (["--grid-y", "0.25", "400", "--step", "5"], "delays lie within 0 to 1000 ms (343 m)"),
        (["--speakers", "64", "--spacing", "12"], "delays lie within 0 to 1000 ms (343 m)"),
        (["--step", "0.0002"], "and a set takes at most 1024 MiB"),
    ]
    for options, reason in refused:
        done = subprocess.run([WRITER] + options + ["refused.sdif"], cwd=work, capture_output=True, text=True)
        if done.returncode == 0 or reason not in done.stderr or os.path.exists(os.path.join(work, "refused.sdif")):
            fail("%s was not refused with %r:\n%s%s" % (" ".join(options), reason, done.stdout, done.stderr))

    # A file that cannot be written is refused with its reason, and leaves no set behind (not one
    # without its loudspeakers' script).
    for names, reason in [(["no/such/set.sdif"], "cannot write no/such/set.sdif: No such file or directory"),
                          (["left.sdif", "no/such/line.txt"], "cannot write no/such/line.txt: No such file")]:
        done = subprocess.run([WRITER] + names, cwd=work, capture_output=True, text=True)
        if (done.returncode == 0 or reason not in done.stderr or "Traceback" in done.stderr
                or os.path.exists(os.path.join(work, "left.sdif"))):
            fail("%s was not refused with %r:\n%s%s" % (" ".join(names), reason, done.stdout, done.stderr))

    # Every limit at once: the highest rate, the most loudspeakers, a farthest delay of 990 ms.
    subprocess.run([WRITER, "--rate", "768000", "--speakers", "64", "--spacing", "5", "--grid-x", "-10", "10",
                    "--grid-y", "0.25", "295.25", "--step", "5", "edge.sdif", "edge.txt"],
                   cwd=work, check=True, capture_output=True)
    done = subprocess.run([os.path.join(build, "bin", "maxhost"), "-e", "/panning/type wfs", "-f", "edge.txt",
                           "-e", ":dsp 1", "-e", "/load edge.sdif", "-e", ":tick 1", "vorta5.zorvoverb~",
                           "@speakers", "64"], cwd=work, capture_output=True, text=True)
    if done.returncode != 0 or "properly loaded" not in done.stdout or "error" in done.stdout:
        fail("the set at the limits did not load:\n" + done.stdout + done.stderr)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build"))
    with tempfile.TemporaryDirectory() as work:
        check_limits(build, work)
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
    print("check-wfs-set: the writer refuses what the reader refuses, and the set loads with each of the %d "
          "loudspeakers carrying its delay and gain" % SPEAKERS)


if __name__ == "__main__":
    main()
