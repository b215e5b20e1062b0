# R's loess fit (for reference) on the points of bench_lowess.cpp's curve(): Rscript bench/lowess_loess.R
for (n in c(1000, 10000)) {
  i <- 1:n
  x <- i * 0.01
  y <- sin(x) + 0.2 * sin(37 * i)
  t <- system.time(for (k in 1:5) m <- loess(y ~ x))
  cat(n, "points:", t[["elapsed"]] / 5, "s elapsed,", t[["user.self"]] / 5, "s user per fit\n")
}
