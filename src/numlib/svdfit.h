// Linear least squares of y on a combination of basis functions, solved through a singular value
// decomposition of the design matrix, so that collinear or empty basis columns give the
// minimum-norm solution instead of failing.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/arrays.h"

namespace lumo {

// Fills p[1..ma] with the basis functions at x.
using Tbasisfunctions = std::function<void(double x, TarrayE& p)>;

// Coefficients a[1..ma] of the fit to x[1..ndata], y[1..ndata], all weights 1. The work arrays are
// sized by the caller: u (ndata + 1) x (ma + 1), v (ma + 1) x (ma + 1), w and a ma + 1. Singular
// values below 1e-5 of the largest count as 0. A decomposition that does not converge sets err to 1
// (err is never cleared), shows "SVD did not converge" unless quiet, and leaves a unwritten.
void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayE& a, int ma, TarrayEE& u, TarrayEE& v,
            TarrayE& w, std::int32_t& err, const Tbasisfunctions& basis, bool quiet = false);

}  // namespace lumo
