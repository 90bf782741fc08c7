#!/usr/bin/python3
"""Writes libzorvodsp/src/spherical/ZspSphericalHarmonicsTables.cpp:

- sqrt(2n + 1) and sqrt((2n + 1) / (2n)) for n = 0..60, each the double nearest the exact root;
- the N3D to FuMa factors for n = 0..16: 1 / max |Pbar(n, a)(x)| over [-1, 1], to 12 significant
  digits, with the zeroth order at 1/sqrt(2) (FuMa's W) and the rows of orders 0 to 3 as the
  established published values;
- twice the roots of the reverse Bessel polynomials of orders 1..40 (the roots of
  sum (n + k)! / ((n - k)! k!) s^(n - k)), found with exact integer coefficients and 200-digit
  arithmetic, so that every stored value is the double nearest the true root (the roots of the
  high orders are badly conditioned: a double-precision root finder loses most digits there).
"""
from decimal import Decimal, getcontext
from fractions import Fraction
from math import comb, factorial
from pathlib import Path

import numpy as np
from numpy.polynomial import polynomial as P

getcontext().prec = 200

SQRT_TABLE_SIZE = 61
FUMA_MAX_ORDER = 16
BESSEL_MAX_ORDER = 40

# Established N3D -> FuMa factors of orders 0 to 3 (12 significant digits).
PUBLISHED_FUMA_ROWS = [
    0.707106781187,
    0.57735026919, 0.57735026919,
    0.4472135955, 0.516397779689, 0.516397779546,
    0.377964473009, 0.448210729156, 0.507092552906, 0.478091443805,
]


def dsqrt(q):
    q = Fraction(q)
    return float(Decimal(q.numerator).sqrt() / Decimal(q.denominator).sqrt())


# ---- maxima of the fully normalised associated Legendre functions ----

