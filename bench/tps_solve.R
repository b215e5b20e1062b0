# The R side of bench_tps: the spline system of 200 landmarks solved and its bending energy block
# decomposed, as one From shape's principal warps need.
set.seed(1)
k <- 200
r <- sqrt(runif(k)); a <- 2 * pi * runif(k)
P <- cbind(r * cos(a), r * sin(a))
D <- as.matrix(dist(P))^2
K <- ifelse(D > 0, 0.5 * D * log(D), 0)
L <- rbind(cbind(K, 1, P), cbind(rbind(1, t(P)), matrix(0, 3, 3)))
n <- 200
t <- system.time(for (i in 1:n) {
  Li <- solve(L)
  e <- eigen(Li[1:k, 1:k], symmetric = TRUE)
})
print(t / n)
