#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <cmath>

#include "analyses/linear/glimUnit.h"
#include "app/reportview.h"
#include "graph/graphbox.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_glim {

struct glimbench : commandbench<TglimForm> {
  glimbench() : commandbench("Model/Generalized Linear Model") {}
  TglimForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  std::vector<QString> texts() { return messages().texts(); }
};

QStringList cells(const std::vector<double>& values) {
  QStringList c;
  for (double v : values)
    c << QString::number(v, 'g', 17);
  return c;
}
QStringList counting(int n) {
  QStringList c;
  for (int i = 1; i <= n; ++i)
    c << QString::number(i);
  return c;
}
// What the message capture records for one error box.
std::vector<QString> errorbox(const QString& text) { return {QStringLiteral("Error: ") + text}; }

QString xy(const QStringList& x, const QStringList& y) { return columnsheet({{"x", x}, {"y", y}}); }

// A file of tests/data (a header of names, then tab-separated rows) as a sheet fixture.
QString datafile(const char* file) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  const qsizetype columns = lines.value(0).count('\t') + 1;
  QString s;
  for (qsizetype c = 0; c < columns; ++c)
    s += "\t-";
  for (const QString& line : lines)
    s += "\n\t" + line;
  return s;
}

// The number after a label of the report (up to the next tag).
double after(const QString& report, const QString& label) {
  const qsizetype at = report.indexOf(label);
  EXPECT_GE(at, 0) << label.toStdString() << " in " << report.toStdString();
  if (at < 0) return NAN;
  qsizetype start = at + label.size();
  while (start < report.size() && report[start] == '<')
    start = report.indexOf('>', start) + 1;
  const qsizetype end = report.indexOf('<', start);
  return report.mid(start, end - start).toDouble();
}

struct Tshown {
  double a, sea, b, seb, phi, deviance, loglik, G, p;
};
Tshown shown(const QString& s) {
  return {after(s, "<b>Slope <i>a</i>:</b>"),        after(s, "<b>Std. err. <i>a</i>:</b>"),
          after(s, "<b>Intercept <i>b</i>:</b>"),    after(s, "<b>Std. err. <i>b</i>:</b>"),
          after(s, "<b>Dispersion <i>phi</i>:</b>"), after(s, "<b>Deviance:</b>"),
          after(s, "<b>Log likelihood:</b>"),        after(s, "<b><i>G</i>:</b>"),
          after(s, "<b><i>p</i>(slope=0):</b>")};
}

QString report(TglimForm* w) { return w->stats_HTMLText->text(); }
grcontext& graph(TglimForm* w) { return *w->PaintBox1->graph(); }

