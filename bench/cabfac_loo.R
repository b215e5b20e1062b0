# R's side of bench_calibration's CABFAC "Leave one out": for each of the 200 samples, the other
# rows scaled to unit length, the eigenvectors of their cross-product, the scores on the first 4,
# and the least-squares fit of the environment on those scores, their squares and cross-products;
# then the left-out sample predicted. The varimax rotation is left out: the full quadratic in the
# scores spans the same space under any rotation, so the fitted values do not depend on it.
#   LUMO_CABFAC_EXPORT=/tmp/cabfac.txt build/bench_calibration --benchmark_filter=cabfac
#   Rscript bench/cabfac_loo.R /tmp/cabfac.txt
args <- commandArgs(trailingOnly = TRUE)
a <- as.matrix(read.table(args[1], sep = "\t"))
env <- a[, 1]
x <- a[, -1]
k <- 4
design <- function(g) {
  cols <- list(rep(1, nrow(g)))
  for (i in 1:k) cols[[length(cols) + 1]] <- g[, i]
  for (i in 1:k) for (j in i:k) cols[[length(cols) + 1]] <- g[, i] * g[, j]
  do.call(cbind, cols)
}
loo <- function() {
  xs <- x / sqrt(rowSums(x^2))
  recon <- numeric(nrow(x))
  for (s in seq_len(nrow(x))) {
    tr <- xs[-s, , drop = FALSE]
    u <- eigen(crossprod(tr), symmetric = TRUE)$vectors[, 1:k]
    fit <- lm.fit(design(tr %*% u), env[-s])
    recon[s] <- sum(design(xs[s, , drop = FALSE] %*% u) * fit$coefficients)
  }
  recon
}
for (i in 1:6) cat("leave one out:", system.time(r <- loo())[["elapsed"]], "s\n")
cat("R2:", cor(r, env)^2, "\n")