def legendre_coefficients(n):
    """Exact power-series coefficients of P_n (Rodrigues)."""
    c = [Fraction(0)] * (n + 1)
    for k in range(n // 2 + 1):
        c[n - 2 * k] = Fraction((-1) ** k * comb(n, k) * comb(2 * n - 2 * k, n), 2 ** n)
    return c


def derivative(c, times):
    for _ in range(times):
        c = [c[i] * i for i in range(1, len(c))] or [Fraction(0)]
    return c


def max_abs_pbar(n, a):
    """max over [-1, 1] of sqrt((2 - d)(2n + 1)(n - a)!/(n + a)!) (1 - x^2)^(a/2) |P_n^(a)(x)|.

    The square g(x) = (1 - x^2)^a D(x)^2 is a polynomial: its maximum is at a root of g' in
    [-1, 1] or at an end; each candidate is polished by Newton steps on g' in 200 digits."""
    d = derivative(legendre_coefficients(n), a)
    one_minus_x2 = [Fraction(1), Fraction(0), Fraction(-1)]
    g = [Fraction(1)]
    for _ in range(a):
        g = poly_mul(g, one_minus_x2)
    g = poly_mul(g, poly_mul(d, d))
    dg = derivative(g, 1)
    ddg = derivative(dg, 1)
    candidates = [Decimal(-1), Decimal(1)]
    roots = np.roots([float(v) for v in reversed(dg)]) if len(dg) > 1 else []
    for r in roots:
        if abs(r.imag) > 1e-6 or abs(r.real) > 1 + 1e-9:
            continue
        x = Decimal(repr(float(r.real)))
        for _ in range(60):
            f1, f2 = horner(dg, x), horner(ddg, x)
            if f2 == 0:
                break
            step = f1 / f2
            x -= step
            if abs(step) < Decimal(10) ** -150:
                break
        if abs(x) <= 1:
            candidates.append(x)
    best = max(horner(g, x) for x in candidates)
    norm = Fraction((1 if a == 0 else 2) * (2 * n + 1) * factorial(n - a), factorial(n + a))
    return (best * Decimal(norm.numerator) / Decimal(norm.denominator)).sqrt()


def poly_mul(p, q):
    r = [Fraction(0)] * (len(p) + len(q) - 1)
    for i, a in enumerate(p):
        for j, b in enumerate(q):
            r[i + j] += a * b
    return r


def horner(c, x):
    acc = Decimal(0)
    for v in reversed(c):
        acc = acc * x + Decimal(v.numerator) / Decimal(v.denominator)
    return acc


def fuma_factors():
    values = []
    for n in range(FUMA_MAX_ORDER + 1):
        for a in range(n + 1):
            values.append(float("%.12g" % (1 / max_abs_pbar(n, a))))
    values[0] = PUBLISHED_FUMA_ROWS[0]
    for i, published in enumerate(PUBLISHED_FUMA_ROWS[1:], start=1):
        assert abs(published / values[i] - 1) < 4e-7, (i, published, values[i])
        values[i] = published
    return values


# ---- roots of the reverse Bessel polynomials, doubled ----

def bessel_coefficients(n):
    """Coefficients of s^0 .. s^n of sum (n + k)! / ((n - k)! k!) s^(n - k); leading one is 1."""
    c = [0] * (n + 1)
    for k in range(n + 1):
        c[n - k] = factorial(n + k) // (factorial(n - k) * factorial(k))
    return c


class DComplex:
    __slots__ = ("re", "im")

    def __init__(self, re, im=Decimal(0)):
        self.re, self.im = Decimal(re), Decimal(im)

    def __add__(self, o):
        return DComplex(self.re + o.re, self.im + o.im)

    def __sub__(self, o):
        return DComplex(self.re - o.re, self.im - o.im)

    def __mul__(self, o):
        return DComplex(self.re * o.re - self.im * o.im, self.re * o.im + self.im * o.re)

    def __truediv__(self, o):
        den = o.re * o.re + o.im * o.im
        return DComplex((self.re * o.re + self.im * o.im) / den, (self.im * o.re - self.re * o.im) / den)

    def abs2(self):
        return self.re * self.re + self.im * self.im


def bessel_roots(n):
    coeffs = [DComplex(c) for c in bessel_coefficients(n)]
    dcoeffs = [DComplex(c * i) for i, c in enumerate(bessel_coefficients(n))][1:]
    # Aberth-Ehrlich from points spread on a circle of the roots' geometric mean radius.
    radius = float(factorial(2 * n) // factorial(n)) ** (1.0 / n)
    z = [DComplex(Decimal(repr(radius * np.cos(2 * np.pi * (k + 0.25) / n))),
                  Decimal(repr(radius * np.sin(2 * np.pi * (k + 0.25) / n)))) for k in range(n)]
    tiny = Decimal(10) ** -120
    for _ in range(500):
        biggest = Decimal(0)
        for i in range(n):
            p = horner_c(coeffs, z[i])
            if p.abs2() == 0:
                continue
            ratio = p / horner_c(dcoeffs, z[i])
            s = DComplex(0)
            for j in range(n):
                if j != i:
                    s = s + DComplex(1) / (z[i] - z[j])
            w = ratio / (DComplex(1) - ratio * s)
            z[i] = z[i] - w
            biggest = max(biggest, w.abs2() / max(z[i].abs2(), Decimal(1)))
        if biggest < tiny * tiny:
            break
    else:
        raise RuntimeError(f"no convergence at order {n}")
    # A real root keeps an imaginary part at the level of the working precision: drop it.
    return [complex(float(r.re), 0.0 if abs(r.im) < Decimal(10) ** -100 * (1 + abs(r.re)) else float(r.im))
            for r in z]


def horner_c(c, x):
    acc = DComplex(0)
    for v in reversed(c):
        acc = acc * x + v
    return acc


def ordered_roots(n):
    roots = bessel_roots(n)
    real = [r.real for r in roots if r.imag == 0.0]
    upper = sorted((r for r in roots if r.imag > 0.0), key=lambda r: -r.imag)
    assert len(real) == n % 2 and 2 * len(upper) + len(real) == n, (n, roots)
    # Sum of the roots: -(coefficient of s^(n-1)) = -n(n + 1).
    assert abs(sum(roots).real + n * (n + 1)) <= 1e-12 * n * (n + 1)
    out = []
    for r in upper:
        out += [r, r.conjugate()]
    return out + [complex(v, 0.0) for v in real]


def main():
    lines = [
        "// Generated by scripts/generate/spherical_tables.py; do not edit.",
        '#include "spherical/ZspLegendre.h"',
        '#include "spherical/ZspSphericalHarmonicsTables.h"',
        "",
        "namespace zsp",
        "{",
        "",
        f"double const AssociatedLegendreFunctions::Sqrt2n1Table[{SQRT_TABLE_SIZE}] = {{",
    ]
    lines += [f"    {dsqrt(2 * n + 1)!r}," for n in range(SQRT_TABLE_SIZE)]
    lines += ["};", "", "// Entry 0 is never read.",
              f"double const AssociatedLegendreFunctions::Sqrt2n1over2nTable[{SQRT_TABLE_SIZE}] = {{",
              "    0.0,"]
    lines += [f"    {dsqrt(Fraction(2 * n + 1, 2 * n))!r}," for n in range(1, SQRT_TABLE_SIZE)]
    lines += ["};", "", "namespace SphericalHarmonicTables", "{", "",
              "double const n3dToFuMa[kN3dToFuMaSize] = {"]
    factors = fuma_factors()
    index = 0
    for n in range(FUMA_MAX_ORDER + 1):
        row = factors[index:index + n + 1]
        index += n + 1
        lines.append(f"    // n = {n}")
        lines += [f"    {('%.12g' % v)}," for v in row]
    lines += ["};", "", "Complex<double> const besselRoots[kBesselRootsSize] = {"]
    for n in range(1, BESSEL_MAX_ORDER + 1):
        lines.append(f"    // order {n}")
        lines += [f"    {{{r.real!r}, {r.imag!r}}}," for r in ordered_roots(n)]
    lines += ["};", "", "} // namespace SphericalHarmonicTables", "", "} // namespace zsp", ""]
    out = Path(__file__).resolve().parents[2] / "libzorvodsp/src/spherical/ZspSphericalHarmonicsTables.cpp"
    out.write_text("\n".join(lines))


if __name__ == "__main__":
    main()
