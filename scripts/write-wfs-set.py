#!/usr/bin/python3
"""Writes a WFS filter set for a straight line of loudspeakers, and the maxhost script line that
places those loudspeakers.

Usage: write-wfs-set.py [options] SET.sdif [SPEAKERS.txt]

The loudspeakers stand on the line y = --distance metres in front of the listener (x to the
right, y to the front, z up, as vorta5.zorvoverb~ counts), --speakers of them --spacing metres
apart, centred on x = 0, loudspeaker 1 at the left. The virtual sources the set serves lie on a
grid behind the line: x from --grid-x MIN to MAX, y from --grid-y MIN to MAX metres beyond the
line, both every --step metres. For grid point p and loudspeaker s at distance r (metres):

  delay (ms)  = 1000 r / c                  c = 343 m/s
  gain        = cos(phi) / sqrt(r)          phi: between the line's normal (towards the listener)
                                            and the direction from the point to the loudspeaker

scaled so that the largest gain of the set is 1 (a plain 2.5-D driving function without its
frequency pre-filter: enough to try wave-field synthesis, not a calibrated set).

The SDIF file holds the "WfsInfos" name-value table (TableName, SamplingRate, DataType
WfsFilters, NumSources = grid points, NumSpeakers), the type declarations of the frame "XWFS"
and the matrices "XCAR", "XDEL", "XGAI", then one "XWFS" frame per grid point (stream ID p, from
1; time 0) with an "XCAR" matrix (1 x 2 float32: x, y in metres), an "XDEL" matrix (1 x
NumSpeakers float32: milliseconds) and an "XGAI" matrix (1 x NumSpeakers float32: linear gains).
SPEAKERS.txt, when given, receives the line "/speakers/xyz x1 y1 0 x2 y2 0 ...".
"""
import argparse
import math
import os
import struct
import sys

SPEED_OF_SOUND = 343.0  # m/s

# What vorta5.zorvoverb~ takes from a set (libzorvodsp/src/dsp/ZspFilterSetLimits.h,
# docs/file-formats.md): a set beyond these would be refused at "/load", so it is refused here
# before anything is written. check-wfs-set.py compares them with the sources.
MIN_RATE, MAX_RATE = 1, 768000  # Hz
MAX_DELAY_MS = 1000.0           # delays 0 to 1 s
MAX_GAIN = 1000.0               # gains within -1000 to 1000 (+60 dB)
MAX_SPEAKERS = 64               # the most loudspeakers the box takes (@speakers), which the set must match
MAX_FILE_BYTES = 1 << 30        # the largest WFS set file read (1 GiB)


def be_u32(value):
    return struct.pack(">I", value)


def padded(data):
    return data + b"\0" * ((8 - len(data) % 8) % 8)


def matrix(signature, data_type, rows, columns, data):
    return signature.encode("ascii") + be_u32(data_type) + be_u32(rows) + be_u32(columns) + padded(data)


def frame(signature, stream_id, time, matrices):
    body = b"".join(matrices)
    header_rest = struct.pack(">dII", time, stream_id, len(matrices))
    return signature.encode("ascii") + be_u32(len(header_rest) + len(body)) + header_rest + body


def text_chunk(signature, text):
    data = text.encode("ascii")
    return frame(signature, 0xFFFFFFFF, 0.0, [matrix(signature, 0x0301, len(data), 1, data)])


def floats(values):
    return struct.pack(">%df" % len(values), *values)


def grid_count(minimum, maximum, step):
    return int(math.floor((maximum - minimum) / step + 1e-9)) + 1


def grid(minimum, maximum, step):
    return [minimum + i * step for i in range(grid_count(minimum, maximum, step))]


def float32(value):
    """The value as the set stores it."""
    return struct.unpack(">f", struct.pack(">f", value))[0]


