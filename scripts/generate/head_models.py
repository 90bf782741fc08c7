#!/usr/bin/python3
"""Reference values of the analytic head models (spherical head, head and torso), computed
with numpy independently of the C++ code; pasted into the snowman panner's tests.
Listener frame: x right, y ahead, z up; metres; delays in ms; c = 343.2 m/s."""
import numpy as np

C = 343.2
A = 0.0875          # head radius
B = 0.169           # torso radius
T = np.array([0.0, 0.0, -8.972])


def woodworth(r, th):
    th = abs(th)
    if np.isnan(th) or th >= np.pi:
        return 0.0
    if th < np.pi / 2:
        return r * 1000 / C * (1 - np.cos(th))
    return r * 1000 / C * (th - np.pi / 2 + 1)


def reflection(p, e):
    """Torso reflection of a source in direction p for the ear at e: head angle, reflection
    angle at the ear, and the path delay (ms) of the reflection."""
    u = p / np.linalg.norm(p)
    d = e - T
    l = np.linalg.norm(d)
    head = np.arccos(np.clip(u @ e / A, -1, 1))
    m = u @ d
    beta = np.arccos(m / l)
    rho = l / B
    gamma = np.arccos(1 / rho)
    delta = np.pi / 2 - beta
    th0 = (rho - 1) * (np.pi / 2) / (2 * rho - 1)
    if -gamma <= delta <= 0:
        th = th0 - delta * (1 - th0 / gamma)
    elif 0 < delta <= np.pi / 2:
        th = th0 * (1 - 2 * delta / np.pi)
    else:
        th = th0
    v = np.sqrt(B * B + l * l - 2 * B * l * np.cos(th))
    dr = (np.cos(2 * (np.arctan(np.sin(th) / (rho - np.cos(th))) + th)) + 1) * 1000 / C * v
    w = l * l * u - m * d
    r = (B * np.cos(th) / l) * d + (B * np.sin(th) / np.linalg.norm(w)) * w - d
    refl = np.arccos(np.clip((r / np.linalg.norm(r)) @ e / A, -1, 1))
    return head, refl, dr


def shadowed(p, e):
    u = p / np.linalg.norm(p)
    d = e - T
    return -np.sqrt(d @ d - B * B) > u @ d


if __name__ == "__main__":
    for p in ([0.0, 1.0, 0.0], [0.3, 2.0, -0.5], [-1.0, -0.2, 0.4]):
        p = np.array(p)
        for name, e in (("left", np.array([-A, 0, 0])), ("right", np.array([A, 0, 0]))):
            h, rf, dr = reflection(p, e)
            print(f"{p} {name}: shadowed={shadowed(p, e)} direct={woodworth(A, h):.12f} "
                  f"reflection={woodworth(B, rf) + dr:.12f} headAngle={h:.12f} reflAngle={rf:.12f}")
    # Off the (1, 0, 0) axis by a hair: the left ear's direct delay.
    p = np.array([1.0, 1e-6, 0.0])
    h, _, _ = reflection(p, np.array([-A, 0, 0]))
    print(f"left ear just off (1,0,0): {woodworth(A, h):.12f}")
    print("below shadowed:", shadowed(np.array([0, 0, -1.0]), np.array([-A, 0, 0])))
