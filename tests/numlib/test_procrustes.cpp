#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/procrustes.h"
#include "numlib/svd.h"

using namespace lumo;

namespace {

using rows = std::vector<std::vector<double>>;

// The numeric lines of a tab-separated fixture, skipping a header line and "#" comments; skip
// leading fields of each line are dropped, at most take rows are read.
rows readrows(const std::string& file, bool header, int skip, int take = 1 << 30) {
  std::ifstream in(std::string(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(in.good()) << file;
  rows out;
  std::string line;
  if (header) std::getline(in, line);
  while (static_cast<int>(out.size()) < take && std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    std::vector<double> v;
    for (int k = 0; std::getline(fields, field, '\t'); ++k)
      if (k >= skip) v.push_back(std::stod(field));
    out.push_back(v);
  }
  return out;
}

TarrayDD matrix(const rows& r) {
  TarrayDD X(static_cast<std::ptrdiff_t>(r.size()) + 1, static_cast<std::ptrdiff_t>(r[0].size()) + 1);
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = 0; j < r[i].size(); ++j)
      X[i + 1][j + 1] = r[i][j];
  return X;
}

// The largest distance between the landmarks of X and of the reference after X is moved onto the
// reference by one common scale and orthogonal transformation (reflection allowed), relative to the
// reference's largest coordinate: an implementation's own choice of overall size and orientation
// does not count, any difference in the configurations' shapes or relative sizes does.
double aligneddifference(const TarrayDD& X, const rows& ref, int dim) {
  const int M = static_cast<int>(ref.size()), n = static_cast<int>(ref[0].size()), N = n / dim;
  TarrayDD a(dim + 1, dim + 1), v(dim + 1, dim + 1);
  TarrayD w(dim + 1);
  double xx = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 0; j < N; ++j)
      for (int r = 1; r <= dim; ++r) {
        xx += X[i][dim * j + r] * X[i][dim * j + r];
        for (int c = 1; c <= dim; ++c)
          a[r][c] += X[i][dim * j + r] * ref[i - 1][dim * j + c - 1];
      }
  std::int32_t err = 0;
  svdecompose(a, dim, dim, w, v, err, false, true);
  EXPECT_EQ(err, 0);
  double trace = 0;
  for (int k = 1; k <= dim; ++k)
    trace += w[k];
  const double scale = trace / xx;
  double largest = 0, worst = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 0; j < N; ++j)
      for (int c = 1; c <= dim; ++c) {
        // X R with R = U V^T from X^T ref = U W V^T.
        double fitted = 0;
        for (int r = 1; r <= dim; ++r) {
          double R = 0;
          for (int k = 1; k <= dim; ++k)
            R += a[r][k] * v[c][k];
          fitted += X[i][dim * j + r] * R;
        }
        const double target = ref[i - 1][dim * j + c - 1];
        largest = std::max(largest, std::fabs(target));
        worst = std::max(worst, std::fabs(scale * fitted - target));
      }
  return worst / largest;
}

// The root of the summed squared differences between row i and the mean of the rows.
double fromthemean(const TarrayDD& X, int M, int n, int i) {
  double ss = 0;
  for (int c = 1; c <= n; ++c) {
    double mean = 0;
    for (int h = 1; h <= M; ++h)
      mean += X[h][c] / M;
    ss += (X[i][c] - mean) * (X[i][c] - mean);
  }
  return std::sqrt(ss);
}

// The 30 female gorilla skulls of R's shapes::gorf.dat, 8 landmarks each.
rows gorf() { return readrows("gorilla.txt", true, 2, 30); }

}  // namespace

TEST(procrustes, rectangleandtheturnedscaledcopybecomeone) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double base[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  rows r(2);
  for (const auto& p : base) {
    r[0].insert(r[0].end(), {p[0], p[1]});
    r[1].insert(r[1].end(), {3 * (p[0] * c - p[1] * s) + 5, 3 * (p[0] * s + p[1] * c) - 2});
  }
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep size" : "unit size");
    TarrayDD X = matrix(r);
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
  const rows data = gorf();
  ASSERT_EQ(data.size(), 30u);
  TarrayDD X = matrix(data);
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
  rows data = gorf();
  for (std::size_t c = 0; c < data[1].size(); c += 2)
    data[1][c] = -data[1][c];
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirroring allowed" : "no mirroring");
    TarrayDD X = matrix(data);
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
  rows data = readrows("macaques.txt", true, 2);
  ASSERT_EQ(data.size(), 18u);
  TarrayDD X = matrix(data);
  TarrayD S;
  ASSERT_TRUE(procrustes3d(X, 18, 7, Tprocrustesoptions{}, S));
  EXPECT_NEAR(S[1], 113.914817393059, 1e-9);  // R: shapes::centroid.size(macaques$x[, , 1])
  const rows published = readrows("macaques_procgpa.txt", false, 0);
  EXPECT_LT(aligneddifference(X, published, 3), 1e-4);

  // In 3-D a reflection is always allowed: a mirrored specimen is fitted as its mirror image.
  for (std::size_t c = 0; c < data[4].size(); c += 3)
    data[4][c] = -data[4][c];
  TarrayDD mirrored = matrix(data);
  ASSERT_TRUE(procrustes3d(mirrored, 18, 7, Tprocrustesoptions{}, S));
  EXPECT_LT(aligneddifference(mirrored, published, 3), 1e-4);
}
