#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/timeseries/armaUnit.h"
#include "app/resultgrid.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_arma {

using est = Tarmaestimate;

TarrayD vec(const std::vector<double>& v) {
  TarrayD a(static_cast<std::ptrdiff_t>(v.size()) + 1);
  for (size_t i = 0; i < v.size(); ++i)
    a[static_cast<std::ptrdiff_t>(i) + 1] = v[i];
  return a;
}

QStringList fixture(const char* name) {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/")) + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines.removeFirst();
  return lines;
}

std::vector<double> numbers(const QStringList& texts) {
  std::vector<double> v;
  for (const QString& t : texts)
    v.push_back(t.toDouble());
  return v;
}

// -2 log L of y under likelihood-form coefficients, sigma^2 concentrated out.
double minus2loglik(const std::vector<double>& phi, const std::vector<double>& beta, const TarrayD& y, int n,
                    int* code = nullptr) {
  TarrayD e(n + 1), vw(21), vl(21), vk(21);
  double sumsq = 0, fact = 0;
  int ier = 0;
  est::lkhood(vec(phi), static_cast<int>(phi.size()), vec(beta), static_cast<int>(beta.size()), y, e, n,
              sumsq, fact, vw, vl, vk, 0.0001, ier);
  if (code) *code = ier;
  return n * (std::log(2 * M_PI) + 1 + std::log(sumsq / n) + std::log(fact));
}

TarrayD centred(const std::vector<double>& v) {
  double m = 0;
  for (double x : v)
    m += x;
  m /= static_cast<double>(v.size());
  TarrayD y(static_cast<std::ptrdiff_t>(v.size()) + 1);
  for (size_t i = 0; i < v.size(); ++i)
    y[static_cast<std::ptrdiff_t>(i) + 1] = v[i] - m;
  return y;
}

// statsmodels: arma_acovf(r_[1, -phi], r_[1, -beta], m + 1) and arma2ma(same, q + 1).
TEST(armacore, wilsonautocovariancesandinnovationcovariances) {
  struct row {
    std::vector<double> phi, beta, acf, cvli;
  };
  const row rows[] = {
      {{0.5}, {}, {1.33333333333, 0.666666666667}, {1}},
      {{}, {0.4}, {1.16, -0.4}, {1, -0.4}},
      {{0.5, -0.3}, {0.4}, {1.09920634921, 0.115079365079, -0.272222222222}, {1, 0.1}},
      {{0.6}, {0.3, -0.2}, {1.315625, 0.549375, 0.529625}, {1, 0.3, 0.38}},
      {{1.2, -0.5, 0.1},
       {0.5, 0.2},
       {1.53190866511, 0.804156908665, 0.0794496487119, -0.153548009368},
       {1, 0.7, 0.14}},
  };
  for (const row& r : rows) {
    const int p = static_cast<int>(r.phi.size()), q = static_cast<int>(r.beta.size()), m = std::max(p, q);
    TarrayD acf(m + 2), cvli(m + 2), alph(m + 1);
    int ier = -7;
    est::wilson(vec(r.phi), p, vec(r.beta), q, acf, m + 1, cvli, m + 1, alph, m, ier);
    EXPECT_EQ(ier, 0) << p << q;
    for (int k = 0; k <= m; ++k)
      EXPECT_NEAR(acf[k + 1], r.acf[k], 1e-10) << "p " << p << " q " << q << " lag " << k;
    for (int k = 0; k <= q; ++k)
      EXPECT_NEAR(cvli[k + 1], r.cvli[k], 1e-12) << "p " << p << " q " << q << " k " << k;
  }
}

