# R's side of bench_unitary's Z4 count: the chordless four-cycles of the graph whose edge list the
# benchmark wrote to unitary_z4edges.txt; run with Rscript bench/unitary_z4.R from that directory.
library(igraph)
e <- as.matrix(read.table("unitary_z4edges.txt"))
g <- graph_from_edgelist(e, directed = FALSE)
g <- add_vertices(g, 200 - vcount(g))
t <- system.time(n <- count_subgraph_isomorphisms(make_ring(4), g, method = "lad", induced = TRUE) / 8)
cat(n, "chordless four-cycles in", t[["elapsed"]], "s elapsed\n")
