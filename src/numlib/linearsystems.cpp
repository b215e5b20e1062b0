/*
 * Solves dense square linear systems in place on matrices indexed from 1. One path is a full-pivot
 * elimination that turns the matrix into its inverse while carrying the right-hand sides along.
 * The other factors the matrix column by column, and its diagonal and exchange sign then feed the
 * determinant, so that step must run on the factored matrix with the same sign.
 */
#include "numlib/linearsystems.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

void swaprows(TarrayDD& a, int r1, int r2, int cols) {
  for (int k = 1; k <= cols; k++)
    std::swap(a[r1][k], a[r2][k]);
}

void gaussfailure(const char* text, std::int32_t& err, bool quiet) {
  if (!quiet) numlibmessage(text, messagekind::error);
  err = 1;
}

}  // namespace

void Gauss(TarrayDD& a, int n, TarrayDD& b, int m, std::int32_t& err, bool quiet) {
  const int len = std::max(n, 0) + 1;
  TarrayI ipiv(len), indxr(len), indxc(len);
  // The pivot position carries over from one step to the next when no candidate compares.
  int irow = 0, icol = 0;
  for (int i = 1; i <= n; i++) {
    double big = 0;
    for (int j = 1; j <= n; j++) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; k++) {
        if (ipiv[k] == 0) {
          // Because of >=, a remainder of zeros still yields a position and then fails the 1e-30
          // test; only NaN elements never compare.
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          gaussfailure("Error in Gauss - singular matrix", err, quiet);
          return;
        }
      }
    }
    // No candidate compared in the first step: the matrix has no usable element at all.
    if (icol == 0) {
      gaussfailure("Error in Gauss - ill conditioned matrix", err, quiet);
      return;
    }
    // Reusing an old position raises its count to 2, which the next step's search reports as
    // singular.
    ipiv[icol]++;
    if (irow != icol) {
      swaprows(a, irow, icol, n);
      swaprows(b, irow, icol, m);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (std::fabs(a[icol][icol]) < 1e-30) {
      gaussfailure("Error in Gauss - ill conditioned matrix", err, quiet);
      return;
    }
    double pivinv = 1 / a[icol][icol];
    // The inverse grows in the pivot's own column: a pivot of 4 becomes 1 here and 0.25 after the
    // scaling.
    a[icol][icol] = 1;
    for (int l = 1; l <= n; l++)
      a[icol][l] *= pivinv;
    for (int l = 1; l <= m; l++)
      b[icol][l] *= pivinv;
    for (int r = 1; r <= n; r++) {
      if (r == icol) continue;
      double q = a[r][icol];
      a[r][icol] = 0;
      for (int l = 1; l <= n; l++)
        a[r][l] -= a[icol][l] * q;
      for (int l = 1; l <= m; l++)
        b[r][l] -= b[icol][l] * q;
    }
  }
  // Row exchanges of the matrix are column exchanges of its inverse, so they are undone last to
  // first.
  for (int l = n; l >= 1; l--)
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; k++)
        std::swap(a[k][indxr[l]], a[k][indxc[l]]);
}

bool ludecompose(TarrayDD& a, int n, TarrayI& indx, double& d) {
  bool result = true;
  d = 1;
  // scale[i] = 1 / (largest |a[i][j]|), or 0 for a row without any non-zero element (or with an
  // infinite one); such a row takes no part in the pivot search, so no 1/0 or 0 times infinity is
  // ever formed.
  TarrayD scale(std::max(n, 0) + 1);
  for (int i = 1; i <= n; i++) {
    double big = 0;
    for (int j = 1; j <= n; j++) {
      double t = std::fabs(a[i][j]);
      if (t > big) big = t;
    }
    if (big == 0)
      result = false;
    else
      scale[i] = 1 / big;
  }
  for (int j = 1; j <= n; j++) {
    // Elements of U, from the top down, since each sum uses those above it in column j.
    for (int i = 1; i < j; i++) {
      double sum = a[i][j];
      for (int k = 1; k < i; k++)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0;
    int imax = j;  // kept when no candidate compares
    for (int i = j; i <= n; i++) {
      double sum = a[i][j];
      for (int k = 1; k < j; k++)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      if (scale[i] == 0) continue;
      // Weighs each candidate against its row's largest element: with rows (1, 1000) and (0.5,
      // 0.5) the first column gives 0.001 and 1, so row 2 becomes the pivot.
      double dum = scale[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      swaprows(a, imax, j, n);
      d = -d;
      // Row j is finished, so only the displaced row's scale is still needed.
      scale[imax] = scale[j];
    }
    indx[j] = imax;
    if (a[j][j] == 0) a[j][j] = 1e-20;
    if (j < n) {
      double dum = 1 / a[j][j];
      for (int i = j + 1; i <= n; i++)
        a[i][j] *= dum;
    }
  }
  return result;
}

void ludeterminant(const TarrayDD& a, int n, double d, double& sign, double& logabs) {
  sign = d < 0 ? -1 : 1;
  logabs = 0;
  for (int i = 1; i <= n; i++) {
    const double u = a[i][i];
    if (u == 0) {
      sign = 0;
      logabs = -std::numeric_limits<double>::infinity();
      return;
    }
    // A diagonal of -2 and 3 with d = 1 gives sign -1 and logabs = ln 6, about 1.79.
    if (u < 0) sign = -sign;
    logabs += std::log(std::fabs(u));
  }
}

}  // namespace lumo
