#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numlib/lumolibUnit.h"

using namespace lumo;

namespace test_distributions {

// FP exception flags a command guard would turn into an error.
bool fpflagsraised() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0; }

// Records what the numeric routines hand to the message hook, and on which thread.
class messagelog : public ::testing::Test {
protected:
  struct entry {
    messagekind kind;
    std::string text;
    std::thread::id thread;
  };
  void SetUp() override {
    setmessagehook([this](messagekind kind, const std::string& text) {
      std::lock_guard lock(mutex_);
      entries_.push_back({kind, text, std::this_thread::get_id()});
    });
  }
  void TearDown() override { setmessagehook(nullptr); }
  std::vector<entry> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

private:
  std::mutex mutex_;
  std::vector<entry> entries_;
};

// Expected values: R 4.2 (pnorm, qnorm, qt, pbeta, pt, besselI, lgamma, qchisq, ptukey) unless
// a comment says otherwise.

TEST(normalforms, tailsanddistributionfunctions) {
  EXPECT_NEAR(lumo::erfc(1), 0.1572992071, 2e-8);
  EXPECT_NEAR(normaltail(1.96, true), 0.02499789515, 1e-9);
  EXPECT_NEAR(normaltail(-1.96, false), 0.02499789515, 1e-9);
  EXPECT_EQ(normaltail(20, true), 0);
  EXPECT_EQ(normaltail(20, false), 1);
  EXPECT_NEAR(normalcdf(1), 0.8413447461, 1e-7);

  // Both sides of the series / continued-fraction switch at 1.28 and of the 7 and 18.66 cut-offs.
  struct {
    double x, lower, upper;
  } cases[] = {
      {-3, 0.00134989803163009, 0.998650101968370},          {-0.5, 0.308537538725987, 0.691462461274013},
      {0.3, 0.617911422188953, 0.382088577811047},           {1.28, 0.899727432045558, 0.100272567954442},
      {1.29, 0.901474670950252, 0.0985253290497478},         {2.5, 0.993790334674224, 0.00620966532577613},
      {6.9, 1 - 2.60012696563817e-12, 2.60012696563817e-12},
  };
  // The series form up to 1.28 is good to about 1.3e-8, the continued fraction beyond to 1e-9.
  for (const auto& c : cases) {
    const double tolerance = std::fabs(c.x) <= 1.28 ? 2e-8 : 1e-9;
    EXPECT_NEAR(normaltail(c.x, false), c.lower, tolerance) << c.x;
    EXPECT_NEAR(normaltail(c.x, true), c.upper, tolerance) << c.x;
    EXPECT_NEAR(normalcdf(c.x), c.lower, 1e-7) << c.x;
  }
  // Beyond 7 only the small tail is computed; beyond 18.66 it is 0.
  EXPECT_NEAR(normaltail(7.1, true) / 6.23784446333159e-13, 1, 1e-6);
  EXPECT_EQ(normaltail(7.1, false), 1);
  EXPECT_EQ(normaltail(-7.1, true), 1);
  EXPECT_NEAR(normaltail(-12, false) / 1.77648211207768e-33, 1, 1e-6);
  EXPECT_EQ(normaltail(-18.7, false), 0);

  // erfc is relative to 1.2e-7 (R: 2 pnorm(-x sqrt 2)), and 2 - erfc on the negative side.
  struct {
    double x, value;
  } erfccases[] = {{0.1, 0.887537083981715},
                   {0.5, 0.479500122186953},
                   {2, 4.67773498104726e-3},
                   {3.5, 7.43098372341413e-07}};
  for (const auto& c : erfccases) {
    EXPECT_NEAR(lumo::erfc(c.x) / c.value, 1, 1.2e-7) << c.x;
    EXPECT_DOUBLE_EQ(lumo::erfc(-c.x), 2 - lumo::erfc(c.x));
  }
}

