# The kriging that bench_gridding's BM_kriging times, in gstat: 500 uniform points on 1000 x 1000,
# an exponential model (scale 0.5, range 300, nugget 0.01), onto 100 x 100 nodes.
suppressMessages({library(sp); library(gstat)})
set.seed(3)
n <- 500
d <- data.frame(x = runif(n) * 1000, y = runif(n) * 1000)
d$res <- sin(d$x / 200) + cos(d$y / 300) + 0.1 * runif(n)
coordinates(d) <- ~x + y
g <- expand.grid(x = seq(0, 1000, length.out = 100), y = seq(0, 1000, length.out = 100))
coordinates(g) <- ~x + y
m <- vgm(0.5, "Exp", 300, 0.01)
t <- replicate(3, system.time(krige(res ~ 1, d, g, model = m, debug.level = 0))["elapsed"])
cat(sprintf("gstat krige, 500 points, 100 x 100 nodes: %.3f s (best of 3)\n", min(t)))