// The link and family operations at the points where their replacements act, by hand.
TEST(glim, familyoperations) {
  Tglimfamily logit{glimdistrib::binomial, glimlink::logit};
  EXPECT_EQ(logit.linkinvfun(800), 1.0);  // e^800 / (e^800 + 1) would be NaN
  EXPECT_EQ(logit.linkinvfun(1001), 1.0);
  EXPECT_DOUBLE_EQ(logit.linkinvfun(2), std::exp(2.0) / (std::exp(2.0) + 1));
  EXPECT_DOUBLE_EQ(logit.linkinvfun(-30), std::exp(-30.0) / (std::exp(-30.0) + 1));
  EXPECT_DOUBLE_EQ(logit.linkfun(0), std::log(1e-9 / (1 - 1e-9)));
  EXPECT_DOUBLE_EQ(logit.linkfun(1), std::log(0.999999999 / (1 - 0.999999999)));
  EXPECT_DOUBLE_EQ(logit.linkderivfun(1), 1 / (0.999999999 * (1 - 0.999999999)));
  EXPECT_DOUBLE_EQ(logit.linkderivfun(0), 1 / (1e-9 * (1 - 1e-9)));
  EXPECT_DOUBLE_EQ(logit.varfun(0.2, 4), 0.04);
  EXPECT_EQ(logit.varfun(1, 4), 1e-9);  // a variance of 0
  EXPECT_DOUBLE_EQ(logit.initfun(0.25, 4), 1.5 / 5);
  // 2n (y ln(y/mu) + (1 - y) ln((1 - y)/(1 - mu))) with the y = 0 and y = 1 terms dropped
  EXPECT_DOUBLE_EQ(logit.devfun(0.5, 0, 3), 2 * 3 * std::log(2.0));
  EXPECT_DOUBLE_EQ(logit.devfun(0.5, 1, 3), 2 * 3 * std::log(2.0));
  EXPECT_DOUBLE_EQ(logit.sqresidfun(0.5, 1, 4), 0.25 / (0.25 / 4));

  Tglimfamily poisson{glimdistrib::poisson, glimlink::log};
  EXPECT_DOUBLE_EQ(poisson.linkfun(0), std::log(1e-9));
  EXPECT_DOUBLE_EQ(poisson.linkderivfun(0), 1e9);
  EXPECT_NEAR(poisson.devfun(0.3, 0, 1), 2 * 0.3, 1e-7);  // 2 mu in the limit y -> 0
  EXPECT_DOUBLE_EQ(poisson.sqresidfun(0, 1, 1), (1 - 1e-9) * (1 - 1e-9) / 1e-9);
  EXPECT_EQ(poisson.varfun(0, 1), 1e-9);

  Tglimfamily gamma{glimdistrib::gamma, glimlink::reciprocal};
  EXPECT_DOUBLE_EQ(gamma.linkderivfun(2), -0.25);
  EXPECT_DOUBLE_EQ(gamma.linkinvfun(4), 0.25);
  EXPECT_DOUBLE_EQ(gamma.varfun(3, 1), 9);
  EXPECT_DOUBLE_EQ(gamma.devfun(2, 1, 1), 2 * (-0.5 - std::log(0.5)));
  EXPECT_DOUBLE_EQ(gamma.sqresidfun(2, 1, 1), 0.25);
}

