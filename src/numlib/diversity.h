// Alpha diversity of one sample of counts (taxa n[1..S], every count > 0 unless a routine says
// otherwise): the frequency summaries, the indices and richness estimators, their analytic 95 %
// limits, and bootstrap limits from multinomial replicates. Counts need not be whole numbers: the
// frequency counts and the integer total use their truncations. A figure whose formula divides by
// zero comes out as an infinity or a NaN; callers show it as an empty cell.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// The counts of a sample as the estimators need them.
struct Tcountsummary {
  std::int32_t S = 0;                           // counts
  double X = 0;                                 // their sum
  std::int64_t N = 0;                           // the sum of their truncations
  std::int32_t nmax = 0;                        // truncation of the largest
  std::int32_t F1 = 0, F2 = 0, F3 = 0, F4 = 0;  // counts exactly 1, 2, 3, 4
  std::int32_t Srare = 0, Sabund = 0;           // counts <= 10 and > 10
  std::int64_t Nrare = 0;                       // the sum of the rare truncations
  std::int32_t f[11] = {};                      // f[k], k = 1..10: counts whose truncation is k
};
Tcountsummary countsummary(const TarrayD& n);

// Shannon's -sum p ln p with p = n / X over the n > 0, and its multinomial variance
// (sum p ln^2 p - (sum p ln p)^2) / X + (S - 1) / (2 X^2).
double shannonentropy(const TarrayD& n, double X);
double shannonvariance(const TarrayD& n, double X);
// Simpson's sum of p^2 with p = n / X, and its multinomial variance.
double simpsonsum(const TarrayD& n, double X);
double simpsonvariance(const TarrayD& n, double X);

// Chao-1 from the singletons and doubletons, with A = (X - 1) / X. Case a (F1 > 0, F2 > 0) reports
// the bias-corrected S + A F1 (F1 - 1) / (2 (F2 + 1)) when corrected, else the classic form;
// case b (F1 > 1, F2 = 0) S + A F1 (F1 - 1) / 2; case c (the rest) S.
struct Tchao1 {
  double value = 0;    // as reported
  double classic = 0;  // S + A F1^2 / (2 F2) in case a, else value
  char kase = 'c';
};
Tchao1 chao1estimate(double S, std::int32_t F1, std::int32_t F2, double A, bool corrected);
// The improved Chao-1 on the classic value, with 1 in place of an F4 of 0.
double ichao1estimate(double classic, std::int32_t F1, std::int32_t F2, std::int32_t F3, std::int32_t F4,
                      double X);
// ACE over the rare taxa (counts <= 10); G = sum of k (k - 1) f(k) over them. Where the coverage
// estimate fails (no rare individuals, all of them singletons, a single one) it falls back on S or
// on chao1.
double aceestimate(double S, double Sabund, double Srare, double Nrare, double F1, double G, double chao1);
// The Squares estimator, from the sum of the squared counts.
double squaresestimate(double S, double F1, double sumsquares, double X);

// alpha ln(1 + N / alpha) - S, whose root is Fisher's alpha.
double fisherfx(double alpha, double N, std::int32_t S);
// The root of fisherfx by bisection from the bracket x1..x2, returning the end at which it is
// negative. A root beyond x2 is bracketed by widening x2 tenfold up to 1e10 when one exists
// (S < N); without a root the result is 0.
double fisherrtbis(double x1, double x2, double xacc, double N, std::int32_t S);
// Fisher's alpha as the window shows it: fisherrtbis(0.0001, 1000, 0.00005, N, S).
double fisheralpha(double N, std::int32_t S);

struct Tdiversityoptions {
  bool unbiased = true;  // bias-corrected D, H and Chao-1
  bool aceforS = false;  // H's correction and the evenness take ACE for S
};

// The stored figures of one sample and their analytic limits.
struct Tdiversityindices {
  Tcountsummary counts;
  double D = 0, H = 0, brillouin = 0, chao1 = 0, ichao1 = 0, ace = 0, squares = 0, alpha = 0;
  double Dlo = 0, Dhi = 0, Hlo = 0, Hhi = 0, chao1lo = 0, chao1hi = 0, alphalo = 0, alphahi = 0;
  double ichao1lo = -1, ichao1hi = -1;  // -1 when they do not exist (iChao-1 not above S)
};
Tdiversityindices diversityindices(const TarrayD& n, const Tdiversityoptions& options);

// The sixteen figures in the order the window lists them.
enum diversityfigure {
  dTaxa = 1,
  dIndividuals,
  dDominance,
  dSimpson,
  dShannon,
  dEvenness,
  dBrillouin,
  dMenhinick,
  dMargalef,
  dEquitability,
  dFisher,
  dBerger,
  dChao1,
  diChao1,
  dACE,
  dSquares,
  diversityfigures = dSquares
};

// 95 % bootstrap limits of every figure, indexed by diversityfigure (the N limits are N).
struct Tdiversitylimits {
  double lo[diversityfigures + 1] = {}, hi[diversityfigures + 1] = {};
};
// B multinomial replicates of the sample's N individuals over its taxa, drawn by successive binomials
// from the shared generator; percentile limits at positions Trunc(0.025 B) and Trunc(0.975 B) of
// the sorted replicates (within 1..B), or, when centered, the observed value -/+ half their distance.
// Replicate values that are not finite sort above every finite one. onreplicate, when given, is
// called before replicate r (1 to B) is drawn: where a caller shows progress or ends the run by
// throwing.
Tdiversitylimits diversitybootstrap(const TarrayD& n, const Tdiversityindices& observed,
                                    const Tdiversityoptions& options, std::int32_t B, bool centered,
                                    const std::function<void(std::int32_t r)>& onreplicate = {});

}  // namespace lumo