def point_frame_bytes(speakers):
    """The size of one grid point's frame: its header, then XCAR, XDEL and XGAI."""
    return 24 + (16 + 8) + 2 * (16 + (4 * speakers + 7) // 8 * 8)


def refuse(text):
    sys.exit("write-wfs-set: " + text)


def write_all(files):
    """Writes each (path, bytes); a write that fails is refused with its reason, and the files this
    run created are removed, so that no set is left without its loudspeakers or cut short."""
    made = []
    for path, data in files:
        try:
            existed = os.path.lexists(path)
            with open(path, "wb") as f:
                if not existed:
                    made.append(path)
                f.write(data)
        except OSError as e:
            for created in made:
                if os.path.isfile(created):
                    os.remove(created)
            refuse("cannot write %s: %s" % (path, e.strerror))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("set", metavar="SET.sdif")
    parser.add_argument("speakers_script", metavar="SPEAKERS.txt", nargs="?")
    parser.add_argument("--speakers", type=int, default=16, help="loudspeakers on the line (default 16)")
    parser.add_argument("--spacing", type=float, default=0.2, help="metres between loudspeakers (default 0.2)")
    parser.add_argument("--distance", type=float, default=2.0, help="metres from the listener to the line (default 2)")
    parser.add_argument("--grid-x", type=float, nargs=2, default=[-3.0, 3.0], metavar=("MIN", "MAX"),
                        help="x range of the grid in metres (default -3 3)")
    parser.add_argument("--grid-y", type=float, nargs=2, default=[0.25, 4.0], metavar=("MIN", "MAX"),
                        help="grid depth beyond the line in metres (default 0.25 4)")
    parser.add_argument("--step", type=float, default=0.25, help="grid step in metres (default 0.25)")
    parser.add_argument("--rate", type=int, default=48000, help="sample rate written in the set (default 48000)")
    args = parser.parse_args()

    lengths = [args.spacing, args.distance, args.step] + args.grid_x + args.grid_y
    if not all(math.isfinite(v) for v in lengths):
        refuse("lengths are finite numbers of metres")
    if not 2 <= args.speakers <= MAX_SPEAKERS:
        refuse("--speakers takes 2 to %d loudspeakers (the box takes at most %d)" % (MAX_SPEAKERS, MAX_SPEAKERS))
    if args.spacing <= 0 or args.distance <= 0 or args.step <= 0 or args.grid_y[0] <= 0:
        refuse("need a positive spacing, distance and step, and a grid behind the line (--grid-y MIN above 0)")
    if args.grid_x[1] < args.grid_x[0] or args.grid_y[1] < args.grid_y[0]:
        refuse("a grid range runs from MIN to MAX")
    if not MIN_RATE <= args.rate <= MAX_RATE:
        refuse("--rate takes %d to %d Hz (the rates a set may hold)" % (MIN_RATE, MAX_RATE))
    count = grid_count(*args.grid_x, args.step) * grid_count(*args.grid_y, args.step)
    size = 1024 + count * point_frame_bytes(args.speakers)  # the header and declarations take less than 1 KiB
    if size > MAX_FILE_BYTES:
        refuse("%d grid points for %d loudspeakers make a set of about %d MiB, and a set takes at most 1024 MiB: "
               "take a larger --step or a smaller grid" % (count, args.speakers, size >> 20))

    first_x = -0.5 * (args.speakers - 1) * args.spacing
    speakers = [(first_x + s * args.spacing, args.distance) for s in range(args.speakers)]
    points = [(x, args.distance + depth) for depth in grid(*args.grid_y, args.step) for x in grid(*args.grid_x, args.step)]

    delays, gains = [], []
    for px, py in points:
        point_delays, point_gains = [], []
        for sx, sy in speakers:
            r = math.hypot(sx - px, sy - py)
            cos_phi = (py - sy) / r  # the line's normal points to the listener (-y)
            point_delays.append(1000.0 * r / SPEED_OF_SOUND)
            point_gains.append(max(cos_phi, 0.0) / math.sqrt(r))
        delays.append(point_delays)
        gains.append(point_gains)
    largest = max(max(g) for g in gains)
    # Checked as stored: the reader sees the 32-bit floats.
    # (Rounding to float keeps the order: the longest stored delay is the longest one rounded.)
    longest = float32(max(max(point_delays) for point_delays in delays))
    if longest > MAX_DELAY_MS:
        refuse("a grid point lies %.1f m from a loudspeaker, a delay of %g ms; delays lie within 0 to %g ms "
               "(%g m): take a smaller grid or line" % (longest * SPEED_OF_SOUND / 1000.0, longest, MAX_DELAY_MS,
                                                       MAX_DELAY_MS * SPEED_OF_SOUND / 1000.0))
    # The gains are scaled to at most 1, within the set's -MAX_GAIN to MAX_GAIN.

    header = "".join("%s\t%s\n" % entry for entry in [
        ("TableName", "WfsInfos"),
        ("SamplingRate", str(args.rate)),
        ("DataType", "WfsFilters"),
        ("NumSources", str(len(points))),
        ("NumSpeakers", str(args.speakers)),
    ])
    types = ("1MTD XCAR {x, y, z}\n1MTD XDEL {delay}\n1MTD XGAI {gain}\n1MTD XFIR {taps}\n"
             "1FTD XWFS { XCAR Position; XDEL Delay; XGAI Gain; XFIR Filter; }\n")
    out = [b"SDIF" + be_u32(8) + be_u32(3) + be_u32(1), text_chunk("1NVT", header), text_chunk("1TYP", types)]
    n = args.speakers
    for p, (px, py) in enumerate(points):
        out.append(frame("XWFS", p + 1, 0.0, [
            matrix("XCAR", 4, 1, 2, floats([px, py])),
            matrix("XDEL", 4, 1, n, floats(delays[p])),
            matrix("XGAI", 4, 1, n, floats([g / largest for g in gains[p]])),
        ]))
    files = [(args.set, b"".join(out))]
    if args.speakers_script:
        files.append((args.speakers_script, ("/speakers/xyz " + " ".join("%g %g 0" % s for s in speakers) + "\n")
                      .encode()))
    write_all(files)
    print("write-wfs-set: %d loudspeakers, %d grid points written to %s" % (n, len(points), args.set))


if __name__ == "__main__":
    main()