// R: glm(y ~ x, family = poisson) and anova(fit, test = "Chisq"); the standard errors from an R
// transcription of the loop (its last weights), R's converged weights giving 0.70009 for b.
TEST(glim, poissonloglink) {
  glimbench bench;
  TglimForm* w = bench.open(datafile("glmpoisson.txt"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Generalized linear model");
  ASSERT_EQ(w->TabControl1->count(), 2);
  EXPECT_EQ(w->TabControl1->tabText(0), "Plot");
  EXPECT_EQ(w->TabControl1->tabText(1), "Statistics");
  EXPECT_EQ(w->distribCombo->currentText(), "Normal");
  EXPECT_EQ(w->linkCombo->currentText(), "Identity");
  bench.setoption("distribCombo", "Poisson");
  bench.setoption("linkCombo", "Log");
  EXPECT_TRUE(bench.texts().empty());

  const QString s = report(w);
  EXPECT_TRUE(s.startsWith("<b>Generalized linear model</b><br>Poisson distribution, log link<br><br>"))
      << s.toStdString();
  EXPECT_TRUE(s.contains("<b>Dispersion <i>phi</i>:</b><ind x=\"100\">1 (assumed)<br><br>"));
  EXPECT_TRUE(
      s.contains("<b>Slope <i>a</i>:</b><ind x=\"100\">0.40805<ind x=\"200\"><b>Std. err. "
                 "<i>a</i>:</b><ind x=\"300\">0.10628<br>"));
  EXPECT_TRUE(s.contains("<b><i>G</i>:</b><ind x=\"100\">18.623<ind x=\"200\"><b><i>p</i>(slope=0):</b>"))
      << s.toStdString();
  const Tshown v = shown(s);
  EXPECT_DOUBLE_EQ(v.b, -1.0231);
  EXPECT_DOUBLE_EQ(v.seb, 0.70003);
  EXPECT_DOUBLE_EQ(v.deviance, 2.2017);
  EXPECT_DOUBLE_EQ(v.loglik, -1.1009);
  EXPECT_DOUBLE_EQ(v.p, 1.5931e-5);  // the general format writes it 0.000015931

  grcontext& g = graph(w);
  EXPECT_EQ(g.title, "y = exp(0.40805x-1.0231)");
  EXPECT_EQ(g.xlabeltext, "x");
  EXPECT_EQ(g.ylabeltext, "y");
  EXPECT_EQ(symbolsof(g).size(), 8u);
  const auto curves = objectsof(g, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const grobject& c = *curves[0];
  EXPECT_EQ(c.Color, 0xFFFF0000u);
  ASSERT_EQ(c.pointlistx.size(), 100u);
  EXPECT_DOUBLE_EQ(c.pointlistx.front(), 1);
  EXPECT_DOUBLE_EQ(c.pointlistx.back(), 8);
  EXPECT_NEAR(c.pointlisty.back(), std::exp(0.40805 * 8 - 1.0231), 1e-3);
}

// R: glm(y ~ x, family = Gamma("inverse")) with anova(test = "Chisq"); the intercept's error from a
// Python transcription of the loop (its last weights), R's converged ones giving 0.093609.
TEST(glim, gammareciprocallink) {
  glimbench bench;
  TglimForm* w = bench.open(xy(counting(6), {"1.2", "2.3", "2.9", "4.1", "5.3", "5.8"}));
  ASSERT_TRUE(w);
  bench.setoption("distribCombo", "Gamma");
  bench.setoption("linkCombo", "Reciprocal");
  EXPECT_TRUE(bench.texts().empty());
  const QString s = report(w);
  EXPECT_TRUE(s.contains("Gamma distribution, reciprocal link<br><br>"));
  EXPECT_TRUE(s.contains("<ind x=\"100\">0.062396 (estimated)<br><br>"));
  const Tshown v = shown(s);
  EXPECT_DOUBLE_EQ(v.a, -0.077762);
  EXPECT_DOUBLE_EQ(v.sea, 0.018211);
  EXPECT_DOUBLE_EQ(v.b, 0.6097);
  EXPECT_DOUBLE_EQ(v.seb, 0.093608);
  EXPECT_DOUBLE_EQ(v.deviance, 0.28704);
  EXPECT_DOUBLE_EQ(v.G, 20.052);
  EXPECT_DOUBLE_EQ(v.p, 7.5346e-6);
  EXPECT_EQ(graph(w).title, "y = 1/(-0.077762x+0.6097)");
}

// R: lm(y ~ x) and glm(y ~ x, gaussian): least squares, phi the residual variance.
TEST(glim, normalidentityisleastsquares) {
  glimbench bench;
  TglimForm* w = bench.open(datafile("linfit6.txt"));
  ASSERT_TRUE(w);
  const QString s = report(w);
  EXPECT_TRUE(s.contains("Normal distribution, identity link<br><br>"));
  EXPECT_TRUE(s.contains("<ind x=\"100\">0.032 (estimated)<br><br>"));
  const Tshown v = shown(s);
  EXPECT_DOUBLE_EQ(v.a, 2.02);
  EXPECT_DOUBLE_EQ(v.sea, 0.042762);
  EXPECT_DOUBLE_EQ(v.b, -0.02);
  EXPECT_DOUBLE_EQ(v.seb, 0.16653);
  EXPECT_DOUBLE_EQ(v.deviance, 0.128);
  EXPECT_DOUBLE_EQ(v.G, 2231.5);
  EXPECT_TRUE(s.contains("<b><i>p</i>(slope=0):</b><ind x=\"300\">0<br>"));
  EXPECT_EQ(graph(w).title, "y = 2.02x-0.02");
}

// Through the origin the equation has no constant term: x = -2, -1, 1, 2, y = -4, -2.5, 2.5, 4,
// slope 21/10 by hand. (A perfect fit has no standard errors: that run ends with the floating-point
// message, and its graph shows nothing of it.)
TEST(glim, equationwithoutintercept) {
  glimbench bench;
  TglimForm* w = bench.open(xy({"-2", "-1", "1", "2"}, {"-4", "-2.5", "2.5", "4"}));
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(graph(w).title, "y = 2.1x");
}

// R: glm(y ~ x, binomial, weights = n) for the proportions of 20 trials, and glm(y ~ x, binomial)
// for single trials.
TEST(glim, binomialfitswithlogit) {
  glimbench bench;
  const QStringList p = {"0.05", "0.15", "0.3", "0.45", "0.65", "0.8", "0.9", "0.95"};
  const QStringList twenty(8, "20");
  TglimForm* w = bench.open(columnsheet({{"x", counting(8)}, {"y", p}, {"n", twenty}}));
  ASSERT_TRUE(w);
  bench.setoption("distribCombo", "Binomial");
  EXPECT_EQ(w->linkCombo->currentText(), "Logit");
  EXPECT_TRUE(bench.texts().empty());
  const QString s = report(w);
  EXPECT_TRUE(s.contains("Binomial distribution, logit link<br><br>"));
  EXPECT_TRUE(s.contains("1 (assumed)"));
  Tshown v = shown(s);
  EXPECT_DOUBLE_EQ(v.a, 0.79805);
  EXPECT_DOUBLE_EQ(v.b, -3.3749);
  EXPECT_DOUBLE_EQ(v.deviance, 0.23027);
  EXPECT_DOUBLE_EQ(v.G, 77.284);
  EXPECT_EQ(graph(w).title, "y = exp(0.79805x-3.3749) / (1+exp(0.79805x-3.3749))");
  const auto curve = objectsof(graph(w), otype::Polyline);
  ASSERT_EQ(curve.size(), 1u);
  for (double y : curve[0]->pointlisty) {
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 1);
  }

  // A user's other link is undone at once, the fit still the logit one.
  bench.setoption("linkCombo", "Log");
  EXPECT_EQ(w->linkCombo->currentText(), "Logit");
  EXPECT_EQ(report(w), s);

  glimbench single;
  w = single.open(xy(counting(10), {"0", "0", "1", "0", "0", "1", "1", "0", "1", "1"}));
  ASSERT_TRUE(w);
  single.setoption("distribCombo", "Binomial");
  v = shown(report(w));
  EXPECT_DOUBLE_EQ(v.a, 0.44387);
  EXPECT_DOUBLE_EQ(v.sea, 0.29809);
  EXPECT_DOUBLE_EQ(v.b, -2.4413);
  EXPECT_DOUBLE_EQ(v.seb, 1.7998);
  EXPECT_DOUBLE_EQ(v.deviance, 10.867);
  EXPECT_DOUBLE_EQ(v.G, 2.9962);
  EXPECT_DOUBLE_EQ(v.p, 0.083459);
}

// Each computation of data that the binomial refuses shows its message once, so the count of
// messages is the count of computations.
TEST(glim, linkswitchstartsonecomputation) {
  glimbench bench;
  TglimForm* w = bench.open(xy(counting(4), {"0.2", "1.2", "0.5", "0.7"}));
  ASSERT_TRUE(w);
  bench.setoption("distribCombo", "Binomial");
  const std::vector<QString> once =
      errorbox("Binomial distribution requires values between 0 and 1 inclusive");
  EXPECT_EQ(bench.texts(), once);
  EXPECT_EQ(w->linkCombo->currentText(), "Logit");
  bench.messages().clear();
  bench.setoption("linkCombo", "Reciprocal");
  EXPECT_EQ(bench.texts(), once);
  EXPECT_EQ(w->linkCombo->currentText(), "Logit");
}

// A trial count that is missing takes its row out of the fit but not out of the plot.
TEST(glim, missingtrialcountleavesthefit) {
  const QStringList x = counting(8);
  const QStringList p = {"0.05", "0.15", "0.3", "0.45", "0.65", "0.8", "0.9", "0.95"};
  QStringList n(8, "20");
  n[3] = "?";
  glimbench bench;
  TglimForm* w = bench.open(columnsheet({{"x", x}, {"y", p}, {"n", n}}));
  ASSERT_TRUE(w);
  bench.setoption("distribCombo", "Binomial");
  EXPECT_EQ(w->N, 7);
  EXPECT_EQ(symbolsof(graph(w)).size(), 8u);
  // R: glm(y[-4] ~ x[-4], binomial, weights = n[-4]) gives a 0.79757, b -3.3679, deviance 0.22823.
  const Tshown v = shown(report(w));
  EXPECT_DOUBLE_EQ(v.a, 0.79757);
  EXPECT_DOUBLE_EQ(v.b, -3.3679);
  EXPECT_DOUBLE_EQ(v.deviance, 0.22823);

  QStringList x7 = x, p7 = p, n7(7, "20");
  x7.removeAt(3);
  p7.removeAt(3);
  glimbench without;
  TglimForm* w7 = without.open(columnsheet({{"x", x7}, {"y", p7}, {"n", n7}}));
  ASSERT_TRUE(w7);
  without.setoption("distribCombo", "Binomial");
  EXPECT_EQ(report(w7), report(w));
  EXPECT_EQ(symbolsof(graph(w7)).size(), 7u);
}

// "Labels" and "Flip axes" redraw the same fit.
TEST(glim, labelsandflipredrawonly) {
  glimbench bench;
  TglimForm* w = bench.open(datafile("glmpoisson.txt"));
  ASSERT_TRUE(w);
  const QString s = report(w);
  const QString title = graph(w).title;
  auto labels = [&] { return objectsof(graph(w), otype::Txt); };
  ASSERT_EQ(labels().size(), 8u);
  EXPECT_FALSE(labels()[0]->visible);
  bench.setoption("labelsCheck", "true");
  ASSERT_EQ(labels().size(), 8u);
  EXPECT_TRUE(labels()[0]->visible);
  EXPECT_EQ(labels()[0]->Color, 0xFF0000FFu);

  const double x4 = symbolsof(graph(w))[3]->x1, y4 = symbolsof(graph(w))[3]->y1;
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(graph(w).flipaxes);
  EXPECT_DOUBLE_EQ(symbolsof(graph(w))[3]->x1, y4);
  EXPECT_DOUBLE_EQ(symbolsof(graph(w))[3]->y1, x4);
  const auto curve = objectsof(graph(w), otype::Polyline);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_DOUBLE_EQ(curve[0]->pointlisty.front(), 1);  // minx on the vertical axis
  EXPECT_EQ(report(w), s);
  EXPECT_EQ(graph(w).title, title);
  EXPECT_TRUE(bench.texts().empty());
}

// The checks of a run from the menu, each refusing with its own message and leaving the window
// hidden.
TEST(glim, refusedselections) {
  struct Tcase {
    const char* what;
    QString sheet;
    const char* message;
  };
  const std::vector<Tcase> cases = {
      {"four columns",
       columnsheet({{"a", counting(4)}, {"b", counting(4)}, {"c", counting(4)}, {"d", counting(4)}}),
       "Two or three columns must be selected"},
      {"one column", columnsheet({{"a", counting(4)}}), "Two or three columns must be selected"},
      {"lengths differ", xy(counting(5), {"1", "2", "3", "4"}), "Column counts must be equal"},
      {"two complete cases", xy({"1", "2", "3", "4"}, {"1", "?", "3", "?"}),
       "At least 3 value pairs must be given"},
      {"constant x", xy({"2", "2", "2", "2"}, {"1", "2", "3", "4"}), "All x values are identical"},
      // x^2 overflows in the weighted sums
      {"overflow", xy({"1e200", "2e200", "3e200"}, {"1", "2", "3"}),
       "IRLS did not converge within maximum number of iterations"},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    glimbench bench;
    TglimForm* w = bench.open(c.sheet);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.texts(), errorbox(c.message));
  }
}

// The response rules of a later change keep the earlier report and plot.
TEST(glim, responserulesonchange) {
  struct Tcase {
    QStringList y;
    const char* option;
    const char* value;
    const char* message;
  };
  const std::vector<Tcase> cases = {
      {{"0", "1", "2", "3"},
       "distribCombo",
       "Gamma",
       "Gamma distribution requires positive, non-zero y values"},
      {{"-1", "1", "2", "3"},
       "distribCombo",
       "Gamma",
       "Gamma distribution requires positive, non-zero y values"},
      {{"0.2", "1.2", "0.5", "0.7"},
       "distribCombo",
       "Binomial",
       "Binomial distribution requires values between 0 and 1 inclusive"},
      {{"0.2", "-0.1", "0.5", "0.7"},
       "distribCombo",
       "Binomial",
       "Binomial distribution requires values between 0 and 1 inclusive"},
      {{"1", "0", "2", "3"}, "linkCombo", "Reciprocal", "Reciprocal link requires non-zero values"},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.message);
    glimbench bench;
    TglimForm* w = bench.open(xy(counting(4), c.y));
    ASSERT_TRUE(w);
    const QString s = report(w);
    const QString title = graph(w).title;
    bench.setoption(c.option, c.value);
    EXPECT_EQ(bench.texts(), errorbox(c.message));
    EXPECT_EQ(w->err, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(report(w), s);
    EXPECT_EQ(graph(w).title, title);
  }
}

// A log of a negative mean gives NaN at the start: the fit ends at once as not converged instead of
// reporting NaN, and the identity fit stays.
TEST(glim, nonfinitefitisnotconverged) {
  glimbench bench;
  TglimForm* w = bench.open(xy(counting(5), {"-1", "2", "3", "4", "6"}));
  ASSERT_TRUE(w);
  const QString s = report(w);
  const QString title = graph(w).title;
  bench.setoption("linkCombo", "Log");
  EXPECT_EQ(bench.texts(), errorbox("IRLS did not converge within maximum number of iterations"));
  EXPECT_EQ(report(w), s);
  EXPECT_FALSE(s.contains("nan", Qt::CaseInsensitive));
  EXPECT_EQ(graph(w).title, title);
}

// y scaled so that the first step's deviance is 1 (a Python transcription of that step): the fit
// still runs to convergence. R: glm(y ~ x, gaussian(link = "log")) gives a 0.41251, b 0.64734,
// deviance 0.99343; stopping after the first step would give a 0.4105, b 0.65958.
TEST(glim, firstdeviancenearonestillconverges) {
  glimbench bench;
  TglimForm* w =
      bench.open(xy(counting(6), cells({2.9476283429364636, 4.421442514404696, 7.074308023047513,
                                        9.137647863103037, 15.327667383269612, 22.69673824061077})));
  ASSERT_TRUE(w);
  bench.setoption("linkCombo", "Log");
  EXPECT_TRUE(bench.texts().empty());
  const Tshown v = shown(report(w));
  EXPECT_DOUBLE_EQ(v.a, 0.41251);
  EXPECT_DOUBLE_EQ(v.b, 0.64734);
  EXPECT_DOUBLE_EQ(v.deviance, 0.99343);
  EXPECT_GT(w->fit.iterations, 1);
}

// Trial counts of 0 give every case weight 0: the solver's message comes once, not once per
// iteration, and the earlier fit stays.
TEST(glim, singularmatrixstopsthefit) {
  glimbench bench;
  TglimForm* w = bench.open(
      columnsheet({{"x", counting(4)}, {"y", {"0.1", "0.4", "0.5", "0.9"}}, {"n", QStringList(4, "0")}}));
  ASSERT_TRUE(w);
  const QString s = report(w);
  bench.setoption("distribCombo", "Binomial");
  const std::vector<QString> t = bench.texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t[0].startsWith("Error: Error in Gauss - ")) << t[0].toStdString();
  EXPECT_EQ(w->err, 1);
  EXPECT_EQ(report(w), s);
}

