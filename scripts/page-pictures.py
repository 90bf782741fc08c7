#!/usr/bin/python3
"""Renders the pictures of the documentation pages (docs/images/) from the objects themselves.

Usage: scripts/page-pictures.py [--check] [BUILD_DIR]      (default build/)

Each picture is made by BUILD_DIR/bin/maxhost, as a user would make it:

  - the windows (the editor vorta5.zorvoverb, the viewers vorta.viewer and vorta.viewer.embedded,
    zorvoverb~.control's editor) are painted offscreen by maxhost's ":snapshot" (":paint" for the
    box that draws in its patcher), under "xvfb-run -a" when there is no DISPLAY;
  - the reverberator's decay (vorta5.zorvoverb~-decay.png) is plotted with matplotlib from the
    impulse response of the demo's room (scripts/demo.sh: its reverberation time and early and
    cluster times, 8 loudspeakers, 48 kHz), rendered by maxhost: the level of the response and
    its energy decay curve (the energy still to come, Schroeder's backward integration), in dB.
    The plotted numbers are kept beside it (vorta5.zorvoverb~-decay.csv).

The pages keep each picture in 256 colours (median cut, no dithering: a third to a half of the
bytes of the full-colour snapshot, each pixel within a few levels of it; the same picture always
gives the same palette). Without --check the pictures (and the numbers) are written into
docs/images/. With --check nothing is written: each picture is rendered into a scratch folder,
brought to 256 colours the same way and compared with the one in docs/images/; the script fails
when they differ in size or in more than 0.005 % of their pixels (20 of the editor's 400000) by
more than 16 levels of 255 (a changed digit of a read-out is some 80), or when a decay figure
differs from the kept numbers by more than 0.05 dB. The plot is compared through its numbers, and
through its pixels once redrawn from the kept numbers (the same matplotlib draws the same picture
from the same numbers). Fonts and antialiasing are Debian's (FreeType, the fonts
scripts/install-deps.sh installs): the pictures are made there. The test "docs_pictures" runs the
check.
"""
import csv
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(REPO, "docs", "images")

# Picture file, box text, maxhost script (the last line writes the picture; "{out}" is its path).
SNAPSHOTS = [
    # The editor: the demo's ring of 8 loudspeakers and two sources, filters with their shelves,
    # and the demo room's time structure.
    ("vorta5.zorvoverb-viewer.png", ["vorta5.zorvoverb"],
     ["/viewer/speaker/number 8", "/viewer/source/number 2", "/viewer/source/1/aed -30 0 1.5",
      "/viewer/source/2/aed 100 0 1.2", ":snapshot {out} Viewer"]),
    ("vorta5.zorvoverb-filters.png", ["vorta5.zorvoverb"],
     ["/direct/filter/params 0 3 0 -6 250 4000", "/room/filter/params -3 0 -2 -9 200 3000",
      "/early/filter/params 0 -6 0 3 500 6000", "/cluster/filter/params -2 2 0 -12 150 2500",
      ":snapshot {out} Filters"]),
    ("vorta5.zorvoverb-delays.png", ["vorta5.zorvoverb"],
     ["/reverb/tr0 2.2", "/early/min 15", "/early/max 45", "/cluster/max 120", ":snapshot {out} Delays"]),
    ("vorta.viewer.png", ["vorta.viewer", "@numsources", "3", "@numspeakers", "4"],
     ["source 1 aed 45 0 1", "source 2 aed -60 0 0.8", "source 3 aed 170 0 0.8", ":pump",
      ":snapshot {out}"]),
    ("vorta.viewer.embedded.png", ["vorta.viewer.embedded", "@numsources", "2"],
     [":view unlocked", ":pump", "source 1 aed 45 0 0.6", "source 2 aed -60 0 0.4", ":pump", ":paint {out}"]),
    ("zorvoverb~.control-time.png", ["zorvoverb~.control", "@numsources", "2", "@numspeakers", "4"],
     [":snapshot {out} Time Structure"]),
    ("zorvoverb~.control-scene.png", ["zorvoverb~.control", "@numsources", "2", "@numspeakers", "4"],
     ["source 1 aed 45 0 1", "source 2 aed -60 0 0.8", ":pump", ":snapshot {out} Vorta"]),
]
NEEDS_DISPLAY = {"vorta5.zorvoverb"}

