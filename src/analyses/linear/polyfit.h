// Least-squares polynomials y = a0 + a1 x + ... + ak x^k of order 1 to 5: the fit on standardised x
// and centred y (so that high powers of large x do not swamp the decomposition), its coefficients
// back on raw x, the goodness-of-fit figures and the case bootstrap of the coefficients and the
// curve. Arrays are one-based; the pairs hold no missing value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "numlib/arrays.h"
#include "numlib/pairbootstrap.h"

namespace lumo {

inline constexpr int polybootreplicates = 1999;
inline constexpr int polybootattempts = 9999;
inline constexpr int polycurvepoints = 200;

// The powers 1, x, ..., x^order into p[1..order + 1].
void polypowers(double x, int order, TarrayD& p);
// a[1] + a[2] x + ... + a[order + 1] x^order.
double polyvalue(const TarrayD& a, int order, double x);

// Unit-weight least squares of y on the powers of x up to ma - 1, singular values below 1e-5 of the
// largest dropped. chisq is the residual sum of squares; r2 = 1 - SSE/SST about the mean of y; F the
// regression's F with ma - 1 and ndata - ma degrees of freedom, 0 when there are none left. A
// decomposition that does not converge sets err (shown unless quiet) and leaves the rest unwritten.
void polysvdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, double& chisq, double& r2,
                double& F, std::int32_t& err, bool quiet);

// Coefficients c[1..k+1] of u = sum c_j t^j with t = (x - m)/s, turned into those of raw x, to which
// ybar is then added as the constant: a_i = sum_{j >= i} c_j C(j, i) (-m)^(j-i) / s^j.
TarrayD rawcoefficients(const TarrayD& c, int order, double m, double s, double ybar);

// The polynomial as text, from the highest power down, each coefficient in 4 significant digits and
// the term's sign its own: 1.5x2-0.25x+3 (a zero coefficient keeps its "+").
std::string polyequation(const TarrayD& a, int order);

struct Tpolyfit {
  TarrayD a;  // raw coefficients, a[1] = a0 .. a[order + 1]
  double chi2 = 0, r2 = 0, F = 0;
};

// The fit of order to x[1..n], y[1..n] through the standardised pairs. False when x has no spread or
// the decomposition fails (its message shown unless quiet).
bool fitpolynomial(const TarrayD& x, const TarrayD& y, int n, int order, bool quiet, Tpolyfit& fit);

// The criteria that need degrees of freedom, each with whether it is defined for n pairs.
struct Tpolycriteria {
  bool hasaic = false;  // n - K - 1 > 0 with K = order + 1 coefficients
  double aicc = 0, aic = 0;
  bool hasF = false;  // n - 1 - order >= 1
  double p = 0;       // upper tail of F, a value above 1 folded to 2 - p
};
Tpolycriteria polycriteria(const Tpolyfit& fit, int n, int order);

// The case bootstrap of the fit (polybootreplicates refits, at most polybootattempts attempts): a
// resample whose x values are all equal, whose decomposition fails or whose coefficients are not
// finite is drawn again. lo/hi hold the percentile limits of a0 .. ak, conflo/confhi those of the
// curve at the polycurvepoints positions from minx to maxx.
bool polybootstrap(const TarrayD& x, const TarrayD& y, int n, int order, double minx, double maxx,
                   const Tstepfunction& step, Tpairbootstrap& out);

}  // namespace lumo
