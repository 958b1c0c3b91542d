#!/usr/bin/python3
"""scipy.stats.kendalltau on the pairs of curvefit_bench.cpp (BM_KendallsTau), for comparison.

n = 10^5 and 10^6 pairs: x is column 1 and y column 2 of bench_input.hpp's Input(n, 2, 7),
s := s·1664525 + 1013904223 (mod 2^32), value (s >> 8)/2^23 - 1, column-major. Prints the
median of 5 runs in ms and tau-b. Run with /usr/bin/python3; not needed by the build or the tests.
"""
import time

import numpy as np
from scipy import stats


def data(n):
    s = np.empty(2 * n, dtype=np.uint64)
    v = 7
    for i in range(2 * n):
        v = (v * 1664525 + 1013904223) & 0xFFFFFFFF
        s[i] = v
    u = (s >> np.uint64(8)).astype(np.float64) / 8388608.0 - 1.0
    return u[:n], u[n:]


def main():
    for n in (100_000, 1_000_000):
        x, y = data(n)
        times = []
        for _ in range(5):
            t0 = time.perf_counter()
            tau = stats.kendalltau(x, y).statistic
            times.append(time.perf_counter() - t0)
        print("scipy.stats.kendalltau n = %d: median %.1f ms, tau %.6g"
              % (n, 1e3 * float(np.median(times)), tau))


if __name__ == "__main__":
    main()
