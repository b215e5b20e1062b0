/*
 * Turns a distance matrix into the centred matrix of classical scaling and takes its eigenvalues
 * and eigenvectors. centreddistances fills a new matrix and has transform centre it in place,
 * ready for pcoeigen. pcoeigen runs QL from lapackorder rows up and Jacobi below that or after a
 * QL failure; both routes end in the same sign rule and sort.
 */
#include "numlib/pcoord.h"

#include <vector>

#include "numlib/eigen.h"
#include "numlib/eigenprogress.h"
#include "numlib/lapack.h"

namespace lumo {

void transform(TarrayDD& A, std::int32_t n) {
  if (n < 1) return;
  std::vector<double> r(n + 1, 0.0), k(n + 1, 0.0);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j) {
      r[i] += A[i][j];
      k[j] += A[i][j];
    }
  double g = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    r[i] /= n;
    k[i] /= n;
    g += r[i];
  }
  // g held the sum of the row means, so it is now the grand mean. For rows (0, -2) and (-2, 0) all
  // means are -1 and A becomes (1, -1), (-1, 1).
  g /= n;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j)
      A[i][j] += g - r[i] - k[j];
}

TarrayDD centreddistances(const TarrayDD& carr, std::int32_t n, std::int32_t c) {
  TarrayDD A(n + 1, n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= n; ++j) {
      double p = 1;
      for (std::int32_t e = 0; e < c; ++e)
        p *= carr[i][j];
      A[i][j] = -0.5 * p;
    }
  transform(A, n);
  return A;
}

pcosolver pcoeigen(TarrayDD& A, std::int32_t n, TarrayD& d, TarrayDD& v, qlsolver ql) {
  return pcoeigen(A, n, d, v, ql, eigenprogress{});
}

pcosolver pcoeigen(TarrayDD& A, std::int32_t n, TarrayD& d, TarrayDD& v, qlsolver ql,
                   const eigenprogress& progress) {
  d.setlength(n + 1);
  v.setlength(n + 1, n + 1);
  std::int32_t count = 0;
  pcosolver used = pcosolver::jacobi;
  // A Jacobi after a failed QL starts the bar's second half.
  double base = 0, share = 1;
  eigenprogress part;
  if (progress) part = [&](double done, double total) { progress(base + share * done / total, 1); };
  if (n >= lapackorder) {
    {
      // QL works on a copy because a count of 100000 sends the same matrix on to Jacobi.
      TarrayDD B = A;
      if (ql)
        ql(B, n, d, v, count, true);
      else
        eigensymmetric(B, n, d, v, count, true, part);
    }
    used = pcosolver::ql;
    if (count == 100000) used = pcosolver::jacobiafterql;
    base = share = 0.5;
  }
  if (used != pcosolver::ql) jacobieigen(A, n, d, v, count, !progress, part);
  // The signs by the one rule, whichever solver answered.
  orientcolumns(v, n, n);
  sorteigen(d, v, n);
  return used;
}

}  // namespace lumo
