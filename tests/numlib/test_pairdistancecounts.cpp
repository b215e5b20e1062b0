// The pair distance counts against the plain loop they replace, kept here as the reference: the same
// counts and the same sum to the bit, on uniform points, coincident points, distances exactly on
// bin edges, pairs past the last bin, and point counts below, at and past the width of the lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "numlib/pairdistancecounts.h"

using namespace lumo;

namespace test_pairdistancecounts {

using i32 = std::int32_t;

void plainloop(const TarrayD& x, const TarrayD& y, i32 N, double D, i32 bins, TarrayD& counts, double& sum) {
  for (i32 l = 2; l <= N; ++l)
    for (i32 j = 1; j < l; ++j) {
      const double dx = x[l] - x[j], dy = y[l] - y[j];
      const double s = std::sqrt(dx * dx + dy * dy);
      sum += s;
      const double bin = std::trunc(bins * s / D + 1);
      if (bin <= bins) counts[static_cast<i32>(bin)] += 1;
    }
}

TEST(Pairdistancecounts, AsThePlainLoop) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Tcase {
    const char* name;
    i32 N;
    double D;
    i32 bins;
    bool grid;  // whole-number points: coincident ones and distances on bin edges
  };
  const Tcase cases[] = {{"one point", 1, 10, 5, false},    {"two", 2, 10, 5, false},
                         {"three", 3, 1, 4, false},         {"seven", 7, 0.5, 3, false},
                         {"uniform", 333, 0.7, 100, false}, {"uniform, one bin", 400, 1.2, 1, false},
                         {"grid", 300, 4, 8, true},         {"grid, edges at whole numbers", 257, 5, 5, true}};
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.name);
    TarrayD x(c.N + 1), y(c.N + 1);
    for (i32 i = 1; i <= c.N; ++i) {
      x[i] = c.grid ? static_cast<double>(gen() % 6) : unit(gen);
      y[i] = c.grid ? static_cast<double>(gen() % 4) : unit(gen) * 0.5;
    }
    TarrayD a(c.bins + 1, 0.0), b(c.bins + 1, 0.0);
    double sa = 0, sb = 0;
    pairdistancecounts(x, y, c.N, c.D, c.bins, a, sa);
    plainloop(x, y, c.N, c.D, c.bins, b, sb);
    EXPECT_EQ(sa, sb);
    for (i32 k = 1; k <= c.bins; ++k)
      EXPECT_EQ(a[k], b[k]) << "bin " << k;
  }
}

// By hand: the corners of a 3 x 4 rectangle have the distances 3, 4, 5 twice each; D = 6 in 3 bins
// of 2 puts 3 in bin 2 and 4 and 5 in bin 3 (4 on the edge between 2 and 3 goes up).
TEST(Pairdistancecounts, RectangleCornersByHand) {
  TarrayD x(5), y(5), counts(4, 0.0);
  const double px[] = {0, 3, 3, 0}, py[] = {0, 0, 4, 4};
  for (i32 i = 1; i <= 4; ++i) {
    x[i] = px[i - 1];
    y[i] = py[i - 1];
  }
  double sum = 0;
  pairdistancecounts(x, y, 4, 6, 3, counts, sum);
  EXPECT_EQ(sum, 24);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 4);
}

}  // namespace test_pairdistancecounts
