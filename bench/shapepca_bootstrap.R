# The R side of bench_shapepca: prcomp() of 1000 resamples of 100 rows x 200 columns.
set.seed(1)
X <- matrix(rnorm(100 * 200), 100, 200)
X <- sweep(X, 2, 1:200, "+")
print(system.time(for (b in 1:1000) {
  p <- prcomp(X[sample.int(100, 100, replace = TRUE), ])
  s <- 100 * p$sdev^2 / sum(p$sdev^2)
}))
