#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/rarefaction.h"
#include "onebased.h"

using namespace lumo;

namespace test_rarefaction {

std::string g6(double x) { return formatg(x, 6, 2); }

// The fixture community's first sample.
TarrayD s1() { return vec({25, 12, 7, 4, 3, 2, 2, 1, 1, 1}); }

// s[1..H] of taxa by the number of samples they occur in.
TarrayI incidence(std::vector<std::int32_t> s) {
  TarrayI a(static_cast<std::ptrdiff_t>(s.size()) + 1);
  for (std::size_t j = 0; j < s.size(); ++j)
    a[static_cast<std::ptrdiff_t>(j) + 1] = s[j];
  return a;
}

TEST(rarefaction, steprule) {
  struct row {
    std::int64_t Nmax;
    std::int32_t step;
  };
  for (const row& r : {row{0, 1}, row{1000, 1}, row{1001, 10}, row{10000, 10}, row{10001, 100},
                       row{100001, 1000}, row{1000000, 1000}, row{1000001, 10000}})
    EXPECT_EQ(rarefactionstep(r.Nmax), r.step) << r.Nmax;
}

// vegan: rarefy(s1, n, se = TRUE); the unconditional SD at n = 10, exp(H_n) (exp of vegan's
// diversity at n = N) and 1/D_n by an R transcription of the hypergeometric sums.
TEST(rarefaction, individualcommunity) {
  const Trarefied r = rarefysample(s1(), 1);
  EXPECT_EQ(r.N, 58);
  ASSERT_EQ(r.L, 58);
  struct row {
    int n;
    const char *S, *sd;
  };
  for (const row& x : {row{5, "3.27835", "0.861359"}, row{10, "4.80851", "1.07414"},
                       row{20, "6.69152", "1.1392"}, row{40, "8.85008", "0.882558"}, row{58, "10", "0"}}) {
    EXPECT_EQ(g6(r.richness[x.n]), x.S) << x.n;
    EXPECT_EQ(g6(r.sd[x.n]), x.sd) << x.n;
  }
  EXPECT_EQ(g6(r.richness[1]), "1");
  EXPECT_EQ(r.sdopen[1], 0);
  EXPECT_EQ(r.sd[1], 0);  // one individual is always one taxon
  EXPECT_EQ(g6(r.sdopen[10]), "1.09333");
  EXPECT_EQ(g6(r.expH[10]), "3.8549");
  EXPECT_EQ(g6(r.expH[58]), "5.60575");
  EXPECT_EQ(g6(r.invD[10]), "3.15759");
  EXPECT_EQ(g6(r.invD[58]), "3.93911");
}

TEST(rarefaction, individualedges) {
  // vegan: rarefy(c(5, 3, 1, 1), 5, se = TRUE).
  Trarefied r = rarefysample(vec({5, 3, 1, 1}), 1);
  EXPECT_EQ(g6(r.richness[5]), "2.9127");
  EXPECT_EQ(g6(r.sd[5]), "0.666903");
  EXPECT_EQ(g6(r.richness[10]), "4");
  EXPECT_EQ(r.sd[10], 0);

  // No doubletons: S_est = S_obs + f1 (f1 - 1) / 2 = 7; by hand at n = 2: E = 1.8 and
  // U = sum (1 - (2/3)^k)^2 f(k) - 1.8^2 / 7.
  r = rarefysample(vec({3, 1, 1, 1}), 1);
  EXPECT_NEAR(r.richness[2], 1.8, 1e-12);
  EXPECT_NEAR(r.sdopen[2], 0.6047107515850038, 1e-9);

  // Missing, negative and fractional cells are no individuals; a step keeps the rows below N.
  r = rarefysample(vec({missingvalue, -4, 0.5, 6, 5}), 10);
  EXPECT_EQ(r.N, 11);
  EXPECT_EQ(r.L, 1);
  EXPECT_NEAR(r.richness[1], 1, 1e-12);
  r = rarefysample(vec({1001}), 10);
  EXPECT_EQ(r.L, 100);  // the last row is n = 991
  r = rarefysample(vec({0, missingvalue}), 1);
  EXPECT_EQ(r.L, 0);
  EXPECT_EQ(r.richness.length(), 1);
}

// By hand: taxa in samples {1,2,3}, {1}, {2,3}: s = (1, 1, 1), S_est = 3 + (2/3) / 2.
TEST(rarefaction, maotau) {
  const Tmaotau t = maotau(incidence({1, 1, 1}), 3);
  EXPECT_EQ(t.Sobs, 3);
  EXPECT_NEAR(t.Sest, 10.0 / 3, 1e-12);
  ASSERT_EQ(t.tau.length(), 13);
  EXPECT_NEAR(t.tau[1], 2, 1e-9);  // the mean number of taxa per sample
  EXPECT_NEAR(t.tau[2], 8.0 / 3, 1e-9);
  EXPECT_NEAR(t.tau[3], 3, 1e-9);
  EXPECT_NEAR(t.sigma[3], std::sqrt(3 - 9 / (10.0 / 3)), 1e-9);
  // Q0 = 1/3, s1 / (s1 + H Q0) = 1/2.
  EXPECT_NEAR(t.tau[4], 3 + (1.0 / 3) * 0.5, 1e-12);
  EXPECT_NEAR(t.tau[12], 3 + (1.0 / 3) * (1 - std::pow(0.5, 9)), 1e-12);

  // No duplicates: the bias-corrected form, s1 (s1 - 1) / 2 times (H - 1)/H.
  EXPECT_NEAR(maotau(incidence({3, 0, 1, 0}), 4).Sest, 4 + 0.75 * 3, 1e-12);
  // No uniques: nothing to extrapolate.
  const Tmaotau flat = maotau(incidence({0, 2, 1}), 3);
  for (int h = 4; h <= 12; ++h)
    EXPECT_EQ(flat.tau[h], 3) << h;
  EXPECT_EQ(alphajh(5, 3, 3), 0);
  EXPECT_NEAR(alphajh(4, 1, 1), 0.75, 1e-12);
}

// By hand on the same three taxa in three quadrats (k = 3, 1, 2).
TEST(rarefaction, quadratestimators) {
  TarrayI k = incidence({3, 1, 2});
  Tquadratestimates e = quadratestimates(k, 3);
  EXPECT_EQ(e.Sobs, 3);
  EXPECT_NEAR(e.chao2, 3, 1e-12);
  EXPECT_NEAR(e.jack1, 3 + 2.0 / 3, 1e-12);
  EXPECT_NEAR(e.jack2, 3 + 1 - 1.0 / 6, 1e-12);
  EXPECT_NEAR(e.boot, 3 + std::pow(2.0 / 3, 3) + std::pow(1.0 / 3, 3), 1e-12);
  EXPECT_NEAR(chao2sd(e, k, 3), std::sqrt(4.0 / 9 / 16), 1e-12);
  EXPECT_NEAR(jack1sd(k, incidence({1, 0, 0}), 3), 2.0 / 3, 1e-12);

  // Two quadrats: the duplicates' term of Jackknife 2 is 0.
  k = incidence({1, 2, 1});
  EXPECT_NEAR(quadratestimates(k, 2).jack2, 3 + 2.0 / 2, 1e-12);
  // Uniques, no duplicates: C2 = 3 + (2/3) 2 / 2, var = t Q1 (Q1 - 1)/2 + t^2 Q1 (2Q1-1)^2/4 - t^2 Q1^4/(4
  // C2).
  k = incidence({1, 1, 3});
  e = quadratestimates(k, 3);
  const double t = 2.0 / 3, C2 = 3 + t;
  EXPECT_NEAR(e.chao2, C2, 1e-12);
  EXPECT_NEAR(chao2sd(e, k, 3), std::sqrt(t + t * t * 2 * 9 / 4 - t * t * 16 / (4 * C2)), 1e-12);
  // No uniques: S e^(-T/S) (1 - e^(-T/S)) with T = 8, S = 3.
  k = incidence({3, 3, 2});
  e = quadratestimates(k, 3);
  const double x = std::exp(-8.0 / 3);
  EXPECT_NEAR(chao2sd(e, k, 3), std::sqrt(3 * x * (1 - x)), 1e-12);
  // No taxa: no standard deviation.
  k = incidence({0, 0});
  EXPECT_TRUE(std::isnan(chao2sd(quadratestimates(k, 3), k, 3)));
}

TEST(rarefaction, quadratbootstrapdraws) {
  // Taxon 1 in every quadrat, taxon 2 in quadrat 2 only.
  const std::vector<std::vector<std::int32_t>> present = {{1, 2, 3, 4}, {2}};
  setrandomseed(-2);
  const std::vector<Tquadratestimates> a = quadratbootstrap(present, 4, 200);
  setrandomseed(-2);
  const std::vector<Tquadratestimates> b = quadratbootstrap(present, 4, 200);
  ASSERT_EQ(a.size(), 200u);
  int withsecond = 0;
  for (std::size_t r = 0; r < a.size(); ++r) {
    EXPECT_EQ(a[r].jack1, b[r].jack1);
    EXPECT_TRUE(a[r].Sobs == 1 || a[r].Sobs == 2);
    withsecond += a[r].Sobs == 2;
  }
  // Quadrat 2 appears in 1 - (3/4)^4 = 68 % of the resamples.
  EXPECT_GT(withsecond, 110);
  EXPECT_LT(withsecond, 160);
}

// S1: N 58, S 10, u = 1 - 3/58. S_SQS bounds from a Python transcription of the trials (20 runs of
// 1000 each: 1.84-1.94 at 0.5, 4.60-4.74 at 0.8).
TEST(rarefaction, quorumsubsampling) {
  Tsqsoptions o;
  secondrandomseed(12345);
  Tsqsresult r = shareholderquorum(s1(), o);
  ASSERT_EQ(r.status, sqsstatus::ok);
  EXPECT_EQ(r.N, 58);
  EXPECT_EQ(r.S, 10);
  EXPECT_EQ(formatg(r.u, 4, 2), "0.9483");
  EXPECT_GT(r.sqs, 1.8);
  EXPECT_LT(r.sqs, 2.0);
  secondrandomseed(12345);
  EXPECT_EQ(shareholderquorum(s1(), o).sqs, r.sqs);
  o.quorum = 0.8;
  r = shareholderquorum(s1(), o);
  EXPECT_GT(r.sqs, 4.55);
  EXPECT_LT(r.sqs, 4.8);

  // C = (58 - 4)/58 < 0.95.
  o.quorum = 0.95;
  EXPECT_EQ(shareholderquorum(s1(), o).status, sqsstatus::quotatoolarge);
  // Without the dominant taxon at most 29.4/33 of coverage is reachable: every trial empties the
  // pool and counts all ten taxa.
  o.quorum = 0.9;
  o.ignoredominant = true;
  r = shareholderquorum(s1(), o);
  ASSERT_EQ(r.status, sqsstatus::ok);
  EXPECT_NEAR(r.u, 1 - 3.0 / 33, 1e-12);
  EXPECT_NEAR(r.sqs, 10, 1e-12);

  o = {};
  r = shareholderquorum(vec({1, 1, missingvalue, 1, 0, -3}), o);
  EXPECT_EQ(r.status, sqsstatus::allsingletons);
  EXPECT_EQ(r.N, 3);
  EXPECT_EQ(r.u, 0);
  r = shareholderquorum(vec({0, 0.5, missingvalue}), o);
  EXPECT_EQ(r.status, sqsstatus::empty);
  EXPECT_EQ(r.S, 0);
}

// The trials as they ran before the pool was restored in place: a fresh copy of the whole pool and
// of the seen flags for every trial. Only the options that keep the status ok are taken.
double sqscopyingpool(const TarrayD& counts, const Tsqsoptions& o) {
  std::vector<std::int64_t> c;
  for (std::ptrdiff_t i = 1; i < counts.length(); ++i)
    if (counts[i] >= 1) c.push_back(static_cast<std::int64_t>(std::trunc(counts[i])));
  double f1 = 0, f2 = 0, N = 0;
  std::size_t dominant = c.size();
  for (std::size_t i = 0; i < c.size(); ++i) {
    N += static_cast<double>(c[i]);
    f1 += c[i] == 1;
    f2 += c[i] == 2;
    if (o.ignoredominant && (dominant == c.size() || c[i] > c[dominant])) dominant = i;
  }
  const double D = dominant < c.size() ? static_cast<double>(c[dominant]) : 0,
               S = static_cast<double>(c.size());
  std::vector<double> p(c.size());
  for (std::size_t i = 0; i < c.size(); ++i)
    p[i] = (static_cast<double>(c[i]) - (f1 + f2 / 2) / S) / (N - D);
  std::vector<char> counting(c.size());
  for (std::size_t i = 0; i < c.size(); ++i)
    counting[i] = i != dominant && !(o.ignoresingletons && c[i] == 1);
  std::vector<std::int32_t> pool;
  for (std::size_t i = 0; i < c.size(); ++i)
    pool.insert(pool.end(), static_cast<std::size_t>(c[i]), static_cast<std::int32_t>(i));
  std::vector<std::int32_t> left;
  std::vector<char> seen(c.size());
  double K = 0, sumlog = 0;
  for (std::int32_t t = 0; t < o.trials; ++t) {
    left = pool;
    std::fill(seen.begin(), seen.end(), 0);
    double coverage = 0;
    std::int32_t rt = 0;
    auto remaining = static_cast<std::int32_t>(left.size());
    while (coverage < o.quorum && remaining > 0) {
      const std::int32_t k = secondrandomint(remaining);
      const std::int32_t i = left[static_cast<std::size_t>(k)];
      left[static_cast<std::size_t>(k)] = left[static_cast<std::size_t>(--remaining)];
      if (seen[static_cast<std::size_t>(i)]) continue;
      seen[static_cast<std::size_t>(i)] = 1;
      if (counting[static_cast<std::size_t>(i)]) coverage += p[static_cast<std::size_t>(i)];
      if (coverage < o.quorum)
        ++rt;
      else if (secondrandom() <= p[static_cast<std::size_t>(i)])
        ++rt;
    }
    if (rt > 0) {
      K += 1;
      sumlog += std::log(static_cast<double>(rt));
    }
  }
  return K > 0 ? std::exp(sumlog / K) * K / o.trials : 0;
}

// Restoring the pool in place draws what copying it drew, on small and large samples (trials that
// stop early and trials that empty the pool), with each option; the second generator ends where
// the copying run leaves it.
TEST(rarefaction, quorumsameascopyingthepool) {
  const auto sample = [](int taxa, int scale) {
    TarrayD v(taxa + 1);
    for (int i = 1; i <= taxa; ++i)
      v[i] = 1 + (i * 7919 % 13) * scale / (i % 5 + 1);
    return v;
  };
  const struct {
    TarrayD counts;
    double quorum;
    bool singletons, dominant;
  } cases[] = {{s1(), 0.5, false, false},
               {s1(), 0.9, false, true},
               {sample(400, 3), 0.3, true, false},
               {sample(400, 3), 0.8, false, false},
               {sample(3000, 20), 0.6, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts.length());
    Tsqsoptions o;
    o.quorum = c.quorum;
    o.trials = 200;
    o.ignoresingletons = c.singletons;
    o.ignoredominant = c.dominant;
    secondrandomseed(99);
    const double copying = sqscopyingpool(c.counts, o);
    const double next = secondrandom();
    secondrandomseed(99);
    const Tsqsresult r = shareholderquorum(c.counts, o);
    ASSERT_EQ(r.status, sqsstatus::ok);
    EXPECT_EQ(r.sqs, copying);
    EXPECT_EQ(secondrandom(), next);
  }
}

}  // namespace test_rarefaction
