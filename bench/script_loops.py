# The loops of bench_script.cpp in CPython, in processor time as the benchmark's CPU column (best
# of three), at module level as a script's own variables are, and inside a function, where
# CPython's variables are fastest.
import time

N = 10000000


def best(f):
    times = []
    for _ in range(3):
        t = time.process_time()
        f()
        times.append(time.process_time() - t)
    return min(times) * 1000


def twostatement():
    s = 0
    j = 0
    for i in range(1, N + 1):
        s = s + i
        j = j + 2


def mixed():
    b = 0
    for i in range(1, N + 1):
        a = i % 7
        b = b + a * 2


def whileloop():
    i = 0
    while i < N:
        i = i + 1
        x = i * 0.5


def appends():
    x = ''
    for i in range(1, 1000001):
        x = x + 'x'


module = {
    "twostatement": "s = 0\nj = 0\nfor i in range(1, N + 1):\n    s = s + i\n    j = j + 2\n",
    "mixed": "b = 0\nfor i in range(1, N + 1):\n    a = i % 7\n    b = b + a * 2\n",
    "whileloop": "i = 0\nwhile i < N:\n    i = i + 1\n    x = i * 0.5\n",
}

for name, f in [("twostatement", twostatement), ("mixed", mixed), ("whileloop", whileloop)]:
    code = compile(module[name], name, "exec")
    print(f"{name:14s} function {best(f):8.0f} ms   module level {best(lambda: exec(code, {'N': N})):8.0f} ms")
# At module level the same appends copy the text each time (tens of seconds); only the function's.
print(f"appends        function {best(appends):8.0f} ms")
