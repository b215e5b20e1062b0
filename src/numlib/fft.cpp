#include "numlib/fft.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lumo {

namespace {

// Bit-reversal of the complex points of d[0 .. n-1] (n doubles). The swap is skipped for a
// partner beyond the data, which only a length that is not a power of 2 can produce.
void bitreverse(double* d, std::int64_t n) {
  std::int64_t j = 0;
  for (std::int64_t i = 0; i < n; i += 2) {
    if (j > i && j + 1 < n) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    std::int64_t m = n / 2;
    while (m >= 2 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

// Danielson-Lanczos passes over d[0 .. n-1] (n doubles), after the reordering. theta(mmax) is the
// member's own angle; the twiddle factors come from the recurrence, one sine pair per pass. The
// inner bound equals the classic "i <= n" for a power of 2 and keeps j inside the data otherwise.
// Each pass first lays its twiddle factors out in a table, by the same recurrence, and then walks
// the data once, block by block: the butterflies of one pass are independent, so this gives the
// same numbers as taking them twiddle by twiddle, without sweeping the whole array once per
// twiddle (which, for a series larger than the cache, loads every line over and over).
template <class Angle> void butterflies(double* d, std::int64_t n, Angle theta) {
  std::vector<double> w(static_cast<std::size_t>(std::max<std::int64_t>(n, 2)));
  std::int64_t mmax = 2;
  while (n > mmax) {
    const std::int64_t istep = 2 * mmax;
    const double th = theta(mmax);
    const double wtemp = std::sin(0.5 * th);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(th);
    double wr = 1.0, wi = 0.0;
    for (std::int64_t m = 0; m < mmax; m += 2) {
      w[m] = wr;
      w[m + 1] = wi;
      const double wt = wr;
      wr = wt * wpr - wi * wpi + wr;
      wi = wi * wpr + wt * wpi + wi;
    }
    for (std::int64_t b = 0; b < n; b += istep) {
      const std::int64_t mend = std::min(mmax, n - mmax - 1 - b);
      for (std::int64_t m = 0; m < mend; m += 2) {
        const std::int64_t i = b + m, j = i + mmax;
        const double tempr = w[m] * d[j] - w[m + 1] * d[j + 1];
        const double tempi = w[m] * d[j + 1] + w[m + 1] * d[j];
        d[j] = d[i] - tempr;
        d[j + 1] = d[i + 1] - tempi;
        d[i] += tempr;
        d[i + 1] += tempi;
      }
    }
    mmax = istep;
  }
}

} // namespace

void fftreorder(TarrayD& data, std::int32_t n) {
  if (n > 0) bitreverse(data.data(), n);
}

void fft(TarrayD& data, std::int32_t nn, bool forward) {
  if (nn <= 0) return;
  const std::int64_t n = 2 * std::int64_t(nn);
  fftreorder(data, std::int32_t(n));
  const double sigma = forward ? 1.0 : -1.0;
  butterflies(data.data(), n,
              [sigma](std::int64_t mmax) { return sigma * 6.283185307179586 / double(mmax); });
  const double scale = forward ? 1.0 / (2.0 * nn) : 2.0;
  for (std::int64_t i = 0; i < n; ++i)
    data[i] *= scale;
}

void complexfft(TarrayD& data, std::int32_t n, std::int32_t isign) {
  if (n <= 0) return;
  double* d = data.data() + 1;
  bitreverse(d, 2 * std::int64_t(n));
  butterflies(d, 2 * std::int64_t(n),
              [isign](std::int64_t mmax) { return isign * (6.28318530717959 / double(mmax)); });
}

void complexfft2(TarrayD& data, std::int32_t n, std::int32_t isign) {
  if (n <= 0) return;
  double* d = data.data() + 1;
  bitreverse(d, 2 * std::int64_t(n));
  butterflies(d, 2 * std::int64_t(n),
              [isign](std::int64_t mmax) { return 6.28318530717959 / (double(isign) * double(mmax)); });
}

void realfft(TarrayD& data, std::int32_t n, std::int32_t isign) {
  const std::int32_t half = n / 2;
  if (half < 1) return; // a single value is its own transform
  double theta = 3.141592653589793 / double(half);
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    complexfft(data, half, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  const double c1 = 0.5;
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (std::int32_t i = 2; i <= n / 4; ++i) {
    const std::int32_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (data[i1] + data[i3]);
    const double h1i = c1 * (data[i2] - data[i4]);
    const double h2r = -c2 * (data[i2] + data[i4]);
    const double h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    const double wt = wr;
    wr = wt * wpr - wi * wpi + wr;
    wi = wi * wpr + wt * wpi + wi;
  }
  const double h1r = data[1];
  if (isign == 1) {
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    data[1] = c1 * (h1r + data[2]);
    data[2] = c1 * (h1r - data[2]);
    complexfft(data, half, -1);
  }
}

void paddedrealfft(const TarrayD& x, std::int32_t n, std::int32_t nfft, TarrayD& out) {
  for (std::int32_t i = 0; i < n; ++i)
    out[i] = x[i];
  zerofill(out, n, nfft);
  TarrayD work(std::ptrdiff_t(nfft) + 2);
  for (std::int32_t i = 0; i <= nfft; ++i)
    work[i + 1] = out[i];
  realfft(work, nfft, 1);
  for (std::int32_t i = 0; i <= nfft; ++i)
    out[i] = work[i + 1];
}

void zerofill(TarrayD& v, std::int32_t start, std::int32_t stop) {
  const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(start, 0);
  const std::ptrdiff_t hi = std::min<std::ptrdiff_t>(stop, v.length());
  for (std::ptrdiff_t i = lo; i < hi; ++i)
    v[i] = 0.0;
}

void removelineartrend(const TarrayD& x, TarrayD& y, std::int32_t n) {
  if (n <= 0) return;
  double sx = 0.0, sy = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const double mx = sx / n;
  double sxy = 0.0, sxx = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double dx = x[i] - mx;
    sxy += dx * y[i];
    sxx += dx * dx;
  }
  const double b = sxx > 0.0 ? sxy / sxx : 0.0;
  const double a = (sy - sx * b) / n;
  for (std::int32_t i = 1; i <= n; ++i)
    y[i] = y[i] - (a + b * x[i]);
}

} // namespace lumo
