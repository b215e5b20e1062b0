# R's side of bench_multiregress: lm on 100,000 x 100 (one dependent), and the multivariate lm of 10
# dependents on 40 independents over 10,000 rows with a Wilks test per independent variable.
set.seed(11)
lean <- function(rows, cols) {
  a <- matrix(runif(rows * cols) - 0.5, rows, cols)
  for (c in (cols - 1):1) a[, c] <- a[, c] + 0.3 * a[, c + 1]
  a
}
a <- lean(100000, 100)
y <- a[, 1]; X <- a[, -1]
print(system.time(for (k in 1:3) summary(lm(y ~ X)))[["elapsed"]] / 3)
b <- lean(10000, 50)
Y <- b[, 1:10]; X <- b[, 11:50]
print(system.time({
  full <- lm(Y ~ X)
  for (j in 1:40) anova(full, lm(Y ~ X[, -j]), test = "Wilks")
})[["elapsed"]])
