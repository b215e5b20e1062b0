# Independent calibration of radiocarbon dates on the project's IntCal20/Marine20 copies, for the
# radiocarbon benchmark and the expected figures of its tests: approx() of the curve and its error
# at every whole year of the window, dnorm(), cumulative sums for median and 2.5/97.5 % limits.
# Usage: Rscript bench/radiocarbon_calibrate.R [intcal20|marine20] age sigma [deltaR sigmaR] | --bench N
args <- commandArgs(TRUE)
here <- dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE)))
readcurve <- function(name) {
  t <- read.table(file.path(here, "..", "data", "calibration", paste0(name, ".txt")))
  t[nrow(t):1, ]  # oldest first
}
# Oldest crossing of radiocarbon age T, following the curve from its old end.
hcross <- function(cv, T) {
  n <- nrow(cv)
  i <- which(cv[2:n, 2] <= T)
  if (!length(i)) return(0)
  i <- i[1] + 1
  cv[i - 1, 1] + (cv[i - 1, 2] - T) * (cv[i, 1] - cv[i - 1, 1]) / (cv[i - 1, 2] - cv[i, 2])
}
calib <- function(cv, a, s0, R = 0, sR = 0) {
  y <- a - R; s <- sqrt(s0^2 + sR^2)
  u <- trunc(hcross(cv, y - 8 * s)); if (u < 300) u <- 0
  v <- trunc(hcross(cv, y + 8 * s))
  t <- u:v
  mu <- approx(cv[, 1], cv[, 2], xout = t)$y
  sc <- approx(cv[, 1], cv[, 3], xout = t)$y
  p <- dnorm(y, mu, sqrt(s^2 + sc^2))
  p[t > 54950 | t < 1] <- 0
  p <- p / max(p)
  cs <- cumsum(p); tot <- sum(p)
  c(mode = t[which.max(p)], median = t[which(cs >= tot / 2)[1]],
    low = t[which(cs >= 0.025 * tot)[1]], high = t[which(cs >= 0.975 * tot)[1]])
}
if (length(args) >= 2 && args[1] == "--bench") {
  cv <- readcurve("intcal20")
  n <- as.integer(args[2])
  tm <- system.time(for (k in 1:n) calib(cv, 20000, 100))
  cat(sprintf("R: %d dates of 20000 +/- 100: %.3f s\n", n, tm[["elapsed"]]))
} else {
  cv <- readcurve(args[1])
  num <- as.numeric(args[-1])
  print(do.call(calib, c(list(cv), as.list(num))))
}
