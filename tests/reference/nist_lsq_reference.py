#!/usr/bin/env python3
"""Least-squares reference sets with certified coefficients and standard deviations.

Longley, Norris, Pontius, Filip, Wampler1-5, NoInt1 and NoInt2 are the NIST StRD linear
regression data (public domain); Wampler4 and Wampler5 are Wampler1's polynomial plus 100 and
10000 times Wampler3's perturbation. PontiusLike is a quadratic in loads up to 4e6 built here
from exact decimals in the manner of Pontius. Every certified value is computed from the decimal
data in exact rational arithmetic (normal equations over fractions), then the square roots to 40
digits: an oracle independent of any floating-point solver. Where NIST publishes certified
values the script checks them (to their 15 digits) before writing.

Output nist_lsq_reference.txt, one block per set:
  set <name> <n obs> <p coefficients> <model>      model: poly<d> | linear | nointercept
  <n lines: y x1 [x2 ...] as decimal text>
  coef <p values>
  sd <p values>
"""
from decimal import Decimal, getcontext
from fractions import Fraction as F
import os

getcontext().prec = 40

LONGLEY = """60323 83.0 234289 2356 1590 107608 1947
61122 88.5 259426 2325 1456 108632 1948
60171 88.2 258054 3682 1616 109773 1949
61187 89.5 284599 3351 1650 110929 1950
63221 96.2 328975 2099 3099 112075 1951
63639 98.1 346999 1932 3594 113270 1952
64989 99.0 365385 1870 3547 115094 1953
63761 100.0 363112 3578 3350 116219 1954
66019 101.2 397469 2904 3048 117388 1955
67857 104.6 419180 2822 2857 118734 1956
68169 108.4 442769 2936 2798 120445 1957
66513 110.8 444546 4681 2637 121950 1958
68655 112.6 482704 3813 2552 123366 1959
69564 114.2 502601 3931 2514 125368 1960
69331 115.7 518173 4806 2572 127852 1961
70551 116.9 554894 4007 2827 130081 1962"""

# NIST's published values (15 significant digits), checked against the exact solution below.
LONGLEY_NIST_COEF = ["-3482258.63459582", "15.0618722713733", "-0.358191792925910E-01",
                     "-2.02022980381683", "-1.03322686717359", "-0.511041056535807E-01",
                     "1829.15146461355"]
LONGLEY_NIST_SD = ["890420.383607373", "84.9149257747669", "0.334910077722432E-01",
                   "0.488399681651699", "0.214274163161675", "0.226073200069370",
                   "455.478499142212"]

# Norris, Pontius and Filip as NIST prints them: "y x" pairs (several to a line), Pontius as
# its deflections in order, the loads being 150000*k, k = 1..20, in two replicates.
NORRIS = """0.1 0.2  338.8 337.4  118.1 118.2  888.0 884.6
9.2 10.1  228.1 226.5  668.5 666.3  998.5 996.3
449.1 448.6  778.9 777.0  559.2 558.2  0.3 0.4
0.1 0.6  778.1 775.5  668.8 666.9  339.3 338.0
448.9 447.5  10.8 11.6  557.7 556.0  228.3 228.1
998.0 995.8  888.8 887.6  119.6 120.2  0.3 0.3
0.6 0.3  557.6 556.8  339.3 339.1  888.0 887.2
998.5 999.0  778.9 779.0  10.2 11.1  117.6 118.3
228.9 229.2  668.4 669.1  449.2 448.9  0.2 0.5"""

PONTIUS_Y = """.11019 .21956 .32949 .43899 .54803 .65694 .76562 .87487 .98292 1.09146
1.20001 1.30822 1.41599 1.52399 1.63194 1.73947 1.84646 1.95392 2.06128 2.16844
.11052 .22018 .32939 .43886 .54798 .65739 .76596 .87474 .98300 1.09150
1.20004 1.30818 1.41613 1.52408 1.63159 1.73965 1.84696 1.95445 2.06177 2.16829"""

