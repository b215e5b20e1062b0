# R's side of bench_calibration's weighted-averaging and WA-PLS (one component) leave-one-out at
# 10^4 modern samples x 89 taxa: each fit without one sample made anew from the others, as an R
# transcription of the methods does it with matrix products: optima and tolerances as abundance-
# weighted means and standard deviations (tolerance 0 counted as the narrowest measured one),
# tolerance-weighted estimates deshrunk to the mean and spread of the observed values; WA-PLS's
# taxon scores from the centred values, the sample scores, and the weighted regression on them.
# The first `count` samples are left out in turn (all of them by default) and the time given for
# those and scaled to all.
#   LUMO_WA_EXPORT=/tmp/wa.txt build/bench_calibration --benchmark_filter=BM_waforeground
#   Rscript bench/wa_loo.R /tmp/wa.txt [count]
args <- commandArgs(trailingOnly = TRUE)
a <- as.matrix(read.table(args[1], sep = "\t"))
count <- if (length(args) > 1) as.integer(args[2]) else nrow(a)
env <- a[, 1]
Y <- a[, -1]
n <- nrow(Y)

wa_loo <- function(i) {
  Yt <- Y[-i, , drop = FALSE]
  e <- env[-i]
  C <- colSums(Yt)
  known <- C > 0
  u <- drop(crossprod(Yt, e)) / C
  tol <- sqrt(pmax(drop(crossprod(Yt, e^2)) / C - u^2, 0))
  tmin <- min(tol[known & tol > 0])
  w <- ifelse(known, 1 / ifelse(tol > 0, tol, tmin)^2, 0)
  u[!known] <- 0
  z <- drop(Yt %*% (w * u)) / drop(Yt %*% w)
  b1 <- sd(z) / sd(e)
  b0 <- mean(z) - b1 * mean(e)
  (sum(Y[i, ] * w * u) / sum(Y[i, ] * w) - b0) / b1
}

pls_loo <- function(i) {
  Yt <- Y[-i, , drop = FALSE]
  e <- env[-i]
  R <- rowSums(Yt)
  C <- colSums(Yt)
  m <- sum(e * R) / sum(R)
  ec <- e - m
  u <- ifelse(C > 0, drop(crossprod(Yt, ec)) / C, 0)
  r <- drop(Yt %*% u) / R
  b <- lm.wfit(cbind(1, r), ec, R / sum(R))$coefficients
  uhat <- b[1] + b[2] * u
  keep <- C > 0
  sum(Y[i, keep] * uhat[keep]) / sum(Y[i, keep]) + m
}

for (f in list(list("WA", wa_loo), list("WA-PLS", pls_loo))) {
  t <- system.time(r <- vapply(seq_len(count), f[[2]], 0))[["elapsed"]]
  cat(f[[1]], "leave one out:", count, "fits", t, "s; all", n, "fits", t * n / count, "s\n")
}
