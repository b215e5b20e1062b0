# The fits of bench_procrustes in R's shapes package, on the configurations the benchmark exports:
# LUMO_PROCRUSTES_EXPORT=/tmp/procrustes build/bench_procrustes, then
# Rscript bench/procrustes_procgpa.R /tmp/procrustes
suppressMessages(library(shapes))
args <- commandArgs(trailingOnly = TRUE)
configurations <- function(file, k, m) {
  x <- as.matrix(read.table(file, sep = "\t"))
  a <- array(0, c(k, m, nrow(x)))
  for (i in seq_len(nrow(x))) a[, , i] <- matrix(x[i, ], k, m, byrow = TRUE)
  a
}
x2 <- configurations(paste0(args[1], "2d.txt"), 50, 2)
cat("procGPA 2-D:", system.time(procGPA(x2, scale = TRUE, reflect = TRUE))[["elapsed"]], "s\n")
x3 <- configurations(paste0(args[1], "3d.txt"), 30, 3)
cat("procGPA 3-D:", system.time(procGPA(x3, scale = TRUE, reflect = TRUE))[["elapsed"]], "s\n")