FILIP = """0.8116 -6.860120914  0.9072 -4.324130045  0.9052 -4.358625055  0.9039 -4.358426747
0.8053 -6.955852379  0.8377 -6.661145254  0.8667 -6.355462942  0.8809 -6.118102026
0.7975 -7.115148017  0.8162 -6.815308569  0.8515 -6.519993057  0.8766 -6.204119983
0.8885 -5.853871964  0.8859 -6.109523091  0.8959 -5.79832982  0.8913 -5.482672118
0.8959 -5.171791386  0.8971 -4.851705903  0.9021 -4.517126416  0.909 -4.143573228
0.9139 -3.709075441  0.9199 -3.499489089  0.8692 -6.300769497  0.8872 -5.953504836
0.89 -5.642065153  0.891 -5.031376979  0.8977 -4.680685696  0.9035 -4.329846955
0.9078 -3.928486195  0.7675 -8.56735134  0.7705 -8.363211311  0.7713 -8.107682739
0.7736 -7.823908741  0.7775 -7.522878745  0.7841 -7.218819279  0.7971 -6.920818754
0.8329 -6.628932138  0.8641 -6.323946875  0.8804 -5.991399828  0.7668 -8.781464495
0.7633 -8.663140179  0.7678 -8.473531488  0.7697 -8.247337057  0.77 -7.971428747
0.7749 -7.676129393  0.7796 -7.352812702  0.7897 -7.072065318  0.8131 -6.774174009
0.8498 -6.478861916  0.8741 -6.159517513  0.8061 -6.835647144  0.846 -6.53165267
0.8751 -6.224098421  0.8856 -5.910094889  0.8919 -5.598599459  0.8934 -5.290645224
0.894 -4.974284616  0.8957 -4.64454848  0.9047 -4.290560426  0.9129 -3.885055584
0.9209 -3.408378962  0.9219 -3.13200249  0.7739 -8.726767166  0.7681 -8.66695597
0.7665 -8.511026475  0.7703 -8.165388579  0.7702 -7.886056648  0.7761 -7.588043762
0.7809 -7.283412422  0.7961 -6.995678626  0.8253 -6.691862621  0.8602 -6.392544977
0.8809 -6.067374056  0.8301 -6.684029655  0.8664 -6.378719832  0.8834 -6.065855188
0.8898 -5.752272167  0.8964 -5.132414673  0.8963 -4.811352704  0.9074 -4.098269308
0.9119 -3.66174277  0.9228 -3.2644011"""

NIST_PUBLISHED = {
    "Longley": (LONGLEY_NIST_COEF, LONGLEY_NIST_SD),
    "Norris": (["-0.262323073774029", "1.00211681802045"],
               ["0.232818234301152", "0.429796848199937E-03"]),
    "Pontius": (["0.673565789473684E-03", "0.732059160401003E-06", "-0.316081871345029E-14"],
                ["0.107938612033077E-03", "0.157817399981659E-09", "0.486652849992036E-16"]),
    "Filip": (["-1467.48961422980", "-2772.17959193342", "-2316.37108160893",
               "-1127.97394098372", "-354.478233703349", "-75.1242017393757",
               "-10.8753180355343", "-1.06221498588947", "-0.670191154593408E-01",
               "-0.246781078275479E-02", "-0.402962525080404E-04"],
              ["298.084530995537", "559.779865474950", "466.477572127796", "227.204274477751",
               "71.6478660875927", "15.2897178747400", "2.23691159816033", "0.221624321934227",
               "0.142363763154724E-01", "0.535617408889821E-03", "0.896632837373868E-05"]),
}


def pairs(text):
    v = [F(t) for t in text.split()]
    return [[v[i], v[i + 1]] for i in range(0, len(v), 2)]


def pontius():
    ys = [F(t) for t in PONTIUS_Y.split()]
    return [[y, F(150000 * (i % 20 + 1))] for i, y in enumerate(ys)]


WAMPLER3_Y = [760, -2042, 2111, -1684, 3888, 1858, 11379, 17560, 39287, 64382, 113159,
              175108, 273291, 400186, 581243, 811568, 1121004, 1506550, 2002767, 2611612,
              3369180]


def poly(coefs, x):
    return sum(c * x**k for k, c in enumerate(coefs))


def wampler_sets():
    xs = list(range(21))
    p1 = [F(1)] * 6
    p2 = [F(1, 10**k) for k in range(6)]
    e3 = [F(y) - poly(p1, x) for x, y in zip(xs, WAMPLER3_Y)]
    sets = [("Wampler1", [poly(p1, x) for x in xs]),
            ("Wampler2", [poly(p2, x) for x in xs]),
            ("Wampler3", [F(y) for y in WAMPLER3_Y]),
            ("Wampler4", [poly(p1, x) + 100 * e for x, e in zip(xs, e3)]),
            ("Wampler5", [poly(p1, x) + 10000 * e for x, e in zip(xs, e3)])]
    return [(name, "poly5", [[y, F(x)] for x, y in zip(xs, ys)]) for name, ys in sets]


