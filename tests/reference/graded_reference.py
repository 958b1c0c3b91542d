#!/usr/bin/env python3
"""Singular values of graded matrices (mpmath, 50 digits) and determinants of rows of extreme
magnitude (exact rational elimination over the double entries), for svd_accuracy_test.cpp.
Prints C++ table rows."""
from fractions import Fraction as F
import mpmath as mp

mp.mp.dps = 50
B = [[4, 1, 2], [1, 5, 3], [2, 3, 6], [1, -1, 2]]
col = [mp.mpf(1), mp.mpf(2)**-30, mp.mpf(2)**-60]
A = mp.matrix([[B[i][j] * col[j] for j in range(3)] for i in range(4)])
print("columns", [mp.nstr(v, 20) for v in mp.svd_r(A, compute_uv=False)])
A = mp.matrix([[B[i][j] * col[i] for j in range(3)] for i in range(3)])
print("rows", [mp.nstr(v, 20) for v in mp.svd_r(A, compute_uv=False)])
g = [mp.mpf(2)**(-30 * k) for k in range(4)]
A = mp.matrix(4, 4)
for i in range(4):
    A[i, i] = g[i]
    if i < 3:
        A[i, i + 1] = g[i] * mp.mpf(2)**-15
print("bidiagonal", [mp.nstr(v, 20) for v in mp.svd_r(A, compute_uv=False)])


def det(M):
    M = [r[:] for r in M]
    n, d = len(M), F(1)
    for c in range(n):
        p = next(r for r in range(c, n) if M[r][c] != 0)
        if p != c:
            M[c], M[p], d = M[p], M[c], -d
        d *= M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]
            M[r] = [a - f * b for a, b in zip(M[r], M[c])]
    return d


S = [[4, 1, 2], [1, 5, 3], [2, 3, 6]]
for rows in ([2e250, 4e100, 1e-80], [1e-100, 1e-50, 3e-70], [1e300, 1e-300, 1.0],
             [2.0**600, 2.0**-600, 2.0**10]):
    M = [[F(float(S[i][j] * rows[i])) for j in range(3)] for i in range(3)]
    print(rows, repr(float(det(M))))