TEST(armacore, wilsonrefusesargumentsandanonstationaryarpart) {
  TarrayD acf(4), cvli(4), alph(3);
  const TarrayD phi = vec({0.5, 0.2}), beta = vec({0.3});
  struct row {
    int p, q, ma, mxpqp1, mxpq, code;
  };
  const row rows[] = {{-1, 1, 3, 3, 2, 1}, {2, 1, 3, 3, 1, 2}, {2, 1, 3, 2, 2, 3}, {2, 1, 2, 3, 2, 4}};
  for (const row& r : rows) {
    int ier = 0;
    est::wilson(phi, r.p, beta, r.q, acf, r.ma, cvli, r.mxpqp1, alph, r.mxpq, ier);
    EXPECT_EQ(ier, r.code);
  }
  // A unit root: 1 - phi^2 = 0 for the last partial autocorrelation.
  int ier = 0;
  est::wilson(vec({1.0}), 1, vec({}), 0, acf, 2, cvli, 2, alph, 1, ier);
  EXPECT_EQ(ier, 5);
}

// R: -2 * arima(x - mean(x), order, include.mean = FALSE, fixed = c(ar, ma), transform.pars = FALSE,
// method = "ML")$loglik, with R's ma = -beta. The long series is sin(0.37 t) + 0.5 cos(1.9 t + 0.2) +
// 0.01 (t mod 7), t = 1..3000, less its mean.
TEST(armacore, exactlikelihoodagreeswithRatfixedcoefficients) {
  const TarrayD lh = centred(numbers(fixture("lh.txt")));
  struct row {
    std::vector<double> phi, beta;
    double m2ll;
  };
  const row rows[] = {
      {{0.6, -0.2}, {}, 57.1159187098},
      {{0.4}, {-0.2}, 57.6879898180},
      {{}, {0.5, -0.3}, 108.8020592099},
      {{0.3, 0.2, -0.1}, {-0.6, -0.25}, 57.9019373057},
  };
  for (const row& r : rows)
    EXPECT_NEAR(minus2loglik(r.phi, r.beta, lh, 48), r.m2ll, 1e-3) << r.phi.size() << r.beta.size();

  std::vector<double> s;
  for (int t = 1; t <= 3000; ++t)
    s.push_back(std::sin(0.37 * t) + 0.5 * std::cos(1.9 * t + 0.2) + 0.01 * (t % 7));
  const TarrayD y = centred(s);
  int code = 0;
  EXPECT_NEAR(minus2loglik({0.8}, {-0.9}, y, 3000, &code), 4260.29107433, 1e-2);
  EXPECT_LT(code, 0);  // the plain recursions took over long before the end
  EXPECT_NEAR(minus2loglik({1.5, -0.9}, {}, y, 3000, &code), 6975.34131800, 1e-2);
  EXPECT_EQ(code, -3);  // a pure AR(2) switches right after its first two values
}

TEST(armacore, likelihoodofnovaluesiscodenine) {
  TarrayD y(1), e(1), vw(21), vl(21), vk(21);
  double sumsq = 0, fact = 0;
  int ier = 0;
  est::lkhood(vec({0.5}), 1, vec({}), 0, y, e, 0, sumsq, fact, vw, vl, vk, 0.0001, ier);
  EXPECT_EQ(ier, 9);
}

// Hand calculation of the recursion a(j) := a(j) - c a(i - j) with both ends taken before the step,
// then negated. For p = 4 the pair j = 2, i - j = 2 of the last step meets itself.
TEST(armacore, partialautocorrelationstocoefficients) {
  TarrayD a = vec({0.5, 0.3, 0.2});
  est::partar(a, 3);
  EXPECT_NEAR(a[1], -0.29, 1e-15);
  EXPECT_NEAR(a[2], -0.23, 1e-15);
  EXPECT_NEAR(a[3], -0.2, 1e-15);
  // i = 2: (0.35, 0.3); i = 3: (0.29, 0.23, 0.2); i = 4, c = -0.1: a1 = 0.29 + 0.1 * 0.2 = 0.31,
  // a3 = 0.2 + 0.1 * 0.29 = 0.229, a2 = 0.23 + 0.1 * 0.23 = 0.253.
  a = vec({0.5, 0.3, 0.2, -0.1});
  est::partar(a, 4);
  const double want[] = {-0.31, -0.253, -0.229, 0.1};
  for (int j = 1; j <= 4; ++j)
    EXPECT_NEAR(a[j], want[j - 1], 1e-15) << j;
}

