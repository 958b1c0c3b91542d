#!/usr/bin/python3
"""Certified least-squares polynomial coefficients for the curve-fit polynomial tests.

Run with:  /usr/bin/python3 tests/reference/polyfit_reference.py
It rewrites polyfit_reference.txt next to this script. Each fit is solved from the normal
equations in exact rational arithmetic (fractions) on the double values as stored, so the
coefficients are exact before their final rounding. One line per set:

    <name> <order> <n> <x1..xn> <y1..yn> <k0..k_order>

- wampler1: NIST StRD Wampler1, y = 1 + x + x^2 + x^3 + x^4 + x^5 at x = 0..20 (every
  coefficient exactly 1).
- wampler3: NIST StRD Wampler3, Wampler1 plus noise orthogonal to the quintics (the exact
  solution is again all ones; the script checks it).
- filiplike: 82 points at x in [-8.78, -3.13] fitted by a degree-10 polynomial, the kind of
  difficulty of NIST's Filip (a raw-power design of condition about 1e15), with smooth y plus a
  fixed pseudo-random wobble.
- pontius, filip: NIST StRD Pontius (quadratic, loads to 3e6) and Filip (degree 10), data
  and certified coefficients from nist_lsq_reference.py: the coefficients solve the decimal
  data exactly and are checked there against NIST's published 15 digits. The doubles nearest
  those decimals move Filip's exact solution by 10^-14.2 and Pontius's by 10^-13.5 relative,
  the most a solver given the doubles can be expected to match.
Numbers are written with repr, so they round-trip exactly; the NIST data as NIST prints them.
"""

import math
import os
from fractions import Fraction

import nist_lsq_reference as nist


def lsq(xs, ys, order):
    k = order + 1
    fx = [Fraction(x) for x in xs]
    fy = [Fraction(y) for y in ys]
    powers = [[x ** i for i in range(2 * k)] for x in fx]
    a = [[sum(p[i + j] for p in powers) for j in range(k)] for i in range(k)]
    b = [sum(y * p[i] for y, p in zip(fy, powers)) for i in range(k)]
    return nist.solve_exact(a, b)


def sets():
    x = [float(i) for i in range(21)]
    w1 = [float(1 + t + t**2 + t**3 + t**4 + t**5) for t in range(21)]
    w3 = [760., -2042., 2111., -1684., 3888., 1858., 11379., 17560., 39287., 64382., 113159.,
          175108., 273291., 400186., 581243., 811568., 1121004., 1506550., 2002767., 2611612.,
          3369180.]
    out = [("wampler1", 5, x, w1), ("wampler3", 5, x, w3)]
    s = 12345
    fx, fy = [], []
    for i in range(82):
        s = (s * 1664525 + 1013904223) % 2**32
        t = -8.78 + (8.78 - 3.13) * i / 81.0
        fx.append(t)
        fy.append(0.85 + 0.06 * math.sin(1.3 * t) + 0.01 * math.cos(0.4 * t * t)
                  + 0.002 * (s / 2**32 - 0.5))
    out.append(("filiplike", 10, fx, fy))
    return out


def main():
    lines = []
    for name, order, x, y in sets():
        k = lsq(x, y, order)
        if name.startswith("wampler"):
            assert all(c == 1 for c in k), name
        vals = [repr(v) for v in x] + [repr(v) for v in y] + [repr(float(c)) for c in k]
        lines.append("%s %d %d %s" % (name, order, len(x), " ".join(vals)))
    nist_sets = (("pontius", 2, nist.pontius()), ("filip", 10, nist.pairs(nist.FILIP)))
    for name, order, rows in nist_sets:
        k, _ = nist.certify("poly%d" % order, rows)
        want = nist.NIST_PUBLISHED[name.capitalize()][0]
        assert all(nist.agrees(nist.dec(c), w) for c, w in zip(k, want)), name
        text = [format(nist.dec(v).normalize(), "f") for v in
                [r[1] for r in rows] + [r[0] for r in rows]]
        vals = text + [repr(float(c)) for c in k]
        lines.append("%s %d %d %s" % (name, order, len(rows), " ".join(vals)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "polyfit_reference.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
