// Species-abundance models: the expected abundance of each rank under the broken stick and Fisher's
// log series, the exponential integral the log series is inverted through, and the log-normal of
// abundance classes in octaves truncated at 0.5, fitted by Cohen's estimates.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"
#include "numlib/distributions.h"

namespace lumo {

// What expint returns after its message, so that its callers can tell failure from a value.
inline constexpr double expintfailed = -2147483647.0;

// E1(x): 0 for x <= 0; a continued fraction (modified Lentz) above 1, the power series up to 1, each
// to a relative 1e-7 within 100 terms. Reports through the numlib hook and returns expintfailed
// when the terms run out.
double expint(double x);

// Broken stick: E[r] = (N / S) (1/r + ... + 1/S), r = 1..S, with N the sum of the integer parts of
// abund[1..S].
void brokenstickexpected(const TarrayD& abund, std::int32_t S, TarrayD& E);

// The log series' x for N individuals in S taxa: a tabled start below the sample's N/S, raised in
// small steps until S/N > -((1 - x)/x) ln(1 - x), never up to 1. Samples of more than 4000 taxa
// keep the start.
double logseriesx(double N, std::int32_t S);
// Fisher's alpha from N and x.
inline double logseriesalpha(double N, double x) { return N * (1 - x) / x; }

enum class Tlogseriesfit { ok, expintfailed, noexpected };
// Expected abundances E[1..S] of the ranks: for each rank r the abundance n at which alpha E1(n d),
// d = ln(1 + alpha/N), reaches r, searched in steps from N/(r + 1); then scaled to sum to N. Stops at
// the first expint failure (E incomplete), and reports noexpected when the sum is not above 0.
// rankstep, when given, is called before the search of each rank r.
Tlogseriesfit logseriesexpected(double N, std::int32_t S, double alpha, TarrayD& E,
                                const std::function<void(std::int32_t r)>& rankstep = {});

// Cohen's auxiliary function theta of the truncated normal at gamma = X, interpolated in a table over
// gamma 0.050 .. 0.859 in steps of 0.001; 0 outside it.
double THETA(double X);
// The standard normal distribution function (Abramowitz and Stegun 26.2.17).
inline double PROB(double X) { return normalcdf(X); }

// Octave l (1..15) holds the abundances 2^(l-1) <= w < 2^l; 0 for w below 1 or from 32768 on.
std::int32_t abundanceoctave(double w);

struct Tlognormalfit {
  TarrayD C = TarrayD(18, 0);  // taxa per octave, C[1..17]; C[16] = C[17] = 0
  std::int32_t t = 0;          // taxa in the octaves
  bool fitted = false;         // false with fewer than two taxa or all of one abundance
  double mu = 0, sigma2 = 0;   // of log10 abundance, with the truncation at 0.5 allowed for
  double Stot = 0;             // taxa estimated with those below the truncation
  TarrayD E = TarrayD(17, 0);  // expected taxa per octave, E[1..16]
  TarrayD y = TarrayD(32, 0);  // curve heights y[1..31] at x = 1, 1.5, .., 16, per octave
};
// The octave counts of abund[1..S] and, when they allow it, the fitted log-normal.
Tlognormalfit lognormalfit(const TarrayD& abund, std::int32_t S);

}  // namespace lumo
