# R's side of bench_classify's neighbour benchmarks on the same rows (normaldeviates.h: Box-Muller from
# the minimal standard generator, row by row): dbscan::dbscan with eps 1.5 and minPts 20 and
# dbscan::kNNdist(k = 18) (our k-distance counts the row itself first) on 100,000 x 10 (its k-d tree, Euclidean), and the k-nearest-neighbour
# leave-one-out pass with k = 5 by FNN::knn.cv (k-d tree, plain vote) on 100,000 x 5 with groups
# 1, 2, 3, 1, ... shifted by g / 2.  Rscript bench/dbscan_knn.R
normaldata <- function(n, m) {
  u <- numeric(2 * n * m)
  s <- 1
  for (i in seq_along(u)) {
    s <- (16807 * s) %% 2147483647
    u[i] <- s / 2147483647
  }
  u1 <- u[c(TRUE, FALSE)]
  u2 <- u[c(FALSE, TRUE)]
  matrix(sqrt(-2 * log(u1)) * cos(2 * pi * u2), n, m, byrow = TRUE)
}
report <- function(what, t) {
  cat(sprintf("%s: %.2f s user, %.2f s elapsed\n", what, t[["user.self"]], t[["elapsed"]]))
}

y <- normaldata(100000, 10)
t <- system.time({
  r <- dbscan::dbscan(y, eps = 1.5, minPts = 20)
  k <- dbscan::kNNdist(y, k = 18)
})
report(sprintf("dbscan 100000 x 10 (%d clusters, %d noise) with kNNdist", max(r$cluster), sum(r$cluster == 0)), t)

x <- normaldata(100000, 5)
g <- (seq_len(100000) - 1) %% 3 + 1
x <- x + g / 2
t <- system.time(cl <- FNN::knn.cv(x, factor(g), k = 5))
report(sprintf("knn.cv 100000 x 5 k = 5 (%d correct)", sum(as.integer(as.character(cl)) == g)), t)
