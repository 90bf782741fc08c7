#!/usr/bin/python3
"""Reference rotations and coordinate conversions for the geometry tests (ZspQuaternion_test.cpp,
ZspMatrix3x3_test.cpp, ZspCoordinatesConverter_test.cpp).

Writes geometry_fixture.txt beside this script, one case a line: a kind, for coordinate cases a
format key, then whitespace-separated numbers:
    euler  yaw pitch roll, q (x y z w, w >= 0), R (3x3 row-major), p (3), R p (3)
           from scipy's Rotation.from_euler("ZYX", [yaw, pitch, roll]), i.e. Rz(yaw) Ry(pitch) Rx(roll)
    matrix R (3x3 row-major), q (x y z w, w >= 0), yaw pitch roll from Rotation.as_euler("ZYX")
    in     <format> three input values, the point x y z it places
    out    <format> x y z, the format's output values (as many as it has)
Frame: +x right, +y front, +z up. Navigational azimuths are degrees clockwise from +y; the
counter-clockwise azimuths ("vorta3", "wfs", "sofaspherical") are degrees counter-clockwise from
+y; elevations are degrees. A spherical position (azimuth, elevation, distance) is the plain
Cartesian formula, which needs no folding of elevations beyond 90 degrees or of negative
distances.
Run with Debian's /usr/bin/python3 (python3-numpy, python3-scipy).
"""
import os
import warnings

import numpy as np
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(20240612)
lines = []


def emit(kind, *values, key=None):
    head = kind if key is None else f"{kind} {key}"
    lines.append(head + " " + " ".join(f"{v:.17g}" for v in np.concatenate([np.ravel(v) for v in values])))


def canonical(q):
    q = np.asarray(q, dtype=float)
    return -q if q[3] < 0 else q


# ---- rotations ----
angles = [(0.0, 0.0, 0.0), (np.pi / 2, 0.0, 0.0), (0.0, np.pi / 3, 0.0), (0.0, 0.0, -np.pi / 4),
          (3.0, -1.2, -3.0), (-3.1, 1.5, 3.1)]
angles += [(rng.uniform(-np.pi, np.pi), rng.uniform(-1.5, 1.5), rng.uniform(-np.pi, np.pi)) for _ in range(24)]
for yaw, pitch, roll in angles:
    r = Rotation.from_euler("ZYX", [yaw, pitch, roll])
    p = rng.uniform(-3, 3, 3)
    emit("euler", [yaw, pitch, roll], canonical(r.as_quat()), r.as_matrix(), p, r.apply(p))

# Half turns (trace -1, every branch of the matrix-to-quaternion conversion) and random rotations.
rotations = [Rotation.from_rotvec(np.pi * np.array(axis) / np.linalg.norm(axis))
             for axis in [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1)]]
rotations += [Rotation.from_rotvec(angle * np.array(axis) / np.linalg.norm(axis))
              for angle, axis in [(2.5, (1, 0.1, 0.2)), (2.5, (0.1, 1, 0.2)), (2.5, (0.1, 0.2, 1))]]
rotations += list(Rotation.random(12, random_state=7))
# Half turns about axes in the x-z plane reach pitch -90 degrees, where scipy (like the library)
# sets roll to 0 and warns.
warnings.filterwarnings("ignore", message="Gimbal lock detected")
for r in rotations:
    emit("matrix", r.as_matrix(), canonical(r.as_quat()), r.as_euler("ZYX"))


# ---- coordinate formats ----
def spherical(azimuth_ccw_from_x_deg, elevation_deg, distance):
    a = np.radians(azimuth_ccw_from_x_deg)
    e = np.radians(elevation_deg)
    return distance * np.array([np.cos(e) * np.cos(a), np.cos(e) * np.sin(a), np.sin(e)])


def navigational_to_ccw_from_x(az):
    return 90.0 - az


def ccw_from_front_to_ccw_from_x(az):
    return 90.0 + az


inputs = {
    "aed": lambda v: spherical(navigational_to_ccw_from_x(v[0]), v[1], v[2]),
    "ade": lambda v: spherical(navigational_to_ccw_from_x(v[0]), v[2], v[1]),
    "ae": lambda v: spherical(navigational_to_ccw_from_x(v[0]), v[1], 1.0),
    "ad": lambda v: spherical(navigational_to_ccw_from_x(v[0]), 0.0, v[1]),
    "az": lambda v: spherical(navigational_to_ccw_from_x(v[0]), 0.0, 1.0),
    "vorta3": lambda v: spherical(ccw_from_front_to_ccw_from_x(v[0]), v[2], v[1]),
    "wfs": lambda v: spherical(ccw_from_front_to_ccw_from_x(v[0]), 0.0, v[1]),
    "sofaspherical": lambda v: spherical(ccw_from_front_to_ccw_from_x(v[0]), v[1], v[2]),
    "sofacartesian": lambda v: np.array([-v[1], v[0], v[2]]),
    "xyz": lambda v: np.array(v[:3]),
    "xy": lambda v: np.array([v[0], v[1], 0.0]),
}
counts = {"aed": 3, "ade": 3, "ae": 2, "ad": 2, "az": 1, "vorta3": 3, "wfs": 2, "sofaspherical": 3,
          "sofacartesian": 3, "xyz": 3, "xy": 2}
for key, place in inputs.items():
    for _ in range(8):
        # Azimuths beyond a turn, elevations beyond the poles, negative distances.
        v = [rng.uniform(-400, 400), rng.uniform(-200, 200), rng.uniform(-3, 3)]
        if key in ("ade", "vorta3"):
            v = [v[0], v[2], v[1]]
        v = v[:counts[key]]
        emit("in", v, place(v), key=key)


def wrap(angle, low):
    return np.mod(angle - low, 360.0) + low


def outputs(p):
    x, y, z = p
    length = np.sqrt(x * x + y * y + z * z)
    ccw_from_x = np.degrees(np.arctan2(y, x))
    nav = wrap(90.0 - ccw_from_x, -180.0)
    elevation = np.degrees(np.arcsin(z / length))
    return {
        "aed": [nav, elevation, length],
        "ade": [nav, length, elevation],
        "ae": [nav, elevation],
        "ad": [nav, length],
        "az": [nav],
        "vorta3": [-nav, length, elevation],
        "wfs": [wrap(ccw_from_x - 90.0, 0.0), length],
        "sofaspherical": [wrap(-nav, 0.0), elevation, length],
        "sofacartesian": [y, -x, z],
        "xyz": [x, y, z],
        "xy": [x, y],
    }


points = [rng.uniform(-3, 3, 3) for _ in range(6)] + [np.array([0.3, -2.0, 0.5]), np.array([-1.0, -0.2, -0.4])]
for p in points:
    for key, values in outputs(p).items():
        emit("out", p, values, key=key)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "geometry_fixture.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
