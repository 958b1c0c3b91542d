#!/usr/bin/python3
"""scikit-learn's nearest neighbours on the data of knn_bench.cpp, for comparison.

100,000 rows by 8 columns, one probe, k = 10, one thread: the brute-force search, median of 5
runs in ms, with the nearest row (1-based) and the k-th distance. Then the mean distance of every
row to its 10 nearest (itself included, as MeanDistanceKNN counts it) over the first 10^4 and all
10^5 rows, by brute force and by k-d tree, median of 3 runs, with the mean of the means. Run
with /usr/bin/python3; not needed by the build or the tests.
"""
import os

os.environ.setdefault("OMP_NUM_THREADS", "1")

import time  # noqa: E402

import numpy as np  # noqa: E402
from sklearn.neighbors import NearestNeighbors  # noqa: E402
from threadpoolctl import threadpool_limits  # noqa: E402

ROWS, COLS, K = 100_000, 8, 10


def data():
    # The generator of knn_bench.cpp: s := s·1664525 + 1013904223 (mod 2^32), rows then probe.
    n = (ROWS + 1) * COLS
    s = np.empty(n, dtype=np.uint64)
    v = 99
    for i in range(n):
        v = (v * 1664525 + 1013904223) & 0xFFFFFFFF
        s[i] = v
    x = (s >> np.uint64(8)).astype(np.float64) / 16777216.0 * 10.0
    x = x.reshape(ROWS + 1, COLS)
    return x[:ROWS], x[ROWS:]


def main():
    x, probe = data()
    nn = NearestNeighbors(n_neighbors=K, algorithm="brute").fit(x)
    times = []
    with threadpool_limits(limits=1):
        for _ in range(5):
            t0 = time.perf_counter()
            dist, ix = nn.kneighbors(probe)
            times.append(time.perf_counter() - t0)
    print("scikit-learn brute force: median %.3f ms, nearest row %d, k-th distance %.6f"
          % (1e3 * float(np.median(times)), ix[0, 0] + 1, dist[0, -1]))
    for rows in (10_000, ROWS):
        for algorithm in ("brute", "kd_tree"):
            times = []
            with threadpool_limits(limits=1):
                for _ in range(3):
                    t0 = time.perf_counter()
                    nn = NearestNeighbors(n_neighbors=K, algorithm=algorithm, n_jobs=1)
                    nn.fit(x[:rows])
                    dist, _ = nn.kneighbors(x[:rows])
                    means = dist.mean(axis=1)
                    times.append(time.perf_counter() - t0)
            print("scikit-learn %s, mean distance to %d nearest, %d rows: median %.1f ms, "
                  "mean of means %.9f" % (algorithm, K, rows, 1e3 * float(np.median(times)),
                                          float(means.mean())))


if __name__ == "__main__":
    main()
