#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/mixturefit.h"
#include "numlib/randomgenerators.h"
#include "onebased.h"

using namespace lumo;

namespace test_mixturefit {

struct runresult {
  int ifault;
  double logl;
  TarrayD alpha, mu, sigma;
};

struct capresult {
  std::int32_t counter = 0;
  bool capped = false;
};

// One run over values given in ascending order, with an iteration cap (by default none to speak of:
// these runs settle at a tolerance far below the window's).
runresult run(Tmixturemodel model, const TarrayD& sorted, TarrayD alpha, TarrayD mu, TarrayD sigma,
              std::int32_t cap = 100000000, capresult* how = nullptr) {
  const auto n = static_cast<std::int32_t>(sorted.length() - 1);
  TarrayD x, c;
  const std::int32_t M = frequencytable(sorted, n, x, c);
  if (model == Tmixturemodel::lognormal)
    for (std::int32_t i = 1; i <= M; ++i)
      x[i] = std::log(x[i]);
  runresult r{};
  std::int32_t counter = 0;
  bool capped = false;
  const auto K = static_cast<std::int32_t>(alpha.length() - 1);
  r.ifault = mixturerun(model, x, c, M, K, n, 1e-9, alpha, mu, sigma, r.logl, counter, capped, cap);
  if (how) *how = {counter, capped};
  r.alpha = alpha;
  r.mu = mu;
  r.sigma = sigma;
  return r;
}

TEST(mixturefit, frequencytablecountsrepeatedvalues) {
  TarrayD x, c;
  const TarrayD v = vec({1, 1, 2.5, 3, 3, 3});
  ASSERT_EQ(frequencytable(v, 6, x, c), 3);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(x[2], 2.5);
  EXPECT_EQ(x[3], 3);
  EXPECT_EQ(c[1], 2);
  EXPECT_EQ(c[2], 1);
  EXPECT_EQ(c[3], 3);
}

// One group ends at the mean and the divisor-n standard deviation; the log likelihood has no
// constants: -n ln sigma - n/2 for the normal (hand calculation on 1..10: sigma^2 = 8.25).
TEST(mixturefit, onegroupmeansandspreads) {
  const runresult normal = run(Tmixturemodel::normal, vec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), vec({1}),
                               vec({3}), vec({1}));
  EXPECT_EQ(normal.ifault, 0);
  EXPECT_NEAR(normal.mu[1], 5.5, 1e-12);
  EXPECT_NEAR(normal.sigma[1], std::sqrt(8.25), 1e-9);
  EXPECT_NEAR(normal.alpha[1], 1, 1e-15);
  EXPECT_NEAR(normal.logl, -10 * std::log(std::sqrt(8.25)) - 5, 1e-9);

  // Logarithms of 1, 2, 4, 8, 16 are k ln 2, k = 0..4: mean 2 ln 2, divisor-n spread sqrt(2) ln 2.
  const runresult lognormal =
      run(Tmixturemodel::lognormal, vec({1, 2, 4, 8, 16}), vec({1}), vec({0.5}), vec({1}));
  EXPECT_EQ(lognormal.ifault, 0);
  EXPECT_NEAR(lognormal.mu[1], 2 * std::log(2.0), 1e-12);
  EXPECT_NEAR(lognormal.sigma[1], std::sqrt(2.0) * std::log(2.0), 1e-9);

  // Exponential: the mean; log likelihood -n ln mu - sum x / mu = -5 ln 3 - 5.
  const runresult exponential =
      run(Tmixturemodel::exponential, vec({1, 2, 3, 4, 5}), vec({1}), vec({2}), vec({0}));
  EXPECT_EQ(exponential.ifault, 0);
  EXPECT_NEAR(exponential.mu[1], 3, 1e-12);
  EXPECT_NEAR(exponential.logl, -5 * std::log(3.0) - 5, 1e-9);
}

