# R's side of bench_reginterpol: approx(x, y, xout) on the same 10^5 points onto 10^5 evenly spaced
# positions over their range; the median of 20 runs in milliseconds.
k <- 1:100000
x <- k + 0.5 * sin(k)
y <- sin(k / 100) + cos(k / 7)
xout <- seq(x[1], by = (x[length(x)] - x[1]) / (length(x) - 1), length.out = length(x))
times <- replicate(20, system.time(approx(x, y, xout))[["elapsed"]])
cat(sprintf("approx: %.2f ms (median of 20)\n", 1000 * median(times)))
