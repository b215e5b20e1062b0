# R's side of bench_parsimony: phangorn scores every unrooted tree of the 9-taxon bench set
# (135,135 trees, Fitch); run with Rscript bench/parsimony_alltrees.R.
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
m <- benchset(9)
data <- phyDat(m, type = "USER", levels = 0:31)
trees <- allTrees(9, tip.label = rownames(m))
t <- system.time(lengths <- parsimony(trees, data, method = "fitch"))
print(table(lengths)[1:6])
cat("all trees of 9 taxa scored in", t[["elapsed"]], "s elapsed,", t[["user.self"]], "s CPU\n")
