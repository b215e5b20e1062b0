#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numlib/procrustes.h"
#include "numlib/svd.h"
#include "shapetesting.h"

using namespace lumo;

namespace test_procrustes {

// The 30 female gorilla skulls of R's shapes::gorf.dat, 8 landmarks each.
landmarkrows gorf() { return readrows("gorilla.txt", true, 2, 30); }

TEST(procrustes, rectangleandtheturnedscaledcopybecomeone) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double base[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  landmarkrows r(2);
  for (const auto& p : base) {
    r[0].insert(r[0].end(), {p[0], p[1]});
    r[1].insert(r[1].end(), {3 * (p[0] * c - p[1] * s) + 5, 3 * (p[0] * s + p[1] * c) - 2});
  }
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep size" : "unit size");
    TarrayDD X = rowmatrix(r);
    TarrayD S;
    Tprocrustesoptions options;
    options.keepsize = keep;
    procrustes2d(X, 2, 4, options, S);
    // Hand: centroid sizes sqrt(5) and 3 sqrt(5); on the major axis the long side lies along x.
    EXPECT_NEAR(S[1], std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(S[2], 3 * std::sqrt(5.0), 1e-12);
    for (int i = 1; i <= 2; ++i) {
      const double f = keep ? S[i] : 1.0;
      for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(std::fabs(X[i][2 * j - 1]), f / std::sqrt(5.0), 1e-9) << i << " " << j;
        EXPECT_NEAR(std::fabs(X[i][2 * j]), f * 0.5 / std::sqrt(5.0), 1e-9) << i << " " << j;
      }
    }
  }
}

TEST(procrustes, gorillasagreewiththepublishedfit) {
  const landmarkrows data = gorf();
  ASSERT_EQ(data.size(), 30u);
  TarrayDD X = rowmatrix(data);
  TarrayD S;
  // The fit's stopping rule compares with the residual of the starting mean: on these skulls it is
  // met in the third iteration.
  TarrayDD unit = X;
  centreconfigurations(unit, 30, 8, 2, S);
  for (int i = 1; i <= 30; ++i)
    for (int c = 1; c <= 16; ++c)
      unit[i][c] /= S[i];
  EXPECT_EQ(RohlfSliceLs2D(unit, 30, 8), 3);

  procrustes2d(X, 30, 8, Tprocrustesoptions{}, S);
  // R: shapes::centroid.size(gorf.dat[, , 1]) and [, , 2]
  EXPECT_NEAR(S[1], 235.179718513311, 1e-9);
  EXPECT_NEAR(S[2], 238.967571021677, 1e-9);
  EXPECT_LT(aligneddifference(X, readrows("gorf_procgpa.txt", false, 0), 2), 1e-3);
}

// A mirrored skull can be matched to the others only by a reflection.
TEST(procrustes, mirroringonlywhenallowed) {
  landmarkrows data = gorf();
  for (std::size_t c = 0; c < data[1].size(); c += 2)
    data[1][c] = -data[1][c];
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirroring allowed" : "no mirroring");
    TarrayDD X = rowmatrix(data);
    TarrayD S;
    Tprocrustesoptions options;
    options.allowmirror = mirror;
    procrustes2d(X, 30, 8, options, S);
    for (int i = 1; i <= 30; ++i) {
      if (i == 2 && !mirror)
        EXPECT_GT(fromthemean(X, 30, 16, i), 0.5);
      else
        EXPECT_LT(fromthemean(X, 30, 16, i), 0.1) << i;
    }
  }
}