def pontius_like():
    # Loads 2e5..4e6 in two replicates; deflections a quadratic rounded to 1e-6 plus a
    # deterministic wobble in the last digits.
    rows = []
    for rep in range(2):
        for k in range(1, 21):
            x = 200000 * k
            y = F(673565789, 10**12) + F(732059160401, 10**18) * x - F(316081871, 10**23) * x * x
            wobble = F(((k * 7919 + rep * 104729) % 11) - 5, 10**6)
            y = F(round(y * 10**6), 10**6) + wobble
            rows.append([y, F(x)])
    return ("PontiusLike", "poly2", rows)


def design(model, row):
    xs = row[1:]
    if model.startswith("poly"):
        d = int(model[4:])
        return [xs[0]**k for k in range(d + 1)]
    if model == "linear":
        return [F(1)] + xs
    return xs  # nointercept


def solve_exact(A, b):
    n = len(A)
    M = [A[i][:] + [b[i]] for i in range(n)]
    for c in range(n):
        p = next(r for r in range(c, n) if M[r][c] != 0)
        M[c], M[p] = M[p], M[c]
        for r in range(n):
            if r != c and M[r][c] != 0:
                f = M[r][c] / M[c][c]
                M[r] = [a - f * q for a, q in zip(M[r], M[c])]
    return [M[i][n] / M[i][i] for i in range(n)]


def certify(model, rows):
    X = [design(model, r) for r in rows]
    y = [r[0] for r in rows]
    n, p = len(X), len(X[0])
    XtX = [[sum(X[k][i] * X[k][j] for k in range(n)) for j in range(p)] for i in range(p)]
    Xty = [sum(X[k][i] * y[k] for k in range(n)) for i in range(p)]
    beta = solve_exact(XtX, Xty)
    rss = sum((y[k] - sum(X[k][j] * beta[j] for j in range(p)))**2 for k in range(n))
    s2 = rss / (n - p)
    sds = []
    for j in range(p):
        e = [F(int(i == j)) for i in range(p)]
        inv_jj = solve_exact(XtX, e)[j]
        v = s2 * inv_jj
        sds.append((Decimal(v.numerator) / Decimal(v.denominator)).sqrt())
    return beta, sds


def dec(f):
    return Decimal(f.numerator) / Decimal(f.denominator)


def fmt(d):
    d = d if isinstance(d, Decimal) else dec(d)
    return "0" if d == 0 else format(d, ".25e")


def agrees(got, want):
    w = Decimal(want)
    return abs(got - w) <= abs(w) * Decimal("1e-14")


def main():
    sets = []
    sets.append(("Longley", "linear",
                 [[F(v) for v in line.split()] for line in LONGLEY.splitlines()]))
    sets += wampler_sets()
    sets.append(("NoInt1", "nointercept", [[F(x + 70), F(x)] for x in range(60, 71)]))
    sets.append(("NoInt2", "nointercept", [[F(3), F(4)], [F(4), F(5)], [F(4), F(6)]]))
    sets.append(pontius_like())
    sets.append(("Norris", "linear", pairs(NORRIS)))
    sets.append(("Pontius", "poly2", pontius()))
    sets.append(("Filip", "poly10", pairs(FILIP)))
    assert [len(rows) for _, _, rows in sets[-3:]] == [36, 40, 82]
    out = []
    for name, model, rows in sets:
        beta, sds = certify(model, rows)
        if name in NIST_PUBLISHED:
            coef, sd = NIST_PUBLISHED[name]
            assert len(beta) == len(coef) and len(sds) == len(sd)
            assert all(agrees(dec(b), w) for b, w in zip(beta, coef)), name
            assert all(agrees(s, w) for s, w in zip(sds, sd)), name
        if name in ("Wampler1", "Wampler3", "Wampler4", "Wampler5"):
            assert all(b == 1 for b in beta)
        if name == "Wampler2":
            assert beta == [F(1, 10**k) for k in range(6)]
        if name == "NoInt2":
            assert beta == [F(8, 11)]
        out.append(f"set {name} {len(rows)} {len(beta)} {model}")
        for r in rows:
            out.append(" ".join(str(dec(v).normalize()) if v.denominator != 1 else str(v)
                                for v in r))
        out.append("coef " + " ".join(fmt(b) for b in beta))
        out.append("sd " + " ".join(fmt(s) for s in sds))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "nist_lsq_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
