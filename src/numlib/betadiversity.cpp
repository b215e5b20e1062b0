#include "numlib/betadiversity.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "numlib/parallelfor.h"

namespace lumo {

namespace betadiversity_ {

// The indices from the counts of the K samples: S[k] taxa in sample k, gamma taxa in any, T the
// presences in all, G the gains and losses, E the sum of e log10 e over the taxa present in e samples.
Tbetadiversity indices(const std::int64_t* S, std::int32_t K, std::int64_t gamma, std::int64_t T,
                       std::int64_t G, double E) {
  Tbetadiversity r;
  double F = 0, sum = 0;
  std::int64_t Smax = 0;
  for (std::int32_t k = 0; k < K; ++k) {
    const std::int64_t s = S[k];
    if (s > 0) F += static_cast<double>(s) * std::log10(static_cast<double>(s));
    sum += static_cast<double>(s);
    Smax = std::max(Smax, s);
  }
  r.present = gamma > 0;
  double* v = r.value;
  if (!r.present) {
    std::fill(v, v + betaindices, std::numeric_limits<double>::quiet_NaN());
    return r;
  }
  const double alpha = sum / K, g = static_cast<double>(gamma), Tt = static_cast<double>(T);
  const double G2 = static_cast<double>(G) / 2;
  v[bWhittaker] = g / alpha - 1;
  v[bHarrison] = (g / alpha - 1) / (K - 1);
  v[bCody] = G2;
  v[bRoutledge] = std::log10(Tt) - E / Tt - F / Tt;
  v[bWilsonShmida] = G2 / alpha;
  v[bMourelle] = G2 / alpha / (K - 1);
  v[bHarrison2] = (g / static_cast<double>(Smax) - 1) / (K - 1);
  v[bWilliams] = 1 - static_cast<double>(Smax) / g;
  return r;
}

}  // namespace betadiversity_

Tbetadiversity betadiversity(const TarrayDD& a, std::int32_t rows, const std::vector<std::int32_t>& cols) {
  const auto K = static_cast<std::int32_t>(cols.size());
  std::vector<std::int64_t> S(K, 0);
  std::int64_t gamma = 0, T = 0, G = 0;
  double E = 0;
  for (std::int32_t t = 1; t <= rows; ++t) {
    const double* row = a[t];
    std::int64_t e = 0;
    bool before = false;
    for (std::int32_t k = 0; k < K; ++k) {
      const bool here = row[cols[k]] > 0;
      if (here) {
        ++e;
        ++S[k];
      }
      if (k > 0 && here != before) ++G;
      before = here;
    }
    if (e > 0) {
      ++gamma;
      T += e;
      E += static_cast<double>(e) * std::log10(static_cast<double>(e));
    }
  }
  return betadiversity_::indices(S.data(), K, gamma, T, G, E);
}

std::vector<Tbetadiversity> pairbetadiversities(const TarrayDD& a, std::int32_t rows, std::int32_t M) {
  const std::size_t words = (static_cast<std::size_t>(rows) + 63) / 64;
  std::vector<std::uint64_t> bits(words * static_cast<std::size_t>(M), 0);
  std::vector<std::int64_t> S(static_cast<std::size_t>(M), 0);
  for (std::int32_t t = 1; t <= rows; ++t) {
    const double* row = a[t];
    const std::size_t w = static_cast<std::size_t>(t - 1) / 64;
    const std::uint64_t bit = std::uint64_t{1} << ((t - 1) % 64);
    for (std::int32_t c = 1; c <= M; ++c)
      if (row[c] > 0) {
        bits[static_cast<std::size_t>(c - 1) * words + w] |= bit;
        ++S[static_cast<std::size_t>(c - 1)];
      }
  }
  // A taxon in both samples adds 2 log10 2 to E, one in a single sample 1 log10 1 = 0; as the row
  // by row sum adds them, E for b shared taxa is the b-th partial sum of that term.
  std::vector<double> shared(static_cast<std::size_t>(rows) + 1, 0.0);
  const double two = 2.0 * std::log10(2.0);
  for (std::size_t b = 1; b < shared.size(); ++b)
    shared[b] = shared[b - 1] + two;
  std::vector<Tbetadiversity> out(static_cast<std::size_t>(M) * static_cast<std::size_t>(M));
  parallelfor(M, [&](std::int64_t i0) {
    const std::uint64_t* pi = &bits[static_cast<std::size_t>(i0) * words];
    for (std::int64_t j0 = 0; j0 < i0; ++j0) {
      const std::uint64_t* pj = &bits[static_cast<std::size_t>(j0) * words];
      std::int64_t both = 0;
      for (std::size_t w = 0; w < words; ++w)
        both += std::popcount(pi[w] & pj[w]);
      const std::int64_t pair[2] = {S[static_cast<std::size_t>(i0)], S[static_cast<std::size_t>(j0)]};
      const std::int64_t T = pair[0] + pair[1];
      out[static_cast<std::size_t>(i0 * M + j0)] =
          betadiversity_::indices(pair, 2, T - both, T, T - 2 * both, shared[static_cast<std::size_t>(both)]);
    }
  });
  return out;
}

}  // namespace lumo
