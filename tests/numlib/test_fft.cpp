#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "numlib/fft.h"
#include "numlib/laggedproducts.h"

using namespace lumo;

namespace test_fft {

using cplx = std::complex<double>;

// z = (1, 2, ..., 8) + i (0, 1, 0, -1, 2, 0, 1, 0).
const double zre[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const double zim[8] = {0, 1, 0, -1, 2, 0, 1, 0};

// z in the layout from index 1: point k at 2k+1, 2k+2.
TarrayD zfrom1() {
  TarrayD d(17);
  for (int k = 0; k < 8; ++k) {
    d[2 * k + 1] = zre[k];
    d[2 * k + 2] = zim[k];
  }
  return d;
}

// The transform by its definition, sum x_k exp(sign 2 pi i jk/N), as an independent check.
std::vector<cplx> directdft(const std::vector<cplx>& x, int sign) {
  const int n = int(x.size());
  std::vector<cplx> h(n);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      h[j] += x[k] * std::polar(1.0, sign * 2.0 * M_PI * double(j) * k / n);
  return h;
}

std::vector<cplx> testsignal(int n) {
  std::vector<cplx> x(n);
  for (int k = 0; k < n; ++k)
    x[k] = cplx(std::sin(0.7 * k) + 0.1 * k, std::cos(1.3 * k * k) - 0.5);
  return x;
}

TEST(fft, impulseforwardandback) {
  TarrayD d{1, 0, 0, 0, 0, 0, 0, 0};
  fft(d, 4, true);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(d[i], i % 2 == 0 ? 0.125 : 0.0, 1e-15) << i;
  fft(d, 4, false);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(d[i], i == 0 ? 1.0 : 0.0, 1e-15) << i;
}

// Expected values: numpy, 8 * ifft(z) for the + kernel and fft(z) for the - kernel, written
// with their exact surds (10.24264069 = 6 + 3 sqrt 2, 9.07106781 = 2 + 5 sqrt 2, ...).
TEST(complexfft, matchesnumpy) {
  const double r2 = std::sqrt(2.0);
  const cplx plus[8] = {{36, 3}, {-3, -(6 + 3 * r2)}, {-6, -3}, {-5, -(5 * r2 - 2)},
                        {-4, 3}, {-3, -(6 - 3 * r2)}, {-2, 5},  {-5, 2 + 5 * r2}};
  const cplx minus[8] = {{36, 3}, {-5, 2 + 5 * r2},    {-2, 5},  {-3, -(6 - 3 * r2)},
                         {-4, 3}, {-5, -(5 * r2 - 2)}, {-6, -3}, {-3, -(6 + 3 * r2)}};
  for (int sign : {1, -1}) {
    TarrayD d = zfrom1();
    complexfft(d, 8, sign);
    const cplx* want = sign == 1 ? plus : minus;
    for (int k = 0; k < 8; ++k) {
      EXPECT_NEAR(d[2 * k + 1], want[k].real(), 1e-12) << sign << " " << k;
      EXPECT_NEAR(d[2 * k + 2], want[k].imag(), 1e-12) << sign << " " << k;
    }
  }
}

TEST(complexfft, roundtripmultipliesbyn) {
  TarrayD d = zfrom1();
  complexfft(d, 8, 1);
  complexfft(d, 8, -1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(d[2 * k + 1], 8 * zre[k], 1e-12);
    EXPECT_NEAR(d[2 * k + 2], 8 * zim[k], 1e-12);
  }
}

// Many passes of the recurrence: 64 and 256 points against the direct sum, in all three members.
TEST(complexfft, familyagreeswithdirectsum) {
  for (int n : {64, 256}) {
    const std::vector<cplx> x = testsignal(n);
    for (int sign : {1, -1}) {
      const std::vector<cplx> h = directdft(x, sign);
      TarrayD a(2 * n + 1), b(2 * n + 1), c(2 * n);
      for (int k = 0; k < n; ++k) {
        a[2 * k + 1] = b[2 * k + 1] = c[2 * k] = x[k].real();
        a[2 * k + 2] = b[2 * k + 2] = c[2 * k + 1] = x[k].imag();
      }
      complexfft(a, n, sign);
      complexfft2(b, n, sign);
      fft(c, n, sign == 1);
      const double back = sign == 1 ? 2.0 * n : 0.5; // undoes fft's scaling
      for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(a[2 * k + 1], h[k].real(), 1e-10) << n << " " << sign << " " << k;
        EXPECT_NEAR(a[2 * k + 2], h[k].imag(), 1e-10) << n << " " << sign << " " << k;
        EXPECT_DOUBLE_EQ(b[2 * k + 1], a[2 * k + 1]);
        EXPECT_DOUBLE_EQ(b[2 * k + 2], a[2 * k + 2]);
        EXPECT_NEAR(c[2 * k] * back, h[k].real(), 1e-10) << n << " " << sign << " " << k;
        EXPECT_NEAR(c[2 * k + 1] * back, h[k].imag(), 1e-10) << n << " " << sign << " " << k;
      }
    }
  }
}

// The length is not checked; one that is not a power of 2 gives no useful numbers but must not
// write past the points it was given.
TEST(complexfft, nonpoweroftwostaysinside) {
  for (int n : {3, 6, 12, 100}) {
    TarrayD a(2 * n + 1 + 8, 9.0), b(2 * n + 1 + 8, 9.0), c(2 * n + 8, 9.0);
    complexfft(a, n, 1);
    complexfft2(b, n, -1);
    fft(c, n, true);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(a[2 * n + 1 + i], 9.0) << n;
      EXPECT_EQ(b[2 * n + 1 + i], 9.0) << n;
      EXPECT_EQ(c[2 * n + i], 9.0) << n;
    }
  }
}

