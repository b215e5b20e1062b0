# The overall ANOSIM and PERMANOVA tests of bench_permtests in vegan, on the table the benchmark
# exports: LUMO_PERMTESTS_EXPORT=/tmp/permtests.txt build/bench_permtests, then
# Rscript bench/vegan_permtests.R /tmp/permtests.txt
suppressMessages(library(vegan))
args <- commandArgs(trailingOnly = TRUE)
x <- as.matrix(read.table(args[1], sep = "\t"))
g <- factor(rep(1:4, each = 50))
set.seed(1)
d <- vegdist(x, "bray")
cat("adonis2:", system.time(adonis2(d ~ g, permutations = 9999))[["elapsed"]], "s\n")
cat("anosim:", system.time(anosim(d, g, permutations = 9999))[["elapsed"]], "s\n")
