/*
 * Fills u with one row of basis values per point, decomposes it in place, zeroes the weak singular
 * values and solves for a.
 */
#include "numlib/svdfit.h"

#include "numlib/svd.h"

namespace lumo {

void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayE& a, int ma, TarrayEE& u, TarrayEE& v,
            TarrayE& w, std::int32_t& err, const Tbasisfunctions& basis, bool quiet) {
  TarrayE p(ma + 1), b(ndata + 1);
  for (int i = 1; i <= ndata; ++i) {
    basis(x[i], p);
    for (int j = 1; j <= ma; ++j)
      u[i][j] = p[j];
    b[i] = y[i];
  }
  // A separate flag, since err may still be 1 from an earlier call.
  std::int32_t failed = 0;
  svdecomposeext(u, ndata, ma, w, v, failed, quiet);
  if (failed) {
    err = 1;
    return;
  }
  double wmax = 0;
  for (int j = 1; j <= ma; ++j)
    if (w[j] > wmax) wmax = w[j];
  const double threshold = 1e-5 * wmax;
  for (int j = 1; j <= ma; ++j)
    if (w[j] < threshold) w[j] = 0;
  svdsolveext(u, w, v, ndata, ma, ndata + 1, ma + 1, b, a);
}

}  // namespace lumo