TEST(realfft, fourvalues) {
  TarrayD d{0, 1, 2, 3, 4};
  realfft(d, 4, 1);
  EXPECT_NEAR(d[1], 10, 1e-14);
  EXPECT_NEAR(d[2], -2, 1e-14);
  EXPECT_NEAR(d[3], -2, 1e-14);
  EXPECT_NEAR(d[4], -2, 1e-14);
}

// Expected: numpy, conj(fft.fft(x)) packed as H_0, H_4, Re H_1, Im H_1, ..., Re H_3, Im H_3.
TEST(realfft, eightvaluesandinverse) {
  const double x[8] = {0.3, -1.2, 2.5, 0.7, -0.4, 1.9, -2.2, 0.8};
  const double want[8] = {
      2.4,  -2.0000000000000004, -1.4213203435596429, 2.437258300203048, -0.39999999999999986,
      -0.8, 2.821320343559643,   -6.962741699796952};
  TarrayD d(9);
  for (int i = 0; i < 8; ++i)
    d[i + 1] = x[i];
  realfft(d, 8, 1);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(d[i + 1], want[i], 1e-8) << i;
  realfft(d, 8, -1);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(d[i + 1], 4 * x[i], 1e-12) << i;
}

TEST(realfft, matchesdirectsum) {
  const int n = 64;
  std::vector<cplx> x(n);
  TarrayD d(n + 1);
  for (int k = 0; k < n; ++k)
    d[k + 1] = (x[k] = std::sin(0.3 * k) + 0.01 * k * k - 2.0).real();
  const std::vector<cplx> h = directdft(x, 1);
  realfft(d, n, 1);
  EXPECT_NEAR(d[1], h[0].real(), 1e-10);
  EXPECT_NEAR(d[2], h[n / 2].real(), 1e-10);
  for (int k = 1; k < n / 2; ++k) {
    EXPECT_NEAR(d[2 * k + 1], h[k].real(), 1e-10) << k;
    EXPECT_NEAR(d[2 * k + 2], h[k].imag(), 1e-10) << k;
  }
}

TEST(paddedrealfft, singlevalueisflat) {
  TarrayD x{1};
  TarrayD out{5, 5, 5, 5, 7};
  paddedrealfft(x, 1, 4, out);
  EXPECT_DOUBLE_EQ(out[0], 1);
  EXPECT_DOUBLE_EQ(out[1], 1);
  EXPECT_DOUBLE_EQ(out[2], 1);
  EXPECT_DOUBLE_EQ(out[3], 0);
  EXPECT_EQ(out[4], 7); // out[nfft] keeps its value
}

TEST(zerofill, range) {
  TarrayD v{1, 2, 3, 4, 5, 6};
  zerofill(v, 5, 3);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], 5);
  zerofill(v, 2, 4);
  const double want[6] = {1, 2, 0, 0, 5, 6};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(v[i], want[i]) << i;
  zerofill(v, 4, 1000); // limited to the elements v has
  EXPECT_EQ(v[5], 0);
  EXPECT_EQ(v[1], 2);
}

TEST(removelineartrend, lineandconstantx) {
  TarrayD x{0, -1.5, 0.25, 2, 3.5, 10};
  TarrayD y(6);
  for (int i = 1; i <= 5; ++i)
    y[i] = 3 + 2 * x[i];
  removelineartrend(x, y, 5);
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(y[i], 0, 1e-12) << i;

  // All x equal: no slope, so y only loses its mean (2).
  TarrayD cx{0, 4, 4, 4, 4};
  TarrayD cy{0, 1, 2, 3, 2};
  removelineartrend(cx, cy, 4);
  const double want[5] = {0, -1, 0, 1, 0};
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(cy[i], want[i], 1e-14) << i;
}

// Lagged products by FFT against the plain sums, lags of both signs, series of unequal lengths and
// a lag as long as the longer series allows.
TEST(laggedproducts, agreewithplainsums) {
  const struct {
    std::int32_t nf, ng, maxlag;
  } cases[] = {{1, 1, 0}, {5, 5, 4}, {7, 3, 6}, {3, 9, 8}, {100, 64, 40}};
  for (const auto& c : cases) {
    lumo::TarrayD f(c.nf + 1), g(c.ng + 1);
    for (std::int32_t m = 1; m <= c.nf; ++m)
      f[m] = std::sin(0.7 * m) + 0.25 * m;
    for (std::int32_t m = 1; m <= c.ng; ++m)
      g[m] = std::cos(1.3 * m) - 0.5;
    lumo::Tlaggedproducts lagged(std::max(c.nf, c.ng));
    const int hf = lagged.add(f, c.nf), hg = lagged.add(g, c.ng);
    const lumo::TarrayD fg = lagged.lagged(hf, hg, c.maxlag), gf = lagged.lagged(hg, hf, c.maxlag);
    for (std::int32_t k = -c.maxlag; k <= c.maxlag; ++k) {
      double want = 0, wantback = 0;
      for (std::int32_t m = 1; m <= c.nf; ++m)
        if (m + k >= 1 && m + k <= c.ng) want += f[m] * g[m + k];
      for (std::int32_t m = 1; m <= c.ng; ++m)
        if (m + k >= 1 && m + k <= c.nf) wantback += g[m] * f[m + k];
      EXPECT_NEAR(fg[k + c.maxlag], want, 1e-11) << c.nf << " " << c.ng << " lag " << k;
      EXPECT_NEAR(gf[k + c.maxlag], wantback, 1e-11) << c.nf << " " << c.ng << " lag " << k;
    }
  }
}

}  // namespace test_fft
