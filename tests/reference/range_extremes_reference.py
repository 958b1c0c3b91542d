#!/usr/bin/python3
"""Reference values for tests/analysis/range_extremes_test.cpp and
tests/scalar/range_extremes_test.cpp, at 50 digits with mpmath (Debian's python3-mpmath).
Run: /usr/bin/python3 tests/reference/range_extremes_reference.py"""
import mpmath as mp

mp.mp.dps = 50


def t_cdf(t, nu):
    t, nu = mp.mpf(t), mp.mpf(nu)
    tail = mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) / 2
    return 1 - tail if t > 0 else tail


print("# Student t at large df: df t P(T <= t)")
for df in (10**9, 2**31 - 1, 5000):
    for t in (-8.0, -5.0, -2.0, 0.5, 2.0):
        print(df, t, mp.nstr(t_cdf(t, df), 20))
print("# t quantiles: df p t")
for df in (10**9, 2**31 - 1):
    for p in (0.975, 0.6, 1e-6):
        z = mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1)
        print(df, p, mp.nstr(mp.findroot(lambda x: t_cdf(x, df) - mp.mpf(p), z), 20))
print("# normal quantiles: p z")
for p in (0.5 - 1e-9, 0.5 + 1e-12, 0.3, 0.7):
    print(repr(p), mp.nstr(mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1), 20))
print("# Baudin and Smith's hard quotients (exponents of 2): a.re a.im b.re b.im -> q")
for k in ((1023, -1023, 677, -677), (0, 0, 0, 1023), (-71, 1021, 1001, -323),
          (-347, -54, -1037, -1058), (-622, -1071, -343, -798)):
    p = [mp.mpf(2) ** e for e in k]
    q = mp.mpc(p[0], p[1]) / mp.mpc(p[2], p[3])
    print(k, mp.nstr(q.real, 20), mp.nstr(q.imag, 20))