DECAY_PICTURE = "vorta5.zorvoverb~-decay.png"
DECAY_NUMBERS = "vorta5.zorvoverb~-decay.csv"
RATE = 48000
ONSET = 0.1  # seconds of silence before the impulse, after the room's settings have taken
SECONDS = 4.0  # of the response rendered; the plot shows the first PLOTTED
PLOTTED = 3.0
STEP = 0.005  # seconds between the plotted points
FLOOR = 1e-15  # -150 dB: the level of a silent window

# A pixel differs when a channel is off by more than PIXEL_LEVELS of 255; a picture differs when
# more than PIXEL_SHARE of its pixels do.
PIXEL_LEVELS = 16
PIXEL_SHARE = 0.00005
DECAY_DB = 0.05


def maxhost_command(build, box, script, display=False, options=()):
    command = [os.path.join(build, "bin", "maxhost")] + list(options)
    for line in script:
        command += ["-e", line]
    command += box
    if display and not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a"] + command
    return command


def run(command, cwd):
    """Runs a command; a failure, or an object's error line, ends the script (a refused message
    would leave a picture other than the one meant)."""
    env = dict(os.environ, HOME=cwd, LC_ALL="C")
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    refused = [line for line in done.stdout.splitlines() if line.startswith(("error ", "bug "))]
    if done.returncode != 0 or refused:
        sys.exit("page-pictures: %s failed (%d):\n%s%s" % (" ".join(command), done.returncode, done.stdout,
                                                           done.stderr))
    return done.stdout


def demo_room(scratch):
    """The lines of the demo's reverberator script before its first block: the room (reverberation
    time, early and cluster times) and the sources' first positions, as scripts/generate/
    zorvoverb_demo.py writes them for any sentence (here a short silence)."""
    silence = os.path.join(scratch, "silence.wav")
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + 9600, b"WAVE", b"fmt ", 16, 1, 1, RATE, 2 * RATE, 2, 16,
                         b"data", 9600)
    with open(silence, "wb") as f:
        f.write(header + bytes(9600))
    script = os.path.join(scratch, "demo-script.txt")
    run(["/usr/bin/python3", os.path.join(REPO, "scripts", "generate", "zorvoverb_demo.py"), silence,
         os.path.join(scratch, "demo-in.wav"), script], scratch)
    lines = []
    with open(script) as f:
        for line in f:
            line = line.strip()
            if line.startswith(":tick"):
                break
            if line and not line.startswith("#"):
                lines.append(line)
    return lines


def snapshot(build, scratch, name, box, script):
    out = os.path.join(scratch, name)
    lines = [line.replace("{out}", out) for line in script]
    run(maxhost_command(build, box, lines, box[0] in NEEDS_DISPLAY), scratch)
    if not os.path.exists(out):
        sys.exit("page-pictures: maxhost wrote no %s" % name)
    return out


def write_impulse(path, channels, frames, at):
    """A float WAV file: one full-scale sample at frame AT of channel 1, silence elsewhere."""
    data = bytearray(4 * channels * frames)
    struct.pack_into("<f", data, 4 * channels * at, 1.0)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, channels,
                         RATE, RATE * 4 * channels, 4 * channels, 32, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def read_float_wav(path):
    """The samples of a 32-bit float WAV file, one row a frame, one column a channel."""
    with open(path, "rb") as f:
        data = f.read()
    at, channels, samples = 12, None, None
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if name == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != 3 or bits != 32:
                sys.exit("page-pictures: %s is not 32-bit float" % path)
        elif name == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        at += 8 + size + (size & 1)
    return samples.reshape(-1, channels).astype(np.float64)


