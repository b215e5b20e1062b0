# R's side of the bootstrap benchmarks of bench_parsimony: phangorn's bootstrap.phyDat with 100
# replicates, branch and bound (bab) on the 10-taxon bench set and an NNI search (optim.parsimony
# from a random addition tree) on the 30-taxon bench set; run with Rscript bench/parsimony_bootstrap.R.
library(phangorn)
benchset <- function(n) {
  m <- matrix(0L, n, 30)
  s <- 1
  for (i in 1:n) for (j in 1:30) {
    s <- (16807 * s) %% 2147483647
    u <- s / 2147483647
    m[i, j] <- if (u < 0.15) floor(4 * u / 0.15) else if (i <= 2 + (j %% (n - 3))) 1 else 0
  }
  rownames(m) <- paste0("t", 1:n)
  m
}
set.seed(0)
d10 <- phyDat(benchset(10), type = "USER", levels = 0:31)
t <- system.time(b <- bootstrap.phyDat(d10, bab, bs = 100, multicore = FALSE))
cat("100 branch-and-bound replicates, 10 taxa:", t[["elapsed"]], "s elapsed\n")
d30 <- phyDat(benchset(30), type = "USER", levels = 0:31)
nni <- function(x) optim.parsimony(random.addition(x), x, rearrangements = "NNI", trace = 0)
t <- system.time(b <- bootstrap.phyDat(d30, nni, bs = 100, multicore = FALSE))
cat("100 NNI replicates, 30 taxa (one addition sequence each):", t[["elapsed"]], "s elapsed\n")
