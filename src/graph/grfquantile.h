// The quantile of the F distribution and what it rests on: the regularized incomplete beta
// function, its inverse and the inverse of the standard normal distribution, in the manner of the
// Cephes library. Pure functions without state and without Qt: background tasks call them.
#pragma once

namespace lumo {

// The F value with df1 and df2 degrees of freedom whose upper-tail probability is p; 0 when
// df1 < 1, df2 < 1, p <= 0 or p > 1.
double fcritical(double df1, double df2, double p);
// I_x(a, b); 0 for a <= 0 or b <= 0, and outside 0 < x < 1 it is 1 at x = 1 and 0 otherwise.
double betaincomplete(double a, double b, double x);
// The x in [0, 1] with I_x(a, b) = y; 0 for y <= 0 and 1 for y >= 1.
double betainverse(double a, double b, double y);
// The standard normal quantile; -1e40 for p <= 0 and 1e40 for p >= 1.
double normalinverse(double p);

// Pieces of betaincomplete: its power series (for small b x) and its two continued fractions (the
// second one not yet divided by 1 - x).
double betaseries(double a, double b, double x);
double betafraction1(double a, double b, double x);
double betafraction2(double a, double b, double x);
// Horner's rule over c[0..n], highest power first; polynomialvalue1 has the leading coefficient 1
// left out of c[0..n-1].
double polynomialvalue(double x, const double* c, int n);
double polynomialvalue1(double x, const double* c, int n);

}  // namespace lumo