TEST(procrustes, macaquesagreewiththepublishedfitevenmirrored) {
  landmarkrows data = readrows("macaques.txt", true, 2);
  ASSERT_EQ(data.size(), 18u);
  TarrayDD X = rowmatrix(data);
  TarrayD S;
  ASSERT_TRUE(procrustes3d(X, 18, 7, Tprocrustesoptions{}, S));
  EXPECT_NEAR(S[1], 113.914817393059, 1e-9);  // R: shapes::centroid.size(macaques$x[, , 1])
  const landmarkrows published = readrows("macaques_procgpa.txt", false, 0);
  EXPECT_LT(aligneddifference(X, published, 3), 1e-4);

  // In 3-D a reflection is always allowed: a mirrored specimen is fitted as its mirror image.
  for (std::size_t c = 0; c < data[4].size(); c += 3)
    data[4][c] = -data[4][c];
  TarrayDD mirrored = rowmatrix(data);
  ASSERT_TRUE(procrustes3d(mirrored, 18, 7, Tprocrustesoptions{}, S));
  EXPECT_LT(aligneddifference(mirrored, published, 3), 1e-4);
}

// The 2-D superimposition as one loop over the configurations, as it was before they were taken in
// blocks on all cores.
namespace before {

// Sums over columns 1..n of one configuration's row.
double sumsquares(const double* x, int n) {
  double s = 0;
  for (int c = 1; c <= n; c++)
    s += x[c] * x[c];
  return s;
}

double dotproduct(const double* x, const double* y, int n) {
  double s = 0;
  for (int c = 1; c <= n; c++)
    s += x[c] * y[c];
  return s;
}

void scalerow(double* x, int n, double f) {
  for (int c = 1; c <= n; c++)
    x[c] *= f;
}

// The decomposition's arrays, made once for the many small rotations of a fit.
struct Tsvdwork {
  explicit Tsvdwork(int dim) : a(dim + 1, dim + 1), v(dim + 1, dim + 1), w(dim + 1), dim(dim) {}
  TarrayDD a, v;
  TarrayD w;
  int dim;

  // a = U W V^T of the matrix in a; then R = V diag(s) U^T.
  void rotation(const double (&s)[4], double (&R)[4][4]) const {
    for (int r = 1; r <= dim; r++)
      for (int c = 1; c <= dim; c++) {
        double sum = 0;
        for (int k = 1; k <= dim; k++)
          sum += v[r][k] * s[k] * a[c][k];
        R[r][c] = sum;
      }
  }
};

// Turns configuration x (N2 landmarks) onto the reference y by the rotation that minimises the
// summed squared distances between their landmarks.
void rotateonto2d(double* x, const double* y, int N2, bool allowmirror, Tsvdwork& work) {
  double a11 = 0, a12 = 0, a21 = 0, a22 = 0;
  for (int j = 1; j <= N2; j++) {
    const double xx = x[2 * j - 1], xy = x[2 * j], yx = y[2 * j - 1], yy = y[2 * j];
    a11 += yx * xx;
    a12 += yx * xy;
    a21 += yy * xx;
    a22 += yy * xy;
  }
  work.a[1][1] = a11;
  work.a[1][2] = a12;
  work.a[2][1] = a21;
  work.a[2][2] = a22;
  std::int32_t err = 0;
  svdecompose(work.a, 2, 2, work.w, work.v, err, false, false);
  double s[4] = {0, 1, 1, 0};
  if (allowmirror)
    for (int m = 1; m <= 2; m++)
      s[m] = work.w[m] >= 0 ? 1 : -1;
  double R[4][4];
  work.rotation(s, R);
  if (!allowmirror && R[1][1] * R[2][2] < 0) {
    // A reflection: the best proper rotation turns the pair of the smaller singular value the other
    // way. The decomposition does not sort, and turning the larger one gives the worst rotation,
    // under which the scale factors of the fit become roots of negative numbers.
    const int k = work.w[1] < work.w[2] ? 1 : 2;
    work.v[1][k] = -work.v[1][k];
    work.v[2][k] = -work.v[2][k];
    work.rotation(s, R);
  }
  for (int j = 1; j <= N2; j++) {
    const double xx = x[2 * j - 1], xy = x[2 * j];
    x[2 * j - 1] = xx * R[1][1] + xy * R[2][1];
    x[2 * j] = xx * R[1][2] + xy * R[2][2];
  }
}

void plainmean(const TarrayDD& X, int M, int n, TarrayD& Y) {
  for (int c = 1; c <= n; c++)
    Y[c] = 0;
  for (int i = 1; i <= M; i++)
    for (int c = 1; c <= n; c++)
      Y[c] += X[i][c];
  for (int c = 1; c <= n; c++)
    Y[c] /= M;
}

}  // namespace before

