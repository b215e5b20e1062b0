# Writes the R fixtures of this folder (R 4.2.2, ape 5.7-1, phangorn 2.11.1 from Debian bookworm):
#   cd tests/data/peers && Rscript make_peers.R
library(ape)
library(phangorn)

# A tree with names as R users have them: blanks, underscores, letters beyond Latin-1.
tr <- read.tree(text = "((a:0.125,b:0.25):0.5,((c:0.375,d:1.5):0.75,(e:0.0625,f:2)g:0.3)h:0.875);")
tr$tip.label <- c("Homo sapiens", "Pan_troglodytes", "Łódź", "Ελλάδα", "東京", "Pongo abelii")
write.nexus(tr, file = "ape_trees.nex")
write.nexus(tr, file = "ape_trees_notranslate.nex", translate = FALSE)

# A large random tree, and the same tree as R writes it in Newick with its names.
set.seed(165)
big <- rtree(1000)
write.nexus(big, file = "ape_tree1000.nex")
write.tree(big, file = "ape_tree1000.newick")

# DNA sequences of 75 sites; names without blanks, as a NEXUS matrix holds them.
s <- c(Homo_sapiens = "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacg",
       "Łódź"       = "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacg-acg",
       "Ελλάδα"     = "ttgtacgtacgtacgtacgtaagtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgta?g",
       "東京"       = "acgtacgtacgaacgtacgtacgtacgtacgtacgtacgtacctacgtacgtacgtacgtacgtacgtacgtacc")
seqs <- lapply(s, function(x) strsplit(x, "")[[1]])
write.nexus.data(seqs, file = "ape_data.nex", format = "dna")
dna <- as.DNAbin(seqs)
write.dna(dna, file = "ape_sequential.phy", format = "sequential", colsep = "")
write.dna(dna, file = "ape_interleaved.phy", format = "interleaved")
pd <- phyDat(seqs, type = "DNA")
write.phyDat(pd, file = "phangorn.nex", format = "nexus")
write.phyDat(pd, file = "phangorn.phy", format = "phylip")

# Standard (0/1) characters, and a name of two words, which ape writes unquoted.
std <- list(t1 = c("0", "1", "1", "?"), t2 = c("1", "0", "1", "1"))
write.nexus.data(std, file = "ape_standard.nex", format = "standard")
write.nexus.data(list("taxon one" = c("a", "c", "g"), t2 = c("a", "a", "g")), file = "ape_blankname.nex",
                 format = "dna")

# A table as write.csv writes it: quoted strings, NA for the missing value.
df <- data.frame(name = c("Łódź", "Ελλάδα", "Москва", "x, \"quoted\" y", "two\nlines", "NA"),
                 group = c("007", "0012", "1E3", "A", "B", NA),
                 value = c(1.5, NA, -3, 2e10, 0.25, 7),
                 stringsAsFactors = FALSE)
write.csv(df, "r_write.csv", row.names = FALSE, fileEncoding = "UTF-8")
