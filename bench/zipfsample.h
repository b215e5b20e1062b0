// A sample of counts with Zipf abundances for the diversity benchmarks.
#pragma once

#include "numlib/arrays.h"

namespace lumo {

// total individuals over taxa, taxon i holding about total / ((i + shift) h); the rounding
// remainder goes to the first.
inline TarrayD zipfsample(int taxa, int total, int shift) {
  TarrayD n(taxa + 1);
  double h = 0;
  for (int i = 1; i <= taxa; ++i)
    h += 1.0 / (i + shift);
  int sum = 0;
  for (int i = 1; i <= taxa; ++i) {
    n[i] = static_cast<int>(total / ((i + shift) * h));
    sum += static_cast<int>(n[i]);
  }
  n[1] += total - sum;
  return n;
}

}  // namespace lumo