// The Poisson term of a value is mu^x e^-mu whatever the gap to the value below it: on 0, 1, 4 with
// one group the mean is 5/3 and the log likelihood 5 ln(5/3) - 5 (hand calculation; a term built
// by one factor of mu per distinct value would give 3 ln(5/3) - 5).
TEST(mixturefit, poissontermsovergaps) {
  const runresult r = run(Tmixturemodel::poisson, vec({0, 1, 4}), vec({1}), vec({1}), vec({0}));
  EXPECT_EQ(r.ifault, 0);
  EXPECT_NEAR(r.mu[1], 5.0 / 3, 1e-12);
  EXPECT_NEAR(r.logl, 5 * std::log(5.0 / 3) - 5, 1e-9);

  // Two groups from means 2 and 9 reach the maximum of the true Poisson mixture (R: EM on dpois,
  // 20000 iterations: weights 0.4957004, 0.5042996, means 1.237461, 10.55739, log likelihood
  // -40.0763 plus sum(lfactorial(x)) = 137.1587).
  const TarrayD v = vec({0, 0, 1, 1, 1, 2, 2, 3, 8, 9, 9, 10, 11, 12, 12, 14});
  const runresult two = run(Tmixturemodel::poisson, v, vec({0.5, 0.5}), vec({2, 9}), vec({0, 0}));
  EXPECT_EQ(two.ifault, 0);
  EXPECT_NEAR(two.alpha[1], 0.4957004, 1e-5);
  EXPECT_NEAR(two.alpha[2], 0.5042996, 1e-5);
  EXPECT_NEAR(two.mu[1], 1.237461, 1e-5);
  EXPECT_NEAR(two.mu[2], 10.55739, 1e-4);
  EXPECT_NEAR(two.logl, -40.0763 + 137.1587, 1e-3);
}

// The checks before an iteration, in their order; a fault before the first expectation step leaves
// no log likelihood to take.
TEST(mixturefit, faultcodes) {
  const TarrayD v = vec({1, 2, 3, 4, 5, 6});
  struct row {
    const char* what;
    Tmixturemodel model;
    TarrayD alpha, mu, sigma;
    int ifault;
  } rows[] = {
      {"weight above 1", Tmixturemodel::normal, vec({1.2, -0.2}), vec({2, 5}), vec({1, 1}), mixtureweightfault},
      {"weight 0", Tmixturemodel::normal, vec({0, 1}), vec({2, 5}), vec({1, 1}), mixtureweightfault},
      {"mean above the values", Tmixturemodel::normal, vec({0.5, 0.5}), vec({2, 7}), vec({1, 1}), mixturerangefault},
      {"weight before range", Tmixturemodel::normal, vec({0.5, 0}), vec({0, 7}), vec({1, 1}), mixturerangefault},
      {"spread 0", Tmixturemodel::normal, vec({0.5, 0.5}), vec({2, 5}), vec({1, 0}), mixturespreadfault},
      {"equal means", Tmixturemodel::normal, vec({0.5, 0.5}), vec({3, 3}), vec({1, 2}), mixtureequalfault},
      {"identical groups", Tmixturemodel::lognormal, vec({0.5, 0.5}), vec({1, 1}), vec({1, 1}), mixtureidenticalfault},
      {"exponential mean 0", Tmixturemodel::exponential, vec({0.5, 0.5}), vec({2, 0}), vec({0, 0}), mixturespreadfault},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    TarrayD values = v;
    if (r.model == Tmixturemodel::exponential) values = vec({0, 1, 2, 3, 4, 5});
    const runresult out = run(r.model, values, r.alpha, r.mu, r.sigma);
    EXPECT_EQ(out.ifault, r.ifault);
    EXPECT_EQ(out.logl, -std::numeric_limits<double>::infinity());
    // The parameters that failed the check come back as they were.
    EXPECT_EQ(out.mu[2], r.mu[2]);
  }
}

// A run that has not settled ends at the cap, as not converged; a run that settles before the cap
// gives the very numbers of a run without one. Three normal groups on the values 1..40, one each.
TEST(mixturefit, iterationcap) {
  TarrayD v(41);
  for (int i = 1; i <= 40; ++i)
    v[i] = i;
  capresult how;
  const runresult five = run(Tmixturemodel::normal, v, vec({0.3, 0.3, 0.4}), vec({5, 20, 35}), vec({5, 5, 5}), 5, &how);
  EXPECT_EQ(five.ifault, 0);
  EXPECT_EQ(how.counter, 5);
  EXPECT_TRUE(how.capped);

  capresult settled, uncapped;
  const runresult capped =
      run(Tmixturemodel::normal, v, vec({0.3, 0.3, 0.4}), vec({5, 20, 35}), vec({5, 5, 5}), 1000, &settled);
  const runresult free =
      run(Tmixturemodel::normal, v, vec({0.3, 0.3, 0.4}), vec({5, 20, 35}), vec({5, 5, 5}), 100000000, &uncapped);
  EXPECT_FALSE(settled.capped);
  EXPECT_LT(settled.counter, 1000);
  EXPECT_EQ(settled.counter, uncapped.counter);
  EXPECT_EQ(capped.logl, free.logl);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(capped.alpha[j], free.alpha[j]);
    EXPECT_EQ(capped.mu[j], free.mu[j]);
    EXPECT_EQ(capped.sigma[j], free.sigma[j]);
  }

  // The fit says whether its best start ended at the cap; each start is counted to the cap.
  Tmixturefit fit;
  TarrayD values = v;
  std::int32_t most = 0;
  secondrandomseed(3);
  mixturefit(Tmixturemodel::normal, 3, values, 40, fit, [&](int, std::int32_t i) { most = std::max(most, i); }, 4);
  EXPECT_FALSE(fit.failed);
  EXPECT_TRUE(fit.capped);
  EXPECT_EQ(most, 4);
  values = v;
  mixturefit(Tmixturemodel::normal, 1, values, 40, fit);
  EXPECT_FALSE(fit.failed);
  EXPECT_FALSE(fit.capped);
}

