#!/usr/bin/python3
"""Reference values of the error function and its inverse, computed with scipy.special.

Writes phasevocoder/kernel/testdata/erf.txt, one "erf x value" or "erfinv y value" line each, over
the ranges the kernel's single-precision functions cover: erf on [-6, 6] (all three ranges of its
approximation) and erfinv on [-0.7, 0.999].
"""
import os

import numpy as np
from scipy.special import erf, erfinv

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "phasevocoder", "kernel", "testdata", "erf.txt")


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    xs = np.concatenate([np.linspace(-6, 6, 241), [0.46875, -0.46875, 0.47, 3.99, 4.0, 4.01, 1e-9, 7.0710678]])
    ys = np.concatenate([np.linspace(-0.7, 0.7, 57), np.linspace(0.7001, 0.999, 60), [0.95, 0.99, 0.9999]])
    with open(OUT, "w") as f:
        f.write("# function argument reference (scripts/generate/pvkernel_erf_fixture.py)\n")
        for x in xs:
            f.write(f"erf {float(np.float32(x))!r} {erf(float(np.float32(x)))!r}\n")
        for y in ys:
            f.write(f"erfinv {float(np.float32(y))!r} {erfinv(float(np.float32(y)))!r}\n")


if __name__ == "__main__":
    main()
