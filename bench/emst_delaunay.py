# scipy side of BM_computemst: the minimal spanning tree of uniform points in a 100 x 50 rectangle,
# all pairs (squareform(pdist)) for 2,000 points and the Delaunay edges for 10^5 (the Euclidean tree
# lies in the triangulation), best of 3. Run: OPENBLAS_NUM_THREADS=1 python3 bench/emst_delaunay.py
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


for n, tree in ((2000, alltree), (100000, delaunaytree)):
    p = points(n)
    best = 1e9
    for _ in range(3):
        t = time.perf_counter()
        tree(p)
        best = min(best, time.perf_counter() - t)
    print(f"{n} points: {best * 1000:.1f} ms")
