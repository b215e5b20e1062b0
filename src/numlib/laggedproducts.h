// Sums of lagged products of series by FFT: for series f and g, c[k] = sum over m of f[m] g[m + k],
// every lag at once in O(N log N) instead of O(N x lags). The correlogram windows build their lagged
// sums, counts and squares from these.
#pragma once

#include <cstdint>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

class Tlaggedproducts {
 public:
  // Room for series of up to `longest` values; lags up to longest - 1 of either sign come out exact
  // (the padding keeps the circular products from wrapping).
  explicit Tlaggedproducts(std::int32_t longest);

  // Adds f[1..n] (n <= longest; missing values must already be zeros) and returns its handle.
  int add(const TarrayD& f, std::int32_t n);
  // c[k + maxlag] = sum over m of f[m] g[m + k] for k = -maxlag .. maxlag, f and g two handles.
  // maxlag < longest. Rounding is that of the transform: about 1e-16 log N of sum |f| |g|.
  TarrayD lagged(int f, int g, std::int32_t maxlag) const;

 private:
  std::int32_t nfft = 1;
  std::vector<TarrayD> spectra;  // complexfft layout, data[1 .. 2 nfft]
};

}  // namespace lumo
