# scipy's side of bench_correlogram: the same 2,000 x 5 series, negated Euclidean distances by pdist,
# the mean similarity by lag and the cosine spectrum of the centred correlogram (scipy has no
# scalogram of this kind). Best of three runs each.
#   OPENBLAS_NUM_THREADS=1 python3 bench/mantel_correlogram.py
import math, time
import numpy as np
from scipy.spatial.distance import pdist, squareform

rows, cols = 2000, 5
i = np.arange(1, rows + 1)[:, None]
j = np.arange(1, cols + 1)[None, :]
data = np.sin(0.013 * i * j) + 0.1 * ((i * 7919 + j * 104729) % 97) / 97.0
K = rows // 2 + 1


def similarity():
    return -squareform(pdist(data))


def correlogram_and_spectrum(S):
    r = np.array([np.diagonal(S, -k).mean() for k in range(K)])
    c = r - r.mean()
    return np.abs(np.cos(np.pi * np.outer(np.arange(K - 1), np.arange(K)) / K) @ c) / K


def best(f, *args):
    b = math.inf
    for _ in range(3):
        t = time.perf_counter()
        f(*args)
        b = min(b, time.perf_counter() - t)
    return b * 1000


S = similarity()
print(f"similarity {best(similarity):.1f} ms, correlogram and spectrum {best(correlogram_and_spectrum, S):.1f} ms")
