#!/usr/bin/python3
"""Reference singular value and eigen decompositions for ZspSVD_test.cpp and
ZspEigenValues_test.cpp.

Writes decomposition_fixture.txt beside this script. Each case is one header line
    svd <name> <m> <n>
followed by one line of A (m x n, row-major) and one line of the min(m, n) singular values
from numpy's svd, in decreasing order; or
    eig <name> <n>
followed by one line of A (n x n, row-major), one line of the n eigenvalues as re im pairs,
then the right and the left eigenvectors (n x n, row-major, re im pairs; column u belongs to
eigenvalue u) from scipy's eig, each vector scaled to unit length. Eigenvectors are unique only
up to a complex factor, so the test compares them up to one.
Run with Debian's /usr/bin/python3 (python3-numpy, python3-scipy).
"""
import os

import numpy as np
import scipy.linalg

rng = np.random.default_rng(20240612)
lines = []


def real_line(values):
    return " ".join(f"{v:.17g}" for v in np.asarray(values, dtype=float).ravel())


def complex_line(values):
    values = np.asarray(values, dtype=complex).ravel()
    return " ".join(f"{v.real:.17g} {v.imag:.17g}" for v in values)


def svd_case(name, A):
    m, n = A.shape
    lines.append(f"svd {name} {m} {n}")
    lines.append(real_line(A))
    lines.append(real_line(np.linalg.svd(A, compute_uv=False)))


def eig_case(name, A):
    n = A.shape[0]
    w, vl, vr = scipy.linalg.eig(A, left=True, right=True)
    vl = vl / np.linalg.norm(vl, axis=0)
    vr = vr / np.linalg.norm(vr, axis=0)
    lines.append(f"eig {name} {n}")
    lines.append(real_line(A))
    lines.append(complex_line(w))
    lines.append(complex_line(vr))
    lines.append(complex_line(vl))


# Square, tall and wide matrices.
for m, n in [(1, 1), (2, 2), (3, 3), (4, 4), (8, 8), (16, 16), (5, 3), (9, 4), (30, 7), (3, 5),
             (2, 6), (1, 4), (4, 1)]:
    svd_case(f"random{m}x{n}", rng.standard_normal((m, n)))

# Rank-deficient: two independent columns repeated and combined.
B = rng.standard_normal((6, 2))
svd_case("rank2of6x4", np.hstack([B, B @ np.array([[1.0, 2.0], [-1.0, 0.5]])]))
# Widely spread singular values.
Q1, _ = np.linalg.qr(rng.standard_normal((5, 5)))
Q2, _ = np.linalg.qr(rng.standard_normal((5, 5)))
svd_case("graded5", Q1 @ np.diag([1e6, 1e3, 1.0, 1e-3, 1e-6]) @ Q2.T)

# General real matrices (complex-conjugate pairs among the eigenvalues), a symmetric one, a
# defective-free triangular one and a rotation.
for n in [1, 2, 3, 4, 6, 10, 17]:
    eig_case(f"random{n}", rng.standard_normal((n, n)))
G = rng.standard_normal((5, 5))
eig_case("symmetric5", (G + G.T) / 2)
eig_case("triangular4", np.triu(rng.standard_normal((4, 4))) + np.diag([0.0, 1.0, 2.0, 3.0]))
t = 0.3
eig_case("rotation3", np.array([[np.cos(t), -np.sin(t), 0.0], [np.sin(t), np.cos(t), 0.0],
                                [0.0, 0.0, 1.0]]))

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "decomposition_fixture.txt")
with open(path, "w") as f:
    f.write("\n".join(lines) + "\n")
