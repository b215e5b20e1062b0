#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/procrustes.h"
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

}  // namespace test_procrustes
