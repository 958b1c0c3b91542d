#!/usr/bin/python3
"""scipy.cluster.hierarchy.linkage(method='centroid') on the data of findcenters_bench.cpp.

Random rows by 8 columns (400, 1600 and 6400 rows), the whole tree with its distance
computation, as FindCenters forms its distances itself. Prints the median of 5 runs in ms.
Run with /usr/bin/python3; not needed by the build or the tests.
"""
import time

import numpy as np
from scipy.cluster.hierarchy import linkage

COLS = 8


def data(rows):
    # The generator of findcenters_bench.cpp: s := s·1664525 + 1013904223 (mod 2^32).
    x = np.empty((rows, COLS))
    s = 2024
    for i in range(rows):
        for c in range(COLS):
            s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
            x[i, c] = (s >> 8) / 16777216.0
    return x


def main():
    for rows in (400, 1600, 6400):
        x = data(rows)
        times = []
        for _ in range(5):
            t0 = time.perf_counter()
            linkage(x, method="centroid", metric="euclidean")
            times.append(time.perf_counter() - t0)
        print("scipy linkage centroid %5d rows: median %.2f ms"
              % (rows, 1e3 * float(np.median(times))))


if __name__ == "__main__":
    main()
