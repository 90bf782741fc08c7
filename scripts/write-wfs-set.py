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
import struct
import sys

SPEED_OF_SOUND = 343.0  # m/s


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


def grid(minimum, maximum, step):
    count = int(math.floor((maximum - minimum) / step + 1e-9)) + 1
    return [minimum + i * step for i in range(count)]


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

    if args.speakers < 2 or args.spacing <= 0 or args.distance <= 0 or args.step <= 0 or args.grid_y[0] <= 0:
        sys.exit("write-wfs-set: need 2 loudspeakers or more, a positive spacing, distance and step, "
                 "and a grid behind the line (--grid-y MIN above 0)")
    if args.grid_x[1] < args.grid_x[0] or args.grid_y[1] < args.grid_y[0]:
        sys.exit("write-wfs-set: a grid range runs from MIN to MAX")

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
    with open(args.set, "wb") as f:
        f.write(b"".join(out))

    if args.speakers_script:
        with open(args.speakers_script, "w") as f:
            f.write("/speakers/xyz " + " ".join("%g %g 0" % s for s in speakers) + "\n")
    print("write-wfs-set: %d loudspeakers, %d grid points written to %s" % (n, len(points), args.set))


if __name__ == "__main__":
    main()
