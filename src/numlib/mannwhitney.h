// The Mann-Whitney rank-sum test of two samples: mid-ranks of the pooled values, the rank sums, U
// and its normal approximation with the tie and continuity corrections. The two-sample window adds
// its permutation tests on the mid-ranks kept here; the several-sample window takes U and p of each
// pair of samples.
#pragma once

#include <cstdint>

#include "numlib/arrays.h"

namespace lumo {

struct Tmannwhitney {
  TarrayD ranks;              // [1..N] the mid-ranks of the pooled values in ascending order of value
  TarrayD labels;             // [1..N] 0 where the value came from the first sample, 1 from the second
  double sum1 = 0, sum2 = 0;  // rank sums of the first and the second sample
  double u = 0;               // the smaller of U and n1 n2 - U
  double ties = 0;            // sum of t^3 - t over the tied runs
  double z = 0;               // never negative
  double p = 1;               // two-sided, of z
  // Every value of both samples the same: z is 0 and p 1, the rank sums and u are what the
  // ranks give, (N + 1)/2 for every value.
  bool allequal = false;
};

// The test on x[1..n1] and y[1..n2] (known values only, n1, n2 >= 1).
Tmannwhitney mannwhitney(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2);

}  // namespace lumo