TEST(armacore, searchdoesnothingwithoutatoleranceorwithtoomanyparameters) {
  TarrayD start(22), e(11), alpha(22), beta(22), dat(11, 1.0);
  TarrayDD simplex(22, 23);
  double rv = -1, am2ll = -1, vvar = -1;
  int ier = 7;
  est::dtarma(start, 0, 100, dat, 10, e, 1, 0, alpha, beta, 1, simplex, rv, am2ll, ier, vvar);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(am2ll, -1);
  ier = 7;
  est::dtarma(start, 0.001, 100, dat, 10, e, 11, 10, alpha, beta, 21, simplex, rv, am2ll, ier, vvar);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(am2ll, -1);
  // An empty range fails at the first evaluation.
  est::dtarma(start, 0.001, 100, dat, 0, e, 1, 0, alpha, beta, 1, simplex, rv, am2ll, ier, vvar);
  EXPECT_EQ(ier, 9);
}

namespace {

const QString arma = "Timeseries/ARMA";

struct armabench : taskbench<TarmaForm> {
  armabench() : taskbench(arma) {}
  TarmaForm* open(const QStringList& values) {
    sheet(columnsheet({{"A", values}}));
    return run(QString("A1:A%1").arg(values.size()));
  }
  size_t shown() { return messages().messages.size(); }
  QString last() { return messages().messages.empty() ? QString() : messages().messages.back().text; }
};

double cellvalue(const Tresultgrid& g, int c, int r) { return g.cell(c, r).toDouble(); }

}  // namespace

