#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numlib/numlibmessage.h"
#include "numlib/mathfunctions.h"
#include "onebased.h"

using namespace lumo;

namespace test_mathfunctions {

const double na = missingvalue;

// Records what reaches the numlib message hook, from any thread.
class messagerecorder {
public:
  messagerecorder() {
    setmessagehook([this](messagekind kind, const std::string& text) {
      std::lock_guard guard(lock_);
      texts_.push_back(text);
      kinds_.push_back(kind);
    });
  }
  ~messagerecorder() { setmessagehook(nullptr); }
  std::vector<std::string> texts() {
    std::lock_guard guard(lock_);
    return texts_;
  }
  std::vector<messagekind> kinds() {
    std::lock_guard guard(lock_);
    return kinds_;
  }

private:
  std::mutex lock_;
  std::vector<std::string> texts_;
  std::vector<messagekind> kinds_;
};

const int fperrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// R: lgamma.
TEST(loggamma, againstreference) {
  const double x[] = {0.5, 1, 2, 10.3}, expected[] = {0.5723649429247, 0, 0, 13.4820367861384};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(loggamma(x[i]), expected[i], 5e-10) << x[i];
}

// R: pgamma(x, a, lower.tail = FALSE). x < a + 1 takes the series, the rest the continued fraction.
TEST(GAMMQ, againstreference) {
  struct gammacase {
    double a, x, q;
  } cases[] = {{0.5, 2, 0.0455002638963585},
               {2, 5, 0.0404276819945128},
               {3, 2.5, 0.5438131158833296},
               {4, 0.3, 0.9997341888099782},
               {3.2, 7.5, 0.0257608876136166},
               {20, 25, 0.1335748340856505},
               {140, 150, 0.1965959473485089},
               {1, 0, 1},
               {1, 2000, 0}};
  for (const gammacase& c : cases)
    EXPECT_NEAR(GAMMQ(c.a, c.x), c.q, 1e-6) << c.a << " " << c.x;
  // The two forms agree where they meet.
  double p, cf, gln1, gln2;
  GSER(3, 4, p, gln1);
  gammacontfraction(3, 4, cf, gln2);
  EXPECT_NEAR(1 - p, cf, 1e-6);
  EXPECT_EQ(gln1, gln2);
}

TEST(GAMMQ, invalidargumentswarnonstandardoutputonly) {
  messagerecorder messages;
  std::feclearexcept(FE_ALL_EXCEPT);
  testing::internal::CaptureStdout();
  double q = GAMMQ(0, 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "pause in GAMMQ - invalid arguments\n");
  EXPECT_EQ(q, 0);
  EXPECT_EQ(std::fetestexcept(fperrors), 0);
  EXPECT_TRUE(messages.texts().empty());

  // Flags raised before the call are left as they were.
  std::feraiseexcept(FE_OVERFLOW);
  testing::internal::CaptureStdout();
  GAMMQ(-1, 0.5);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::fetestexcept(fperrors), FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);

  testing::internal::CaptureStdout();
  EXPECT_EQ(GAMMQ(1, -1), 1);  // the series gives P = 0
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pause in GAMMQ - invalid arguments\n");
}

TEST(GSER, reportsthroughthehookfromanythread) {
  messagerecorder messages;
  double gamser = -1, gln = -1;
  GSER(2, -1, gamser, gln);
  EXPECT_EQ(gamser, 0);
  EXPECT_EQ(gln, loggamma(2));
  double threadgamser = -1;
  std::thread worker([&threadgamser] {
    double g;
    GSER(2, -1, threadgamser, g);
  });
  worker.join();
  EXPECT_EQ(threadgamser, 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>(2, "Internal error: GSER - x less than 0"));
  EXPECT_EQ(messages.kinds(), std::vector<messagekind>(2, messagekind::error));

  // A series that 1000 terms cannot finish is reported once, and the sum reached is used.
  GSER(1e6, 1e6, gamser, gln);
  ASSERT_EQ(messages.texts().size(), 3u);
  EXPECT_EQ(messages.texts()[2], "Internal error: GSER - a too large, itmax too small");
  EXPECT_TRUE(std::isfinite(gamser));
  EXPECT_GT(gamser, 0);
}

