// Least squares of several dependent columns on a constant and several independent columns, as the
// multiple and multivariate regressions fit them, and the Wilks tests built on such fits.
#pragma once

#include "numlib/arrays.h"

namespace lumo {

// The fit of q dependent columns on [1 | X], X of p columns. Index 1 of the coefficients is the
// constant, index j + 1 independent variable j.
struct Tmultifit {
  int n = 0, p = 0, q = 0;
  TarrayDD inverse;  // the inverse of X1'X1, X1 = [1 | X], (p + 1) square
  TarrayDD B;        // the coefficients, (p + 1) x q: row 1 the intercepts
  // Per dependent: its mean, and the sums of squares about that mean, of the residuals and of the
  // fitted values about the observed mean.
  TarrayD ymean, sst, sse, ssr;
  // q x q cross-products of the residuals and of the fitted values centred on the observed means.
  TarrayDD E, H;
};

// Fits the columns firsty .. firsty + q - 1 of data (rows 1..n, no missing values) on a constant and
// the columns firstx .. firstx + p - 1, by QR of the design centred on its means. False, without a
// message, when an independent column is constant or (to 1e-10 of its spread) a combination of the
// others; the fit is then not to be used. A constant dependent gives sst 0 exactly.
bool multifit(const TarrayDD& data, int n, int firsty, int q, int firstx, int p, Tmultifit& fit);

// Coefficient j (1..p + 1) of dependent i with its standard error from the inverse's diagonal and the
// residual variance on n - p - 1 degrees of freedom, and its two-tailed t test. A negative diagonal
// element (rounding in a nearly singular inverse) gives the missing value as the error, and t and p
// are taken from that value.
struct Tcoefficient {
  double coeff = 0, stderror = 0, t = 0, p = 0;
};
Tcoefficient coefficientstats(const Tmultifit& fit, int j, int i);

// Column c of the first n rows of a, one-based.
TarrayD matrixcolumn(const TarrayDD& a, int c, int n);

// r squared between y and x alone over elements 1..n, r limited to -1..1; 0 when x has no variance.
double singlersquared(const TarrayD& y, const TarrayD& x, int n);

// How much the residual cross-products grow when independent variable j (1..p) leaves the fit: the
// hypothesis matrix (q x q) of its Wilks test, from the full fit alone. False when the inverse's
// diagonal element of j is not positive.
bool dropvariable(const Tmultifit& fit, int j, TarrayDD& Hj);

// The two-tailed probability of t on df degrees of freedom.
double tprobability(double t, double df);
// The upper tail of F on df1 and df2; a value above 1, from rounding in the beta function, becomes
// 2 - p.
double fprobability(double F, double df1, double df2);

// The determinant of a (n x n) from a factorisation of a copy by ludecompose: ok is false when a row of
// a is all zeros.
struct Tdeterminant {
  bool ok = false;
  double sign = 0, logabs = 0;
};
Tdeterminant lufactordeterminant(TarrayDD a, int n);
// Wilks' lambda det E / det T, with det E already formed; false when the factorisation of T reports
// a zero row or det T is 0.
bool wilkslambda(const Tdeterminant& detE, const TarrayDD& T, int n, double& lambda);

// Rao's F approximation for Wilks' lambda of q variates, h hypothesis degrees of freedom and dferror
// error degrees of freedom.
struct Traodf {
  double s = 1, df1 = 0, df2 = 0;
};
Traodf raodf(double q, double h, double dferror);
double raoF(double lambda, const Traodf& df);

}  // namespace lumo
