# scipy's side of bench_ternary's gridded map: the same compositions (fractional parts of multiples
# of three irrational numbers), a linear radial basis with a degree-1 polynomial fitted and then
# evaluated at the 69 x 80 nodes of the triangle's box. Run with one BLAS thread:
#   OPENBLAS_NUM_THREADS=1 python3 bench/ternary_rbf.py
import math, time
import numpy as np
from scipy.interpolate import RBFInterpolator

h = math.sqrt(3) / 2

def points(n):
    i = np.arange(1, n + 1)
    p = np.fmod(i * 0.7548776662, 1.0) + 0.01
    q = np.fmod(i * 0.5698402910, 1.0) + 0.01
    r = np.fmod(i * 0.4142135624, 1.0) + 0.01
    s = p + q + r
    v = np.sin(7 * p / s) + r / s
    return np.column_stack(((0.5 * p + r) / s, h * p / s)), v

gx, gy = np.meshgrid(np.linspace(0, 1, 80), np.linspace(h, 0, 69))
nodes = np.column_stack((gx.ravel(), gy.ravel()))
for n in (500, 2000):
    xy, z = points(n)
    best = math.inf
    for _ in range(3 if n == 2000 else 10):
        t = time.perf_counter()
        RBFInterpolator(xy, z, kernel="linear", degree=1)(nodes)
        best = min(best, time.perf_counter() - t)
    print(f"{n} points: {best * 1000:.1f} ms")