TEST(normalforms, quantiles) {
  EXPECT_NEAR(normalscore(0.975), 1.959963985, 1e-5);
  EXPECT_NEAR(normalquantile(0.975), 1.959963985, 2e-7);
  EXPECT_EQ(normalquantile(0), 0);
  EXPECT_EQ(normalquantile(1), 0);
  double z = 0;
  invnormal(0.975, z);
  EXPECT_NEAR(z, 1.959963985, 5e-8);

  // Both branches of AS 111 (split 0.42) and both signs of each form.
  struct {
    double p, q;
  } cases[] = {{0.001, -3.090232306167813}, {0.02, -2.053748910631823}, {0.3, -0.524400512708041},
               {0.7, 0.524400512708041},    {0.92, 1.405071560309633},  {0.999, 3.090232306167813}};
  for (const auto& c : cases) {
    EXPECT_NEAR(normalquantile(c.p), c.q, 2e-7 * std::max(1.0, std::fabs(c.q))) << c.p;
    double zz = 99;
    invnormal(c.p, zz);
    EXPECT_NEAR(zz, c.q, 5e-8 * std::max(1.0, std::fabs(c.q))) << c.p;
    EXPECT_NEAR(normalscore(c.p), c.q, 1e-5 * std::max(1.0, std::fabs(c.q))) << c.p;
  }
}

TEST(normalforms, invnormalspecialcases) {
  double z = 123.5;
  invnormal(0.5, z);
  EXPECT_EQ(z, 0.0);
  invnormal(0, z);
  EXPECT_EQ(z, -2147483647.0);
  for (double p : {1.0, -0.1, 1.5}) {
    z = 123.5;
    invnormal(p, z);
    EXPECT_EQ(z, 123.5) << p;
  }
}

