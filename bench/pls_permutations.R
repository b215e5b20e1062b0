# The 999 permutation rounds of bench_twoblock's two-block PLS test in R, on data of the same shape
# (1,000 rows, two blocks of 50 normal variables): Rscript bench/pls_permutations.R
set.seed(1)
M <- 1000
X1 <- scale(matrix(rnorm(M * 50), M), scale = FALSE)
X2 <- scale(matrix(rnorm(M * 50), M), scale = FALSE)
t <- system.time(for (i in 1:999) svd(crossprod(X1[sample(M), ], X2) / (M - 1)))
cat("R, 999 rounds:", t[["elapsed"]], "s\n")
