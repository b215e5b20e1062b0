// ln Gamma, the regularized incomplete gamma function, the Fresnel integrals and the straight-line
// least-squares fit. Every chi-square p value of the program is GAMMQ(df / 2, chi2 / 2).
#pragma once

#include <cstdint>
#include <numbers>

#include "numlib/arrays.h"

namespace lumo {

inline constexpr double pi = std::numbers::pi, twopi = 2 * std::numbers::pi;

// ln Gamma(x) for x > 0 by the six-term series (about 2e-10 absolute). Other routines use their
// own forms, which differ in the last digits.
double loggamma(double x);
// gamser := P(a, x) by its series; gln := ln Gamma(a). Reports x < 0 and a series that does not
// converge through the numlib message hook, and goes on.
void GSER(double a, double x, double& gamser, double& gln);
// gammcf := Q(a, x) = 1 - P(a, x) by its continued fraction; gln := ln Gamma(a) (0 when x > 1000).
void gammacontfraction(double a, double x, double& gammcf, double& gln);
// Q(a, x). With x < 0 or a <= 0 it writes a warning line to standard output and returns what the
// arithmetic gives, leaving the floating-point exception flags as it found them.
double GAMMQ(double a, double x);
// s := S(x), c := C(x) with argument pi t^2 / 2. Leaves s and c unwritten when the expansion does
// not converge.
void fresnelintegrals(double x, double& s, double& c);

// The chi-square test of the observed counts bins[1..nbins] against the expected ebins[1..nbins]
// with knstrn constraints: df = nbins - knstrn, chsq and its upper-tail probability. With df <= 0
// or an expected count <= 0 it reports the fault and returns, leaving what it has not reached.
void chsone(const TarrayD& bins, const TarrayD& ebins, std::int32_t nbins, std::int32_t knstrn, double& df,
            double& chsq, double& prob);

// Fit of y = a + b x over the pairs 1..n where neither value is missing; with weighted non-zero
// the weights are 1 / sig^2. err is set when the weights sum to 0 or x has no spread; then b is 0
// and the other outputs keep the caller's values. Error estimates that need more pairs than there
// are hold the missing value.
void linefit(const TarrayD& x, const TarrayD& y, std::int32_t n, const TarrayD& sig, std::int32_t weighted,
             double& a, double& b, double& siga, double& sigb, double& chi2, double& q, bool origin,
             bool& err);

}  // namespace lumo
