# The modern analog technique on tests/data/calibration.txt in plain R, written from the method's
# steps and nothing of ours: taxon proportions, the squared chord and Bray-Curtis dissimilarities,
# the default threshold (the sorted modern pairs at position trunc(0.1 * pairs), at full
# precision), the analogues within it, the equal, inverse-dissimilarity and inverse-rank means
# with and without the jump method, each modern sample left out in turn, RMSEP and r^2.
#   Rscript tests/data/mat_analogues.R
# The expected numbers of tests/analyses/test_mat.cpp come from its output.
tab <- read.table(file.path(dirname(sub("--file=", "", grep("--file=", commandArgs(), value = TRUE))),
                            "calibration.txt"),
                  sep = "\t", skip = 1, header = TRUE, row.names = 1, na.strings = "")
counts <- as.matrix(tab[, -1])
modern <- 1:20
env <- tab$Temp[modern]

proportions <- function(x) x / rowSums(x, na.rm = TRUE)

# A taxon counts where both values are present; all but Bray-Curtis scale by ntax / n.
dissimilarity <- function(a, b, measure) {
  ok <- !is.na(a) & !is.na(b)
  a <- a[ok]
  b <- b[ok]
  scale <- length(ok) / sum(ok)
  switch(measure,
         chord = scale * sum((sqrt(a) - sqrt(b))^2),
         bray = min(1, if (sum(a + b) == 0) 0 else sum(abs(a - b)) / sum(a + b)))
}
dissimilarities <- function(p1, p2, measure)
  outer(seq_len(nrow(p1)), seq_len(nrow(p2)),
        Vectorize(function(i, j) dissimilarity(p1[i, ], p2[j, ], measure)))

defaultthreshold <- function(moddist) {
  pairs <- sort(moddist[lower.tri(moddist)])
  pairs[max(1, trunc(0.1 * length(pairs)))]
}

estimate <- function(d, modenv, threshold, weighting, nretain, jump, leaveout) {
  o <- order(d)
  d <- d[o]
  v <- modenv[o]
  if (leaveout) {
    d <- d[-1]
    v <- v[-1]
  }
  if ((d[1] == 0 && weighting != "equal") || d[1] > threshold) return(v[1])
  sum <- 0
  total <- 0
  for (i in seq_len(min(nretain, length(d)))) {
    if (d[i] > threshold) next
    w <- switch(weighting, equal = 1, invdist = 1 / d[i], invrank = 1 / i)
    sum <- sum + w * v[i]
    total <- total + w
    if (jump && i >= 2) {
      level <- if (d[i - 1] == 0) 100 else (d[i] / d[i - 1] - 1) * 100
      if (level >= 0) break  # jump level 0
    }
  }
  sum / total
}

mat <- function(counts, measure, weighting = "equal", jump = FALSE, nretain = 5, threshold = NULL) {
  p <- proportions(counts)
  pm <- p[modern, , drop = FALSE]
  pp <- p[-modern, , drop = FALSE]
  moddist <- dissimilarities(pm, pm, measure)
  crossdist <- dissimilarities(pp, pm, measure)
  if (is.null(threshold)) threshold <- defaultthreshold(moddist)
  loo <- sapply(modern, function(i) estimate(moddist[i, ], env, threshold, weighting, nretain, jump, TRUE))
  down <- sapply(seq_len(nrow(pp)), function(j)
    estimate(crossdist[j, ], env, threshold, weighting, nretain, jump, FALSE))
  list(threshold = threshold, rmsep = sqrt(mean((loo - env)^2)), r2 = cor(env, loo)^2, recon = down)
}

show <- function(what, r) {
  cat(what, "\n  threshold", format(r$threshold, digits = 10), "\n  RMSEP", format(r$rmsep, digits = 10),
      " r2", format(r$r2, digits = 10), "\n  downcore", format(r$recon, digits = 10), "\n")
}

show("squared chord, equal", mat(counts, "chord"))
show("squared chord, inverse dissimilarity", mat(counts, "chord", "invdist"))
show("squared chord, inverse rank", mat(counts, "chord", "invrank"))
show("squared chord, equal, jump method", mat(counts, "chord", jump = TRUE))
# m2's T3 missing.
na <- counts
na[2, 3] <- NA
show("squared chord, equal, m2 T3 missing", mat(na, "chord"))
# A fourth downcore sample d4 with m2's counts.
d4 <- rbind(counts, d4 = counts[2, ])
show("squared chord, equal, d4 = m2", mat(d4, "chord"))
for (w in c("invdist", "invrank")) show(paste("squared chord, d4 = m2,", w), mat(d4, "chord", w))
show("Bray-Curtis, equal, d4 = m2", mat(d4, "bray"))
show("Bray-Curtis, equal, d4 = m2, threshold 0.01", mat(d4, "bray", threshold = 0.01))
# The default threshold typed as its box shows it.
show("squared chord, equal, threshold 0.05537", mat(counts, "chord", threshold = 0.05537))
