# R's cross-validated smoothing spline on the points of bench_smoothspline.cpp's curve():
# Rscript bench/smoothspline_cv.R
for (n in c(1000, 10000)) {
  i <- 1:n
  x <- i * 0.01
  y <- sin(x) + 0.05 * sin(37 * i)
  t <- system.time(for (k in 1:5) s <- smooth.spline(x, y, cv = TRUE))
  cat(n, "points:", t[["elapsed"]] / 5, "s elapsed,", t[["user.self"]] / 5, "s user per fit\n")
}
