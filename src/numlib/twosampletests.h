// Two-sample tests and rank correlation. They compute numbers only and show no messages; none of
// them skips the missing value, so callers pass known values only. Samples are one-based vectors
// (element 0 unused). The permutation tests draw from the shared generator and may run on worker
// threads; the other routines keep no state at all.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// x[1..na] followed by y[1..nb].
TarrayD pooledsamples(const TarrayD& x, std::int32_t na, const TarrayD& y, std::int32_t nb);

// t test with pooled variance from sample variances, means and sizes; writes t and the two-sided
// p and returns p.
double pooledttest(double va, double vb, double ma, double mb, std::int32_t na, std::int32_t nb, double& t,
                   double& p);
// F test of equal variances: F is the larger variance over the smaller (at least 1), df1 and df2
// the numerator and denominator degrees of freedom, p two-sided.
void ftestvariances(double va, double vb, std::int32_t na, std::int32_t nb, double& F, double& p, double& df1,
                    double& df2);
// Unequal-variance t test with the unrounded Welch degrees of freedom; returns p.
double welchttest(double va, double vb, double ma, double mb, std::int32_t na, std::int32_t nb, double& t,
                  double& p);

// Permutation p values from R reshuffles of the pooled samples x[1..na], y[1..nb] (the sizes are
// the lengths minus 1). observed is the caller's statistic of the unpermuted samples, formed as
// here: the absolute difference of the means, or the larger sample variance over the smaller.
// progress, when given, is called after each reshuffle with the number done and may end the test
// by throwing.
void permtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p, std::int32_t R,
                   const std::function<void(std::int64_t)>& progress = {});
// Exact permutation p of the difference of the means: over every split of the pooled x, y into k
// values (k the size of x when x is the smaller, else that of y) and the rest, taken by Tksubsets,
// M counts the splits whose |mean of the k - mean of the rest| reaches observed and K all of them;
// p = (M + 1)/(K + 1). The caller bounds the pooled size (C(26, 13) = 10,400,600 splits).
void exactpermtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p);
// Permutations in which either variance is 0 are not counted.
void permtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p, std::int32_t R,
                       const std::function<void(std::int64_t)>& progress = {});
// Exact permutation p of the variance ratio over the same splits as exactpermtestmeans: of the C
// splits in which neither part has a zero variance, V have a larger over smaller variance reaching
// observed; p = V/C. The caller bounds the pooled size.
void exactpermtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p);

// The smallest sample the Epps-Singleton test supports.
inline constexpr std::int32_t eppsminimum = 5;
// Epps-Singleton test on the empirical characteristic function at 0.4 and 0.8 over the pooled
// semi-interquartile range. W2 is 2147483647 and p 1 when that range is 0, when both samples are
// constant, when a sample has fewer than two values, or when the generalized inverse fails.
void eppssingleton(std::int32_t na, std::int32_t nb, const TarrayD& x, const TarrayD& y, double& W2,
                   double& p);

// Two-sample Kolmogorov-Smirnov test; sorts x[1..na] and y[1..nb] in place and returns p.
double kstwosample(std::int32_t na, std::int32_t nb, TarrayD& x, TarrayD& y, double& D, double& p);

// Spearman rank correlation of the pairs 1..n with tie corrections: D the sum of squared rank
// differences, zd and probd its normal approximation, rs and probrs (t approximation). With all x
// or all y tied, zd, probd, rs and probrs are 0.
void spearmancorr(const TarrayD& x, const TarrayD& y, std::int32_t n, double& D, double& zd, double& probd,
                  double& rs, double& probrs);
// Exact two-sided permutation p of Spearman's rs over all n! orderings; 1 for a constant sample.
// n! must fit in 32 bits: for n > 12 (or n < 2) p is 2147483647.
void spearmanexact(const TarrayD& x, const TarrayD& y, std::int32_t n, double& p);

// Kendall's tau-b with its normal approximation. When tau is undefined (all x or all y tied),
// tau, z and p are all 2147483647.
void kendalltau(const TarrayD& x, const TarrayD& y, std::int32_t n, double& tau, double& z, double& p);

}  // namespace lumo
