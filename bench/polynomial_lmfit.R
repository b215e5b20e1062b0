# The independent figure for bench_polynomial's BM_polybootstrap: R's lm.fit on the standardised
# order-5 design of 10,000 resampled pairs (the same quintic points), 1999 times.
# Run: Rscript bench/polynomial_lmfit.R
n <- 10000
i <- seq_len(n)
x <- 10 * (i - 1) / (n - 1)
y <- 1 + 2 * x - 0.5 * x^2 + 0.03 * x^5 / 100 + 3 * sin(7 * i)
set.seed(12345)
t <- system.time(for (b in 1:1999) {
  k <- sample.int(n, n, replace = TRUE)
  xs <- x[k]
  ts <- (xs - mean(xs)) / sd(xs)
  X <- outer(ts, 0:5, `^`)
  lm.fit(X, y[k] - mean(y[k]))
})
cat(sprintf("lm.fit on 1999 resamples of %d points, order 5: %.2f s elapsed, %.2f s user CPU\n", n,
            t[["elapsed"]], t[["user.self"]]))
