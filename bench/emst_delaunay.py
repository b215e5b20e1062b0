# scipy side of BM_computemst: the minimal spanning tree of uniform points in a 100 x 50 rectangle,
# over all pairs (squareform(pdist): time and memory grow as n^2, so 10^5 points are out of reach)
# for 10^3, 2,000 and 10^4 points, and over the Delaunay edges (the Euclidean tree lies in the
# triangulation) for 10^3, 10^4 and 10^5; best of 3 (one run for all pairs of 10^4).
# Run: OPENBLAS_NUM_THREADS=1 python3 bench/emst_delaunay.py
import time
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import minimum_spanning_tree
from scipy.spatial import Delaunay
from scipy.spatial.distance import pdist, squareform

rng = np.random.default_rng(2)


def points(n):
    return np.column_stack((100 * rng.random(n), 50 * rng.random(n)))


def alltree(p):
    return minimum_spanning_tree(squareform(pdist(p))).sum()


def delaunaytree(p):
    t = Delaunay(p).simplices
    a = np.concatenate((t[:, 0], t[:, 1], t[:, 2]))
    b = np.concatenate((t[:, 1], t[:, 2], t[:, 0]))
    # each edge once (coo_matrix would add up an edge shared by two triangles)
    a, b = np.unique(np.column_stack((np.minimum(a, b), np.maximum(a, b))), axis=0).T
    d = np.hypot(*(p[a] - p[b]).T)
    return minimum_spanning_tree(coo_matrix((d, (a, b)), shape=(len(p), len(p)))).sum()


for n, tree in ((1000, alltree), (2000, alltree), (10000, alltree), (1000, delaunaytree),
                (10000, delaunaytree), (100000, delaunaytree)):
    p = points(n)
    best = 1e9
    for _ in range(1 if tree is alltree and n > 2000 else 3):
        t = time.perf_counter()
        tree(p)
        best = min(best, time.perf_counter() - t)
    print(f"{tree.__name__} {n} points: {best * 1000:.1f} ms")
