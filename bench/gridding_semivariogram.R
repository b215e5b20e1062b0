# The semivariogram bins that bench_gridding's BM_semivariogrambins makes, in base R from the
# table of all pair distances (which is what limits it: 10^5 points would be a 40 GB table):
# 10^4 uniform points on 1000 x 1000, 10 bins of [(j - 1) maxd / 10, j maxd / 10).
set.seed(3)
n <- 10000
x <- runif(n) * 1000
y <- runif(n) * 1000
z <- sin(x / 200) + cos(y / 300) + 0.1 * runif(n)
bins <- function() {
  d <- as.vector(dist(cbind(x, y)))
  s <- as.vector(dist(z))^2 / 2
  maxd <- max(d)
  j <- floor(d / maxd * 10) + 1
  keep <- j <= 10
  list(d = tapply(d[keep], j[keep], mean), s = tapply(s[keep], j[keep], mean))
}
t <- replicate(3, system.time(b <- bins())["elapsed"])
cat(sprintf("base R dist + bins, 10^4 points: %.3f s (best of 3)\n", min(t)))
