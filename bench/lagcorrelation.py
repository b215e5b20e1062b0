# numpy/scipy side of BM_autocorrelation and BM_crosscorrelation: the same 10^5-value series (every
# 50th missing), lagged sums by scipy.signal.fftconvolve, every lag up to half the length, the
# segment means over present values as the windows take them. Run: python3 bench/lagcorrelation.py
import time
import numpy as np
from scipy.signal import fftconvolve

n = 100000
m = np.arange(1, n + 1)


def series(phase):
    y = np.sin(0.001 * m + phase) + 0.5 * np.sin(0.37 * m * (1 + phase))
    here = (m % 50 != 0).astype(float)
    return np.where(here > 0, y, 0.0), here


def lagged(f, g, maxlag):
    # c[k] = sum f[j] g[j + k], k = 0 .. maxlag - 1
    full = fftconvolve(f[::-1], g)
    return full[len(f) - 1 : len(f) - 1 + maxlag]


def autocorr(u, here, rn):
    c = u[here > 0].mean()
    u = np.where(here > 0, u - c, 0.0)
    uu, up, pu, pp = lagged(u, u, rn), lagged(u, here, rn), lagged(here, u, rn), lagged(here, here, rn)
    cnt, s, q = (np.concatenate(([0], np.cumsum(v))) for v in (here, u, u * u))
    k = np.arange(rn)
    e = n - k
    na, nb = cnt[e], cnt[n] - cnt[k]
    sa, sb, qa, qb = s[e], s[n] - s[k], q[e], q[n] - q[k]
    ya, yb = sa / na, sb / nb
    sxx, syy = qa - sa * ya, qb - sb * yb
    sxy = uu - yb * up - ya * pu + np.round(pp) * ya * yb
    return sxy / np.sqrt(sxx * syy)


def crosscorr(x, q1, w, q2, rn):
    x = np.where(q1 > 0, x - x[q1 > 0].mean(), 0.0)
    w = np.where(q2 > 0, w - w[q2 > 0].mean(), 0.0)
    def both(f, g):  # lags -rn .. rn of sum f[j] g[j + k]
        full = fftconvolve(f[::-1], g)
        return full[len(f) - 1 - rn : len(f) + rn]
    cnt, sx, sy = np.round(both(q2, q1)), both(q2, x), both(w, q1)
    qx, qy, sxy = both(q2, x * x), both(w * w, q1), both(w, x)
    r = (sxy - sx * sy / cnt) / np.sqrt((qx - sx * sx / cnt) * (qy - sy * sy / cnt))
    return r


best = [1e9, 1e9]
for _ in range(3):
    u, here = series(0)
    t = time.perf_counter()
    autocorr(u, here, n // 2)
    best[0] = min(best[0], time.perf_counter() - t)
    x, q1 = series(0)
    w, q2 = series(0.3)
    t = time.perf_counter()
    crosscorr(x, q1, w, q2, n // 2)
    best[1] = min(best[1], time.perf_counter() - t)
print(f"autocorrelation numpy {best[0] * 1000:.1f} ms, cross correlation numpy {best[1] * 1000:.1f} ms")
