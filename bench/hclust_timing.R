# R's side of bench_cluster's joining benchmarks: hclust on the Euclidean distances of n x m normal
# deviates, the distances made first and not counted.  Rscript bench/hclust_timing.R
for (size in list(c(5000, 20), c(20000, 10))) {
  set.seed(1)
  x <- matrix(rnorm(size[1] * size[2]), size[1], size[2])
  d <- dist(x)
  for (method in c("average", "ward.D2")) {
    t <- system.time(hclust(d, method))
    cat(sprintf("%d x %d %s: %.2f s user, %.2f s elapsed\n", size[1], size[2], method, t[["user.self"]], t[["elapsed"]]))
  }
}