TEST(normalforms, orderstatmedian) {
  EXPECT_EQ(orderstatmedian(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(orderstatmedian(3, 3), std::pow(0.5, 1.0 / 3));
  EXPECT_DOUBLE_EQ(orderstatmedian(1, 3), 1 - std::pow(0.5, 1.0 / 3));
  EXPECT_DOUBLE_EQ(orderstatmedian(2, 5), 1.6825 / 5.365);
}

TEST(tquantile, byfamily) {
  struct {
    std::int32_t df;
    double expected, tolerance;
  } cases[] = {
      {1, 12.706204736, 1e-8},
      {2, 4.302652730, 1e-8},
      {0, 4.302652730, 1e-8},
      {-3, 4.302652730, 1e-8},
      {3, 3.182446305, 1e-8},
      {4, 2.776445105, 1e-8},
      {5, 2.570581836, 1e-8},
      {6, 2.446911851, 1e-8},
      // The plain expansion by hand from its formula with the AS 70 z; R's qt gives 2.364624252.
      {7, 2.3645753963, 1e-9},
  };
  for (const auto& c : cases) {
    double t = 0;
    tquantile(0.975, c.df, t);
    EXPECT_NEAR(t, c.expected, c.tolerance) << "df " << c.df;
  }
}

TEST(tquantile, newtonrefinementinthetails) {
  // df 3 to 6 end close to exact even where the expansion alone is far off.
  struct {
    std::int32_t df;
    double p, expected;
  } cases[] = {
      {3, 0.01, -4.540702858568133}, {3, 0.2, -0.978472312363304}, {3, 0.9, 1.637744353696209},
      {4, 0.01, -3.746947387979196}, {4, 0.2, -0.940964577235181}, {4, 0.9, 1.533206274058943},
      {5, 0.01, -3.364929998907218}, {5, 0.2, -0.919543780240826}, {5, 0.9, 1.475884048824480},
      {6, 0.01, -3.142668403290983}, {6, 0.2, -0.905703285180532}, {6, 0.9, 1.439755747265149},
  };
  for (const auto& c : cases) {
    double t = 0;
    tquantile(c.p, c.df, t);
    EXPECT_NEAR(t, c.expected, 1e-7) << "df " << c.df << " p " << c.p;
  }
}

TEST(tquantile, outsidedomainleavest) {
  for (double p : {0.0, 1.0, -0.5, 2.0}) {
    for (std::int32_t df : {1, 2, 5, 30}) {
      double t = 42;
      tquantile(p, df, t);
      EXPECT_EQ(t, 42) << p << " " << df;
    }
  }
  double t = 42;
  tquantile(0.5, 10, t);
  EXPECT_EQ(t, 0);
}

TEST(incompletebeta, values) {
  EXPECT_NEAR(incompletebeta(2, 3, 0.4), 0.5248, 1e-7);
  // The two-sided t p value 2 pt(-2.5, 10).
  EXPECT_NEAR(incompletebeta(5, 0.5, 10 / 16.25), 0.0314468442366088, 1e-7);
  EXPECT_NEAR(incompletebeta(3.5, 1.5, 0.1), 0.000707000887192171, 1e-9);
  EXPECT_NEAR(incompletebeta(3.5, 1.5, 0.7), 0.447079613468483, 1e-7);
  EXPECT_NEAR(incompletebeta(3.5, 1.5, 0.95), 0.943696988413909, 1e-7);
}

TEST(incompletebeta, endswithoutlogofzero) {
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(incompletebeta(2, 3, 0), 0);
  EXPECT_EQ(incompletebeta(2, 3, 1), 1);
  EXPECT_EQ(incompletebeta(0.5, 0.5, 0), 0);
  EXPECT_EQ(incompletebeta(0.5, 0.5, 1), 1);
  EXPECT_FALSE(fpflagsraised());
}

TEST(specialforms, besselandlanczos) {
  EXPECT_NEAR(lnbesseli0(2), 0.8239935415, 1e-6);
  EXPECT_NEAR(lnbesseli1(5), 3.191942031, 1e-6);
  EXPECT_NEAR(lnbesseli1(0.5), -1.355205447, 1e-6);
  // Both sides of the switch at 3.75, and far out.
  struct {
    double x, i0, i1;
  } cases[] = {{0.5, 0.0615497191854814, -1.35520544702533},
               {3.7, 2.16775199914333, 2.00629888376320},
               {3.8, 2.25306790734893, 2.09684233822519},
               {10, 7.94297208311870, 7.89020383410421},
               {50, 47.1275755018718, 47.1174736165871}};
  for (const auto& c : cases) {
    EXPECT_NEAR(lnbesseli0(c.x), c.i0, 2e-7 * std::max(1.0, c.i0)) << c.x;
    EXPECT_NEAR(lnbesseli1(c.x), c.i1, 2e-7 * std::max(1.0, std::fabs(c.i1))) << c.x;
  }
  EXPECT_NEAR(lnbesseli0(-2), lnbesseli0(2), 1e-15);

  EXPECT_NEAR(loggammalanczos(4.5), 2.453736570842442, 1e-12);
  EXPECT_NEAR(loggammalanczos(0.5), 0.57236494292470, 1e-12);
  EXPECT_NEAR(loggammalanczos(1), 0, 1e-12);
  EXPECT_NEAR(loggammalanczos(100.3), 360.514705729058, 1e-10);
  EXPECT_EQ(loggammalanczos(0), -1e29);
  EXPECT_EQ(loggammalanczos(-2.5), -1e29);
}

TEST(specialforms, kolmogorovtail) {
  // scipy.special.kolmogorov.
  EXPECT_NEAR(kolmogorovtail(1.0), 0.2699996717, 1e-8);
  EXPECT_NEAR(kolmogorovtail(0.5), 0.9639452437, 1e-8);
  EXPECT_EQ(kolmogorovtail(0.22), 1);
  EXPECT_EQ(kolmogorovtail(-1), 1);
  // Above about 1.07 the sum stops after two terms.
  const double t = 1.2;
  EXPECT_DOUBLE_EQ(kolmogorovtail(t), 2 * (std::exp(-2 * t * t) - std::exp(-8 * t * t)));
  // Once the first term underflows the result is 0.
  EXPECT_EQ(kolmogorovtail(30), 0);
}

TEST(quantilesbybisection, getchi2) {
  std::int32_t err = 0;
  EXPECT_NEAR(GETCHI2(10, 0.05, err), 18.30703805, 0.01);
  EXPECT_NEAR(GETCHI2(40, 0.05, err), 55.75847928, 0.01);
  EXPECT_NEAR(GETCHI2(1, 0.05, err), 3.84145882069413, 0.01);
  EXPECT_NEAR(GETCHI2(5, 0.05, err), 11.0704976935164, 0.01);
  EXPECT_NEAR(GETCHI2(30, 0.05, err), 43.7729718257422, 0.02);
  EXPECT_EQ(err, 0);
  // df 31 is the Wilson-Hilferty cube with GETZ's quantile; df 30 is bisected.
  const double h = 0.2222222222222222 / 31;
  const double w = 1 - h - GETZ(0.05) * std::sqrt(h);
  EXPECT_DOUBLE_EQ(GETCHI2(31, 0.05, err), 31 * w * w * w);
  EXPECT_NEAR(GETCHI2(31, 0.05, err), 44.9853432803651, 0.01);
  EXPECT_NEAR(incompletegamma(2, 1), 0.264241117657115, 1e-6);
  EXPECT_NEAR(incompletegamma(2, 3), 0.800851726528544, 1e-6);
  EXPECT_NEAR(incompletegamma(4, 10), 0.989663949324074, 1e-6);
}

TEST(quantilesbybisection, getz) {
  // The tolerance is 1e-5 on 2p, so about 1e-5 / (2 phi(z)) on z.
  struct {
    double p, z;
  } cases[] = {{0.01, -2.326347874040841},
               {0.3, -0.524400512708041},
               {0.5, 0},
               {0.8, 0.841621233572914},
               {0.995, 2.575829303548900}};
  for (const auto& c : cases)
    EXPECT_NEAR(GETZ(c.p), c.z, 5e-4) << c.p;
}

TEST(studentizedrange, copenhaverholland) {
  struct {
    double q, rr, cc, df, expected;
  } cases[] = {
      {3.5, 1, 3, 12, 0.930004514725},   {3.5, 2, 3, 12, 0.871087138857},   {4.2, 1, 5, 20, 0.947646423322},
      {1, 1, 4, 8, 0.108469119723},      {2.5, 1, 4, 8, 0.646737065545},    {5, 1, 4, 8, 0.968612632099},
      {3, 1, 10, 150, 0.484389772967},   {4.5, 1, 10, 150, 0.945575004944}, {2, 1, 2, 3, 0.747784503644},
      {3.5, 1, 3, 1000, 0.964052960221}, {3.5, 1, 3, 6000, 0.964378021222},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(studentizedrangecdf(c.q, c.rr, c.cc, c.df), c.expected, 1e-6)
        << c.q << " " << c.rr << " " << c.cc << " " << c.df;

  // Beyond 25000 degrees of freedom the range distribution itself (ptukey with df = Inf).
  EXPECT_EQ(studentizedrangecdf(3.5, 1, 3, 30000), rangecdf(3.5, 1, 3));
  EXPECT_NEAR(rangecdf(3.5, 1, 3), 0.9644429581, 1e-6);
  EXPECT_NEAR(rangecdf(0.5, 1, 3), 0.0665780548647, 1e-6);
  EXPECT_NEAR(rangecdf(1.5, 1, 3), 0.4614048445835, 1e-6);
  EXPECT_NEAR(rangecdf(6, 1, 3), 0.9999344265016, 1e-6);
  EXPECT_NEAR(rangecdf(2.8, 3, 6), 0.269769943823, 1e-6);
  EXPECT_EQ(rangecdf(16, 1, 3), 1);
}

TEST(studentizedrange, invalidarguments) {
  EXPECT_EQ(studentizedrangecdf(0, 1, 3, 12), 0);
  EXPECT_EQ(studentizedrangecdf(-1, 1, 1, 1), 0);
  struct {
    double rr, cc, df;
  } invalid[] = {{1, 1, 12}, {1, 3, 1}, {0, 3, 12}};
  for (const auto& c : invalid) {
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(studentizedrangecdf(3.5, c.rr, c.cc, c.df)));
    EXPECT_FALSE(fpflagsraised());
  }
}

TEST(studentizedrange, as190) {
  std::int32_t ifault = -1;
  EXPECT_NEAR(studentrangeprob(3.5, 12, 3, ifault), 0.9300045, 1e-3);
  EXPECT_EQ(ifault, 0);
  // The grid form is good to a few 1e-4. Above 120 degrees of freedom it takes them as infinite:
  // for 150 the expected value is ptukey(3, 10, Inf); ptukey(3, 10, 150) = 0.48439 is 3e-3 away.
  struct {
    double q, v, r, expected;
  } cases[] = {{4.2, 20, 5, 0.947646423322}, {1, 8, 4, 0.108469119723},    {2.5, 8, 4, 0.646737065545},
               {5, 8, 4, 0.968612632099},    {3, 150, 10, 0.487815926026}, {2, 3, 2, 0.747784503644},
               {3, 5, 20, 0.22440809},       {0.5, 2, 2, 0.24254212}};
  for (const auto& c : cases) {
    EXPECT_NEAR(studentrangeprob(c.q, c.v, c.r, ifault), c.expected, 4e-4) << c.q << " " << c.v << " " << c.r;
    EXPECT_EQ(ifault, 0);
  }
  EXPECT_EQ(studentrangeprob(3.5, 12, 1, ifault), 0);
  EXPECT_EQ(ifault, 1);
  EXPECT_EQ(studentrangeprob(3.5, 0.5, 3, ifault), 0);
  EXPECT_EQ(ifault, 1);
  EXPECT_EQ(studentrangeprob(0, 12, 3, ifault), 0);
  EXPECT_EQ(ifault, 0);
}

TEST_F(messagelog, betacffailureonaworkerthread) {
  double onmain = incompletebeta(1e5, 1e5, 0.5);
  double onworker = 0;
  std::thread::id worker;
  std::thread t([&] {
    worker = std::this_thread::get_id();
    onworker = incompletebeta(1e5, 1e5, 0.5);
  });
  t.join();
  EXPECT_TRUE(std::isfinite(onmain));
  EXPECT_EQ(onworker, onmain);
  auto got = entries();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& e : got) {
    EXPECT_EQ(e.text, "Error in betacf");
    EXPECT_EQ(e.kind, messagekind::error);
  }
  // The routine hands the text to the hook on its own thread and goes on; the hook decides where
  // it is shown.
  EXPECT_EQ(got[0].thread, std::this_thread::get_id());
  EXPECT_EQ(got[1].thread, worker);
}

TEST_F(messagelog, bisectionfailures) {
  EXPECT_NEAR(GETZ(1.5), 10, 1e-9);
  auto got = entries();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "Error in GETZ: Iter > ItMax");

  std::int32_t err = 0;
  // No tail reaches 1.5, so every step halves the upper end: the last midpoint is 1000 / 2^100.
  EXPECT_EQ(GETCHI2(10, 1.5, err), std::ldexp(1000.0, -100));
  EXPECT_EQ(err, 1);
  got = entries();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].text, "Error in GETCHI2: Iter > ItMax");

  // A successful call never clears the flag, on either path.
  GETCHI2(10, 0.05, err);
  EXPECT_EQ(err, 1);
  std::int32_t preset = 1;
  GETCHI2(10, 0.05, preset);
  GETCHI2(40, 0.05, preset);
  EXPECT_EQ(preset, 1);
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(messagelog, successfulcallsreportnothing) {
  std::int32_t err = 0;
  incompletebeta(2, 3, 0.4);
  GETCHI2(10, 0.05, err);
  GETCHI2(40, 0.05, err);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(err, 0);
}

// A NaN argument, the F ratio of overflowed sums, gives NaN quietly: the continued fraction that
// cannot converge on it used to say "Error in betacf" before the command's own message.
TEST_F(messagelog, incompletebetaofnan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(incompletebeta(2, 3, nan)));
  EXPECT_TRUE(std::isnan(incompletebeta(nan, 3, 0.4)));
  EXPECT_TRUE(std::isnan(incompletebeta(2, nan, 0.4)));
  EXPECT_TRUE(entries().empty());
}

}  // namespace test_distributions
