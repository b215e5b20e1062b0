#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "numlib/fastlts.h"
#include "numlib/numlibmessage.h"
#include "numlib/randomgenerators.h"
#include "onebased.h"
#include "support/testdata.h"

using namespace lumo;

namespace test_fastlts {

class messagerecorder {
public:
  messagerecorder() {
    setmessagehook([this](messagekind kind, const std::string& text) {
      std::lock_guard guard(lock_);
      texts.push_back(text);
      kinds.push_back(kind);
    });
  }
  ~messagerecorder() { setmessagehook(nullptr); }
  std::vector<std::string> texts;
  std::vector<messagekind> kinds;

private:
  std::mutex lock_;
};

struct Tltsfit {
  double slope = 0, interc = 0;
  bool ltserr = false;
};

Tltsfit fit(const TarrayD& x, const TarrayD& y, bool zero, bool quiet = false) {
  Tltsfit f;
  fastlts(x, y, static_cast<int>(x.length() - 1), f.slope, f.interc, f.ltserr, zero, quiet);
  return f;
}

// The LTS objective of a line: the sum of the h smallest squared residuals.
double trimmedsquares(const TarrayD& x, const TarrayD& y, double slope, double interc, int h) {
  std::vector<double> r;
  for (std::ptrdiff_t i = 1; i < x.length(); ++i)
    r.push_back(std::pow(y[i] - slope * x[i] - interc, 2));
  std::sort(r.begin(), r.end());
  double s = 0;
  for (int i = 0; i < h; ++i)
    s += r[i];
  return s;
}

void readstars(TarrayD& x, TarrayD& y) {
  std::ifstream in(std::string(LUMO_TEST_DATA) + "/starsCYG.txt");
  std::string header;
  std::getline(in, header);
  std::vector<double> xs, ys;
  double a, b;
  while (in >> a >> b) {
    xs.push_back(a);
    ys.push_back(b);
  }
  x = onebased(xs);
  y = onebased(ys);
}

// y = 2x + 1 at x = i/10, every fifth row raised by 50.
void exactline(int n, TarrayD& x, TarrayD& y) {
  x.setlength(n + 1);
  y.setlength(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = i / 10.0;
    y[i] = 2 * x[i] + 1 + (i % 5 == 0 ? 50 : 0);
  }
}

TEST(fastltssupport, routines) {
  TarrayI index(10);
  TarrayD a = vec({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(amdan(a, 4, index), 2.5);
  a = vec({9, 1, 5, 7, 3});
  EXPECT_DOUBLE_EQ(amdan(a, 5, index), 5);

  // findq: the extremes, and index telling where the selected values were.
  const TarrayD original = vec({4, -2, 7, 0.5, 3, 7, -1});
  for (int k : {1, 7, 4}) {
    TarrayD w(original);
    const double q = findq(w, 7, k, index);
    std::vector<double> sorted(original.begin() + 1, original.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(q, sorted[k - 1]) << k;
    for (int i = 1; i <= k; ++i) {
      EXPECT_LE(w[i], q);
      EXPECT_EQ(w[i], original[index[i]]);
    }
  }

  TarrayD slutn(8), aw(8), aw2(8);
  // Two best windows (1,2,3 and 10,11,12, D = 2 each): the first is taken.
  TarrayD w = vec({1, 2, 3, 10, 11, 12});
  EXPECT_EQ(mcduni(w, 6, 3, slutn, aw, aw2), 1);
  EXPECT_DOUBLE_EQ(slutn[1], 2);
  // Three tied windows: the middle one.
  w = vec({0, 1, 5, 6, 10, 11});
  EXPECT_EQ(mcduni(w, 6, 2, slutn, aw, aw2), 3);
  EXPECT_DOUBLE_EQ(slutn[1], 5.5);
  // One window: the mean.
  w = vec({1, 2, 6});
  EXPECT_EQ(mcduni(w, 3, 3, slutn, aw, aw2), 1);
  EXPECT_DOUBLE_EQ(slutn[1], 3);
  // The shortest half of 1, 2, 3, 3.5, 20 at the right end.
  w = vec({-20, 1, 2, 3, 3.5});
  EXPECT_EQ(mcduni(w, 5, 3, slutn, aw, aw2), 3);
  EXPECT_DOUBLE_EQ(slutn[1], 8.5 / 3);

  TarrayI comb(3);
  comb[1] = 1;
  comb[2] = 1;
  std::vector<std::pair<int, int>> pairs;
  for (int s = 0; s < 6; ++s) {
    genpn(4, 2, comb);
    pairs.emplace_back(comb[1], comb[2]);
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(ncomb(2, 50), 1225);
  EXPECT_EQ(ncomb(1, 500), 500);
  EXPECT_EQ(ncomb(3, 10), 120);

  TarrayI sorted = {0, 5, 3, 9, 1, 3};
  ishsort(sorted, 5);
  EXPECT_EQ(std::vector<int>(sorted.begin() + 1, sorted.end()), (std::vector<int>{1, 3, 3, 5, 9}));
}

// The radix sort gives the order of a comparison sort, the sign bit included: negative numbers
// before positive ones, the larger negative magnitude first, -0 before +0, infinities at the ends,
// subnormals by their size; and a vector of one value (every byte the same) stays as it is.
TEST(fastltssupport, radixsortorder) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::vector<std::vector<double>> cases = {
      {3, -1, 2.5, -1e300, 0.0, -0.0, inf, -inf, tiny, -tiny, 1e-310, -2.5, 2.5, 7},
      std::vector<double>(100, -3.25),
      {42},
  };
  std::vector<double> many;
  secondrandomseed(99);
  for (int i = 0; i < 5000; ++i)
    many.push_back((secondrandom() - 0.5) * std::pow(10.0, int(secondrandom() * 20) - 10));
  cases.push_back(many);
  for (const std::vector<double>& values : cases) {
    const int n = int(values.size());
    std::vector<std::uint64_t> keys(values.size()), spare(values.size());
    std::vector<double> sorted(values.size());
    radixsort(values.data(), n, sorted.data(), keys, spare);
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end(),
              [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); });
    ASSERT_EQ(sorted.size(), expected.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(sorted[i], expected[i]) << i;
      EXPECT_EQ(std::signbit(sorted[i]), std::signbit(expected[i])) << i;
    }
  }
}

TEST(fastltssupport, randomsubsets) {
  secondrandomseed(5);
  TarrayI pick(4);
  for (int t = 0; t < 200; ++t) {
    rangen(4, 3, pick);
    std::vector<int> v(pick.begin() + 1, pick.end());
    std::sort(v.begin(), v.end());
    EXPECT_TRUE(std::adjacent_find(v.begin(), v.end()) == v.end());
    EXPECT_GE(v.front(), 1);
    EXPECT_LE(v.back(), 4);
  }

  // Every row once, ascending, groups of the given sizes.
  TarrayI mini = {0, 3, 4, 2};
  TarrayII a(3, 10);
  rdraw(a, 9, 9, mini, 3);
  std::vector<int> count(4);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(a[1][i], i);
    ++count[a[2][i]];
  }
  EXPECT_EQ(count, (std::vector<int>{0, 3, 4, 2}));

  // A part of the rows: distinct, ascending, within 1..n.
  TarrayI half = {0, 20, 30};
  TarrayII b(3, 51);
  rdraw(b, 200, 50, half, 2);
  for (int i = 1; i <= 50; ++i) {
    EXPECT_GE(b[1][i], 1);
    EXPECT_LE(b[1][i], 200);
    if (i > 1) {
      EXPECT_LT(b[1][i - 1], b[1][i]);
    }
  }
}

TEST(fastltssupport, linearsolvers) {
  // 2x + y = 5, x - y = 1: x = 2, y = 1.
  TarrayDD am(3, 4);
  am[1][1] = 2, am[1][2] = 1, am[1][3] = 5;
  am[2][1] = 1, am[2][2] = -1, am[2][3] = 1;
  TarrayD hvec(7);
  int nerr = 5;
  equat(am, 2, 1, hvec, nerr);
  EXPECT_EQ(nerr, 0);
  EXPECT_NEAR(am[1][1], 2, 1e-14);
  EXPECT_NEAR(am[2][1], 1, 1e-14);
  // Two rows 1e-9 apart in x: the second pivot is below 1e-8.
  am[1][1] = 1, am[1][2] = 1, am[1][3] = 1;
  am[2][1] = 1 + 1e-9, am[2][2] = 1, am[2][3] = 2;
  equat(am, 2, 1, hvec, nerr);
  EXPECT_EQ(nerr, -1);

  // matnv needs a row exchange here: the inverse of [[0, 1], [2, 3]] is [[-1.5, 0.5], [1, 0]].
  TarrayDD an(3, 4);
  an[1][1] = 0, an[1][2] = 1, an[1][3] = 2;
  an[2][1] = 2, an[2][2] = 3, an[2][3] = 8;
  TarrayI jmiss(3);
  TarrayD work(4);
  ASSERT_TRUE(matnv(an, 2, 1, work, jmiss));
  EXPECT_NEAR(an[1][1], -1.5, 1e-14);
  EXPECT_NEAR(an[1][2], 0.5, 1e-14);
  EXPECT_NEAR(an[2][1], 1, 1e-14);
  EXPECT_NEAR(an[2][2], 0, 1e-14);
  EXPECT_NEAR(an[1][3], 1, 1e-14);  // x = 1, y = 2
  EXPECT_NEAR(an[2][3], 2, 1e-14);

  // lsreg: y on x and the constant. Points (0, 1), (1, 3), (2, 4): slope 1.5, intercept 7/6.
  TarrayDD x(4, 4);
  const double pts[3][2] = {{0, 1}, {1, 3}, {2, 4}};
  for (int i = 1; i <= 3; ++i) {
    x[i][1] = pts[i - 1][0];
    x[i][2] = 1;
    x[i][3] = pts[i - 1][1];
  }
  TarrayD w(4, 1.0), f(3);
  TarrayDD h(3, 4);
  ASSERT_TRUE(lsreg(2, x, 3, w, f, h, work, jmiss));
  EXPECT_NEAR(f[1], 1.5, 1e-14);
  EXPECT_NEAR(f[2], 7.0 / 6, 1e-14);
  // All x equal: singular, and said so.
  for (int i = 1; i <= 3; ++i)
    x[i][1] = 2;
  EXPECT_FALSE(lsreg(2, x, 3, w, f, h, work, jmiss));
}

TEST(fastlts, smallsamples) {
  messagerecorder messages;
  // R: robustbase ltsReg(1:5, c(1,2,3,4,20), nsamp = "exact", alpha = 0.5)$raw.coefficients: 9.6e-16, 1.
  Tltsfit f = fit(vec({1, 2, 3, 4, 5}), vec({1, 2, 3, 4, 20}), false);
  EXPECT_FALSE(f.ltserr);
  EXPECT_NEAR(f.slope, 1, 1e-9);
  EXPECT_NEAR(f.interc, 0, 1e-9);

  const TarrayD x4 = vec({1, 2, 3, 4}), y4 = vec({1, 3, 2, 5});
  f = fit(x4, y4, false);
  EXPECT_TRUE(f.ltserr);
  ASSERT_EQ(messages.texts, std::vector<std::string>{"The number of rows must be at least 5"});
  EXPECT_EQ(messages.kinds[0], messagekind::error);
  f = fit(x4, y4, false, true);
  EXPECT_TRUE(f.ltserr);
  EXPECT_EQ(messages.texts.size(), 1u);

  // Through the origin 3 pairs are enough (h = 2): the best pair of the three lines through the
  // origin and a point, 1/1 and 2/2 on one line.
  f = fit(vec({1, 2, 3}), vec({1, 2, 9}), true);
  EXPECT_FALSE(f.ltserr);
  EXPECT_NEAR(f.slope, 1, 1e-12);
  EXPECT_EQ(f.interc, 0);
  f = fit(vec({1, 2}), vec({1, 3}), true);
  EXPECT_TRUE(f.ltserr);
  EXPECT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts.back(), "The number of rows must be at least 5");
}

