#!/usr/bin/python3
"""Prints the table of ITD delays used by VortaInterauralTimeDifference_test.cpp, computed
straight from the published model formulas (Woodworth; Larcher-Jot; Savioja; Miller's tangent
and arc paths; straight ear distances), head radius 8.75 cm, c = 343.2 m/s."""
import math

R = 0.0875
C = 343.2


def angles(x, y, z):
    d = math.sqrt(x * x + y * y + z * z)
    theta = math.atan2(x, y) if (x, y) != (0, 0) else math.pi / 2  # clockwise from ahead
    if theta >= math.pi:
        theta -= 2 * math.pi
    phi = math.asin(z / d) if d > 0 else 0.0
    return d, theta, phi


def w(t):
    if t > math.pi / 2:
        return math.pi - t + math.sin(t)
    if t < -math.pi / 2:
        return -math.pi - t + math.sin(t)
    return t + math.sin(t)


def half_itd(model, p):
    d, th, ph = angles(*p)
    if model == "basic":
        D = max(R, d)
        # ear points at (−R, 0, 0) and (+R, 0, 0), source in the horizontal plane at distance D
        sx, sy = D * math.sin(th), D * math.cos(th)
        dl = math.hypot(sx + R, sy)
        dr = math.hypot(sx - R, sy)
        return (dl - dr) / 2 * 1000 / C
    if model == "woodworth":
        return R / C * 1000 / 2 * w(th)
    if model == "larcherjot":
        u = math.cos(ph) * math.sin(th)
        return R / 2 * (math.asin(u) + u) * 1000 / C
    if model == "savioja":
        return R / C * 1000 / 2 * w(th) * math.cos(ph)
    if model == "miller":
        psi = math.asin(math.sin(th) * math.cos(ph))
        D = max(d, R)
        T = math.sqrt(D * D - R * R)
        a = math.acos(R / D)
        A = math.sqrt(R * R + D * D + 2 * R * D * math.sin(psi))
        B = math.sqrt(R * R + D * D - 2 * R * D * math.sin(psi))
        lp = A if A < T else T + R * (psi + math.pi / 2 - a)
        rp = B if B < T else T + R * (math.pi / 2 - psi - a)
        return (lp - rp) / 2 * 1000 / C
    return 0.0


POINTS = [(1, 0, 0), (-2, 0.5, 0.3), (0.3, -1, 0.4), (0, 1, 0), (0, -1, 0), (0, 0, 0), (0.02, 0.01, 0),
          (0.5, 0.5, -0.2)]
for model in ("basic", "woodworth", "larcherjot", "savioja", "miller"):
    for p in POINTS:
        t = half_itd(model, p)
        fixed = max(1.0, abs(t))
        print('    {"%s", {%r, %r, %r}, %.17g, %.17g, %.17g, %.17g},' %
              (model, float(p[0]), float(p[1]), float(p[2]), fixed + t, fixed - t, max(2 * t, 0), max(-2 * t, 0)))