// R: arima(x - mean(x), c(2, 0, 0), include.mean = FALSE, method = "ML") on datasets::lh gives
// ar 0.6965, -0.2130, loglik -28.2526 (AIC here -2 loglik + 2 (p + q)), last residual 0.29507.
TEST(armawindow, lhdefaultsfitanar2withoutintervention) {
  armabench bench;
  TarmaForm* w = bench.open(fixture("lh.txt"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "ARMA models");
  EXPECT_EQ(bench.shown(), 0u);
  EXPECT_EQ(w->pSpin->value(), 2);
  EXPECT_EQ(w->qSpin->value(), 0);
  EXPECT_EQ(w->firstNedit->text(), "1");
  EXPECT_EQ(w->lastNEdit->text(), "48");
  EXPECT_EQ(w->lhoodLabel->text(), "-28.25");
  EXPECT_EQ(w->akaLabel->text(), "60.51");
  for (QLabel* l : {w->magLabel, w->errLabel, w->deltaLabel})
    EXPECT_EQ(l->text(), "-");

  const Tresultgrid& c = *w->coefGrid;
  ASSERT_EQ(c.rowcount(), 3);
  EXPECT_EQ(c.cell(0, 0), "AR");
  EXPECT_EQ(c.cell(1, 0), "MA");
  EXPECT_NEAR(cellvalue(c, 0, 1), -0.6965, 0.002);
  EXPECT_NEAR(cellvalue(c, 0, 2), 0.2130, 0.002);
  EXPECT_EQ(c.cell(1, 1), "");

  const Tresultgrid& r = *w->residGrid;
  ASSERT_EQ(r.rowcount(), 49);
  EXPECT_EQ(r.cell(0, 0), "i");
  EXPECT_EQ(r.cell(1, 0), "Residual");
  EXPECT_EQ(r.cell(2, 0), "Intervention");
  for (int i = 1; i <= 48; ++i)
    EXPECT_EQ(r.cell(0, i), QString::number(i));
  EXPECT_NEAR(cellvalue(r, 1, 48), 0.29507, 0.002);
  EXPECT_EQ(r.cell(2, 48), "0");
  EXPECT_EQ(w->optGrid->rowcount(), 1002);
  EXPECT_EQ(w->optGrid->cell(1, 5), "");  // nothing follows the range, so no decay has an error
}

// R: the same arima calls with c(1, 0, 1) (ar 0.4520, ma 0.1983, loglik -28.7648) and c(0, 0, 1)
// (ma 0.4809, loglik -31.0533); R's ma is the stored b.
TEST(armawindow, ordersofthemodel) {
  armabench bench;
  TarmaForm* w = bench.open(fixture("lh.txt"));
  ASSERT_TRUE(w);
  bench.setoption("pSpin", "1");
  bench.setoption("qSpin", "1");
  EXPECT_EQ(bench.shown(), 0u);
  EXPECT_NEAR(-w->am2ll / 2, -28.7648, 0.001);
  EXPECT_EQ(w->lhoodLabel->text(), "-28.76");
  EXPECT_NEAR(cellvalue(*w->coefGrid, 0, 1), -0.4520, 0.002);
  EXPECT_NEAR(cellvalue(*w->coefGrid, 1, 1), 0.1983, 0.002);
  EXPECT_EQ(w->coefGrid->rowcount(), 2);

  bench.setoption("pSpin", "0");
  EXPECT_EQ(w->lhoodLabel->text(), "-31.05");
  EXPECT_EQ(w->akaLabel->text(), "64.11");
  EXPECT_NEAR(cellvalue(*w->coefGrid, 1, 1), 0.4809, 0.002);
  EXPECT_EQ(w->coefGrid->cell(0, 1), "");

  bench.setoption("qSpin", "0");
  ASSERT_EQ(bench.shown(), 1u);
  EXPECT_EQ(bench.last(), "p and q can not both be zero");
  EXPECT_EQ(w->lhoodLabel->text(), "-");
  EXPECT_EQ(w->akaLabel->text(), "-");
  EXPECT_NEAR(cellvalue(*w->coefGrid, 1, 1), 0.4809, 0.002);  // the tables keep the last fit
}

TEST(armawindow, rangeeditsvalidateandresetandtheradiobuttonsactwhenset) {
  armabench bench;
  TarmaForm* w = bench.open(fixture("lh.txt"));
  ASSERT_TRUE(w);
  for (const char* text : {"0", "45", "abc"}) {
    bench.setoption("firstNedit", text);
    EXPECT_EQ(bench.last(), "Invalid value") << text;
    EXPECT_EQ(w->firstNedit->text(), "1");
  }
  for (const char* text : {"3", "49"}) {
    bench.setoption("lastNEdit", text);
    EXPECT_EQ(bench.last(), "Invalid value") << text;
    EXPECT_EQ(w->lastNEdit->text(), "48");
  }
  const size_t invalid = bench.shown();
  EXPECT_EQ(invalid, 5u);
  EXPECT_EQ(w->lhoodLabel->text(), "-28.25");

  bench.setoption("lastNEdit", "40");
  bench.setoption("firstNedit", "10");
  EXPECT_EQ(bench.shown(), invalid + 1);
  EXPECT_EQ(bench.last(), "Analyzed range must include one end point");
  EXPECT_EQ(w->lhoodLabel->text(), "-");
  EXPECT_EQ(w->akaLabel->text(), "-");
  // Every computation now repeats that message: setting Pulse computes once, and setting Step
  // again computes once more, the release of the other button adding nothing.
  bench.setoption("RadioButton2", "true");
  EXPECT_EQ(bench.shown(), invalid + 2);
  bench.setoption("RadioButton1", "true");
  EXPECT_EQ(bench.shown(), invalid + 3);
  // The check boxes only redraw.
  bench.setoption("interventCheck", "true");
  bench.setoption("dataCheck", "false");
  EXPECT_EQ(bench.shown(), invalid + 3);
  // Typing without finishing, or finishing an unchanged text, computes nothing.
  w->firstNedit->setText("5");
  bench.setoption("firstNedit", "10");
  EXPECT_EQ(bench.shown(), invalid + 3);

  // The end part of the series is a valid range: the intervention comes at its start.
  bench.setoption("lastNEdit", "48");
  EXPECT_EQ(bench.shown(), invalid + 3);
  EXPECT_NE(w->lhoodLabel->text(), "-");
  const Tresultgrid& r = *w->residGrid;
  EXPECT_EQ(r.cell(2, 9), "0");
  EXPECT_NE(r.cell(2, 10), "0");
}

// The series round(0.5 sin(1.3 t) + 0.3 cos(2.9 t) + 2 [t >= 31], 4), t = 1..60. R: arima of rows
// 1..30 less their mean, c(1, 0, 0), method "ML"; the whole series less that mean whitened by
// residuals(arima(..., fixed = ar1, transform.pars = FALSE)), the response scan and the final
// estimate as the window makes them give magnitude 1.9912, error 0.10327, delta 0 for a step and
// 1 for a pulse.
TEST(armawindow, stepandpulseinterventionafterthefittedrange) {
  armabench bench;
  TarmaForm* w = bench.open(fixture("armastep.txt"));
  ASSERT_TRUE(w);
  bench.setoption("pSpin", "1");
  bench.setoption("lastNEdit", "30");
  EXPECT_EQ(bench.shown(), 0u);
  EXPECT_EQ(w->lhoodLabel->text(), "-16.24");
  EXPECT_EQ(w->akaLabel->text(), "34.48");
  EXPECT_NEAR(cellvalue(*w->coefGrid, 0, 1), 0.0789, 0.002);
  EXPECT_NEAR(w->magLabel->text().toDouble(), 1.991, 0.002);
  EXPECT_NEAR(w->errLabel->text().toDouble(), 0.1033, 0.002);
  EXPECT_EQ(w->deltaLabel->text(), "0");
  const Tresultgrid& r = *w->residGrid;
  ASSERT_EQ(r.rowcount(), 61);
  const QString magnitude = r.cell(2, 31);
  EXPECT_NEAR(magnitude.toDouble(), 1.991, 0.002);
  for (int i = 1; i <= 60; ++i)
    EXPECT_EQ(r.cell(2, i), i <= 30 ? QString("0") : magnitude) << i;

  const Tresultgrid& o = *w->optGrid;
  ASSERT_EQ(o.rowcount(), 1002);
  EXPECT_EQ(o.cell(0, 0), "Delta");
  EXPECT_EQ(o.cell(1, 0), "SE");
  EXPECT_EQ(o.cell(0, 1), "0");
  EXPECT_EQ(o.cell(0, 2), "0.001");
  EXPECT_EQ(o.cell(0, 1001), "1");
  for (int l = 1; l <= 1001; ++l)
    ASSERT_GT(cellvalue(o, 1, l), 0) << l;

  bench.setoption("RadioButton2", "true");
  EXPECT_EQ(w->deltaLabel->text(), "1");
  EXPECT_NEAR(w->magLabel->text().toDouble(), 1.991, 0.002);
  // A pulse decaying by 1 per step is the step itself: the effect starts at 31 and stays.
  EXPECT_EQ(r.cell(2, 30), "0");
  EXPECT_NEAR(cellvalue(r, 2, 31), 1.991, 0.002);
  EXPECT_NEAR(cellvalue(r, 2, 60), 1.991, 0.002);
  EXPECT_EQ(bench.shown(), 0u);
}

// With three or fewer values after the range no degrees of freedom are left for an error.
TEST(armawindow, noerrorwithoutdegreesoffreedomafterthepoint) {
  armabench bench;
  TarmaForm* w = bench.open(fixture("armastep.txt"));
  ASSERT_TRUE(w);
  bench.setoption("pSpin", "1");
  for (const char* last : {"57", "58", "59"}) {
    bench.setoption("lastNEdit", last);
    EXPECT_EQ(bench.shown(), 0u) << last;
    EXPECT_NE(w->magLabel->text(), "-") << last;
    EXPECT_EQ(w->errLabel->text(), "-") << last;
    EXPECT_NE(w->deltaLabel->text(), "-") << last;
    for (int l = 1; l <= 1001; ++l)
      ASSERT_EQ(w->optGrid->cell(1, l), "") << last << " row " << l;
    for (const Tresultgrid* g : {w->residGrid, w->coefGrid, w->optGrid})
      EXPECT_FALSE(gridtotext(*g).contains("NAN")) << last;
  }
  bench.setoption("lastNEdit", "56");
  EXPECT_NE(w->errLabel->text(), "-");
  EXPECT_NE(w->optGrid->cell(1, 1), "");
}

TEST(armawindow, gapsclosingup) {
  armabench bench;
  const QStringList lh = fixture("lh.txt");
  QStringList gap = lh;
  gap[9] = "";
  TarmaForm* w = bench.open(gap);
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.shown(), 0u);
  EXPECT_EQ(w->lastNEdit->text(), "47");
  EXPECT_EQ(w->residGrid->rowcount(), 48);
  const QString lhood = w->lhoodLabel->text(), residuals = gridtotext(*w->residGrid);
  EXPECT_NE(lhood, "-");
  // The fit is that of the 47 values without the gap, run again on the same window.
  QStringList closed = lh;
  closed.removeAt(9);
  EXPECT_EQ(bench.open(closed), w);
  EXPECT_EQ(w->lhoodLabel->text(), lhood);
  EXPECT_EQ(gridtotext(*w->residGrid), residuals);
  EXPECT_EQ(bench.shown(), 0u);
}

