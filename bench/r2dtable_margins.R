# R's r2dtable alone on the margins of BM_permutation2x300x90000: two Zipf samples of 300 taxa
# and 90,000 individuals (shifts 0 and 5), 9999 tables. Rscript bench/r2dtable_margins.R
zipf <- function(taxa, total, shift) {
  h <- sum(1 / (1:taxa + shift))
  n <- floor(total / ((1:taxa + shift) * h))
  n[1] <- n[1] + total - sum(n)
  n
}
a <- zipf(300, 90000, 0); b <- zipf(300, 90000, 5)
set.seed(1)
t <- system.time(r2dtable(9999, a + b, c(sum(a), sum(b))))
cat("r2dtable 9999:", t[["elapsed"]], "s elapsed,", t[["user.self"]], "s user\n")