// A run from the menu that fails on a shown window keeps its report, plot and data, whether the
// selection is refused or its fit fails.
TEST(glim, failedrerunkeepsthedata) {
  glimbench bench;
  TglimForm* w = bench.open(datafile("glmpoisson.txt"));
  ASSERT_TRUE(w);
  bench.setoption("distribCombo", "Poisson");
  bench.setoption("linkCombo", "Log");
  const QString s = report(w);
  const QString title = graph(w).title;

  // y of -1 under the log link: NaN at the start
  bench.fill(columnsheet({{"u", counting(4)}, {"v", {"-1", "2", "3", "4"}}}), 3, 1);
  EXPECT_EQ(bench.run("A1:B4"), w);
  EXPECT_EQ(bench.texts(), errorbox("IRLS did not converge within maximum number of iterations"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(report(w), s);
  EXPECT_EQ(graph(w).title, title);
  EXPECT_EQ(w->col1->name, "x");
  bench.messages().clear();

  bench.fill(columnsheet({{"u", counting(4)}, {"v", counting(4)}, {"w", counting(4)}, {"z", counting(4)}}), 3,
             1);
  EXPECT_EQ(bench.run("A1:D4"), w);
  EXPECT_EQ(bench.texts(), errorbox("Two or three columns must be selected"));
  EXPECT_EQ(report(w), s);
  bench.messages().clear();

  // The kept data refit: back to the first report.
  bench.setoption("distribCombo", "Normal");
  bench.messages().clear();
  bench.setoption("distribCombo", "Poisson");
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(report(w), s);
  EXPECT_EQ(w->N, 8);
}

}  // namespace test_glim