TEST(fastlts, starsCYG) {
  TarrayD x, y;
  readstars(x, y);
  ASSERT_EQ(x.length(), 48);
  // R: robustbase ltsReg(log.light ~ log.Te, starsCYG, nsamp = "exact", alpha = 0.5)$raw.coefficients;
  // the sum of its 25 smallest squared residuals 0.8368929 is also the least found by concentration
  // steps from every pair and from 20,000 random halves.
  Tltsfit f = fit(x, y, false);
  ASSERT_FALSE(f.ltserr);
  EXPECT_NEAR(f.slope, 4.219182, 5e-7);
  EXPECT_NEAR(f.interc, -13.62399, 5e-6);
  EXPECT_NEAR(trimmedsquares(x, y, f.slope, f.interc, 25), 0.8368929, 5e-8);
  // R: the same with intercept = FALSE: slope 1.181168, h = 24.
  f = fit(x, y, true);
  ASSERT_FALSE(f.ltserr);
  EXPECT_NEAR(f.slope, 1.181168, 5e-7);
  EXPECT_EQ(f.interc, 0);
  EXPECT_NEAR(trimmedsquares(x, y, f.slope, 0, 24), 0.8494931, 5e-8);
}

TEST(fastlts, searchplan) {
  struct Tcase {
    int n, p;
    bool enumerate;
    int starts, ngroup;
    std::vector<int> sizes;
    int ntot, firsth, finalstarts;
  };
  const std::vector<Tcase> cases = {
      {50, 2, true, 1225, 0, {}, 50, 26, 10},
      {51, 2, false, 500, 0, {}, 51, 27, 10},
      {500, 1, true, 500, 0, {}, 500, 251, 10},
      {501, 1, false, 500, 0, {}, 501, 251, 10},
      {600, 2, false, 250, 2, {300, 300}, 600, 150, 10},
      {601, 2, false, 250, 2, {300, 301}, 601, 150, 10},  // floor(300 · 302 / 601)
      {900, 2, false, 166, 3, {300, 300, 300}, 900, 150, 10},
      {902, 2, false, 166, 3, {300, 301, 301}, 902, 150, 10},
      {1201, 2, false, 125, 4, {300, 301, 300, 300}, 1201, 150, 10},
      {1500, 2, false, 100, 5, {300, 300, 300, 300, 300}, 1500, 150, 10},
      {5000, 2, false, 100, 5, {300, 300, 300, 300, 300}, 1500, 150, 10},
      {5001, 2, false, 100, 5, {300, 300, 300, 300, 300}, 1500, 150, 1},
      {6000, 1, false, 100, 5, {300, 300, 300, 300, 300}, 1500, 150, 1},
  };
  for (const Tcase& c : cases) {
    const Tltsplan plan = ltsplan(c.n, c.p);
    SCOPED_TRACE(c.n);
    EXPECT_EQ(plan.h, (c.n + c.p + 1) / 2);
    EXPECT_EQ(plan.enumerate, c.enumerate);
    EXPECT_EQ(plan.starts, c.starts);
    EXPECT_EQ(plan.ngroup, c.ngroup);
    EXPECT_EQ(plan.groupsize, c.sizes);
    EXPECT_EQ(plan.ntot, c.ntot);
    EXPECT_EQ(plan.firsth, c.firsth);
    EXPECT_EQ(plan.finalstarts, c.finalstarts);
    if (c.ngroup) {
      EXPECT_EQ(plan.mergedh, static_cast<int>(c.ntot * (static_cast<double>(plan.h) / c.n)));
    }
  }
}

