#!/usr/bin/python3
"""Reference values for the spherical-harmonic tests, written to spherical_harmonics.csv.

Independent of the C++ code and of scripts/generate/spherical_tables.py:
- legendre,n,x,P_n(x): scipy.special.eval_legendre.
- alf,n,m,x,Pbar(n,m)(x): the fully normalised associated Legendre function without the
  Condon-Shortley phase, from exact rational derivatives of P_n and 60-digit roots (checked
  against scipy.special.lpmv, which carries the phase (-1)^m, up to order 20).
- sh,n,m,theta,phi,real,re,im: the N3D real harmonic and the N3D complex harmonic
  Pbar(n,m)(cos theta) e^(i m phi), from scipy.special.sph_harm. scipy's Y_n^m is orthonormal
  and carries the phase (-1)^m, so ours is (-1)^m sqrt(4 pi (2 - d_m0)) Y_n^m, and the real
  harmonic of degree -a is the imaginary part of the one of degree a.
- bessel,n,re,im: 2 x the poles of scipy.signal.besselap(n, norm="delay"), the roots of the
  reverse Bessel polynomial of order n.
Run with Debian's /usr/bin/python3.
"""
from decimal import Decimal, getcontext
from fractions import Fraction
from math import comb, factorial, pi, sqrt
from pathlib import Path

import numpy as np
from scipy import signal, special

getcontext().prec = 60


def legendre_coefficients(n):
    c = [Fraction(0)] * (n + 1)
    for k in range(n // 2 + 1):
        c[n - 2 * k] = Fraction((-1) ** k * comb(n, k) * comb(2 * n - 2 * k, n), 2 ** n)
    return c


def pbar(n, m, x):
    a = abs(m)
    c = legendre_coefficients(n)
    for _ in range(a):
        c = [c[i] * i for i in range(1, len(c))] or [Fraction(0)]
    xq = Fraction(x)
    value = sum(v * xq ** i for i, v in enumerate(c))
    norm = Fraction((1 if a == 0 else 2) * (2 * n + 1) * factorial(n - a), factorial(n + a))
    d = lambda q: Decimal(q.numerator) / Decimal(q.denominator)
    result = d(value) * (d(norm) * d(1 - xq * xq) ** a).sqrt()
    return float(result) * (-1 if (m < 0 and a % 2) else 1)


def main():
    rows = []
    for n in list(range(0, 13)) + [20, 40, 70]:
        for x in (-0.9, -0.3, 0.0, 0.25, 0.5, 0.77, 0.999):
            rows.append(f"legendre,{n},{x!r},{float(special.eval_legendre(n, x))!r}")

    for n in list(range(0, 9)) + [15, 30, 59, 60, 61, 70]:
        degrees = range(-n, n + 1) if n <= 8 else sorted({0, 1, -1, 2, n // 2, -(n // 3), n - 1, n, -n})
        for m in degrees:
            for x in (0.5, -0.3, 0.9, 0.1):
                v = pbar(n, m, x)
                if n <= 20:
                    a = abs(m)
                    ref = sqrt((1 if a == 0 else 2) * (2 * n + 1) * factorial(n - a) / factorial(n + a)) \
                        * (-1) ** a * special.lpmv(a, n, x) * (-1 if (m < 0 and a % 2) else 1)
                    assert abs(v - ref) <= 1e-10 * max(1.0, abs(v)), (n, m, x, v, ref)
                rows.append(f"alf,{n},{m},{x!r},{v!r}")

    directions = [(0.3, 0.7), (1.2, -2.5), (np.pi / 2, np.pi / 2), (2.9, 4.0), (0.0, 1.0)]
    for n in range(0, 9):
        for m in range(-n, n + 1):
            a = abs(m)
            for theta, phi in directions:
                scale = sqrt(4 * pi * (1 if m == 0 else 2))
                y = complex(special.sph_harm(m, n, phi, theta))  # scipy: azimuth, then polar angle
                c = (-1) ** a * scale * y
                ya = complex(special.sph_harm(a, n, phi, theta))
                real = (-1) ** a * scale * (ya.real if m >= 0 else ya.imag)
                rows.append(f"sh,{n},{m},{theta!r},{phi!r},{real!r},{c.real!r},{c.imag!r}")

    for n in range(1, 41):
        poles = 2 * signal.besselap(n, norm="delay")[1]
        for p in poles:
            rows.append(f"bessel,{n},{float(p.real)!r},{float(p.imag)!r}")

    out = Path(__file__).resolve().parent / "spherical_harmonics.csv"
    out.write_text("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
