#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributiontests.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"
#include "onebased.h"

using namespace lumo;

namespace test_distributiontests {

// Samples with ties inside each and across the two.
TarrayD tiedx() { return vec({3, 1, 4, 1, 5, 9, 2, 6}); }
TarrayD tiedy() { return vec({5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8}); }

std::vector<double> pooled(const TarrayD& x, const TarrayD& y) {
  std::vector<double> a(x.begin() + 1, x.end());
  a.insert(a.end(), y.begin() + 1, y.end());
  return a;
}

// Fisher-Yates from the top with the shared generator, as the permutation tests shuffle.
void shuffle(std::vector<double>& a) {
  for (std::size_t l = a.size(); l >= 2; --l)
    std::swap(a[static_cast<std::size_t>(uniformrandom() * l)], a[l - 1]);
}

// The permutation test as the method states it: sorted copies of both parts, then the merge walk.
double kspermreference(const TarrayD& x, const TarrayD& y, int P, double d) {
  const std::size_t n1 = x.length() - 1, n2 = y.length() - 1;
  std::vector<double> a = pooled(x, y);
  int count = 0;
  for (int r = 0; r < P; ++r) {
    shuffle(a);
    std::vector<double> X(a.begin(), a.begin() + n1), Y(a.begin() + n1, a.end());
    std::sort(X.begin(), X.end());
    std::sort(Y.begin(), Y.end());
    std::size_t i = 0, j = 0;
    double F1 = 0, F2 = 0, D = 0;
    while (i < n1 && j < n2) {
      const double u = X[i], v = Y[j];
      if (u <= v) F1 = double(++i) / n1;
      if (u >= v) F2 = double(++j) / n2;
      D = std::max(D, std::fabs(F2 - F1));
    }
    count += D >= d;
  }
  return (count + 1.0) / (P + 1);
}

// A2 with M_j counted by comparing every first-sample value with every distinct value.
double a2reference(const std::vector<double>& a, std::size_t n1) {
  std::vector<double> z = a;
  std::sort(z.begin(), z.end());
  const double N = double(a.size());
  std::vector<double> distinct;
  for (double v : z)
    if (distinct.empty() || v != distinct.back()) distinct.push_back(v);
  double B = 0, sum = 0;
  for (std::size_t j = 0; j + 1 < distinct.size(); ++j) {
    const double l = double(std::count(z.begin(), z.end(), distinct[j]));
    B += l;
    const double M =
        double(std::count_if(a.begin(), a.begin() + n1, [&](double v) { return v <= distinct[j]; }));
    const double d = N * M - n1 * B;
    sum += l * d * d / (B * (N - B));
  }
  return sum / (double(n1) * (a.size() - n1));
}

// The walk over the marked places of the sorted pool must meet the same values as sorting each
// permuted sample, ties included, and draw as the shuffle of the values does.
TEST(kstwoperm, sameasthesortedpermutedsamples) {
  for (int P : {1, 500}) {
    TarrayD x = tiedx(), y = tiedy();
    double D = 0, p = 0;
    kstwosample(8, 11, x, y, D, p);
    setrandomseed(-2);
    double pmc = -1;
    kstwoperm(8, 11, P, x, y, D, pmc);
    setrandomseed(-2);
    EXPECT_EQ(pmc, kspermreference(x, y, P, D)) << P;
  }
  // 204 of the 252 splits of 1..5 and 3..7 reach D = 0.4 (itertools.combinations).
  TarrayD x = vec({1, 2, 3, 4, 5}), y = vec({3, 4, 5, 6, 7});
  double pmc = -1;
  kstwoperm(5, 5, 9999, x, y, 0.4, pmc);
  EXPECT_NEAR(pmc, 204.0 / 252, 0.02);
  kstwoperm(5, 5, 0, x, y, 0.4, pmc);
  EXPECT_EQ(pmc, 1);
}

// Expected A2 and Z: the coefficients of the method computed in Python with the double sum for g;
// Z agrees with scipy anderson_ksamp(midrank=False).statistic (1.0016181647106153 and
// -0.9518116575549365).
TEST(andersondarling, statisticandstandardization) {
  struct row {
    const char* name;
    TarrayD x, y;
    double A2, sigma, Z, p;
  };
  const row rows[] = {
      {"shifted", vec({1, 2, 3, 4, 5}), vec({3, 4, 5, 6, 7}), 1.638888888888889, 0.6378567316353273,
       1.001618164710617, 1 - 0.99638 * (1 - 0.3461 * std::exp(-1.0332 * 1.001618164710617))},
      {"ties", vec({3.1, 2.2, 7.5, 7.5, 1, 2.2, 5}), vec({7.5, 2.2, 9, 4, 4, 0.5, 6, 1, 1, 3.3, 8, 2.2, 6.5}),
       0.3371591457190069, 0.6963991762653269, -0.9518116575549342, std::nan("")},
      {"one value", vec({7, 7, 7}), vec({7, 7, 7}), 0, 0.5637178175095887, -1.7739371879672585, 1},
  };
  for (const row& r : rows) {
    const auto n1 = std::int32_t(r.x.length() - 1), n2 = std::int32_t(r.y.length() - 1);
    const Tandersondarling ad = andersondarling(r.x, n1, r.y, n2, 0);
    EXPECT_NEAR(ad.A2, r.A2, 1e-13) << r.name;
    EXPECT_NEAR(ad.sigma, r.sigma, 1e-12) << r.name;
    EXPECT_NEAR(ad.Z, r.Z, 1e-12) << r.name;
    EXPECT_NEAR(ad.p, std::isnan(r.p) ? 1 - andersondarlingcdf(r.Z) : r.p, 1e-12) << r.name;
    EXPECT_EQ(ad.permp, 1) << r.name;
  }
}

// Each branch of the fitted distribution function at and beside its bounds (Python of the same
// expressions). Just above -1.1 the polynomial is slightly negative; the function stays at 0.
TEST(andersondarling, fitteddistributionfunction) {
  const std::pair<double, double> rows[] = {
      {6, 1},
      {5, 1},
      {4.99, 0.994391395408274},
      {2, 0.9527082612404872},
      {0.326, 0.7501470639099002},
      {0.3259999, 0.7498561998219808},
      {0, 0.642981},
      {-1.1, 0},
      {-1.1000001, 0},
  };
  for (auto [Z, F] : rows)
    EXPECT_NEAR(andersondarlingcdf(Z), F, 1e-12) << Z;
}

// The permutations count the shuffles of the pool whose A2 reaches the observed one; counting M_j by
// runs must agree with comparing values, and the shuffles carry on from one to the next.
TEST(andersondarling, permutationsasbycomparisons) {
  const TarrayD x = tiedx(), y = tiedy();
  std::vector<double> a = pooled(x, y);
  const double observed = a2reference(a, 8);
  setrandomseed(-2);
  const Tandersondarling ad = andersondarling(x, 8, y, 11, 999);
  EXPECT_EQ(ad.A2, observed);
  setrandomseed(-2);
  int count = 0;
  for (int r = 0; r < 999; ++r) {
    shuffle(a);
    count += a2reference(a, 8) >= observed;
  }
  EXPECT_EQ(ad.permp, (count + 1.0) / 1000);
  // One value only: every shuffle ties the observed 0.
  EXPECT_EQ(andersondarling(vec({7, 7, 7}), 3, vec({7, 7, 7}), 3, 999).permp, 1);
}

// Expected: a Python transcription of the method with scipy.stats.norm.ppf for the scores; the
// program's normal quantile is good to about 1e-9 there.
TEST(cvranktest, scoresandtheirsum) {
  struct row {
    const char* name;
    TarrayD x, y;
    double T, E, var, z, p2;
  };
  const row rows[] = {
      // |ln 5 - ln 3| is a deviation in both samples: the two share their scores.
      {"equal sizes, tied deviations", vec({1, 2, 3, 4, 5}), vec({3, 4, 5, 6, 7}), 1.659556732791609,
       3.090571750165819, 1.461040277985969, -1.1838947563073896, 0.23645472615357388},
      {"first smaller", vec({2.3, 4.1, 0.9, 3.3, 5.2, 2.8}), vec({10.5, 3.2, 7.7, 12.9, 5.5, 8.8, 4.1, 9.0}),
       4.837751030252516, 4.107339015759024, 2.6722130892731144, 0.44681975364801846, 0.6550052074645943},
      {"second smaller, a tie at the median", vec({12, 3, 7, 7, 1.5, 9, 2}), vec({4.4, 5.1, 4.9, 6.0}),
       0.48765251422830297, 2.3629393507816387, 1.5996247022644858, -1.482718321617408, 0.13814926472482858},
  };
  for (const row& r : rows) {
    const auto n1 = std::int32_t(r.x.length() - 1), n2 = std::int32_t(r.y.length() - 1);
    const Tcvranktest t = cvranktest(r.x, n1, r.y, n2);
    EXPECT_NEAR(t.T, r.T, 1e-7) << r.name;
    EXPECT_NEAR(t.E, r.E, 1e-7) << r.name;
    EXPECT_NEAR(t.var, r.var, 1e-7) << r.name;
    EXPECT_NEAR(t.z, r.z, 1e-7) << r.name;
    EXPECT_NEAR(t.p2, r.p2, 1e-6) << r.name;
    EXPECT_EQ(t.p1, t.p2 / 2) << r.name;
  }
  // Every deviation 0: all scores tie, there is no variance and no z.
  const Tcvranktest flat = cvranktest(vec({1, 1, 1}), 3, vec({2, 2, 2}), 3);
  EXPECT_EQ(flat.var, 0);
  EXPECT_EQ(flat.z, 0);
  EXPECT_EQ(flat.p2, 1);
}

}  // namespace test_distributiontests
