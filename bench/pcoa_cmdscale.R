# The independent figures for bench_ordination's BM_pcoa and bench_pca's BM_pcalarge: cmdscale
# (classical scaling: dist, double centring, eigen of the n x n matrix, all vectors) on n normal
# points in 10 dimensions, and prcomp of a 10^5 x 100 block, user CPU and elapsed time, with the
# BLAS and LAPACK R is linked to here.
# Run: Rscript bench/pcoa_cmdscale.R
set.seed(1)
for (n in c(500, 2000, 4000)) {
  x <- matrix(rnorm(n * 10), n)
  t <- system.time(cmdscale(dist(x), k = n - 1, eig = TRUE))
  cat(sprintf("cmdscale, n = %d: %.2f s user, %.2f s elapsed\n", n, t[["user.self"]], t[["elapsed"]]))
}
n <- 100000; m <- 100
x <- matrix(rnorm(n * m), n) + outer(1:n, 1:m) * 0.01 / n
t <- system.time(p <- prcomp(x, scale. = FALSE))
cat(sprintf("prcomp, %d x %d: %.2f s user, %.2f s elapsed\n", n, m, t[["user.self"]], t[["elapsed"]]))
t <- system.time(cor(x))
cat(sprintf("cor, %d x %d: %.2f s user, %.2f s elapsed\n", n, m, t[["user.self"]], t[["elapsed"]]))
cat(sprintf("max RSS reported by gc: %.0f MB\n", sum(gc()[, 6])))
