# scipy side of BM_remez255: the default lowpass bands (0..0.1 passband, 0.12..0.5 stopband of weight
# 5) at 255 taps, grid density 16 as the window uses. Run: python3 bench/remez_scipy.py
import time
from scipy.signal import remez

reps = 20
start = time.perf_counter()
for _ in range(reps):
    try:
        remez(255, [0, 0.1, 0.12, 0.5], [1, 0], weight=[1, 5], fs=1.0, grid_density=16, maxiter=80)
    except ValueError as e:
        print("scipy:", e)
        break
print("remez 255 taps: %.2f ms" % ((time.perf_counter() - start) / reps * 1000))