TEST(mixturefit, startsandcriteria) {
  // All values equal: no spread, every start ends in fault 4, and the weights stay as they were.
  TarrayD same = vec({4, 4, 4, 4, 4, 4});
  Tmixturefit fit;
  fit.pk = vec({0.25, 0.75});
  mixturefit(Tmixturemodel::normal, 3, same, 6, fit);
  EXPECT_TRUE(fit.failed);
  ASSERT_EQ(fit.pk.length(), 4);
  EXPECT_EQ(fit.pk[1], 0.25);
  EXPECT_EQ(fit.pk[2], 0.75);
  EXPECT_EQ(fit.pk[3], 0);

  // Values sorted in place; one normal group whatever the start.
  secondrandomseed(7);
  TarrayD v = vec({10, 3, 1, 7, 2, 9, 4, 8, 6, 5});
  mixturefit(Tmixturemodel::normal, 1, v, 10, fit);
  EXPECT_FALSE(fit.failed);
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(v[i], i);
  EXPECT_NEAR(fit.mk[1], 5.5, 1e-9);
  EXPECT_NEAR(fit.logl, -15.551065, 1e-5);

  // Hand calculation: 4 - 2 logL + 12/7 on 1..10; no value where n - k - 1 = 0.
  EXPECT_NEAR(mixtureaicc(-15.551065, 2, 10), 36.816416, 1e-5);
  EXPECT_TRUE(std::isnan(mixtureaicc(-3, 5, 6)));
  EXPECT_EQ(mixtureparamcount(Tmixturemodel::normal, 2), 5);
  EXPECT_EQ(mixtureparamcount(Tmixturemodel::poisson, 2), 3);
}

TEST(mixturefit, inputchecksanddensities) {
  EXPECT_EQ(mixtureinputerror(Tmixturemodel::lognormal, vec({1, 0, 2}), 3),
            "Values must be greater than 0 for the Lognormal model");
  EXPECT_EQ(mixtureinputerror(Tmixturemodel::poisson, vec({1, -1, 2}), 3), "Values must not be negative for this model");
  EXPECT_EQ(mixtureinputerror(Tmixturemodel::exponential, vec({1, 0, 2}), 3), "");
  EXPECT_EQ(mixtureinputerror(Tmixturemodel::normal, vec({-1, 0, 2}), 3), "");

  // R: 0.4957004 * dpois(c(0, 3, 8), 1.237461); 0.3 * dnorm(2, 1, 0.5); 0.3 * dnorm(log(2), 1, 0.5);
  // 0.4 * dexp(2, 1/3)
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::poisson, 0.4957004, 1.237461, 0, 0), 1.438e-01, 1e-4);
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::poisson, 0.4957004, 1.237461, 0, 3), 4.542e-02, 1e-5);
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::poisson, 0.4957004, 1.237461, 0, 8), 1.961e-05, 1e-8);
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::normal, 0.3, 1, 0.5, 2), 0.0323945799, 1e-9);
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::lognormal, 0.3, 1, 0.5, 2), 0.19827874, 1e-8);
  EXPECT_NEAR(mixtureweighteddensity(Tmixturemodel::exponential, 0.4, 3, 0, 2), 0.0684556159, 1e-9);
  EXPECT_EQ(mixtureweighteddensity(Tmixturemodel::normal, 0.3, 1, 0, 1), 0);
}

}  // namespace test_mixturefit