// scipy: special.fresnel(x) gives (S, C).
TEST(fresnelintegrals, againstreference) {
  struct fresnelcase {
    double x, s, c;
  } cases[] = {{0.5, 0.0647324329, 0.4923442259},
               {1.5, 0.6975049601, 0.4452611760},
               {1.5 + 1e-9, 0.6975049597, 0.4452611751},
               {2.5, 0.6191817558, 0.4574130096},
               {-1, -0.4382591474, -0.7798934004},
               {0, 0, 0},
               {1.4999, 0.697543206656, 0.445353573006},
               {4, 0.420515754247, 0.498426033038},
               {12, 0.473474564920, 0.499941369352},
               {-2.5, -0.6191817558, -0.4574130096},
               {1e-16, 0, 1e-16}};
  for (const fresnelcase& f : cases) {
    double s = -9, c = -9;
    fresnelintegrals(f.x, s, c);
    EXPECT_NEAR(s, f.s, 1e-7) << f.x;
    EXPECT_NEAR(c, f.c, 1e-7) << f.x;
  }
  // No convergence: the outputs keep the caller's values.
  double s = 7, c = 8;
  fresnelintegrals(std::numeric_limits<double>::quiet_NaN(), s, c);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(c, 8);
  std::feclearexcept(FE_ALL_EXCEPT);
}

namespace {

struct fit {
  double a = -11, b = -12, siga = -13, sigb = -14, chi2 = -15, q = -16;
  bool err = true;
};

fit runfit(const TarrayD& x, const TarrayD& y, const TarrayD& sig, bool weighted, bool origin) {
  fit f;
  linefit(x, y, static_cast<std::int32_t>(x.length() - 1), sig, weighted ? 1 : 0, f.a, f.b, f.siga, f.sigb,
          f.chi2, f.q, origin, f.err);
  return f;
}

}  // namespace

// R: lm(y ~ x) with summary()$coef; the weighted fit lm(y ~ x, weights = 1 / sig^2) with
// sqrt(diag(summary(fit)$cov.unscaled)) and pchisq(chi2, k - 2, lower.tail = FALSE).
TEST(linefit, againstreference) {
  const double tol = 1e-12;
  TarrayD x = vec({1, 2, 3, 4}), y = vec({2, 3, 5, 4});
  fit f = runfit(x, y, TarrayD(), false, false);
  EXPECT_FALSE(f.err);
  EXPECT_NEAR(f.a, 1.5, tol);
  EXPECT_NEAR(f.b, 0.8, tol);
  EXPECT_NEAR(f.siga, 1.161895003862225, tol);
  EXPECT_NEAR(f.sigb, 0.424264068711929, tol);
  EXPECT_NEAR(f.chi2, 1.8, tol);  // residuals -0.3, -0.1, 1.1, -0.7, by hand
  EXPECT_EQ(f.q, 1);

  // A pair with a missing member changes nothing.
  fit g = runfit(vec({1, 2, 3, 4, na}), vec({2, 3, 5, 4, 9}), TarrayD(), false, false);
  fit h = runfit(vec({1, 2, na, 3, 4}), vec({2, 3, 7, 5, 4}), TarrayD(), false, false);
  for (const fit& m : {g, h}) {
    EXPECT_FALSE(m.err);
    EXPECT_EQ(m.a, f.a);
    EXPECT_EQ(m.b, f.b);
    EXPECT_EQ(m.siga, f.siga);
    EXPECT_EQ(m.sigb, f.sigb);
    EXPECT_EQ(m.chi2, f.chi2);
  }

  fit w = runfit(x, y, vec({1, 2, 1, 2}), true, false);
  EXPECT_FALSE(w.err);
  EXPECT_NEAR(w.a, 1.03448275862069, tol);
  EXPECT_NEAR(w.b, 1.12068965517241, tol);
  EXPECT_NEAR(w.siga, 1.438389904456152, tol);
  EXPECT_NEAR(w.sigb, 0.587220219514703, tol);
  EXPECT_NEAR(w.chi2, 0.982758620689655, tol);
  EXPECT_NEAR(w.q, 0.611781974753507, 1e-6);

  fit exact = runfit(vec({1, 2, 3}), vec({2, 4, 6}), TarrayD(), false, false);
  EXPECT_NEAR(exact.a, 0, tol);
  EXPECT_NEAR(exact.b, 2, tol);
  EXPECT_NEAR(exact.chi2, 0, tol);
  EXPECT_EQ(exact.q, 1);
}

