// Nonlinear least squares by the Levenberg-Marquardt method: the fitter of the model curves used by
// the nonlinear fit, species packing and UMAP. Forward-difference Jacobian, QR factorisation with
// column pivoting, the trust-region parameter found by Newton iteration on the step length.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Every caller passes this record unchanged but for the point to stop at.
struct levmarcontrol {
  double ftol = 1e-14;         // relative reduction of the sum of squares that counts as converged
  double xtol = 1e-14;         // relative change of the scaled parameters that counts as converged
  double gtol = 1e-14;         // orthogonality of residuals and Jacobian columns that counts as converged
  double epsilon = 1e-14;      // relative error of the function values; sets the difference step
  double stepbound = 100;      // initial step bound, as a factor of the scaled parameter norm
  std::int32_t maxcall = 100;  // the evaluation limit is maxcall * (n + 1)
  std::int32_t scalediag = 1;  // non-zero: the parameters are scaled by the Jacobian column norms
  std::int32_t printflags = 0; // no progress report
  // Called before each evaluation of the model; it may end the fit by throwing (a stopped run).
  std::function<void()> evaluating;
};

// Outcome codes of a fit.
enum : std::int32_t {
  levmarexactfit = 0,       // residual norm below the smallest positive double
  levmarftolconverged = 1,  // relative reduction of the sum of squares at most ftol
  levmarxtolconverged = 2,  // relative step at most xtol
  levmarbothconverged = 3,  // 1 and 2
  levmarorthogonal = 4,     // residuals orthogonal to the Jacobian columns (gtol)
  levmarevaluations = 5,    // evaluation limit reached
  levmarftoltoosmall = 6,   // no further reduction of the sum of squares possible
  levmarxtoltoosmall = 7,   // no further improvement of the parameters possible
  levmargtoltoosmall = 8,   // gradient tolerance too small
  levmarimproperinput = 10, // improper input, or residuals that are not finite where they cannot be avoided
};

struct levmarstatus {
  double fnorm = 0;      // Euclidean norm of the residuals at the fit
  std::int32_t nfev = 0; // number of model evaluations
  std::int32_t info = 0; // outcome code
};

// Model numbers: 2 power, 3 exponential, 4 von Bertalanffy, 5 Michaelis-Menten, 6 logistic,
// 7 Gompertz, 8 Gaussian, 9 Hill, 99 the UMAP kernel 1 / (1 + a x^(2b)). zeroconst drops the
// additive constant of models 2, 3 and 9. Any other number writes no residual.

// fvec[i - 1] := y[i] - f(x[i]) for i = 1..m; p is indexed from 0, x and y from 1.
void levmarresiduals(const TarrayD& p, int m, TarrayD& fvec, const TarrayD& x, const TarrayD& y, int model,
                     bool zeroconst);

// Fits p[0 .. n - 1] in place (elements beyond n untouched) to the m points x[1..m], y[1..m].
// The floating-point exception flags are as the caller had them on return: a model value that
// overflows or is undefined during the search only makes that trial fail.
void levmarfit(int n, TarrayD& p, const TarrayD& x, const TarrayD& y, int m, int model, bool zeroconst,
               const levmarcontrol& control, levmarstatus& status, int printout = 0);

// The pieces of the fitter, declared here for their tests. Matrices are stored column by column
// (element (i, j) of an m x n matrix at j * m + i), vectors and pivots are indexed from 0.

// Euclidean norm of x[start .. start + n - 1], summed in three ranges so that it neither overflows
// nor underflows.
double euclidnorm(int n, int start, const TarrayD& x);

// Householder QR of the m x n matrix a with column pivoting when pivot is set: on return the upper
// triangle of a holds R except its diagonal, which is in rdiag; the lower part holds the Householder
// vectors. ipvt[j] is the original column of column j; acnorm the original column norms; wa work.
void qrfactor(int m, int n, TarrayD& a, bool pivot, TarrayI& ipvt, TarrayD& rdiag, TarrayD& acnorm,
              TarrayD& wa);

// Given the n x n upper triangle R of A P = Q R (leading dimension ldr), solves A x = b, D x = 0 in
// the least-squares sense, with qtb the first n elements of Q^T b and D = diag. The strict lower
// triangle of r and the diagonal sdiag receive the triangle S of P^T (A^T A + D D) P = S^T S.
void qrsolve(int n, TarrayD& r, int ldr, const TarrayI& ipvt, const TarrayD& diag, const TarrayD& qtb,
             TarrayD& x, TarrayD& sdiag, TarrayD& wa);

// Finds par >= 0 such that the solution x of A x = b, sqrt(par) D x = 0 has |D x| within 10 % of
// delta, or par = 0 when the Gauss-Newton step is already shorter. r, ipvt, qtb as for qrsolve;
// on entry par is the estimate from the last call.
void levmarparam(int n, TarrayD& r, int ldr, const TarrayI& ipvt, const TarrayD& diag, const TarrayD& qtb,
                 double delta, double& par, TarrayD& x, TarrayD& sdiag, TarrayD& wa1, TarrayD& wa2);

} // namespace lumo