// At least h rows on one exact line, the others far off: that line, whatever the search plan.
TEST(fastlts, exactlinewithoutliers) {
  for (int n : {200, 601, 1000, 6000, 60000}) {
    TarrayD x, y;
    exactline(n, x, y);
    for (std::uint32_t seed : {1u, 777u}) {
      SCOPED_TRACE(std::to_string(n) + " seed " + std::to_string(seed));
      secondrandomseed(seed);
      const Tltsfit f = fit(x, y, false);
      ASSERT_FALSE(f.ltserr);
      EXPECT_NEAR(f.slope, 2, 1e-9);
      EXPECT_NEAR(f.interc, 1, 1e-9);
      if (n > 1000) continue;
      secondrandomseed(seed);
      const Tltsfit again = fit(x, y, false);
      EXPECT_EQ(again.slope, f.slope);
      EXPECT_EQ(again.interc, f.interc);
    }
  }
}

TEST(fastlts, spread) {
  messagerecorder messages;
  // All x within 1e-6 of each other: no scale, no fit, and no message either.
  TarrayD x(11), y(11);
  for (int i = 1; i <= 10; ++i) {
    x[i] = 5 + i * 1e-8;
    y[i] = i;
  }
  Tltsfit f = fit(x, y, false);
  EXPECT_TRUE(f.ltserr);
  // Through the origin the scale is that of |x|: x near 0.
  for (int i = 1; i <= 10; ++i)
    x[i] = i * 1e-8;
  f = fit(x, y, true);
  EXPECT_TRUE(f.ltserr);
  EXPECT_TRUE(messages.texts.empty());

  // Six of ten x equal: the MAD is 0 and the mean absolute deviation scales x. The four other rows
  // and two of the tied ones lie on y = 3x - 2: no other line holds 6 rows.
  x = vec({1, 2, 2, 2, 2, 2, 2, 3, 4, 5});
  y = vec({1, 4, 4, 9, -3, 7, 12, 7, 10, 13});
  f = fit(x, y, false);
  ASSERT_FALSE(f.ltserr);
  EXPECT_NEAR(f.slope, 3, 1e-9);
  EXPECT_NEAR(f.interc, -2, 1e-9);
  EXPECT_TRUE(messages.texts.empty());
}

// One group of the partition holds only rows of x = 1, so none of its pairs is regular: the search
// must give that group up and go on.
TEST(fastlts, groupwithoutregularpair) {
  TarrayD x(700), y(700);
  for (int i = 1; i <= 699; ++i) {
    x[i] = i == 350 ? 2 : 1;
    y[i] = i;
  }
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    secondrandomseed(seed);
    const Tltsfit f = fit(x, y, false);
    EXPECT_FALSE(f.ltserr) << seed;
    EXPECT_TRUE(std::isfinite(f.slope) && std::isfinite(f.interc)) << seed;
  }
}

}  // namespace test_fastlts
