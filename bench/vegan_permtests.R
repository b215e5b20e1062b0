# The overall ANOSIM and PERMANOVA tests, the two-way PERMANOVA, the dispersion test and the Mantel test of
# bench_permtests in vegan, on the table the benchmark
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
b <- factor(rep(rep(1:5, each = 10), 4))
cat("adonis2 two-way:", system.time(adonis2(d ~ g * b, permutations = 9999, by = "terms"))[["elapsed"]], "s\n")
cat("betadisper + permutest:", system.time(permutest(betadisper(d, g, type = "centroid"), permutations = 9999))[["elapsed"]],
    "s\n")
y <- as.matrix(read.table(paste0(args[1], ".xyz"), sep = "\t"))
cat("mantel:", system.time(mantel(d, dist(y), permutations = 9999))[["elapsed"]], "s\n")

# The one-way tests at 3,000 samples (BM_anosim3000, BM_permanova3000): the table exported with
# ".3000" appended, four groups of 750, 9,999 permutations.
x3 <- as.matrix(read.table(paste0(args[1], ".3000"), sep = "\t"))
g3 <- factor(rep(1:4, each = 750))
d3 <- vegdist(x3, "bray")
cat("adonis2 3000:", system.time(adonis2(d3 ~ g3, permutations = 9999))[["elapsed"]], "s\n")
cat("anosim 3000:", system.time(anosim(d3, g3, permutations = 9999))[["elapsed"]], "s\n")