TEST(armawindow, onecolumnisrequired) {
  armabench bench;
  const QStringList lh = fixture("lh.txt");
  bench.sheet(columnsheet({{"A", lh}, {"B", lh}}));
  TarmaForm* refused = bench.run("A1:B48");
  EXPECT_TRUE(!refused || !refused->isVisible());
  EXPECT_EQ(bench.last(), "One column must be selected");
}
// A constant series has no variance to explain: the likelihood is unbounded and the search runs to
// its evaluation limit. Two values leave the AR(2) no prediction variance.
TEST(armawindow, failedsearchesarereported) {
  armabench bench;
  TarmaForm* w = bench.open(QStringList(48, "2.5"));
  ASSERT_TRUE(w);
  ASSERT_EQ(bench.shown(), 1u);
  EXPECT_EQ(bench.last(), "Optimization did not converge");
  EXPECT_EQ(w->lhoodLabel->text(), "-");
  EXPECT_EQ(w->akaLabel->text(), "-");
  EXPECT_EQ(w->residGrid->rowcount(), 0);
  EXPECT_EQ(bench.open({"1", "2"}), w);
  ASSERT_EQ(bench.shown(), 2u);
  EXPECT_EQ(bench.last(), "Error in optimization");
  EXPECT_EQ(w->lhoodLabel->text(), "-");
}

