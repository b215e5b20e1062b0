# The independent figures for bench_pca and for the whole PCA command on a 10,000 x 100 block:
# writing the block as a tab-separated file, then read.delim plus prcomp (the SVD of the centred
# block), user CPU; and dist() on 2,000 x 50 for bench_distances' Euclidean case.
# Run: Rscript bench/pca_prcomp.R
set.seed(1)
n <- 10000; m <- 100
x <- matrix(rnorm(n * m), n) + outer(1:n, 1:m) * 0.01 / n
f <- tempfile(fileext = ".txt")
write.table(x, f, sep = "\t", quote = FALSE)
t <- system.time({ d <- read.delim(f); p <- prcomp(d) })
cat(sprintf("read.delim + prcomp, %d x %d: %.2f s user, %.2f s elapsed\n", n, m, t[["user.self"]], t[["elapsed"]]))
t <- system.time(prcomp(x))
cat(sprintf("prcomp alone: %.2f s user\n", t[["user.self"]]))
y <- matrix(runif(2000 * 50), 2000)
t <- system.time(for (i in 1:5) dist(y))
cat(sprintf("dist, 2000 x 50: %.1f ms user per call\n", 1000 * t[["user.self"]] / 5))
