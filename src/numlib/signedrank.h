// The Wilcoxon signed-rank statistic of non-zero differences and the exact count of sign patterns
// reaching it, shared by the paired, one-sample and repeated-measures windows; each forms its own p.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

struct Tsignedrank {
  double W = 0;  // max(W+, W-)
  double Wplus = 0, Wminus = 0;
  double T = 0;  // sum of t^3 - t over tied runs of |d|
  double z = 0;  // normal approximation without continuity correction; 0 when n is 0
};

// d[1..n]: the non-zero differences. Sorts them by absolute value (the signed values carried
// along, so d ends in that order) and leaves the mid-ranks in ranks[1..n].
Tsignedrank signedrank(std::int32_t n, TarrayD& d, TarrayD& ranks);

// The number of the 2^n sign patterns of ranks[1..n] whose max(S+, S-) reaches W. Counted over the
// rank sums (mid-ranks doubled are whole numbers), not by visiting the patterns. n at most 62.
std::int64_t signedrankexactcount(std::int32_t n, const TarrayD& ranks, double W);

// The number of count random sign patterns whose max(S+, S-) reaches W: for each pattern every
// difference i in turn draws from the second generator and keeps its side when the draw is above 0.5.
// The patterns are counted on all cores; tick, when given, is called with the number of patterns
// done so far, from any of the threads, and may end the count by throwing.
std::int64_t signedrankmontecarlo(std::int32_t n, const TarrayD& d, const TarrayD& ranks, double W,
                                  std::int32_t count,
                                  const std::function<void(std::int64_t)>& tick = nullptr);

}  // namespace lumo
