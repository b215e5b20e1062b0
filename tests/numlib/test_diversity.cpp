#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/betadiversity.h"
#include "numlib/diversity.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "onebased.h"

using namespace lumo;

namespace test_diversity {

std::string g4(double x) { return formatg(x, 4, 2); }

// The fixture community's three samples, without their absences.
TarrayD s1() { return vec({25, 12, 7, 4, 3, 2, 2, 1, 1, 1}); }
TarrayD s2() { return vec({14, 11, 5, 3, 3, 1, 1, 1}); }
TarrayD s3() { return vec({9, 7, 4, 3, 2, 2, 1, 5}); }

TarrayD repeated(std::vector<std::pair<double, int>> runs) {
  std::vector<double> v;
  for (auto [value, times] : runs)
    v.insert(v.end(), times, value);
  return onebased(v);
}

const Tdiversityoptions unbiased{true, false}, plain{false, false};

// vegan: diversity(s1) 1.723792 (+ 9/116 for the unbiased H), fisher.alpha 3.483408, estimateR
// S.ACE 12.811; the Chao-1 forms, Brillouin and Squares by hand.
TEST(diversity, communityfigures) {
  const Tdiversityindices r = diversityindices(s1(), unbiased);
  EXPECT_EQ(r.counts.S, 10);
  EXPECT_EQ(r.counts.N, 58);
  EXPECT_EQ(r.counts.nmax, 25);
  EXPECT_EQ(g4(r.D), "0.2408");
  EXPECT_EQ(g4(r.H), "1.801");
  EXPECT_NEAR(r.H, 1.723792 + 9.0 / 116, 1e-6);
  EXPECT_EQ(g4(r.brillouin), "1.51");
  EXPECT_NEAR(r.alpha, 3.483408, 1e-4);
  EXPECT_EQ(g4(r.chao1), "10.98");  // F1 = 3 > 1: the bias-corrected form
  EXPECT_EQ(g4(r.ichao1), "12.69");
  EXPECT_NEAR(r.ace, 12.811, 5e-4);
  EXPECT_EQ(g4(r.squares), "12.31");

  EXPECT_EQ(g4(diversityindices(s2(), unbiased).chao1), "10.92");  // F2 = 0
  EXPECT_EQ(g4(diversityindices(s3(), unbiased).chao1), "8.242");  // F1 = 1: classic even when unbiased

  const Tdiversityindices p = diversityindices(s1(), plain);
  EXPECT_EQ(g4(p.D), "0.2539");
  EXPECT_NEAR(p.H, 1.723792, 1e-6);
  EXPECT_EQ(g4(p.chao1), "12.21");

  // "Use ACE for S" moves H's correction to (ACE - 1) / (2X), and only with the correction.
  const Tdiversityindices a = diversityindices(s1(), {true, true});
  EXPECT_NEAR(a.H, 1.723792 + (a.ace - 1) / 116, 1e-6);
  EXPECT_NEAR(diversityindices(s1(), {false, true}).H, 1.723792, 1e-6);
}

// An R transcription of the variances and the log-normal and normal limits.
TEST(diversity, analyticlimits) {
  struct limitcase {
    const char* figure;
    double lo, hi, wantlo, wanthi;
  };
  const Tdiversityindices r = diversityindices(s1(), unbiased);
  // Hand: 5, 3, 1, 1 with Var H 0.05205874 and Var D 0.01379556 (R, the multinomial formulas);
  // Chao-1 by case b, V = 3.88378; alpha 2.471004 (vegan fisher.alpha).
  const Tdiversityindices q = diversityindices(vec({5, 3, 1, 1}), unbiased);
  const limitcase cases[] = {
      {"D", r.Dlo, r.Dhi, 0.1546, 0.3269},
      {"H", r.Hlo, r.Hhi, 1.538, 2.065},
      {"alpha", r.alphalo, r.alphahi, 2.000, 4.967},
      {"Chao-1", r.chao1lo, r.chao1hi, 10.09, 20.53},
      {"iChao-1", r.ichao1lo, r.ichao1hi, 10.41, 27.87},
      {"small H", q.Hlo, q.Hhi, 0.8711, 1.7655},
      {"small D", q.Dlo, q.Dhi, 0.05868, 0.5191},
      {"small Chao-1", q.chao1lo, q.chao1hi, 4.0670, 16.095},
      {"small alpha", q.alphalo, q.alphahi, -0.001947, 4.944},
  };
  for (const limitcase& c : cases) {
    EXPECT_NEAR(c.lo, c.wantlo, 6e-4 * std::fabs(c.wanthi)) << c.figure;
    EXPECT_NEAR(c.hi, c.wanthi, 6e-4 * std::fabs(c.wanthi)) << c.figure;
  }

  // F1 = 1, F2 = 0: Chao-1 is S, its normal lower limit (2.346) raised to S. R by the formulas:
  // 3 and 4.6422412; vegan estimateR S.ACE 3.6210938.
  const Tdiversityindices c = diversityindices(vec({5, 3, 1}), unbiased);
  EXPECT_EQ(c.chao1, 3);
  EXPECT_EQ(c.chao1lo, 3);
  EXPECT_NEAR(c.chao1hi, 4.6422412, 1e-6);
  EXPECT_NEAR(c.ace, 3.6210938, 1e-6);
  // No singletons: iChao-1 is S and has no limits.
  const Tdiversityindices none = diversityindices(vec({5, 3, 2}), unbiased);
  EXPECT_EQ(none.ichao1, 3);
  EXPECT_EQ(none.ichao1lo, -1);
  EXPECT_EQ(none.ichao1hi, -1);
}

// vegan fisher.alpha: 1411.635 for 400 singletons and 100 doubletons.
TEST(diversity, fisheralphabeyondthethousand) {
  EXPECT_NEAR(diversityindices(repeated({{1, 400}, {2, 100}}), unbiased).alpha, 1411.635, 1e-3);
  EXPECT_NEAR(fisheralpha(58, 10), 3.483408, 1e-4);
  // S >= N: alpha ln(1 + N / alpha) stays below S, there is no root.
  EXPECT_EQ(fisheralpha(5, 5), 0);
  EXPECT_EQ(fisheralpha(5, 7), 0);

  // All singletons: Chao-1 by case b, 5 + 0.8 * 10; every rare individual a singleton, so ACE takes
  // Chao-1; the Squares denominator X^2 - F1 S is 0.
  const Tdiversityindices r = diversityindices(repeated({{1, 5}}), unbiased);
  EXPECT_DOUBLE_EQ(r.chao1, 13);
  EXPECT_DOUBLE_EQ(r.ace, 13);
  EXPECT_EQ(r.alpha, 0);
  EXPECT_FALSE(std::isfinite(r.squares));
}

TEST(diversity, oddsamples) {
  // One taxon: D 1 in both forms, H 0 with its zero correction.
  for (const Tdiversityoptions& o : {unbiased, plain}) {
    const Tdiversityindices r = diversityindices(vec({50}), o);
    EXPECT_DOUBLE_EQ(r.D, 1);
    EXPECT_EQ(r.H, 0);
    EXPECT_EQ(r.ace, 1);
  }
  // A single individual: the unbiased D divides by X - 1 = 0.
  EXPECT_FALSE(std::isfinite(diversityindices(vec({1}), unbiased).D));

  // Counts with decimals: only an exact 1 is a singleton; N and n_max take truncations, and a count
  // below 1 adds to X alone.
  const Tcountsummary c = countsummary(vec({2.5, 0.5, 1, 12.7}));
  EXPECT_EQ(c.S, 4);
  EXPECT_DOUBLE_EQ(c.X, 16.7);
  EXPECT_EQ(c.N, 15);
  EXPECT_EQ(c.nmax, 12);
  EXPECT_EQ(c.F1, 1);
  EXPECT_EQ(c.F2, 0);
  EXPECT_EQ(c.Srare, 3);
  EXPECT_EQ(c.Sabund, 1);
  EXPECT_EQ(c.Nrare, 3);
  EXPECT_EQ(c.f[1], 1);
  EXPECT_EQ(c.f[2], 1);
}

// The multinomial variances with zeros among the values, as the t tests pass them; R: the
// multinomial formulas on 5, 3, 1, 1.
TEST(diversity, multinomialvariances) {
  const TarrayD x = vec({5, 0, 3, 1, 1});
  EXPECT_NEAR(shannonentropy(x, 10), 1.16828245, 1e-8);
  EXPECT_NEAR(shannonvariance(x, 10), 0.05205874, 1e-8);
  EXPECT_NEAR(simpsonsum(x, 10), 0.36, 1e-12);
  EXPECT_NEAR(simpsonvariance(x, 10), 0.01379556, 1e-8);
}

TEST(diversity, bootstraplimits) {
  // Every replicate puts all 50 individuals on the one taxon.
  for (bool centered : {false, true}) {
    const Tdiversityindices r = diversityindices(vec({50}), unbiased);
    const Tdiversitylimits L = diversitybootstrap(vec({50}), r, unbiased, 100, centered);
    EXPECT_EQ(L.lo[dTaxa], 1);
    EXPECT_EQ(L.hi[dTaxa], 1);
    EXPECT_DOUBLE_EQ(L.lo[dDominance], 1);
    EXPECT_DOUBLE_EQ(L.hi[dDominance], 1);
    EXPECT_EQ(L.lo[dShannon], 0);
    EXPECT_EQ(L.hi[dShannon], 0);
    EXPECT_EQ(L.lo[dIndividuals], 50);
  }

  // R: 9999 rmultinom(1, 58, p) replicates of the unbiased H give quantiles near 1.419 and 1.959;
  // S varies from 7 to 10.
  const Tdiversityindices r = diversityindices(s1(), unbiased);
  setrandomseed(-2);
  resetnormalcache(0);
  const Tdiversitylimits L = diversitybootstrap(s1(), r, unbiased, 9999, false);
  EXPECT_EQ(L.lo[dTaxa], 7);
  EXPECT_EQ(L.hi[dTaxa], 10);
  EXPECT_NEAR(L.lo[dShannon], 1.419, 0.03);
  EXPECT_NEAR(L.hi[dShannon], 1.959, 0.03);
  EXPECT_NEAR(L.lo[dSimpson], 1 - L.hi[dDominance], 1e-12);
  // The figures without a series of their own follow from the taxa limits.
  EXPECT_DOUBLE_EQ(L.lo[dMenhinick], 7 / std::sqrt(58.0));
  EXPECT_DOUBLE_EQ(L.hi[dMargalef], 9 / std::log(58.0));
  EXPECT_DOUBLE_EQ(L.hi[dFisher], fisheralpha(58, 10));

  // The same seed gives the same limits; the generator moving on gives others.
  setrandomseed(-2);
  resetnormalcache(0);
  const Tdiversitylimits again = diversitybootstrap(s1(), r, unbiased, 9999, false);
  const Tdiversitylimits later = diversitybootstrap(s1(), r, unbiased, 9999, false);
  bool differs = false;
  for (int f = 1; f <= diversityfigures; ++f) {
    EXPECT_EQ(L.lo[f], again.lo[f]) << f;
    EXPECT_EQ(L.hi[f], again.hi[f]) << f;
    differs = differs || L.lo[f] != later.lo[f] || L.hi[f] != later.hi[f];
  }
  EXPECT_TRUE(differs);

  // Centred limits lie symmetric about the observed value.
  const Tdiversitylimits C = diversitybootstrap(s1(), r, unbiased, 999, true);
  EXPECT_NEAR((C.lo[dChao1] + C.hi[dChao1]) / 2, r.chao1, 1e-9);
  EXPECT_NEAR((C.lo[dEvenness] + C.hi[dEvenness]) / 2, std::exp(r.H) / 10, 1e-9);
  EXPECT_NEAR((C.lo[dFisher] + C.hi[dFisher]) / 2, r.alpha, 1e-9);

  // A single replicate has both positions on it.
  const Tdiversitylimits one = diversitybootstrap(s1(), r, unbiased, 1, false);
  EXPECT_EQ(one.lo[dShannon], one.hi[dShannon]);
  EXPECT_TRUE(std::isfinite(one.lo[dShannon]));
}

// Replicates of all singletons divide by zero in Squares; they sort above the finite ones instead
// of scrambling the order.
TEST(diversity, nonfinitereplicatessortlast) {
  const TarrayD x = repeated({{1, 5}});
  const Tdiversityindices r = diversityindices(x, unbiased);
  setrandomseed(-2);
  const Tdiversitylimits L = diversitybootstrap(x, r, unbiased, 2000, false);
  EXPECT_TRUE(std::isfinite(L.lo[dSquares]));
  // 5!/5^5 = 3.8 % of the replicates are all singletons, so the 97.5 % point is among them.
  EXPECT_FALSE(std::isfinite(L.hi[dSquares]));
  EXPECT_LE(L.lo[dTaxa], L.hi[dTaxa]);
}

// Every pair's indices from the bits equal the row by row count of the pair, on tables whose rows
// end inside, at and past a 64-bit word; with a pair of samples that share nothing, one that has no
// taxon, and a table of one row.
TEST(betadiversity, pairsfrombitsasrowbyrow) {
  for (const std::int32_t rows : {1, 2, 63, 64, 65, 130, 1000}) {
    SCOPED_TRACE(rows);
    const std::int32_t M = 6;
    TarrayDD a(rows + 1, M + 1, 0.0);
    for (std::int32_t t = 1; t <= rows; ++t)
      for (std::int32_t c = 1; c <= M; ++c) {
        const std::int32_t h = (t * 2654435761u + c * 40503u) % 97;
        if (c == 1) a[t][c] = h < 60 ? h : 0;    // common
        if (c == 2) a[t][c] = h < 5 ? 0.5 : -1;  // rare, with negative cells
        if (c == 3) a[t][c] = t % 2 ? 3 : 0;     // alternate rows
        if (c == 4) a[t][c] = t % 2 ? 0 : 7;     // the other rows: shares nothing with 3
        if (c == 5) a[t][c] = 0;                 // empty
        if (c == 6) a[t][c] = h < 90 ? 1 : 0;    // nearly everywhere
      }
    const std::vector<Tbetadiversity> pairs = pairbetadiversities(a, rows, M);
    for (std::int32_t i = 1; i <= M; ++i)
      for (std::int32_t j = 1; j < i; ++j) {
        SCOPED_TRACE(i * 10 + j);
        const Tbetadiversity ref = betadiversity(a, rows, {i, j});
        const Tbetadiversity& got = pairs[static_cast<std::size_t>((i - 1) * M + (j - 1))];
        EXPECT_EQ(got.present, ref.present);
        for (int k = 0; k < betaindices; ++k) {
          if (std::isnan(ref.value[k]))
            EXPECT_TRUE(std::isnan(got.value[k])) << k;
          else
            EXPECT_EQ(got.value[k], ref.value[k]) << k;
        }
      }
  }
}

}  // namespace test_diversity
