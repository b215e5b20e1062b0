# Ripley's K of uniform random points with spatstat's isotropic edge correction, at the distances the
# window uses (100 steps up to half the shorter side of the 0.1 % widened bounding rectangle).
# Rscript bench/ripley_kest.R 5000 [envelope]
suppressMessages(library(spatstat))
n <- as.integer(commandArgs(TRUE)[1])
set.seed(2)
x <- 100 * runif(n); y <- 50 * runif(n)
cx <- (min(x) + max(x)) / 2; cy <- (min(y) + max(y)) / 2
hx <- (max(x) - min(x)) / 2 * 1.001; hy <- (max(y) - min(y)) / 2 * 1.001
W <- owin(c(cx - hx, cx + hx), c(cy - hy, cy + hy))
r <- c(0, (1:100) * min(2 * hx, 2 * hy) / 2 / 100)
X <- ppp(x, y, window = W)
one <- system.time(K <- Kest(X, r = r, correction = "isotropic"))[["elapsed"]]
cat(sprintf("Kest of %d points: %.3f s\n", n, one))
if (length(commandArgs(TRUE)) > 1) {
env <- system.time(E <- envelope(X, Kest, nsim = 400, r = r, correction = "isotropic",
                                 verbose = FALSE))[["elapsed"]]
cat(sprintf("envelope of 400 simulations: %.3f s\n", env))
}
