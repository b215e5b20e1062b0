# The generated community tables of the non-metric MDS checks, and vegan's side of them.
# Tables (numpy 1.24, made once and kept in tests/data/nmds_community{20,200,1000}.txt):
#   for n in (20, 200, 1000): rng = np.random.default_rng(n)
#   xy = rng.uniform(0, 10, (n, 2)); opt = rng.uniform(-2, 12, (30, 2))
#   mu = 20 * exp(-|xy - opt|^2 / (2 * 3^2)); counts = rng.poisson(mu)
# The columns are x, y, the 30 species, then vegan's points (vegan1, vegan2) from below.
# vegan 2.6-4 gave: stress 0.0473892 (20 sites, 0.8 s), 0.0611473 (200, 8.8 s), 0.0804718 (1,000,
# 194 s for its 20 tries on this machine).
suppressMessages(library(vegan))
for (n in c(20, 200, 1000)) {
  t <- read.table(sprintf("tests/data/nmds_community%d.txt", n), skip = 2)
  x <- as.matrix(t[, 4:33])
  d <- vegdist(x, "bray")
  set.seed(1)
  t0 <- proc.time()[["elapsed"]]
  m <- metaMDS(d, k = 2, trymax = 50, trace = 0)
  cat(n, "sites: stress", format(m$stress, digits = 6), "in", proc.time()[["elapsed"]] - t0, "s\n")
}
