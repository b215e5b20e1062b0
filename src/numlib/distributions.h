// Distribution functions, tail areas and quantiles. Several quantities exist in more than one
// published form (three inverse normals, two ln Gamma, two studentized-range algorithms); the forms
// differ in the last digits, and every caller keeps the one it was written for.
// No routine keeps state, so all of them may run on worker threads. A routine that writes its
// result through a reference and returns early leaves the caller's variable as it was.
#pragma once

#include <cstdint>

namespace lumo {

// Median of the i-th of n uniform order statistics (normal probability plots).
double orderstatmedian(std::int32_t i, std::int32_t n);

// Standard normal distribution function, Abramowitz-Stegun 26.2.17.
double normalcdf(double x);
// Standard normal quantile, Abramowitz-Stegun 26.2.23 with one correction step; 0 < p < 1.
double normalscore(double p);
// Complementary error function, Chebyshev fit with fractional error below 1.2e-7.
double erfc(double x);
// Standard normal quantile, AS 111; 0 when p <= 0 or p >= 1.
double normalquantile(double p);
// Normal tail area, AS 66: above x when upper, below x otherwise.
double normaltail(double x, bool upper);
// Standard normal quantile, AS 70, written to z; z is untouched for p < 0 or p >= 1 and is
// -2147483647 for p = 0.
void invnormal(double p, double& z);
// Student t quantile with lower-tail probability p, written to t; untouched for p <= 0 or p >= 1.
void tquantile(double p, std::int32_t df, double& t);

// Continued fraction of the incomplete beta; reports "Error in betacf" when it does not settle.
double betacf(double a, double b, double x);
// Regularized incomplete beta I_x(a, b).
double incompletebeta(double a, double b, double x);

// ln I0(x) and ln I1(x), Abramowitz-Stegun 9.8.1 to 9.8.4; lnbesseli1 needs x > 0.
double lnbesseli0(double x);
double lnbesseli1(double x);

// Regularized lower incomplete gamma P(a, x).
double incompletegamma(double a, double x);
// Lower-tail standard normal quantile by bisection.
double GETZ(double p);
// Chi-square value with upper tail p; sets err to 1 when the bisection fails (never clears it).
double GETCHI2(double df, double p, std::int32_t& err);

// ln Gamma(x), Lanczos with g = 7; -1e29 for x <= 0.
double loggammalanczos(double x);

// Tail Q(t) of the Kolmogorov distribution.
double kolmogorovtail(double t);

// P(studentized range of r means with v degrees of freedom < q), AS 190. ifault is 1 (and the
// result 0) when v < 1 or r < 2, else 0.
double studentrangeprob(double q, double v, double r, std::int32_t& ifault);
// P(range of cc standard normal values < w), raised to the power rr.
double rangecdf(double w, double rr, double cc);
// Distribution function of the studentized range (Copenhaver-Holland); a quiet NaN for df < 2,
// rr < 1 or cc < 2.
double studentizedrangecdf(double q, double rr, double cc, double df);

}  // namespace lumo
