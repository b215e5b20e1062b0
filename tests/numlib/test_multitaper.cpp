/*
 * Checks multitaper spectral estimation from the tridiagonal eigenvalue solver up to the finished
 * spectrum. A tapers64 fixture computes the tapers, runspectrum feeds them with a 64-point series
 * into multitaperspectrum, and the results are held against stored reference values or cases small
 * enough to work by hand. The inner steps hires, adaptivespectrum and harmonicftest are also
 * called directly on tiny arrays. Two pieces of global state are involved: the message hook, which
 * a messages object holds while it lives, and the floating-point exception flags, which must be
 * cleared before the calls that fpfault judges.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "numlib/multitaper.h"
#include "numlib/numlibmessage.h"

using namespace lumo;

namespace test_multitaper {

// scipy.signal.windows.dpss(64, 3, 5) * sqrt(64), printed to 12 significant digits.
const double scipytapers[5][64] = {
    {
        0.00285155368187, 0.00632951028055, 0.0117462066909,  0.0196742282467,  0.0307475673431,
        0.045646899823,   0.06508012866,    0.0897585238182,  0.120369059448,   0.157543814804,
        0.201827547621,   0.253644752528,   0.313267668106,   0.380786782092,   0.456085395843,
        0.538819740895,   0.628405991129,   0.72401528677,    0.824577589057,   0.928794828956,
        1.03516341551,    1.14200574818,    1.24750995361,    1.34977666252,    1.44687127822,
        1.53687988455,    1.61796671533,    1.68843097313,    1.74676075112,    1.79168188258,
        1.82219971617,    1.83763208409,    1.83763208409,    1.82219971617,    1.79168188258,
        1.74676075112,    1.68843097313,    1.61796671533,    1.53687988455,    1.44687127822,
        1.34977666252,    1.24750995361,    1.14200574818,    1.03516341551,    0.928794828956,
        0.824577589057,   0.72401528677,    0.628405991129,   0.538819740895,   0.456085395843,
        0.380786782092,   0.313267668106,   0.253644752528,   0.201827547621,   0.157543814804,
        0.120369059448,   0.0897585238182,  0.06508012866,    0.045646899823,   0.0307475673431,
        0.0196742282467,  0.0117462066909,  0.00632951028055, 0.00285155368187,
    },
    {
        0.0200579397264, 0.0388993490641,  0.0653617215931,  0.100676741835,   0.145926571258,
        0.201960172007,  0.269310279457,   0.348115806957,   0.438054616164,   0.538291451579,
        0.647445406428,  0.763580565463,   0.884222483586,   1.00640195023,    1.12672611728,
        1.24147560464,   1.34672472394,    1.43848056185,    1.51283542574,    1.56612615369,
        1.59509309615,   1.59703123975,    1.569925997,      1.51256664048,    1.42463120342,
        1.30673786593,   1.16045933978,    0.988298480872,   0.793625206776,   0.580576678939,
        0.353924523282,  0.118914508861,   -0.118914508861,  -0.353924523282,  -0.580576678939,
        -0.793625206776, -0.988298480872,  -1.16045933978,   -1.30673786593,   -1.42463120342,
        -1.51256664048,  -1.569925997,     -1.59703123975,   -1.59509309615,   -1.56612615369,
        -1.51283542574,  -1.43848056185,   -1.34672472394,   -1.24147560464,   -1.12672611728,
        -1.00640195023,  -0.884222483586,  -0.763580565463,  -0.647445406428,  -0.538291451579,
        -0.438054616164, -0.348115806957,  -0.269310279457,  -0.201960172007,  -0.145926571258,
        -0.100676741835, -0.0653617215931, -0.0388993490641, -0.0200579397264,
    },
    {
        0.0947137657775, 0.15894210912,   0.239491267748,  0.336231561236,  0.448131384541,  0.573193235797,
        0.708440588541,  0.849961119253,  0.993008662831,  1.13216277053,   1.26154109682,   1.3750562736,
        1.46670567832,   1.53087979112,   1.56267286602,   1.55817857063,   1.51475318564,   1.43122994575,
        1.30807012725,   1.1474394576,    0.953202189445,  0.730829539203,  0.487223892237,  0.230464943839,
        -0.030511507841, -0.286287355854, -0.527370515824, -0.744617425801, -0.929648152368, -1.07523256263,
        -1.17562727425,  -1.22684551923,  -1.22684551923,  -1.17562727425,  -1.07523256263,  -0.929648152368,
        -0.744617425801, -0.527370515824, -0.286287355854, -0.030511507841, 0.230464943839,  0.487223892237,
        0.730829539203,  0.953202189445,  1.1474394576,    1.30807012725,   1.43122994575,   1.51475318564,
        1.55817857063,   1.56267286602,   1.53087979112,   1.46670567832,   1.3750562736,    1.26154109682,
        1.13216277053,   0.993008662831,  0.849961119253,  0.708440588541,  0.573193235797,  0.448131384541,
        0.336231561236,  0.239491267748,  0.15894210912,   0.0947137657775,
    },
    {
        0.3393222629,    0.488363216109,  0.652038955197,  0.824104794891,   0.997094293358,  1.16266561394,
        1.31203115633,   1.43644761515,   1.52773827292,   1.57881565298,    1.58417097159,   1.54029733352,
        1.44601636398,   1.30268285696,   1.11424879047,   0.887176320402,   0.630198606934,  0.353936962711,
        0.0703922064388, -0.207663372743, -0.467359974874, -0.696431612904,  -0.883903493111, -1.02072397598,
        -1.10030211436,  -1.11891676811,  -1.07597054276,  -0.974070857613,  -0.818930752766, -0.619092943385,
        -0.385491425074, -0.130874929045, 0.130874929045,  0.385491425074,   0.619092943385,  0.818930752766,
        0.974070857613,  1.07597054276,   1.11891676811,   1.10030211436,    1.02072397598,   0.883903493111,
        0.696431612904,  0.467359974874,  0.207663372743,  -0.0703922064388, -0.353936962711, -0.630198606934,
        -0.887176320402, -1.11424879047,  -1.30268285696,  -1.44601636398,   -1.54029733352,  -1.58417097159,
        -1.57881565298,  -1.52773827292,  -1.43644761515,  -1.31203115633,   -1.16266561394,  -0.997094293358,
        -0.824104794891, -0.652038955197, -0.488363216109, -0.3393222629,
    },
    {
        0.928450961824,  1.14019739699,   1.33079792173,   1.48802920121,   1.60089062369,   1.66038774456,
        1.66021719384,   1.59730155956,   1.47213150636,   1.28888447289,   1.05530392894,   0.782339376626,
        0.483563920921,  0.174402131211,  -0.128785090576, -0.409700869877, -0.653132927781, -0.845926472578,
        -0.977843341447, -1.0422477661,   -1.03656984281,  -0.962512067486, -0.825981199754, -0.636746094651,
        -0.407840717722, -0.154749039023, 0.105576350354,  0.355798320652,  0.579310933125,  0.761313108357,
        0.889768900684,  0.956190318776,  0.956190318776,  0.889768900684,  0.761313108357,  0.579310933125,
        0.355798320652,  0.105576350354,  -0.154749039023, -0.407840717722, -0.636746094651, -0.825981199754,
        -0.962512067486, -1.03656984281,  -1.0422477661,   -0.977843341447, -0.845926472578, -0.653132927781,
        -0.409700869877, -0.128785090576, 0.174402131211,  0.483563920921,  0.782339376626,  1.05530392894,
        1.28888447289,   1.47213150636,   1.59730155956,   1.66021719384,   1.66038774456,   1.60089062369,
        1.48802920121,   1.33079792173,   1.14019739699,   0.928450961824,
    },
};

// Records the numeric library's messages for the test's lifetime.
class messages {
public:
  // The hook captures this, so it is valid only as long as the object lives; the destructor has to
  // take it out again.
  messages() {
    setmessagehook([this](messagekind, const std::string& text) { texts.push_back(text); });
  }
  // Resets the hook to nullptr instead of restoring an earlier one. Two messages objects must
  // therefore not overlap: the end of one would silence the other.
  ~messages() { setmessagehook(nullptr); }
  // Counts exact matches of the whole text; a message that merely contains the text does not
  // count.
  int count(const std::string& text) const {
    int c = 0;
    for (const auto& t : texts)
      c += t == text;
    return c;
  }
  std::vector<std::string> texts;
};

// Computes the five tapers of length 64 at bandwidth 3.0 once per test. lambda is one-based and so
// has K + 1 elements, while tapers and sums are zero-based.
struct tapers64 {
  // The member initialisers run before this body, so the arrays already have their sizes when
  // dpsstapers fills them. result is assigned here, after its initial 0.
  tapers64() { result = dpsstapers(n, K, lambda, 3.0, tapers, sums); }
  static constexpr int n = 64, K = 5;
  TarrayD lambda{TarrayD(K + 1)}, tapers{TarrayD(K * n)}, sums{TarrayD(K)};
  int result = 0;
  // Tapers lie one after another, n values each: at(2, 5) reads element 2 * 64 + 5 = 133.
  double at(int k, int t) const { return tapers[k * n + t]; }
};

// The fixed test series: two sinusoids, the stronger at frequency index 32 of nfft = 256.
TarrayD twosines() {
  // With nfft = 256 the first sinusoid falls exactly on index 0.125 * 256 = 32, while the second
  // lies between bins at 0.3 * 256 = 76.8, nearest to 77. In the one-based result arrays these are
  // elements 33 and 78, which the tests below read.
  TarrayD x(64);
  for (int t = 0; t < 64; ++t)
    x[t] = std::cos(2 * M_PI * 0.125 * t) + 0.3 * std::sin(2 * M_PI * 0.3 * t + 0.4);
  return x;
}

// nf = nfft / 2 + 1, the frequencies from zero up to and including the Nyquist frequency. Changing
// one constant requires changing the other.
constexpr int nfft = 256, nf = 129;

// Result arrays with one-based frequencies, hence nf + 1 elements. The fill of -7 is a value no
// estimate should give, so an element that was never written can be recognised.
struct spectra {
  TarrayD spectrum{TarrayD(nf + 1, -7.0)}, dof{TarrayD(nf + 1, -7.0)}, F{TarrayD(nf + 1, -7.0)};
};

// Runs one window with the fixture's tapers into fresh arrays. A non-null lambda replaces the
// computed concentrations, which lets a test feed in faulty ones; a null flag leaves problems to
// be reported through the message hook. x must hold 64 points, since that length is passed on as
// it stands.
spectra runspectrum(const tapers64& tp, const TarrayD& x, int method, int normalisation = 1, double dt = 1.0,
                    bool* flag = nullptr, const TarrayD* lambda = nullptr) {
  spectra s;
  multitaperspectrum(x, 64, method, tp.K, 3.0, normalisation, dt, s.spectrum, s.dof, s.F,
                     lambda ? *lambda : tp.lambda, tp.tapers, tp.sums, nfft, 0, flag);
  return s;
}

// The flags are sticky: they stay set from earlier arithmetic until cleared, so a test must call
// feclearexcept before the code it wants to judge. Inexact and underflow are left out because
// ordinary rounding raises them.
bool fpfault() {
  return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}

// An eigenvector is determined only up to its sign, so each taper is first aligned with its
// reference by the sign of their dot product and then compared point by point. The symmetry check
// needs no such alignment, since both sides of it come from the same taper.
TEST(dpsstapers, slepiansequencesoflength64) {
  const tapers64 tp;
  EXPECT_EQ(tp.result, 1);
  for (int k = 0; k < tp.K; ++k) {
    double ss = 0, dot = 0;
    for (int t = 0; t < tp.n; ++t) {
      ss += tp.at(k, t) * tp.at(k, t);
      dot += tp.at(k, t) * scipytapers[k][t];
    }
    // The tapers are scaled to a sum of squares of n, not to unit length; this is why the scipy
    // values carry the factor sqrt(64) = 8.
    EXPECT_NEAR(ss, 64.0, 1e-9) << k;
    const double sign = dot < 0 ? -1.0 : 1.0;
    // Even-numbered tapers (0, 2, 4) are symmetric about the centre, the others antisymmetric.
    const double parity = k % 2 == 0 ? 1.0 : -1.0;
    for (int t = 0; t < tp.n; ++t) {
      EXPECT_NEAR(sign * tp.at(k, t), scipytapers[k][t], 1e-8) << k << " " << t;
      EXPECT_NEAR(tp.at(k, t), parity * tp.at(k, tp.n - 1 - t), 1e-9) << k << " " << t;
    }
  }
  // An antisymmetric taper adds up to zero because its halves cancel, which leaves only rounding
  // in the sums of tapers 1 and 3. Taper 0 is compared by absolute value as its sign is free.
  EXPECT_LT(std::fabs(tp.sums[1]), 1e-9);
  EXPECT_LT(std::fabs(tp.sums[3]), 1e-9);
  EXPECT_NEAR(std::fabs(tp.sums[0]), 48.1257043, 1e-6);
}

// Expected: the asymptotic formulas worked by hand; scipy's exact ratios
// (dpss(64, 3, 5, return_ratios=True)) only bound them loosely.
TEST(dpsstapers, concentrations) {
  // lambda[j] belongs to taper j - 1. The two columns differ most for the last taper, 0.9342
  // against 0.9466, a gap of about 0.012, so the bound of 0.02 on the exact values is about as
  // tight as the asymptotic formula permits.
  const tapers64 tp;
  const double asymptotic[5] = {0.9999998583, 0.9999893126, 0.9995970932, 0.9898738476, 0.9342425353};
  const double exact[5] = {0.99999987, 0.99999115, 0.99972337, 0.99500491, 0.94658418};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(tp.lambda[j], asymptotic[j - 1], 1e-9) << j;
    EXPECT_NEAR(tp.lambda[j], exact[j - 1], 0.02) << j;
    EXPECT_LT(tp.lambda[j], 1.0);
    // Concentrations must fall strictly from taper to taper, which ties the order of lambda to the
    // order of the tapers.
    if (j > 1) {
      EXPECT_LT(tp.lambda[j], tp.lambda[j - 1]);
    }
  }
}

// Very short series: the bisection's absolute tolerance is coarse for their tiny matrices, and
// the tapers must still come out. Expected: scipy dpss(n, nw, 3) * sqrt(n).
TEST(dpsstapers, shortseries) {
  // want has room for four points; in the rows for n = 3 the last column is zero-filled and is not
  // read, because the loop stops at c.n.
  struct shortcase {
    int n;
    double nw;
    double want[3][4];
  } const cases[] = {
      {3,
       1.0,
       {{0.787046223568, 1.32707064014, 0.787046223568},
        {1.22474487139, 0.0, -1.22474487139},
        {0.93838064876, -1.11305144358, 0.93838064876}}},
      {4,
       1.5,
       {{0.498793335299, 1.32333110319, 1.32333110319, 0.498793335299},
        {1.09162397705, 0.899086810449, -0.899086810449, -1.09162397705},
        {1.32333110319, -0.498793335299, -0.498793335299, 1.32333110319}}},
  };
  for (const auto& c : cases) {
    // The arrays start out empty on purpose, so dpsstapers has to size them itself.
    TarrayD lambda, tapers, sums;
    dpsstapers(c.n, 3, lambda, c.nw, tapers, sums);
    for (int k = 0; k < 3; ++k) {
      // The first point is enough to settle the sign here, since no expected row begins with zero.
      const double sign = tapers[k * c.n] * c.want[k][0] < 0 ? -1.0 : 1.0;
      for (int t = 0; t < c.n; ++t)
        EXPECT_NEAR(sign * tapers[k * c.n + t], c.want[k][t], 1e-9) << c.n << " " << k;
    }
  }
}

TEST(dpsstapers, oddrequests) {
  // More tapers than points: only n exist; the rest stay zero with sum 0.
  TarrayD lambda(6), tapers(15, 9.0), sums(5, 9.0);
  // The arrays are filled with 9 beforehand, so the zeros expected below must have been written by
  // the call. Of the 5 * 3 = 15 elements, 0 to 8 hold the three real tapers and 9 to 14 the two
  // that cannot exist.
  EXPECT_EQ(dpsstapers(3, 5, lambda, 1.0, tapers, sums), 1);
  for (int k = 0; k < 3; ++k) {
    double ss = 0;
    for (int t = 0; t < 3; ++t)
      ss += tapers[k * 3 + t] * tapers[k * 3 + t];
    EXPECT_NEAR(ss, 3.0, 1e-12) << k;
  }
  for (int i = 9; i < 15; ++i)
    EXPECT_EQ(tapers[i], 0.0);
  EXPECT_EQ(sums[3], 0.0);
  EXPECT_EQ(sums[4], 0.0);

  // A single point is its own taper; arrays too short are lengthened.
  TarrayD l1, t1, s1;
  EXPECT_EQ(dpsstapers(1, 1, l1, 3.0, t1, s1), 1);
  ASSERT_GE(t1.length(), 1);
  // With n = 1 the sum of squares must be 1, so the single point is 1 or -1 and its sum is the
  // same.
  EXPECT_DOUBLE_EQ(std::fabs(t1[0]), 1.0);
  EXPECT_DOUBLE_EQ(std::fabs(s1[0]), 1.0);

  // A bandwidth that is not a number must not hang the bisection; the tapers stay zero.
  TarrayD l2(3), t2(16, 9.0), s2(2, 9.0);
  // The call still returns 1, so the return value does not tell a caller that the tapers are zero.
  EXPECT_EQ(dpsstapers(8, 2, l2, std::nan(""), t2, s2), 1);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(t2[i], 0.0);
  EXPECT_EQ(s2[0], 0.0);
}

// Block-diagonal matrix: [2 -1; -1 2] (eigenvalues 1, 3), the isolated 1.5, [0 2; 2 0] (-2, 2).
// The four smallest come from all three blocks and must be merged in order with their blocks.
TEST(tridiagonal, splitmatrix) {
  // Element 0 is padding, as the solver counts from 1. e[i] couples rows i - 1 and i: e[2] = -1
  // joins rows 1 and 2, e[5] = 2 joins rows 4 and 5, and the zeros in e[3] and e[4] split the
  // matrix into three blocks.
  TarrayD d{0, 2, 2, 1.5, 0, 0}, e{0, 0, -1, 0, 0, 2}, e2(6);
  for (int i = 1; i <= 5; ++i)
    e2[i] = e[i] * e[i];
  TarrayD w(5);
  TarrayI ind(5);
  // The arguments 1, 4 are the first eigenvalue wanted and how many, in ascending order. The
  // fifth, 3, is left out. ind receives the block number of each value, which tridiagvectors then
  // takes as input, so the two calls must come in this order with the same w and ind.
  ASSERT_EQ(tridiagvalues(5, 0.0, d, e, e2, 1, 4, w, ind), 0); // 0: to machine precision
  const double values[4] = {-2, 1, 1.5, 2};
  const int blocks[4] = {3, 1, 2, 3};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_NEAR(w[r], values[r - 1], 1e-12) << r;
    EXPECT_EQ(ind[r], blocks[r - 1]) << r;
  }
  TarrayDD z(6, 5);
  ASSERT_EQ(tridiagvectors(5, d, e, e2, 4, w, ind, z), 0);
  const double h = std::sqrt(0.5);
  const double vectors[4][5] = {{0, 0, 0, h, -h}, {h, h, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, h, h}};
  for (int r = 1; r <= 4; ++r) {
    // Each expected vector has exactly one nonzero entry among rows 1, 3 and 4, so the sign of
    // this sum is the sign of that entry whichever block the vector belongs to.
    const double sign = z[1][r] + z[3][r] + z[4][r] < 0 ? -1.0 : 1.0;
    for (int i = 1; i <= 5; ++i)
      EXPECT_NEAR(sign * z[i][r], vectors[r - 1][i - 1], 1e-12) << r << " " << i;
  }
}

// Order 6 with d = 2, e = -1 has eigenvalues 2 - 2 cos(k pi / 7) and vectors sin(i k pi / 7).
// Asking from the second value on checks the cut at the lower end.
TEST(tridiagonal, middlevaluesbyformula) {
  const int n = 6;
  // e[1] is filled with -1 like the rest although row 1 has no row above it; the expected values
  // hold only if that element is ignored.
  TarrayD d(n + 1, 2.0), e(n + 1, -1.0), e2(n + 1, 1.0);
  TarrayD w(4);
  TarrayI ind(4);
  ASSERT_EQ(tridiagvalues(n, 0.0, d, e, e2, 2, 3, w, ind), 0);
  TarrayDD z(n + 1, 4);
  ASSERT_EQ(tridiagvectors(n, d, e, e2, 3, w, ind, z), 0);
  for (int r = 1; r <= 3; ++r) {
    // The request starts at the second eigenvalue, so result r is number k = r + 1. For r = 1 that
    // gives 2 - 2 cos(2 pi / 7), about 0.753.
    const int k = r + 1;
    EXPECT_NEAR(w[r], 2 - 2 * std::cos(k * M_PI / 7), 1e-13) << r;
    double norm = 0;
    for (int i = 1; i <= n; ++i)
      norm += std::pow(std::sin(i * k * M_PI / 7), 2);
    // sin(k pi / 7) is positive for k = 2, 3 and 4, so the first component is never zero and can
    // decide the sign.
    const double sign = z[1][r] < 0 ? -1.0 : 1.0;
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(sign * z[i][r], std::sin(i * k * M_PI / 7) / std::sqrt(norm), 1e-12) << r << " " << i;
  }
}

// The Wilkinson matrix W21+ has pairs of eigenvalues that agree to 13 digits; inverse iteration
// alone would give the same vector twice. Values: numpy.linalg.eigvalsh.
TEST(tridiagonal, closepairsareorthogonal) {
  const int n = 21;
  TarrayD d(n + 1), e(n + 1, 1.0), e2(n + 1, 1.0);
  // The diagonal runs 10, 9, ..., 0, ..., 9, 10 with the zero at i = 11.
  for (int i = 1; i <= n; ++i)
    d[i] = std::fabs(10.0 - (i - 1));
  TarrayD w(5);
  TarrayI ind(5);
  // Values 18 to 21 of 21 are the four largest, which form two close pairs. The first pair is
  // about 5.6e-11 apart, so the tolerance of 1e-11 below still tells its members apart; the second
  // differs by only about 7e-14.
  ASSERT_EQ(tridiagvalues(n, 1e-13, d, e, e2, 18, 4, w, ind), 0);
  const double want[4] = {9.210678647304919, 9.210678647361332, 10.746194182903322, 10.746194182903393};
  for (int r = 1; r <= 4; ++r)
    EXPECT_NEAR(w[r], want[r - 1], 1e-11) << r;
  TarrayDD z(n + 1, 5);
  ASSERT_EQ(tridiagvectors(n, d, e, e2, 4, w, ind, z), 0);
  for (int r = 1; r <= 4; ++r) {
    // The case s == r checks unit length, the others orthogonality, including across the two
    // pairs.
    for (int s = 1; s <= r; ++s) {
      double dot = 0;
      for (int i = 1; i <= n; ++i)
        dot += z[i][r] * z[i][s];
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-10) << r << " " << s;
    }
    for (int i = 1; i <= n; ++i) {
      // Row i of the matrix times the vector, with the missing neighbours at both ends taken as 0.
      // Orthogonality alone would also hold for vectors that are no eigenvectors, so this residual
      // is needed too. Stored vectors would be a poor reference, since almost any rotation within
      // a close pair solves the equation nearly as well.
      const double av = d[i] * z[i][r] + (i > 1 ? z[i - 1][r] : 0.0) + (i < n ? z[i + 1][r] : 0.0);
      EXPECT_NEAR(av, w[r] * z[i][r], 1e-10) << r << " " << i;
    }
  }
}

// Expected: numpy FFTs of scipy's tapers with the estimator's formulas (high-resolution root of
// the average power; Thomson's adaptive weights) and the concentrations of the asymptotic
// formulas, evaluated in numpy at full precision (the low-power adaptive values are sensitive
// to the tenth digit of the concentrations).
TEST(multitaperspectrum, highresolution) {
  const tapers64 tp;
  const spectra s = runspectrum(tp, twosines(), 1);
  // Element 33 is frequency index 32, the stronger sinusoid, and element 1 is frequency zero.
  // Tolerances are relative because the two values differ by a factor of about 40.
  EXPECT_NEAR(s.spectrum[33], 0.2206387075, 0.2206387075 * 1e-6);
  EXPECT_NEAR(s.spectrum[1], 0.0056011860, 0.0056011860 * 1e-6);
  int best = 1;
  // The search for the largest F starts at element 1, as element 0 is unused and still holds the
  // fill value.
  for (int f = 1; f <= nf; ++f) {
    EXPECT_EQ(s.dof[f], 4.0) << f;
    if (s.F[f] > s.F[best]) best = f;
  }
  EXPECT_EQ(best, 33);
  EXPECT_NEAR(s.F[33], 58610.31, 58610.31 * 1e-5);
}

TEST(multitaperspectrum, adaptive) {
  const tapers64 tp;
  const spectra s = runspectrum(tp, twosines(), 2);
  // f is the zero-based frequency index, hence f + 1 in the loop. The points cover both ends, a
  // quiet bin and the two sinusoids; in the quiet bins dof drops to nearly 2, at the peaks it is
  // near 10 for five tapers.
  struct point {
    int f;
    double S, dof;
  } const points[] = {{0, 3.6212280974261292e-09, 2.0051984587189944},
                      {10, 2.439359720181438e-09, 2.003041069082399},
                      {32, 0.047999843613680586, 10.101876022063584},
                      {77, 0.004408173266108445, 9.598741638922712},
                      {128, 2.2941614923926477e-10, 2.0004958414876737}};
  for (const auto& p : points) {
    EXPECT_NEAR(s.spectrum[p.f + 1], p.S, p.S * 1e-6) << p.f;
    EXPECT_NEAR(s.dof[p.f + 1], p.dof, 1e-6) << p.f;
  }
  for (int f = 1; f <= nf; ++f) {
    EXPECT_GE(s.dof[f], 2.0) << f;
    EXPECT_GT(s.spectrum[f], 0.0) << f;
  }
  // The same input through the other method, to compare the F values.
  const spectra hi = runspectrum(tp, twosines(), 1);
  for (int f = 1; f <= nf; ++f)
    EXPECT_DOUBLE_EQ(s.F[f], hi.F[f]) << f; // F does not depend on the method
}

// Each normalisation divides the transforms by its own factor; the adaptive method also scales
// the eigenspectra by its own variance, which changes the weights (normalisation 0).
TEST(multitaperspectrum, normalisations) {
  const tapers64 tp;
  const spectra base = runspectrum(tp, twosines(), 1);
  // The high-resolution spectrum is a root of power and grows with the factor itself, the adaptive
  // one with its square. For 9, S32 is 64 * 64 times the 0.0479998 of normalisation 1, or 196.607;
  // normalisation 0 has the same factor but gives 196.223, because its weights differ. For 2 the
  // factor is 64 * dt = 32, for 3 it is sqrt(64) = 8.
  struct normcase {
    int normalisation;
    double dt, factor, S32, S77; // factor: the high-resolution ratio to normalisation 1
  } const cases[] = {{0, 1.0, 64.0, 196.2234094551366, 17.708561628802244},
                     {2, 0.5, 32.0, 49.15183986040892, 4.5139694244950475},
                     {3, 1.0, 8.0, 3.0719899912755575, 0.28212308903094047},
                     {9, 1.0, 64.0, 196.60735944163568, 18.05587769798019}};
  for (const auto& c : cases) {
    const spectra hi = runspectrum(tp, twosines(), 1, c.normalisation, c.dt);
    for (int f : {1, 33, 78, 129})
      EXPECT_NEAR(hi.spectrum[f], c.factor * base.spectrum[f], 1e-12 * c.factor)
          << c.normalisation << " " << f;
    const spectra ad = runspectrum(tp, twosines(), 2, c.normalisation, c.dt);
    EXPECT_NEAR(ad.spectrum[33], c.S32, c.S32 * 1e-6) << c.normalisation;
    EXPECT_NEAR(ad.spectrum[78], c.S77, c.S77 * 1e-6) << c.normalisation;
  }
}

TEST(multitaperspectrum, othermethodwritesnothing) {
  const tapers64 tp;
  messages msgs;
  for (int method : {0, 3, -1}) {
    // Element 0 is checked as well, so the loop covers the arrays in full. An unknown method
    // leaves them untouched and sends no message.
    const spectra s = runspectrum(tp, twosines(), method);
    for (int f = 0; f <= nf; ++f) {
      EXPECT_EQ(s.spectrum[f], -7.0);
      EXPECT_EQ(s.dof[f], -7.0);
      EXPECT_EQ(s.F[f], -7.0);
    }
  }
  EXPECT_TRUE(msgs.texts.empty());
}

TEST(multitaperspectrum, zeroseries) {
  const tapers64 tp;
  messages msgs;
  const TarrayD zero(64);
  // Cleared after the tapers are computed, so only the two spectrum runs count. Zero power invites
  // 0/0 in the adaptive weights and in F; the expected results are a spectrum of 0, dof of 2 and F
  // of 0.
  std::feclearexcept(FE_ALL_EXCEPT);
  const spectra hi = runspectrum(tp, zero, 1);
  const spectra ad = runspectrum(tp, zero, 2);
  EXPECT_FALSE(fpfault());
  for (int f = 1; f <= nf; ++f) {
    EXPECT_EQ(hi.spectrum[f], 0.0) << f;
    EXPECT_EQ(ad.spectrum[f], 0.0) << f;
    EXPECT_EQ(ad.dof[f], 2.0) << f;
    EXPECT_EQ(ad.F[f], 0.0) << f;
  }
  EXPECT_TRUE(msgs.texts.empty());
}

// A negative average power is a fault of the caller's concentrations: 0 there and one message
// for the whole call, or only the flag when the caller collects it over many windows.
TEST(multitaperspectrum, negativeaverageisreportedonce) {
  const tapers64 tp;
  // Element 0 is unused. Power divided by these negative concentrations makes the average negative
  // at each of the 129 frequencies, yet one message is expected.
  const TarrayD negative{0, -0.9, -0.8, -0.7, -0.6, -0.5};
  {
    messages msgs;
    const spectra s = runspectrum(tp, twosines(), 1, 1, 1.0, nullptr, &negative);
    for (int f = 1; f <= nf; ++f)
      EXPECT_EQ(s.spectrum[f], 0.0) << f;
    EXPECT_EQ(msgs.count(hiressqrtproblem), 1);
    EXPECT_EQ(msgs.texts.size(), 1u);
    // Converted to std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(hiressqrtproblem), "sqrt problem in hires");
  }
  {
    // The first recorder has gone out of scope by now; were it still alive, its later destruction
    // would remove this one's hook.
    messages msgs;
    bool flag = false;
    for (int window = 0; window < 3; ++window)
      runspectrum(tp, twosines(), 1, 1, 1.0, &flag, &negative);
    EXPECT_TRUE(flag);
    runspectrum(tp, twosines(), 1, 1, 1.0, &flag); // a sound window does not clear it
    EXPECT_TRUE(flag);
    EXPECT_TRUE(msgs.texts.empty());
  }
}

TEST(multitaperspectrum, errorinindex) {
  const tapers64 tp;
  const TarrayD x = twosines();
  // Each case breaks one precondition and keeps the rest of the call plausible. A spectrum of nf =
  // 129 elements is one too short because frequencies are one-based, but it is ample for nfft =
  // 32, where only the transform length is at fault.
  struct badcase {
    const char* what;
    int n, method, K, nfft, spectrumlength;
  } const cases[] = {
      {"result arrays too short", 64, 1, 5, 256, nf},
      {"transform shorter than the series", 64, 1, 5, 32, nf},
      {"more tapers than were computed", 64, 1, 6, 256, nf + 1},
      {"one taper for the adaptive method", 64, 2, 1, 256, nf + 1},
      {"series longer than x", 65, 1, 5, 256, nf + 1},
  };
  for (const auto& c : cases) {
    messages msgs;
    TarrayD spectrum(c.spectrumlength, -7.0), dof(nf + 1, -7.0), F(nf + 1, -7.0);
    multitaperspectrum(x, c.n, c.method, c.K, 3.0, 1, 1.0, spectrum, dof, F, tp.lambda, tp.tapers, tp.sums,
                       c.nfft, 0);
    // Exactly one message and untouched arrays show that the arguments are checked before anything
    // is written.
    EXPECT_EQ(msgs.count("Error in index"), 1) << c.what;
    EXPECT_EQ(msgs.texts.size(), 1u) << c.what;
    for (int f = 0; f < c.spectrumlength; ++f)
      EXPECT_EQ(spectrum[f], -7.0) << c.what;
    for (int f = 0; f <= nf; ++f)
      EXPECT_EQ(dof[f], -7.0) << c.what;
  }
}

// Hand-worked cases of the three estimators on one or two frequencies.
TEST(multitaperparts, hires) {
  const TarrayD lambda{0, 1.0, 0.5};
  // Eigenspectra are stored taper by taper, zero-based, while lambda counts from 1: taper k at
  // frequency f is eig[k * 3 + f] and goes with lambda[k + 1].
  const TarrayD eig{2.0, 0.0, -3.0, 1.0, 0.0, 1.0}; // taper 0 then taper 1, nf = 3
  TarrayD S(3, -1.0);
  bool flag = false;
  hires(eig, lambda, 2, 3, S, flag);
  EXPECT_DOUBLE_EQ(S[0], std::sqrt(2.0)); // 2/(1*2) + 1/(0.5*2)
  EXPECT_EQ(S[1], 0.0);                   // a zero average is a valid 0
  EXPECT_EQ(S[2], 0.0);                   // -3/2 + 1 < 0
  EXPECT_TRUE(flag);
  // hires only raises the flag and does not lower it, so it must be reset before the sound input
  // can show that it stays false.
  flag = false;
  const TarrayD positive{2.0, 0.0, 4.0, 1.0, 0.0, 1.0};
  hires(positive, lambda, 2, 3, S, flag);
  EXPECT_FALSE(flag);
}

TEST(multitaperparts, adaptivespectrum) {
  // lambda = (1, 0.5), s = (1, 1): w0 = 1, w1 = sqrt(0.5); S stays 1 and dof = 2 (1 + 0.5) / 1.
  // Frequency 1 starts from s0 = s1 = 0 and frequency 2 is zero throughout.
  const TarrayD lambda{0, 1.0, 0.5, 0.9};
  // Three tapers are stored but the first call uses two, so the 5.0 of taper 2 at frequency 1 must
  // not reach its result. The variance of 2.0 scales the eigenspectra of 2.0 to s = 1, and the
  // result is scaled back, so S[0] = 1 * 2 = 2.
  const TarrayD eig{2.0, 0.0, 0.0, 2.0, 0.0, 0.0, 2.0, 5.0, 0.0};
  TarrayD weights(9, -1.0), S(3, -1.0), dof(3, -1.0);
  std::feclearexcept(FE_ALL_EXCEPT);
  adaptivespectrum(eig, weights, lambda, 2, 3, S, dof, 2.0);
  EXPECT_DOUBLE_EQ(S[0], 2.0);
  EXPECT_DOUBLE_EQ(dof[0], 3.0);
  EXPECT_DOUBLE_EQ(weights[0], 1.0);
  EXPECT_DOUBLE_EQ(weights[3], std::sqrt(0.5));
  for (int f : {1, 2}) {
    EXPECT_EQ(S[f], 0.0) << f;
    EXPECT_EQ(dof[f], 2.0) << f;
    EXPECT_EQ(weights[f], 0.0) << f;
    EXPECT_EQ(weights[3 + f], 0.0) << f;
  }
  // A variance of 0 gives 0 everywhere, without forming 0/0.
  adaptivespectrum(eig, weights, lambda, 3, 3, S, dof, 0.0);
  // One check covers both calls, since the flags were cleared before the first.
  EXPECT_FALSE(fpfault());
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(S[f], 0.0);
    EXPECT_EQ(dof[f], 2.0);
  }
}

TEST(multitaperparts, harmonicftest) {
  // sums (1, 1). Frequency 0: coefficients 1 and 3, mu = 2, F = 1 * 4 * 2 / (1 + 1) = 4.
  // Frequency 1: equal coefficients leave no residual, F = 0. Frequency 2: 1 + i and -1 + i,
  // mu = i, residuals 1 and -1, F = 1 * 1 * 2 / 2 = 1.
  const TarrayD sums{1.0, 1.0}, re{1.0, 2.0, 1.0, 3.0, 2.0, -1.0}, im{0.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  TarrayD F(3, -1.0);
  std::feclearexcept(FE_ALL_EXCEPT);
  harmonicftest(re, im, 3, 2, F, sums);
  EXPECT_DOUBLE_EQ(F[0], 4.0);
  // A perfect fit would mean dividing by a residual of zero; it is reported as 0 and not as
  // infinity.
  EXPECT_EQ(F[1], 0.0);
  EXPECT_DOUBLE_EQ(F[2], 1.0);
  const TarrayD nosums{0.0, 0.0};
  // With all sums zero the amplitude mu has no defined value, as its divisor is the sum of their
  // squares. F must be set to 0 without raising a floating-point exception.
  harmonicftest(re, im, 3, 2, F, nosums);
  EXPECT_FALSE(fpfault());
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(F[f], 0.0);
}

}  // namespace test_multitaper
