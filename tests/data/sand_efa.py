# Reference numbers for the elliptic Fourier tests, from the method's formulas at full precision
# (2 pi exact): Kuhl-Giardina coefficients of each closed outline, divided by the semi-major axis of
# the first-harmonic ellipse (the largest singular value of [[a1, b1], [c1, d1]]); then the PCA of
# the coefficients and the common allometric component on ln size. Run: python3 sand_efa.py
import numpy as np

rows = [l.rstrip("\n").split("\t") for l in open(__file__.replace("sand_efa.py", "sand.txt"))][1:]
groups = np.array([r[0] for r in rows])
xy = np.array([[float(v) for v in r[1:]] for r in rows])


def efa(x, y, nh):
    dx, dy = np.roll(x, -1) - x, np.roll(y, -1) - y
    dt = np.hypot(dx, dy)
    t = np.concatenate([[0], np.cumsum(dt)])
    T = t[-1]
    coef = []
    for k in range(1, nh + 1):
        c = T / (2 * k * k * np.pi ** 2)
        dcos = np.cos(2 * np.pi * k * t[1:] / T) - np.cos(2 * np.pi * k * t[:-1] / T)
        dsin = np.sin(2 * np.pi * k * t[1:] / T) - np.sin(2 * np.pi * k * t[:-1] / T)
        coef.append([c * np.sum(dx / dt * dcos), c * np.sum(dx / dt * dsin),
                     c * np.sum(dy / dt * dcos), c * np.sum(dy / dt * dsin)])
    coef = np.array(coef)
    E = np.linalg.svd(coef[0].reshape(2, 2), compute_uv=False)[0]
    return coef / E, E


def matrix(nh):
    out = [efa(r[0::2], r[1::2], nh) for r in xy]
    return np.array([c.ravel() for c, _ in out]), np.array([E for _, E in out])


np.set_printoptions(precision=9, linewidth=150)
c30, E30 = matrix(30)
print("row 1 size", E30[0], "harmonic 1", c30[0, :4])
print("max |harmonic 2..30| row 1", np.abs(c30[0, 4:]).max())

C, E = matrix(20)
Z = C - C.mean(axis=0)
w = np.linalg.svd(Z, compute_uv=False)
ev = w ** 2 / (len(C) - 1)
print("PCA eigenvalues", ev[:3], "percent", 100 * ev[:3] / ev[:len(C) - 1].sum())

X = C.copy()
for g in set(groups):
    X[groups == g] -= C[groups == g].mean(axis=0)
X -= X.mean(axis=0)
sv = np.log(E)
a = X.T @ sv / (sv @ sv)
a /= np.linalg.norm(a)
R = X - np.outer(X @ a, a)
R -= R.mean(axis=0)
w = np.linalg.svd(R, compute_uv=False)
d = w ** 2 / (len(C) - 1)
numcomp = min(C.shape[1], len(C) - 1)
print("CAC first loadings", a[:4])
print("RSC eigenvalues", d[:3], "percent", 100 * d[:3] / d[:numcomp - 1].sum())
