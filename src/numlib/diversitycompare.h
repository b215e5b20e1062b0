// Comparing samples of counts (taxa in rows): the diversity figures of two samples with permutation
// probabilities that they are equally diverse, and diversity profiles (Hill numbers over a range of
// orders) with bootstrap limits. Counts need not be whole numbers: totals and random allocations
// take their integer parts, proportions and richness the counts as they are.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

// The rows of the permutation table, in its order.
enum divpermrow {
  pTaxa = 1,
  pIndividuals,
  pDominance,
  pShannon,
  pEvenness,
  pSimpson,
  pMenhinick,
  pMargalef,
  pEquitability,
  pFisher,
  pBerger,
  divpermrows = pBerger
};

// The figures of one sample x[1..M] (cells of 0 and below hold no taxon), over the integer total N.
// A figure that does not exist (Margalef for N <= 1, equitability for S <= 1, the unbiased dominance
// of one individual) is a NaN.
struct Tdivfigures {
  std::int32_t S = 0;
  std::int64_t N = 0;
  double value[divpermrows + 1] = {};  // by divpermrow
};
Tdivfigures divfigures(const TarrayD& x, bool unbiased);

// reps allocations of the pooled individuals of two samples between them, keeping the sample sizes
// and every taxon's total, drawn from the second generator; p[row] = (replicates whose absolute
// difference reaches the observed one + 1) / (reps + 1). "Individuals" is 1 for equal sizes, else 0;
// a figure that cannot be compared is a NaN. ifault is randomtable's fault on the first table (then
// every p but "Individuals" is a NaN). step(done, reps) is called before each replicate.
struct Tdivpermutation {
  std::int32_t ifault = 0;
  double p[divpermrows + 1] = {};
};
Tdivpermutation divpermutation(const TarrayD& x1, const TarrayD& x2, bool unbiased, std::int32_t reps,
                               const Tstepfunction& step = {});

// The Hill number of order a of the proportions x / T over the x > 0: exp(H) at order 1 exactly,
// else (sum p^a)^(1 / (1 - a)).
double hillnumber(const TarrayD& x, double T, double a);

inline constexpr int profileorders = 100;
// Order k = 1..100 of a profile: (k - 1) / 25.
inline double profileorder(int k) { return (k - 1) / 25.0; }

// The 95 % limits of the profile of x[1..m] at each order, lo[k] and hi[k], from reps replicates of
// its individuals (the integer parts of the counts above 0) drawn with replacement from the second
// generator; the values at positions 50 and 1950 of 2000 sorted replicates, generally
// Trunc(0.025 reps) and Trunc(0.975 reps) within 1..reps. Without individuals the limits are NaNs.
// step(done, reps) is called before each replicate.
void profilebootstrap(const TarrayD& x, std::int32_t reps, TarrayD& lo, TarrayD& hi,
                      const Tstepfunction& step = {});

}  // namespace lumo
