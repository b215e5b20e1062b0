# R's side of bench_pointsimulation's correlation length benchmarks: the mean of all pair distances
# of n uniform points in a 100 x 50 rectangle and their counts in 100 bins up to half the diagonal,
# for one pattern and for 999 simulated ones as the window's envelope needs (dist, mean, tabulate).
# Rscript bench/corrlength_dist.R 3000
n <- as.integer(commandArgs(TRUE)[1])
set.seed(2)
D <- sqrt(100^2 + 50^2) / 2
counts <- function(x, y) {
  d <- dist(cbind(x, y))
  b <- trunc(100 * d / D + 1)
  list(mean = mean(d), counts = tabulate(b[b <= 100], 100))
}
x <- 100 * runif(n); y <- 50 * runif(n)
one <- system.time(counts(x, y))[["elapsed"]]
cat(sprintf("one pattern of %d points: %.3f s\n", n, one))
all <- system.time(for (s in 1:999) counts(100 * runif(n), 50 * runif(n)))[["elapsed"]]
cat(sprintf("999 simulations: %.1f s\n", all))
