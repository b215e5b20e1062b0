# The force-directed network layout written out plainly over all ordered pairs of nodes, for the
# expected positions of tests/numlib/test_networklayout.cpp: /usr/bin/python3 network_frlayout.py
import math


def secondgenerator(seed):
    while True:
        seed = (seed * 134775813 + 1) % 2**32
        yield seed / 4294967296.0


def layout(carr, cutoff, seed):
    M = len(carr)
    draw = secondgenerator(seed)
    px, py = [0.0] * M, [0.0] * M
    for i in range(M):
        px[i] = next(draw) - 0.5
        py[i] = next(draw) - 0.5
    k = math.sqrt(100 / M)
    t = 0.5
    for it in range(1, 201):
        dx, dy = [0.0] * M, [0.0] * M
        for v in range(M):
            for u in range(M):
                if u == v:
                    continue
                ex, ey = px[v] - px[u], py[v] - py[u]
                d = math.sqrt(ex * ex + ey * ey)
                if d == 0 or d > 10 / math.sqrt(M):
                    continue
                # fr(d) delta/d = 0.5 k^2 delta/d^2
                s = 0.5 * k * k / (ex * ex + ey * ey)
                dx[v] += s * ex
                dy[v] += s * ey
        if it % 5 != 0:
            for v in range(M):
                for u in range(v):
                    if carr[v][u] >= cutoff:
                        ex, ey = px[v] - px[u], py[v] - py[u]
                        # fa(d) delta/d = (0.5/k) d delta
                        s = (0.5 / k) * math.sqrt(ex * ex + ey * ey)
                        dx[v] -= s * ex
                        dy[v] -= s * ey
                        dx[u] += s * ex
                        dy[u] += s * ey
        for v in range(M):
            D = math.sqrt(dx[v] * dx[v] + dy[v] * dy[v])
            if D <= t:
                px[v] += dx[v]
                py[v] += dy[v]
            else:
                px[v] += dx[v] * t / D
                py[v] += dy[v] * t / D
            px[v] = min(5, max(-5, px[v]))
            py[v] = min(5, max(-5, py[v]))
        t *= 0.99

    def spread(a):
        lo, hi = min(a), max(a)
        return [2 * (x - lo) / (hi - lo) - 1 for x in a]

    return spread(px), spread(py)


six = [[100, 80, 20, 55, 10, 60],
       [80, 100, 70, 30, 45, 5],
       [20, 70, 100, 90, 50, 15],
       [55, 30, 90, 100, 25, 65],
       [10, 45, 50, 25, 100, 75],
       [60, 5, 15, 65, 75, 100]]
thirty = [[100 if i == j else ((i + j) * 37 + i * j * 11) % 101 for j in range(1, 31)] for i in range(1, 31)]
for carr, cutoff, seed in ((six, 50, 12345), (thirty, 60, 777)):
    x, y = layout(carr, cutoff, seed)
    print("x", ", ".join("%.12f" % v for v in x))
    print("y", ", ".join("%.12f" % v for v in y))
