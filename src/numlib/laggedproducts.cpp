#include "numlib/laggedproducts.h"

#include "numlib/fft.h"

namespace lumo {

Tlaggedproducts::Tlaggedproducts(std::int32_t longest) {
  // Two series of `longest` values have products at 2 longest - 1 lags.
  while (nfft < 2 * std::int64_t(longest)) nfft *= 2;
}

int Tlaggedproducts::add(const TarrayD& f, std::int32_t n) {
  TarrayD z(2 * std::int64_t(nfft) + 1);
  for (std::int32_t m = 1; m <= n && m < f.length(); ++m)
    z[2 * m - 1] = f[m];  // value m at point m - 1
  complexfft(z, nfft, 1);
  spectra.push_back(std::move(z));
  return static_cast<int>(spectra.size()) - 1;
}

TarrayD Tlaggedproducts::lagged(int f, int g, std::int32_t maxlag) const {
  // F_j = sum f_m w^(jm), w = exp(2 pi i / N); conj(F_j) G_j transformed back with the other sign
  // gives N times the circular sum of f_m g_(m+k), which is the plain sum when nothing wraps.
  const TarrayD &F = spectra[f], &G = spectra[g];
  TarrayD z(2 * std::int64_t(nfft) + 1);
  for (std::int64_t j = 0; j < nfft; ++j) {
    const double fr = F[2 * j + 1], fi = F[2 * j + 2], gr = G[2 * j + 1], gi = G[2 * j + 2];
    z[2 * j + 1] = fr * gr + fi * gi;
    z[2 * j + 2] = fr * gi - fi * gr;
  }
  complexfft(z, nfft, -1);
  TarrayD c(2 * std::int64_t(maxlag) + 1);
  const double scale = 1.0 / double(nfft);
  for (std::int32_t k = -maxlag; k <= maxlag; ++k) {
    const std::int64_t point = k >= 0 ? k : nfft + k;
    c[k + maxlag] = z[2 * point + 1] * scale;
  }
  return c;
}

}  // namespace lumo
