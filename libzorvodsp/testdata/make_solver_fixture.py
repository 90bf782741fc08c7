#!/usr/bin/python3
"""Reference solutions of dense linear systems for ZspMLDivide_test.cpp and ZspQR_test.cpp.

Writes solver_fixture.txt beside this script. Each case is one header line
    <kind> <name> <m> <n> <k>
followed by whitespace-separated values in row-major order:
    solve:    A (m x n), B (m x k), X (n x k) from numpy's solve (square) or lstsq (tall)
    inverse:  A (n x n), X = inverse of A (n x n), from numpy's inv
    residual: A (m x n), B (m x k); a wide system, checked through A X = B only
    qr:       A (m x n), Q (m x n), R (n x n) from numpy's reduced QR (LAPACK's Householder
              convention: each diagonal entry of R has the sign opposite to its column's
              leading element, the last one of a square matrix included); k is 0
Run with Debian's /usr/bin/python3 (python3-numpy).
"""
import os

import numpy as np

rng = np.random.default_rng(20240611)
lines = []


def emit(kind, name, m, n, k, *matrices):
    lines.append(f"{kind} {name} {m} {n} {k}")
    for mat in matrices:
        lines.append(" ".join(f"{v:.17g}" for v in np.asarray(mat, dtype=float).ravel()))


# General square systems (Gauss-Jordan path): random entries are far from singular.
for n, k in [(1, 1), (2, 1), (3, 2), (5, 3), (8, 1), (16, 4), (32, 2)]:
    A = rng.standard_normal((n, n))
    B = rng.standard_normal((n, k))
    emit("solve", f"general{n}", n, n, k, A, B, np.linalg.solve(A, B))

# Symmetric positive-definite systems (Cholesky path).
for n, k in [(3, 1), (6, 2), (12, 3)]:
    G = rng.standard_normal((n, n))
    A = G @ G.T + n * np.eye(n)
    A = (A + A.T) / 2  # exactly symmetric
    B = rng.standard_normal((n, k))
    emit("solve", f"spd{n}", n, n, k, A, B, np.linalg.solve(A, B))

# Tall systems: least squares (pseudo-inverse path).
for m, n, k in [(3, 2, 1), (5, 3, 2), (10, 4, 1), (40, 7, 3)]:
    A = rng.standard_normal((m, n))
    B = rng.standard_normal((m, k))
    emit("solve", f"tall{m}x{n}", m, n, k, A, B, np.linalg.lstsq(A, B, rcond=None)[0])

# Inverses, including a symmetric one (Cholesky path) and a badly scaled regular one.
for name, A in [
    ("general4", rng.standard_normal((4, 4))),
    ("general9", rng.standard_normal((9, 9))),
    ("symmetric5", (lambda G: (G @ G.T + 5 * np.eye(5) + (G @ G.T + 5 * np.eye(5)).T) / 2)(
        rng.standard_normal((5, 5)))),
    ("scaled3", np.array([[1e6, 2.0, 3e-3], [4.0, 5e-2, 6.0], [7e3, 8.0, 9e-4]])),
]:
    n = A.shape[0]
    emit("inverse", name, n, n, n, A, np.linalg.inv(A))

# Wide systems of full row rank, the first with two equal leading columns.
wide = [np.array([[1.0, 1.0, 0.0], [1.0, 1.0, 1.0]])]
wide += [rng.standard_normal((m, n)) for m, n in [(2, 5), (3, 4), (4, 9)]]
for i, A in enumerate(wide):
    m, n = A.shape
    emit("residual", f"wide{i}", m, n, 2, A, rng.standard_normal((m, 2)))

# QR decompositions, tall and square.
for m, n in [(4, 3), (6, 6), (9, 2)]:
    A = rng.standard_normal((m, n))
    Q, R = np.linalg.qr(A, mode="reduced")
    if m == n:
        # LAPACK leaves a last column of one element unreflected; the decomposition under test
        # reflects it as every other column, which negates Q's last column and R's last row.
        Q[:, -1] *= -1
        R[-1, :] *= -1
    emit("qr", f"qr{m}x{n}", m, n, 0, A, Q, R)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "solver_fixture.txt")
with open(path, "w") as f:
    f.write("\n".join(lines) + "\n")