int rohlfsliceinoneloop(TarrayDD& Xp, int M, int N2, bool allowmirror) {
  const int n = 2 * N2;
  before::Tsvdwork work(2);
  TarrayD Y(n + 1), b(M + 1, 1.0), g(M + 1);
  for (int c = 1; c <= n; c++)
    Y[c] = Xp[1][c];
  for (int i = 2; i <= M; i++)
    before::rotateonto2d(Xp[i], Y.data(), N2, allowmirror, work);
  before::plainmean(Xp, M, n, Y);
  const double E0 = M * (1 - before::sumsquares(Y.data(), n));
  int iteration = 0;
  while (iteration < 1000) {
    ++iteration;
    for (int i = 1; i <= M; i++) {
      before::rotateonto2d(Xp[i], Y.data(), N2, allowmirror, work);
      before::scalerow(Xp[i], n, b[i]);
    }
    before::plainmean(Xp, M, n, Y);
    const double q = before::sumsquares(Y.data(), n);
    double gsum = 0;
    for (int i = 1; i <= M; i++) {
      g[i] = std::sqrt(before::dotproduct(Xp[i], Y.data(), n) / (before::sumsquares(Xp[i], n) * q));
      before::scalerow(Xp[i], n, g[i]);
      gsum += g[i];
    }
    for (int c = 1; c <= n; c++)
      Y[c] = 0;
    for (int i = 1; i <= M; i++)
      for (int c = 1; c <= n; c++)
        Y[c] += g[i] * Xp[i][c];
    for (int c = 1; c <= n; c++)
      Y[c] /= gsum;
    const double E = M * (1 - before::sumsquares(Y.data(), n));
    for (int i = 1; i <= M; i++)
      b[i] *= g[i];
    if (std::fabs(E0 - E) <= 0.00001) break;
  }
  return iteration;
}

// The configurations taken in blocks on all cores give the one loop's fit bit for bit, with and
// without mirroring, for counts below, at and past one block and over several blocks: a centred
// four-landmark shape of unit size, turned by its row's angle.
TEST(procrustes, blocksoverthecoresfitasoneloop) {
  for (const bool mirror : {true, false})
    for (const int M : {2, 3, 2047, 2048, 2049, 7000}) {
      SCOPED_TRACE(testing::Message() << M << " configurations, mirroring " << mirror);
      const double shape[4][2] = {{-1, -1.2}, {1.3, -1}, {0.9, 1}, {-1.2, 1.2}};
      double mx = 0, my = 0, size = 0;
      for (const auto& p : shape) {
        mx += p[0] / 4;
        my += p[1] / 4;
      }
      for (const auto& p : shape)
        size += (p[0] - mx) * (p[0] - mx) + (p[1] - my) * (p[1] - my);
      TarrayDD X(M + 1, 9, 0.0);
      for (int i = 1; i <= M; i++) {
        const double angle = i * 0.7, c = std::cos(angle), s = std::sin(angle);
        for (int j = 0; j < 4; j++) {
          const double x = (shape[j][0] - mx) / std::sqrt(size), y = (shape[j][1] - my) / std::sqrt(size);
          X[i][2 * j + 1] = c * x - s * y;
          X[i][2 * j + 2] = s * x + c * y;
        }
      }
      TarrayDD blocked = X, serial = X;
      int steps = 0;
      const int iterations = RohlfSliceLs2D(blocked, M, 4, mirror, [&](double, double) { ++steps; });
      EXPECT_EQ(iterations, rohlfsliceinoneloop(serial, M, 4, mirror));
      EXPECT_EQ(steps, iterations);
      int differ = 0;
      for (int i = 1; i <= M; i++)
        for (int k = 1; k <= 8; k++)
          differ += std::memcmp(&blocked[i][k], &serial[i][k], sizeof(double)) != 0;
      EXPECT_EQ(differ, 0);
    }
}

}  // namespace test_procrustes
