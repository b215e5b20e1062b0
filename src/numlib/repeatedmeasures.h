// Tests of k treatments measured on the same n subjects, y[1..n][1..k] without missing values: the
// repeated-measures ANOVA with its within-subject permutation test and sphericity corrections, the
// Friedman test with exact p values for small designs, and the Wilcoxon signed-rank test of a pair
// of treatments.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// The ANOVA table. Within is split into error and between subjects; F = MSb/MSe, 0 when MSe is 0.
struct Trmanova {
  double G = 0;  // mean of all n k values
  double ssb = 0, ssw = 0, sse = 0, sss = 0, sst = 0;
  std::int32_t dfb = 0, dfw = 0, dfe = 0, dfs = 0, dft = 0;
  double msb = 0, msw = 0, mse = 0, mss = 0;
  double F = 0, p = 1;
};
Trmanova repmeasanova(const TarrayDD& y, std::int32_t n, std::int32_t k);

// The permutation p of the observed F: P times every subject row of a copy is shuffled in place
// (Fisher-Yates from the top on the shared generator, never reset), and (count of F' >= F, plus 1)
// over (P + 1) returned. A permuted error of 0 counts as the largest F.
// progress, when given, is called after each permutation with the number done and may end it by throwing.
double permutest(const TarrayDD& y, std::int32_t n, std::int32_t k, double F, double totmean,
                 double sssubjects, std::int32_t P, const std::function<void(std::int64_t)>& progress = {});

// The Greenhouse-Geisser epsilon from the double-centred covariance matrix of the treatments;
// false when that matrix is all zeros (no error variance), leaving eps untouched.
bool greenhouse_geisser(const TarrayDD& y, std::int32_t n, std::int32_t k, double& eps);
// The Huynh-Feldt epsilon from the Greenhouse-Geisser one, at most 1; a denominator of 0 or below
// (n - 1 = (k - 1) eps, only when n <= k) gives 1 as well.
double huynhfeldt(double gg, std::int32_t n, std::int32_t k);
// The p of F on the degrees of freedom lowered by eps.
double correctedp(double F, double eps, std::int32_t n, std::int32_t k);

// Whether the design has an exact table: k = 3 with n = 3..9, or k = 4 with n = 3..7.
bool friedmanhastable(std::int32_t k, std::int32_t n);
// The exact null distribution of the Friedman statistic for a design with a table (k = 3, n = 3..9;
// k = 4, n = 3..7): v[1..c] ascending from 0, P[j] the probability of a statistic of at least v[j],
// both rounded as the tables print them. False, with the lists empty, for other designs.
bool friedmanexactlist(std::int32_t k, std::int32_t n, std::vector<double>& v, std::vector<double>& P);
// The linear interpolation of chi2 in the lists (0-based vectors), the last P beyond the last v.
double friedmanexactp(const std::vector<double>& v, const std::vector<double>& P, double chi2);

// The Friedman test on ranks within each subject, ties sharing their mean rank. With every subject
// tied throughout the tie factor is 0 and nothing beyond chi2 is defined (tiecorrected false).
struct Tfriedman {
  double chi2 = 0, chi2t = 0, chi2c = 0;
  double p = 1;  // from chi2c
  bool tiecorrected = false;
  bool hasexact = false;
  double exactp = 1;
};
Tfriedman friedmantest(const TarrayDD& y, std::int32_t n, std::int32_t k);

// The signed-rank test of treatment a against b over the subjects where they differ: m = 0 gives
// p 1 and W 0; below 20 differences p = (c + 1)/(2^m + 1), c the sign patterns whose max(W+, W-)
// reaches W, else the normal approximation.
struct Twilcoxonpair {
  double p = 1, W = 0;
  std::int32_t m = 0;
};
Twilcoxonpair wilcoxonpair(const TarrayDD& y, std::int32_t n, std::int32_t a, std::int32_t b);

}  // namespace lumo