// R: summary(lm(y ~ 0 + x))$coef; the slope's standard error is positive whatever the slope's sign.
TEST(linefit, throughtheorigin) {
  const double tol = 1e-12;
  TarrayD x = vec({1, 2, 3, 4}), y = vec({2, 3, 5, 4}), negy = vec({-2, -3, -5, -4});
  fit f = runfit(x, y, TarrayD(), false, true);
  EXPECT_FALSE(f.err);
  EXPECT_EQ(f.a, 0);
  EXPECT_EQ(f.siga, 0);
  EXPECT_NEAR(f.b, 1.3, tol);
  EXPECT_NEAR(f.sigb, 0.191485421551268, tol);
  EXPECT_EQ(f.q, 1);
  fit n = runfit(x, negy, TarrayD(), false, true);
  EXPECT_NEAR(n.b, -1.3, tol);
  EXPECT_NEAR(n.sigb, 0.191485421551268, tol);

  // A perfect fit: the residual sum may round below 0 but the error is 0, not a NaN.
  fit exact = runfit(vec({0.1, 0.7, 1.3}), vec({0.3, 2.1, 3.9}), TarrayD(), false, true);
  EXPECT_NEAR(exact.b, 3, tol);
  EXPECT_GE(exact.sigb, 0);
  EXPECT_LT(exact.sigb, 1e-12);

  // With weights the slope's error stays 0; two pairs give q = 1.
  fit w = runfit(vec({1, 2}), vec({2, 5}), vec({1, 2}), true, true);
  EXPECT_FALSE(w.err);
  EXPECT_EQ(w.a, 0);
  EXPECT_EQ(w.siga, 0);
  EXPECT_EQ(w.sigb, 0);
  EXPECT_NEAR(w.b, (2 + 10 / 4.0) / (1 + 4 / 4.0), tol);  // sum w x y / sum w x^2, by hand
  EXPECT_EQ(w.q, 1);
}

TEST(linefit, degenerateinputs) {
  // All x equal, also when weights leave the centred sum a rounding error away from 0.
  struct degenerate {
    TarrayD x, y, sig;
    bool weighted, origin;
  } cases[] = {{vec({3, 3, 3}), vec({1, 2, 3}), TarrayD(), false, false},
               {vec({3, 3, 3}), vec({1, 2, 3}), TarrayD(), false, true},
               {vec({0.1, 0.1, 0.1}), vec({1, 2, 3}), vec({1, 2, 3}), true, false},
               {vec({5, na, 2}), vec({1, 2, na}), TarrayD(), false, false},
               {vec({na, na}), vec({1, 2}), TarrayD(), false, false},
               {TarrayD(), TarrayD(), TarrayD(), false, false}};
  for (const degenerate& c : cases) {
    fit f = runfit(c.x, c.y, c.sig, c.weighted, c.origin);
    EXPECT_TRUE(f.err);
    EXPECT_EQ(f.b, 0);
    fit untouched;
    EXPECT_EQ(f.a, untouched.a);
    EXPECT_EQ(f.siga, untouched.siga);
    EXPECT_EQ(f.sigb, untouched.sigb);
    EXPECT_EQ(f.chi2, untouched.chi2);
    EXPECT_EQ(f.q, untouched.q);
  }

  // Two pairs: the line itself, no error estimates, no 0/0 formed.
  std::feclearexcept(FE_ALL_EXCEPT);
  fit two = runfit(vec({1, 3}), vec({1, 5}), TarrayD(), false, false);
  EXPECT_EQ(std::fetestexcept(fperrors), 0);
  EXPECT_FALSE(two.err);
  EXPECT_NEAR(two.a, -1, 1e-12);
  EXPECT_NEAR(two.b, 2, 1e-12);
  EXPECT_EQ(two.siga, missingvalue);
  EXPECT_EQ(two.sigb, missingvalue);
  EXPECT_EQ(two.q, 1);
  fit twoweighted = runfit(vec({1, 3}), vec({1, 5}), vec({1, 2}), true, false);
  EXPECT_EQ(std::fetestexcept(fperrors), 0);
  EXPECT_EQ(twoweighted.q, 1);
  EXPECT_NEAR(twoweighted.b, 2, 1e-12);
}

}  // namespace test_mathfunctions
