# R's side of bench_sheet and bench_longrunstransform: the same 10^5 x 100 table read from TSV, its
# memory, and log 10, ranks, subtracting the mean, row percentages and an expression (x * 2) of the
# whole table.
#   LUMO_SHEET_EXPORT=/tmp/sheet.tsv build/bench_sheet --benchmark_filter=memory
#   (or build-bench/bench_longrunstransform --benchmark_filter='Log 10/0' for its own table)
#   Rscript bench/sheet_transforms.R /tmp/sheet.tsv
args <- commandArgs(trailingOnly = TRUE)
gc(reset = TRUE)
t <- system.time(d <- read.delim(args[1]))[["elapsed"]]
cat("read:", t, "s, table", format(object.size(d), units = "MB"), ", max used",
    sum(gc()[, 6]), "MB\n")
cat("log10:", system.time(l <- log10(d))[["elapsed"]], "s\n")
cat("ranks:", system.time(k <- as.data.frame(lapply(d, rank)))[["elapsed"]], "s\n")
cat("subtract mean:", system.time(s <- as.data.frame(lapply(d, function(x) x - mean(x))))[["elapsed"]], "s\n")
cat("row percentage:", system.time(p <- 100 * as.matrix(d) / rowSums(d))[["elapsed"]], "s\n")
cat("expression x * 2:", system.time(e <- d * 2)[["elapsed"]], "s\n")