// x(t) = 0.5 x(t - 1) - 0.3 x(t - 2) + e(t) + 0.4 e(t - 1), e(t) the sum of 12 uniforms of
// s' = (1103515245 s + 12345) mod 2^31 (s0 = 12345) less 6, plus 1 from t = 1001; t = 1..2000.
// R: arima(x - mean(x), c(2, 0, 1), include.mean = FALSE, method = "ML") gives ar 0.5198137,
// -0.2485144, ma 0.4249218, loglik -2865.732.
TEST(armacore, fitofalongarma21agreeswithR) {
  std::int64_t s = 12345;
  const int n = 2000;
  TarrayD x(n + 1);
  double x1 = 0, x2 = 0, e1 = 0;
  for (int t = 1; t <= n; ++t) {
    double e = -6;
    for (int k = 0; k < 12; ++k) {
      s = (1103515245 * s + 12345) % 2147483648LL;
      e += s / 2147483648.0;
    }
    const double v = 0.5 * x1 - 0.3 * x2 + e + 0.4 * e1;
    x2 = x1;
    x1 = v;
    e1 = e;
    x[t] = v + (t > n / 2 ? 1 : 0);
  }
  Tarmaestimate fit;
  EXPECT_LE(fit.fitmodel(x, n, 1, n, 2, 1, false), 0);
  EXPECT_LE(fit.searchcode, 0);
  EXPECT_NEAR(-fit.am2ll / 2, -2865.732, 0.01);
  EXPECT_NEAR(fit.alpha[1], -0.5198137, 0.002);
  EXPECT_NEAR(fit.alpha[2], 0.2485144, 0.002);
  EXPECT_NEAR(fit.beta[1], 0.4249218, 0.002);
  EXPECT_FALSE(fit.estimated);  // no value follows the range
}

}  // namespace test_arma
