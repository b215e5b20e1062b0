/*
 * Turns signed differences into the rank statistic W with its normal z, then counts the sign
 * patterns that reach a given W, either exactly or from random draws. Both counts work on the
 * mid-ranks that signedrank leaves behind, so it has to run first. The random count also needs d
 * in its sorted order, because d and ranks are matched by index.
 */
#include "numlib/signedrank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"

namespace lumo {

// ranks first holds |d|, is sorted with d carried along, and is then overwritten by mid-ranks, so
// ranks[i] still belongs to d[i]. A difference of 0 would be added to Wminus.
Tsignedrank signedrank(std::int32_t n, TarrayD& d, TarrayD& ranks) {
  Tsignedrank r;
  ranks = TarrayD(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    ranks[i] = std::fabs(d[i]);
  sortpair(n, ranks, d);
  rankties(n, ranks, r.T);
  for (std::int32_t i = 1; i <= n; ++i)
    (d[i] > 0 ? r.Wplus : r.Wminus) += ranks[i];
  r.W = r.Wminus > r.Wplus ? r.Wminus : r.Wplus;
  if (n > 0) {
    // Three positive differences without ties give W = 6, mu = 3 and sigma = sqrt(3.5), so z is
    // about 1.60.
    const double nn = n;
    const double mu = nn * (nn + 1) / 4;
    const double sigma = std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24 - r.T / 48);
    r.z = (r.W - mu) / sigma;
  }
  return r;
}

std::int64_t signedrankexactcount(std::int32_t n, const TarrayD& ranks, double W) {
  // ways[s]: the patterns whose doubled S+ is s.
  std::int64_t total = 0;
  std::vector<std::int64_t> twice(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    twice[i] = std::llround(2 * ranks[i]);
    total += twice[i];
  }
  std::vector<std::int64_t> ways(total + 1, 0);
  ways[0] = 1;
  std::int64_t reach = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    reach += twice[i];
    // Going downwards, ways[s - twice[i]] does not yet include rank i; going upwards could add the
    // same rank twice.
    for (std::int64_t s = reach; s >= twice[i]; --s)
      ways[s] += ways[s - twice[i]];
  }
  const std::int64_t W2 = std::llround(2 * W);
  std::int64_t count = 0;
  // total - s is the doubled S-, and the single test counts a pattern once even if both sides
  // reach W. Ranks 1, 2, 3 with W = 6 give total = W2 = 12, so only s = 0 and s = 12 count: 2 of 8
  // patterns.
  for (std::int64_t s = 0; s <= total; ++s)
    if (s >= W2 || total - s >= W2) count += ways[s];
  return count;
}

std::int64_t signedrankmontecarlo(std::int32_t n, const TarrayD& d, const TarrayD& ranks, double W,
                                  std::int32_t count, const std::function<void(std::int64_t)>& tick) {
  if (count <= 0 || n <= 0) return 0;
  // Pattern k uses the draws k n + 1 .. (k + 1) n of the second generator, so the patterns are
  // independent pieces: each starts from its own jump of the sequence. The rank sums are multiples
  // of 1/2 far below 2^53, so no order of adding changes them.
  const std::uint32_t start = secondrandomtake(static_cast<std::uint64_t>(count) * std::uint64_t(n));
  std::vector<char> positive(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    positive[i] = d[i] > 0;
  constexpr std::int32_t chunk = 64;
  const std::int64_t pieces = (count + chunk - 1) / chunk;
  std::vector<std::int64_t> hits(static_cast<std::size_t>(pieces), 0);
  std::atomic<std::int64_t> done{0};
  parallelfor(pieces, [&](std::int64_t piece) {
    const std::int64_t from = piece * chunk, to = std::min<std::int64_t>(count, from + chunk);
    std::uint32_t seed = secondrandomjump(start, static_cast<std::uint64_t>(from) * std::uint64_t(n));
    std::int64_t h = 0;
    for (std::int64_t k = from; k < to; ++k) {
      double plus = 0, minus = 0;
      for (std::int32_t i = 1; i <= n; ++i) {
        seed = secondrandomstep(seed);
        // secondrandom() > 0.5
        const bool kept = seed > 2147483648u;
        (static_cast<bool>(positive[i]) == kept ? plus : minus) += ranks[i];
      }
      if ((plus > minus ? plus : minus) >= W) ++h;
    }
    // Each piece has its own slot, so no lock is needed and the total does not depend on how
    // threads are scheduled.
    hits[static_cast<std::size_t>(piece)] = h;
    const std::int64_t now = done.fetch_add(to - from) + (to - from);
    if (tick) tick(now);
  });
  std::int64_t total = 0;
  for (std::int64_t h : hits)
    total += h;
  return total;
}

}  // namespace lumo
