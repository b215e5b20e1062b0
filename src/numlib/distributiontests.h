// Two-sample tests of equal distributions and of equal coefficients of variation, beyond the
// Kolmogorov-Smirnov and Epps-Singleton statistics of twosampletests: the permutation p of
// Kolmogorov-Smirnov's D, the Anderson-Darling k-sample statistic for k = 2 with its permutation
// p, and a rank test on the log deviations from the sample medians. Samples are one-based vectors
// of known values only; the permutations draw from the shared generator.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Monte Carlo p of the Kolmogorov-Smirnov D = dorg of x[1..n1] and y[1..n2]: the pool, x then y, is
// shuffled NUMPERM times without being put back in between; a permutation counts when the D of its
// first n1 values against the rest, by the same merge walk as kstwosample, reaches dorg.
// p = (count + 1)/(NUMPERM + 1). x and y are not changed. The shuffles are drawn in order and their
// D found on all cores; progress, when given, is called with the number done (from the calling
// thread) and may end the test by throwing.
void kstwoperm(std::int32_t n1, std::int32_t n2, std::int32_t NUMPERM, const TarrayD& x, const TarrayD& y,
               double dorg, double& p, const std::function<void(std::int64_t)>& progress = {});

// The Anderson-Darling statistic A2 of two samples in its form for tied data, Z = (A2 - 1)/sigma
// with sigma its standard deviation under equal distributions, and p from a curve fitted to the
// distribution of Z. With P > 0, permp is the Monte Carlo p over P shuffles of the pool (carried on
// from one to the next), a shuffle counting when its A2 reaches the observed one.
struct Tandersondarling {
  double A2 = 0, sigma = 0, Z = 0, p = 1;
  double permp = 1;
};
Tandersondarling andersondarling(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2,
                                 std::int32_t P, const std::function<void(std::int64_t)>& progress = {});
// The fitted distribution function of Z, 0 below -1.1 and 1 from 5 on.
double andersondarlingcdf(double Z);

// Rank test of equal coefficients of variation on x[1..n1] and y[1..n2], all positive: the absolute
// deviations of the logarithms from each sample's median, leaving out one value per sample (the
// smallest not below the median), get squared normal scores of their ranks, averaged over exact ties.
// T sums the scores of the smaller sample (of y when the sizes are equal), E is its expectation and
// var its variance; z and the p values are set only when var > 0.
struct Tcvranktest {
  double T = 0, E = 0, var = 0, z = 0;
  double p1 = 1, p2 = 1;  // one- and two-tailed
};
Tcvranktest cvranktest(const TarrayD& x, std::int32_t n1, const TarrayD& y, std::int32_t n2);

}  // namespace lumo
