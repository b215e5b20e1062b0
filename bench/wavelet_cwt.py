# scipy's side of bench_wavelet's transform: the same 16,384 values, scipy.signal.cwt with the
# Morlet wavelet morlet2 (w = 6) at the 192 scales 2 * 2^((j-1)/16) our window uses.
#   OPENBLAS_NUM_THREADS=1 python3 bench/wavelet_cwt.py
import math, time
import numpy as np
import scipy.signal as sig

n = 16384
i = np.arange(n)
x = np.sin(2 * np.pi * i / 32) + 0.5 * np.sin(2 * np.pi * i / 300) + np.fmod(i * 0.6180339887, 1.0) - 0.5
widths = 2 * 2 ** (np.arange(192) / 16)
best = math.inf
for _ in range(3):
    t = time.perf_counter()
    sig.cwt(x, sig.morlet2, widths, w=6)
    best = min(best, time.perf_counter() - t)
print(f"cwt of {n} values on {len(widths)} scales: {best * 1000:.0f} ms")
