# The independent figure for bench_fastlts's fastltsresampled: robustbase's ltsReg (FAST-LTS, the
# same defaults: h = floor((n + p + 1) / 2), 500 starts, partition above 600 rows) on resamples of
# 1000 points of y = 2x + 1 + noise with every fifth row shifted by +30.
# Run: Rscript bench/fastlts_bootstrap.R [resamples]
suppressMessages(library(robustbase))
args <- commandArgs(trailingOnly = TRUE)
B <- if (length(args)) as.integer(args[1]) else 200
set.seed(12345)
n <- 1000
x <- 10 * runif(n)
y <- 2 * x + 1 + (rowSums(matrix(runif(12 * n), n)) - 6) + ifelse(seq_len(n) %% 5 == 0, 30, 0)
t <- system.time(for (b in seq_len(B)) {
  i <- sample.int(n, n, replace = TRUE)
  ltsReg(x[i], y[i], alpha = 0.5, mcd = FALSE)
})
cat(sprintf("ltsReg on %d resamples of %d points: %.1f ms per fit (user CPU)\n", B, n,
            1000 * t[["user.self"]] / B))
