// Richness by subsampling: the expected richness (and Shannon and Simpson diversities) of random
// subsamples of individuals drawn without replacement, Mao's tau for subsets of samples with its
// extrapolation, the incidence-based richness estimators of a set of quadrats with their bootstrap
// over quadrats, and shareholder quorum subsampling.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// The step between subsample sizes for a largest sample of Nmax individuals: 1 up to 1000, then
// 10, 100, 1000 and 10000 for each further power of ten.
std::int32_t rarefactionstep(std::int64_t Nmax);

// One sample rarefied at n = 1, 1 + step, ..., 1 + (L - 1) step, L = N div step; entry l (from 1)
// belongs to n = (l - 1) step + 1. Counts are truncated; zero, negative and missing counts are
// absent taxa.
struct Trarefied {
  std::int64_t N = 0;
  std::int32_t L = 0;
  TarrayD richness, sd, sdopen, expH, invD;  // E(S_n), conditional and unconditional SD, exp(H_n), 1/D_n
};
// progress(done, L) is called before each subsample size.
Trarefied rarefysample(const TarrayD& counts, std::int32_t step, const Tstepfunction& progress = {});

// Mao's tau of H samples from the incidences (present[i][h] for taxon i, sample h): tau[1..4H]
// (H + 1 .. 4H extrapolated) and sigma[1..H].
struct Tmaotau {
  std::int32_t H = 0, Sobs = 0;
  double Sest = 0;
  TarrayD tau, sigma;
};
// s[j], j = 1..H: the number of taxa present in exactly j samples.
Tmaotau maotau(const TarrayI& s, std::int32_t H);
// (H - h)! (H - j)! / ((H - h - j)! H!): the chance that a taxon of j samples misses h drawn ones.
double alphajh(std::int32_t bigH, std::int32_t j, std::int32_t h);

// The four incidence estimators of a quadrat set, from k[i] = the quadrats taxon i is present in.
struct Tquadratestimates {
  double Sobs = 0, chao2 = 0, jack1 = 0, jack2 = 0, boot = 0;
};
Tquadratestimates quadratestimates(const TarrayI& k, std::int32_t m);
// The analytic standard deviations of Chao 2 (NaN without taxa) and of Jackknife 1 (from the
// number of uniques of each quadrat, u[1..m]).
double chao2sd(const Tquadratestimates& e, const TarrayI& k, std::int32_t m);
double jack1sd(const TarrayI& k, const TarrayI& uniques, std::int32_t m);

// Quadrat resamples: replicates x m draws j = trunc(u m) + 1 from the shared generator, the
// estimates of each resample. present holds, per taxon, the quadrats (1..m) it is present in.
// step(done, replicates) is called before each resample.
std::vector<Tquadratestimates> quadratbootstrap(const std::vector<std::vector<std::int32_t>>& present,
                                                std::int32_t m, std::int32_t replicates,
                                                const Tstepfunction& step = {});

// Shareholder quorum subsampling of one sample of counts in row order.
struct Tsqsoptions {
  double quorum = 0.5;
  std::int32_t trials = 1000;
  bool ignoresingletons = false, ignoredominant = false;
};
// The individuals of a sample that the subsampling pool holds (four bytes each).
inline constexpr std::int64_t sqsmaxindividuals = 100000000;  // as the message words it
enum class sqsstatus { ok, empty, allsingletons, quotatoolarge, toomany };
struct Tsqsresult {
  sqsstatus status = sqsstatus::ok;
  std::int64_t N = 0;
  std::int32_t S = 0;
  double u = 0;    // Good's u
  double sqs = 0;  // S_SQS, when status is ok
};
// Draws from the second generator; step (when given) is called before each trial.
Tsqsresult shareholderquorum(const TarrayD& counts, const Tsqsoptions& options,
                             const Tstepfunction& step = {});

}  // namespace lumo