def decay_numbers(build, scratch, extra=()):
    """[(time s, level dB, energy to come dB)] of the demo room's impulse response, every STEP over
    PLOTTED seconds from the impulse: the level is the power of all loudspeakers over STEP from that
    time, the energy to come the sum of their power from that time to the end of the render; both
    relative to the whole response's energy."""
    impulse = os.path.join(scratch, "impulse.wav")
    response = os.path.join(scratch, "response.wav")
    onset = int(round(ONSET * RATE))
    write_impulse(impulse, 2, onset + int(SECONDS * RATE), onset)
    run(maxhost_command(build, ["vorta5.zorvoverb~", "@sources", "2", "@speakers", "8", "@internals", "8"],
                        demo_room(scratch) + list(extra), options=["--sr", str(RATE), "--in", impulse, "--out", response]), scratch)
    power = np.sum(np.square(read_float_wav(response)[onset:]), axis=1)
    total = float(np.sum(power))
    to_come = np.cumsum(power[::-1])[::-1]
    step = int(round(STEP * RATE))
    rows = []
    for start in range(0, int(round(PLOTTED * RATE)), step):
        level = float(np.sum(power[start:start + step])) / total
        rows.append((start / RATE, 10 * math.log10(max(level, FLOOR)),
                     10 * math.log10(max(float(to_come[start]) / total, FLOOR))))
    return rows


def write_numbers(path, rows):
    with open(path, "w", newline="") as f:
        f.write("time_s,level_db,energy_to_come_db\n")
        for t, level, to_come in rows:
            f.write("%.3f,%.2f,%.2f\n" % (t, level, to_come))


def read_numbers(path):
    with open(path, newline="") as f:
        return [(float(r["time_s"]), float(r["level_db"]), float(r["energy_to_come_db"])) for r in csv.DictReader(f)]


def tail_decay_time(rows):
    """The time the tail takes to fall 60 dB, from the line fitted to the energy still to come
    between -25 and -55 dB (past the direct sound and the early reflections, before the end of the
    render bends it down), in seconds."""
    points = [(t, to_come) for t, _, to_come in rows if -55.0 <= to_come <= -25.0]
    slope = np.polyfit([p[0] for p in points], [p[1] for p in points], 1)[0]
    return -60.0 / slope


def plot(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    times = [r[0] for r in rows]
    figure, axes = plt.subplots(figsize=(6.4, 3.2), dpi=80)
    axes.plot(times, [r[1] for r in rows], color="#9ab", linewidth=0.8, label="level (5 ms windows)")
    axes.plot(times, [r[2] for r in rows], color="#c33", linewidth=1.6, label="energy still to come")
    axes.axhline(-60, color="#555", linewidth=0.8, linestyle="--")
    axes.set_title("The demo's room, an impulse from 2 m: the tail falls 60 dB in %.2f s" % tail_decay_time(rows),
                   fontsize=10)
    axes.set_xlabel("time after the impulse (s), all 8 loudspeakers")
    axes.set_ylabel("dB")
    axes.set_xlim(0, PLOTTED)
    axes.set_ylim(-90, 0)
    axes.grid(True, color="#ddd", linewidth=0.5)
    axes.legend(loc="upper right", fontsize=8)
    figure.tight_layout()
    figure.savefig(path, format="png", metadata={"Software": None})
    plt.close(figure)


def palette_picture(path):
    """The picture of a PNG file in 256 colours (median cut, no dithering): what the pages keep, a
    third to a half of the bytes of the full-colour snapshot, each pixel within a few levels of it.
    The same picture always gives the same palette and pixels."""
    with Image.open(path) as picture:
        return picture.convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT,
                                               dither=Image.Dither.NONE)


def keep(fresh, kept):
    palette_picture(fresh).save(kept, format="PNG", optimize=True)


