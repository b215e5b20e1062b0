// Tests of k samples against each other: Levene's tests for equal variances, the permutation test
// of the one-way ANOVA F, the ANOVA Bayes factor, the Kruskal-Wallis test with Dunn's pairwise z,
// and the sequential Bonferroni (Holm) marks of a matrix of pairwise p values. The one-way and the
// repeated-measures windows share them.
//
// A sample is a one-based array of its known values only (element 0 unused, length n + 1).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Levene's test: the one-way ANOVA F of the absolute deviations from each sample's mean (or
// median) and its p. With a within mean square of exactly 0 there is no p: defined is false.
struct Tlevene {
  double F = 0, p = 1;
  bool defined = false;
};
Tlevene levenetest(const std::vector<TarrayD>& samples, bool medians);

// The F = MSB/MSW of the one-way ANOVA of the samples, every sample with at least two values.
double onewayF(const std::vector<TarrayD>& samples);

// The permutation p of the observed F: the pooled values keep their places while the sample labels
// are shuffled (Fisher-Yates from the top on the shared generator, never reset between
// permutations) P times; p = (count of F >= orgf, plus 1)/(P + 1). totmean is the grand mean.
// progress, when given, is called after each permutation with the number done and may end it by throwing.
double anovapermtest(const std::vector<TarrayD>& samples, double orgf, double totmean, std::int32_t P,
                     const std::function<void(std::int64_t)>& progress = {});

// The ANOVA Bayes factor for unequal against equal means, as the integral over g of
// K(g) ((SSW + SSg/g)/SST)^((1 - N)/2) pi(g). The three parts return natural logarithms, so that a
// product whose factors underflow and overflow together (many samples, a strong effect) stays a sum:
//   pifunc(g)  = ln((2 pi)^(-1/2) g^(-3/2) e^(-1/(2g)))
//   Kfunc(g)   = ln(sqrt(N) sqrt(P/S)), P = prod 1/(1 + g n_i), S = sum n_i/(1 + g n_i)
//   bayesanovafunc(g) = Kfunc + (1 - N)/2 ln((SSW + SSg/g)/SST) + pifunc, with b_i = n_i/(n_i + 1/g),
//   SSg = sum b_i m_i^2 - (sum b_i m_i)^2 / sum b_i.
// n[1..k] are the sample sizes, m[1..k] the means.
double pifunc(double g);
double Kfunc(double g, const TarrayD& n, std::int32_t totn);
double bayesanovafunc(double g, const TarrayD& n, const TarrayD& m, std::int32_t ntot, double sswithin,
                      double sstot);
// 13 stages of the midpoint rule over g from 0 to 50000 (midinfs is the rule's running value, as a
// logarithm); infinite only where the factor exceeds the range of a double, never NaN.
double anovabayesfactor(const TarrayD& n, const TarrayD& m, double sswithin, double sstot, double& midinfs);

// The Kruskal-Wallis test on mid-ranks of the pooled values. Samples without values take no part:
// k counts the others. When all N values are equal (or fewer than two values) the tie correction
// divides by zero: H is 0 and tiecorrected false, so that Hc, p and Dunn's z are not defined.
// Fewer than two samples with values leave p undefined (defined false).
struct Tkruskalwallis {
  std::int32_t N = 0, k = 0;
  double H = 0, Hc = 0, p = 1;
  double T = 0;      // sum of t^3 - t over the runs of equal values
  TarrayD meanrank;  // [1..number of samples], 0 for a sample without values
  bool tiecorrected = false;
  bool defined = false;  // p is defined
};
Tkruskalwallis kruskalwallis(const std::vector<TarrayD>& samples);

// Dunn's z of samples i and j (1-based) and its two-sided p; false, with nothing written, when
// either sample has no values or the ties leave no variance.
bool dunnz(const Tkruskalwallis& kw, const std::vector<TarrayD>& samples, std::int32_t i, std::int32_t j,
           double& z, double& p);

// The sequential Bonferroni (Holm) marks of the pairs of p[1..k][1..k] (symmetric): at step s of
// the m = k(k - 1)/2 steps the smallest p among the unmarked pairs, scanning rows i = 1..k and in
// each columns j = 1..i - 1 (the first found keeps its place on equal p), is marked in both cells
// when below 0.05/(m - s); the first pair that fails ends the procedure.
// A NaN p never takes a step; with countuntested false the pairs holding one are not counted in m.
Tarray2<bool> holmmarks(const TarrayDD& p, std::int32_t k, bool countuntested = true);

}  // namespace lumo
