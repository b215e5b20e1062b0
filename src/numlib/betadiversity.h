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

}  // namespace lumo
