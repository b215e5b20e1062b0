# R's side of bench_glm: glm(y ~ x, poisson) on 10^5 rows, x uniform on 0..10 and y Poisson with mean
# exp(0.2 x - 0.5), as bench_glm draws them (the data are not the same draws; the cost is).
set.seed(1)
n <- 1e5
x <- runif(n, 0, 10)
y <- rpois(n, exp(0.2 * x - 0.5))
t <- system.time(for (k in 1:10) glm(y ~ x, family = poisson))
cat(sprintf("glm poisson 10^5: %.1f ms per fit (user %.1f)\n", 100 * t[["elapsed"]], 100 * t[["user.self"]]))