def pixels_differ(fresh, kept):
    """A text saying how a fresh picture, in the pages' 256 colours, differs from the kept one beyond
    the tolerance, or None."""
    a = np.asarray(palette_picture(fresh).convert("RGB"), dtype=np.int16)
    with Image.open(kept) as picture:
        b = np.asarray(picture.convert("RGB"), dtype=np.int16)
    if a.shape != b.shape:
        return "%d x %d, the page's %d x %d" % (a.shape[1], a.shape[0], b.shape[1], b.shape[0])
    off = int(np.count_nonzero(np.max(np.abs(a - b), axis=2) > PIXEL_LEVELS))
    if off > PIXEL_SHARE * a.shape[0] * a.shape[1]:
        return "%d pixels differ by more than %d levels" % (off, PIXEL_LEVELS)
    return None


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    build = os.path.abspath(args[0] if args else os.path.join(REPO, "build"))
    scratch = tempfile.mkdtemp(prefix="page-pictures-")
    # matplotlib's font cache goes there too, not into the user's home folder.
    os.environ["MPLCONFIGDIR"] = scratch
    problems = []
    try:
        for name, box, script in SNAPSHOTS:
            fresh = snapshot(build, scratch, name, box, script)
            kept = os.path.join(IMAGES, name)
            if check:
                if not os.path.exists(kept):
                    problems.append("%s: not in docs/images/" % name)
                else:
                    differ = pixels_differ(fresh, kept)
                    if differ:
                        problems.append("%s: %s" % (name, differ))
            else:
                os.makedirs(IMAGES, exist_ok=True)
                keep(fresh, kept)
                print("page-pictures: wrote docs/images/%s (%d bytes)" % (name, os.path.getsize(kept)))

        rows = decay_numbers(build, scratch)
        numbers = os.path.join(IMAGES, DECAY_NUMBERS)
        picture = os.path.join(IMAGES, DECAY_PICTURE)
        if check:
            kept_rows = read_numbers(numbers) if os.path.exists(numbers) else []
            if len(kept_rows) != len(rows):
                problems.append("%s: %d rows, the response gives %d" % (DECAY_NUMBERS, len(kept_rows), len(rows)))
            else:
                worst = max(max(abs(a[1] - b[1]), abs(a[2] - b[2])) for a, b in zip(rows, kept_rows))
                if worst > DECAY_DB:
                    problems.append("%s: the response differs by up to %.2f dB" % (DECAY_NUMBERS, worst))
                redrawn = os.path.join(scratch, DECAY_PICTURE)
                plot(kept_rows, redrawn)
                differ = pixels_differ(redrawn, picture) if os.path.exists(picture) else "not in docs/images/"
                if differ:
                    problems.append("%s, redrawn from %s: %s" % (DECAY_PICTURE, DECAY_NUMBERS, differ))
            # The page explains the tail's shorter decay: without the high band's shorter time and
            # the air absorption it takes the time set.
            plain = tail_decay_time(decay_numbers(build, scratch, ["/reverb/trh 1", "/reverb/air 0"]))
            if abs(plain - 2.2) > 0.05:
                problems.append("with /reverb/trh 1 and /reverb/air 0 the tail falls 60 dB in %.2f s, "
                                "the page says 2.2 s" % plain)
        else:
            write_numbers(numbers, rows)
            drawn = os.path.join(scratch, DECAY_PICTURE)
            plot(read_numbers(numbers), drawn)
            keep(drawn, picture)
            print("page-pictures: wrote docs/images/%s (%d bytes) and %s" % (DECAY_PICTURE, os.path.getsize(picture),
                                                                              DECAY_NUMBERS))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if problems:
        print("\n".join("page-pictures: FAILED " + p for p in problems), file=sys.stderr)
        print("page-pictures: scripts/page-pictures.py BUILD_DIR renders them again", file=sys.stderr)
        return 1
    if check:
        print("page-pictures: %d pictures as the objects draw them" % (len(SNAPSHOTS) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
