# R's loess fit (for reference) on the points of bench_lowess.cpp's curve(): Rscript bench/lowess_loess.R
for (n in c(1000, 10000)) {
  i <- 1:n
  x <- i * 0.01
  y <- sin(x) + 0.2 * sin(37 * i)
  t <- system.time(for (k in 1:5) m <- loess(y ~ x))
  cat(n, "points:", t[["elapsed"]] / 5, "s elapsed,", t[["user.self"]] / 5, "s user per fit\n")
}

# The work of "Optimize smoothing" done with R's lowess (one core): 81 factors x 5 folds, each
# training set of four fifths of the points smoothed with iter = 2, delta = 0.
for (n in c(1000, 10000)) {
  i <- 1:n
  x <- i * 0.01
  y <- sin(x) + 0.2 * sin(37 * i)
  set.seed(2)
  fold <- sample(rep(1:5, length.out = n))
  t <- system.time(for (f in seq(0.15, 0.95, by = 0.01)) for (k in 1:5) {
    train <- fold != k
    m <- lowess(x[train], y[train], f = f, iter = 2, delta = 0)
  })
  cat(n, "points, 405 lowess smooths:", t[["elapsed"]], "s elapsed,", t[["user.self"]], "s user\n")
}
