// Beta diversity of a set of samples (columns of a table of taxa in rows) from presence and absence
// alone: a taxon is present in a sample when its cell is above 0.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

enum betaindex {
  bWhittaker,
  bHarrison,
  bCody,
  bRoutledge,
  bWilsonShmida,
  bMourelle,
  bHarrison2,
  bWilliams,
  betaindices
};

// The eight indices over the samples cols (columns of a[1..rows][.]), their gains and losses counted
// between neighbours in the order given (for two samples: the taxa in exactly one). present is false
// when no taxon is present in any of them; the indices are then NaNs.
struct Tbetadiversity {
  bool present = false;
  double value[betaindices] = {};
};
Tbetadiversity betadiversity(const TarrayDD& a, std::int32_t rows, const std::vector<std::int32_t>& cols);

// betadiversity(a, rows, {i, j}) of every pair of the columns 1..M, j < i, at (i - 1) * M + (j - 1):
// the same numbers, from each column's presences held as bits, so that a pair costs rows / 64 steps.
std::vector<Tbetadiversity> pairbetadiversities(const TarrayDD& a, std::int32_t rows, std::int32_t M);

}  // namespace lumo
