#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

#include "analyses/linear/linfits.h"
#include "analyses/linear/linmodUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphprefUnit.h"
#include "graph/grpalette.h"
#include "numlib/randomgenerators.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_linmod {

// The window fits as a background task: each step waits until its run has been handed over.
struct linmodbench : taskbench<TlinmodForm> {
  linmodbench() : taskbench("Model/Linear/Bivariate regression") {}
  TlinmodForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  std::vector<QString> texts() { return messages().texts(); }
};

// A file of tests/data (a header of names, then tab-separated rows) as a sheet fixture, with further
// rows after it.
QString datafile(const char* file, const QStringList& extra = {}) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines += extra;
  const qsizetype columns = lines.value(0).count('\t') + 1;
  QString s;
  for (qsizetype c = 0; c < columns; ++c)
    s += "\t-";
  for (const QString& line : lines)
    s += "\n\t" + line;
  return s;
}

QString columnof(const QString& name, const std::vector<double>& values) {
  QStringList cells;
  for (double v : values)
    cells << QString::number(v, 'g', 17);
  return columnsheet({{name, cells}});
}

std::vector<QString> gridrow(const Tresultgrid& g, int r) {
  std::vector<QString> v;
  for (int c = 0; c < g.colcount(); ++c)
    v.push_back(g.cell(c, r));
  return v;
}

// The value written after a label of a report (up to the next tag).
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

// A sheet fixture (types, names, data rows) for workbench::fill at the first column: each data row
// led by its colour, symbol and the name r1, r2, ...
QString withrows(const QString& sheet, const QStringList& colours, const QStringList& symbols) {
  QStringList lines = sheet.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int r = i - 2;
    lines[i] = (r < 0 ? QStringLiteral("\t\t")
                      : colours.value(r) + "\t" + symbols.value(r) + "\tr" + QString::number(r + 1)) +
               lines[i];
  }
  return lines.join('\n');
}

// The objects of a kind in one colour.
std::vector<const grobject*> coloured(const grcontext& g, otype kind, Talphacolor colour) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(g, kind))
    if (o->Color == colour) v.push_back(o);
  return v;
}

// The two pairs (x, y) of linfit6 and (x2, y2), and a seventh row of an x without its y in each.
QString twopairs(bool negated = false) {
  const QString m = negated ? "-" : "";
  return columnsheet({{"x", {"1", "2", "3", "4", "5", "6", "7"}},
                      {"y", {m + "2.1", m + "3.9", m + "6.2", m + "7.8", m + "10.1", m + "12.2", "?"}},
                      {"x2", {"1", "2", "3", "4", "5", "6", "7"}},
                      {"y2", {m + "1.0", m + "3.1", m + "4.9", m + "7.2", m + "9.0", m + "11.1", "?"}}});
}

constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF008000, brown = 0xFFA52A2A;

const QString slopeline = "<b>Slope <i>a</i>:</b><ind x=\"100\">";
const QString interceptline = "<b>Intercept <i>b</i>:</b><ind x=\"100\">";

// R: lm(y ~ x), summary, anova and cor.test on the six points; the bootstrap limits and the
// permutation p from a Python transcription of the shared generator from seed -2 and of the
// resampling and shuffles.
TEST(linmod, ordinaryleastsquares) {
  linmodbench bench;
  TlinmodForm* w = bench.open(datafile("linfit6.txt"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Linear fit");
  const QStringList tabs = {"Plot",           "Statistics",          "ANOVA",     "Residuals",
                            "Plot residuals", "Compare regressions", "Prediction"};
  ASSERT_EQ(w->TabControl1->count(), tabs.size());
  for (int i = 0; i < tabs.size(); ++i)
    EXPECT_EQ(w->TabControl1->tabText(i), tabs[i]);
  EXPECT_EQ(w->slopeLabel->text(), "2.02");
  EXPECT_EQ(w->intLabel->text(), "-0.02");
  EXPECT_TRUE(w->pairCombo->isHidden());
  EXPECT_TRUE(w->Label1->isHidden());
  EXPECT_FALSE(w->slopeLabel->isHidden());

  const QString s = w->stat_HTMLText->text();
  EXPECT_TRUE(s.startsWith(
      "<b>Ordinary Least Squares Regression: x-y</b><br><br><b>Slope <i>a</i>:</b><ind x=\"100\">2.02<ind "
      "x=\"200\"><b>Std. error <i>a</i>:</b><ind x=\"300\">0.042762<br>"))
      << s.toStdString();
  EXPECT_DOUBLE_EQ(after(s, "<b><i>t</i>:</b>"), 47.238);
  EXPECT_DOUBLE_EQ(after(s, "<b><i>p</i> (slope):</b>"), 1.2014e-6);
  EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>b</i>:</b>"), 0.16653);
  EXPECT_DOUBLE_EQ(after(s, "<b><i>r</i>:</b>"), 0.9991);  // R: cor 0.9991049
  EXPECT_DOUBLE_EQ(after(s, "<b><i>r</i><sup>2</sup>:</b>"), 0.99821);
  EXPECT_TRUE(s.contains(slopeline + "(1.9459, 2.1275)<br>"));
  EXPECT_TRUE(s.contains(interceptline + "(-0.24732, 0.3883)"));
  EXPECT_TRUE(s.contains("<b>Permutation <i>p</i>:</b><ind x=\"100\">0.0035<br>"));

  const QString a = w->anova_HTMLText->plaintext();
  EXPECT_TRUE(a.contains("Regression\t71.407\t1\t71.407\t2231.5\t1.2014E-6\r\n")) << a.toStdString();
  EXPECT_TRUE(a.contains("Residual\t0.128\t4\t0.032\r\n"));
  EXPECT_TRUE(a.contains("Total SS\t71.535\r\n"));
  EXPECT_FALSE(a.contains("uncertain"));
}

// RMA and MA: sign(r)·sd(y)/sd(x) and the leading eigenvector of cov(x, y) in R, with the errors by
// the formulas of the axis fits. Robust: robustbase ltsReg(nsamp = "exact") on starsCYG.
// Prais-Winsten: an R transcription of its loop on Nile. Zero intercept: R lm(y ~ 0 + x) and anova.
TEST(linmod, methods) {
  struct Tcase {
    const char* button;
    double slope, intercept, seslope, seintercept;
  };
  for (const Tcase& c : {Tcase{"RMAButton", 2.0218, -0.026334, 0.042762, 0.16331},
                         Tcase{"MAButton", 2.0229, -0.030182, 0.042817, 0.16349}}) {
    linmodbench bench;
    TlinmodForm* w = bench.open(datafile("linfit6.txt"));
    ASSERT_TRUE(w);
    bench.setoption(c.button, "true");
    const QString s = w->stat_HTMLText->text();
    SCOPED_TRACE(c.button);
    EXPECT_DOUBLE_EQ(after(s, slopeline), c.slope);
    EXPECT_DOUBLE_EQ(after(s, interceptline), c.intercept);
    EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>a</i>:</b>"), c.seslope);
    EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>b</i>:</b>"), c.seintercept);
    EXPECT_TRUE(w->anova_HTMLText->text().contains("Meaning of ANOVA table uncertain for other than OLS"));
    EXPECT_TRUE(bench.texts().empty());
  }
  {
    linmodbench bench;
    TlinmodForm* w = bench.open(datafile("starsCYG.txt"));
    ASSERT_TRUE(w);
    bench.setoption("RobustButton", "true");
    const QString s = w->stat_HTMLText->text();
    EXPECT_TRUE(s.startsWith("<b>Robust Regression: log.Te-log.light</b><br><br>" + slopeline + "4.2192<br>" +
                             "<b>Intercept <i>b</i>:</b><ind x=\"100\">-13.624<br><br><b>95% bootstrapped"))
        << s.toStdString();
    EXPECT_FALSE(s.contains("Std. error"));
    EXPECT_TRUE(bench.texts().empty());
  }
  {
    linmodbench bench;
    TlinmodForm* w = bench.open(datafile("nile.txt"));
    ASSERT_TRUE(w);
    bench.setoption("praisButton", "true");
    const QString s = w->stat_HTMLText->text();
    EXPECT_DOUBLE_EQ(after(s, slopeline), -2.7539);
    EXPECT_DOUBLE_EQ(after(s, interceptline), 1058.5);
    EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>a</i>:</b>"), 0.76016);
    EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>b</i>:</b>"), 44.348);
    EXPECT_DOUBLE_EQ(after(s, "<b><i>p</i> (slope):</b>"), 0.00046607);
    EXPECT_DOUBLE_EQ(after(s, "<b><i>rho</i>:</b>"), 0.37539);
    EXPECT_FALSE(s.contains("bootstrapped"));
    EXPECT_FALSE(w->bootconfCheck->isEnabled());
    EXPECT_TRUE(bench.texts().empty());
  }
  {
    // The slope's error is R's, not |b|·sqrt((1 - K)/(n - 1)) (0.2437).
    linmodbench bench;
    TlinmodForm* w = bench.open(columnsheet({{"x", {"1", "2", "3"}}, {"y", {"1", "3", "2"}}}));
    ASSERT_TRUE(w);
    bench.setoption("zeroCheck", "true");
    const QString s = w->stat_HTMLText->text();
    EXPECT_DOUBLE_EQ(after(s, slopeline), 0.92857);
    EXPECT_DOUBLE_EQ(after(s, "<b>Std. error <i>a</i>:</b>"), 0.26245);
    EXPECT_DOUBLE_EQ(after(s, "<b><i>p</i> (slope):</b>"), 0.071429);
    EXPECT_TRUE(s.contains(interceptline + "(0, 0)<br>"));
    const QString a = w->anova_HTMLText->text();
    EXPECT_TRUE(a.contains("ANOVA table controversial for zero intercepts<br>"));
    const QString plain = w->anova_HTMLText->plaintext();
    EXPECT_TRUE(plain.contains("Regression\t12.071\t1\t12.071\t12.519\t")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Residual\t1.9286\t2\t0.96429\r\n"));
  }
}

// R: lmtest dwtest(lm(y ~ x), exact = TRUE) 0.62722 (the eigenvalues of the lower triangle of M·A
// give 0.60222) and bptest 1.1271, 0.28838; summary(lm)$sigma 0.50888.
TEST(linmod, residualdiagnostics) {
  linmodbench bench;
  TlinmodForm* w = bench.open(datafile("linfit12.txt"));
  ASSERT_TRUE(w);
  EXPECT_EQ(
      w->res_HTMLText->text(),
      "<b>Std. error of estimate:</b><br>0.50888<br><br><b>Durbin-Watson statistic:</b><br>2.1756<br>"
      "<b><i>p</i> (no pos. autocorr.):</b><br>0.62722<br><br><b>Breusch-Pagan statistic:</b><br>1.1271<br>"
      "<b><i>p</i> (homoskedastic):</b><br>0.28838<br>");

  // Residuals of ±1 only: the squared residuals have no spread.
  linmodbench even;
  w = even.open(columnsheet({{"x", {"1", "1", "2", "2"}}, {"y", {"1", "3", "2", "4"}}}));
  ASSERT_TRUE(w);
  const QString r = w->res_HTMLText->text();
  EXPECT_TRUE(
      r.contains("<b>Breusch-Pagan statistic:</b><br>Not available<br>"
                 "<b><i>p</i> (homoskedastic):</b><br>Not available<br>"))
      << r.toStdString();

  // The exact p up to 400 points.
  for (int n : {400, 401}) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i)
      v.push_back(std::sin(i * 0.7) + i * 0.01);
    linmodbench one;
    w = one.open(columnof("v", v));
    ASSERT_TRUE(w);
    const QString t = w->res_HTMLText->text();
    SCOPED_TRACE(n);
    EXPECT_EQ(t.contains("<b><i>p</i> (no pos. autocorr.):</b><br>Not available<br><br>"), n == 401);
    EXPECT_FALSE(t.contains("<b>Durbin-Watson statistic:</b><br>Not available"));
  }
}

// Points exactly on y = 2x + 1 (x = 1..6) leave no residual variance: F, its p and the Durbin-Watson
// statistic do not exist and read "Not available" (they ended the run with "Floating point
// overflow" and an empty window). By hand: regression SS = 4 * sum (x - 3.5)^2 = 70. Prais-Winsten
// fits the same line whatever rho, which such points leave undefined (it said "Error in regression").
// The slope's standard error is 0, so its t and p read "Not available".
TEST(linmod, pointsexactlyontheline) {
  for (const char* method : {"OLSButton", "RMAButton", "MAButton", "RobustButton", "praisButton"}) {
    SCOPED_TRACE(method);
    linmodbench bench;
    TlinmodForm* w = bench.open(
        columnsheet({{"x", {"1", "2", "3", "4", "5", "6"}}, {"y", {"3", "5", "7", "9", "11", "13"}}}));
    ASSERT_TRUE(w);
    bench.setoption(method, "true");
    EXPECT_TRUE(bench.texts().empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->slopeLabel->text(), "2");
    EXPECT_EQ(w->intLabel->text(), "1");
    const QString a = w->anova_HTMLText->plaintext();
    EXPECT_TRUE(a.contains("Regression\t70\t1\t70\tNot available\tNot available\r\n")) << a.toStdString();
    EXPECT_TRUE(a.contains("Residual\t0\t4\t0\r\n"));
    const QString r = w->res_HTMLText->text();
    EXPECT_TRUE(
        r.contains("<b>Std. error of estimate:</b><br>0<br><br><b>Durbin-Watson statistic:</b><br>Not "
                   "available<br><b><i>p</i> (no pos. autocorr.):</b><br>Not available<br>"))
        << r.toStdString();
    const QString stats = w->stat_HTMLText->plaintext();
    EXPECT_EQ(stats.contains("rho:\tNot available\r\n"), QLatin1String(method) == "praisButton")
        << stats.toStdString();
    // The slope has no error to test against: its t and p do not exist (they read 0 and 0). The
    // robust fit shows no test of the slope.
    if (QLatin1String(method) != "RobustButton")
      EXPECT_TRUE(w->stat_HTMLText->text().contains(
          "<b><i>t</i>:</b><ind x=\"100\">Not available<ind x=\"200\"><b><i>p</i> (slope):</b><ind "
          "x=\"300\">Not available"))
          << w->stat_HTMLText->text().toStdString();
    // r = 1: the t of r is infinite and its p 0 (it read 4.4721E7, the formula's small terms).
    EXPECT_TRUE(stats.contains("r:\t1\r\nr2:\t1\r\nt:\tNot available\r\np (uncorr.):\t0\r\n"))
        << stats.toStdString();
  }
}

// Pan's integral at its ends, and P(2 z1² + z2² <= 1.5 (z1² + z2²)) = P(z1² <= z2²) = 1/2, which the
// fixed quadrature reaches as the number of points grows.
TEST(linmod, gradsol) {
  TarrayD a = {0.5, 1, 2, 3};
  EXPECT_EQ(GRADSOL(a, 3, 0, 12), 0);
  a[0] = 4;
  EXPECT_EQ(GRADSOL(a, 3, 0, 12), 1);
  a = {1.5, 2, 1};
  EXPECT_NEAR(GRADSOL(a, 2, 0, 12), 0.5, 1e-3);
  EXPECT_NEAR(GRADSOL(a, 2, 0, 1000), 0.5, 1e-6);
}

// R: predict(lm(y ~ x), data.frame(x = 7), interval = "prediction") and the same for lm(y ~ 0 + x).
TEST(linmod, predictions) {
  linmodbench bench;
  TlinmodForm* w = bench.open(datafile("linfit6.txt", {"7\t?"}));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->predictionsCheck->isEnabled());
  const Tresultgrid& g = *w->TMSFMXGrid2;
  ASSERT_EQ(g.rowcount(), 2);
  EXPECT_EQ(gridrow(g, 0), (std::vector<QString>{"", "x", "Pred. y", "Low conf.", "High conf."}));
  EXPECT_EQ(g.cell(1, 1), "7");
  EXPECT_NEAR(g.cell(2, 1).toDouble(), 14.12, 5e-5);
  EXPECT_NEAR(g.cell(3, 1).toDouble(), 13.4414, 5e-5);
  EXPECT_NEAR(g.cell(4, 1).toDouble(), 14.7986, 5e-5);
  const Tresultgrid& res = *w->TMSFMXGrid1;
  EXPECT_EQ(gridrow(res, 0), (std::vector<QString>{"x", "y", "Regress.", "Residual"}));
  EXPECT_EQ(gridrow(res, 1), (std::vector<QString>{"1", "2.1", "2", "0.1"}));
  EXPECT_EQ(res.cell(0, 7), "");

  linmodbench zero;
  w = zero.open(columnsheet({{"x", {"1", "2", "3", "4"}}, {"y", {"1", "3", "2", "?"}}}));
  ASSERT_TRUE(w);
  zero.setoption("zeroCheck", "true");
  const Tresultgrid& z = *w->TMSFMXGrid2;
  ASSERT_EQ(z.rowcount(), 2);
  EXPECT_NEAR(z.cell(2, 1).toDouble(), 3.71429, 5e-6);
  EXPECT_NEAR(z.cell(3, 1).toDouble(), -2.47066, 5e-6);
  EXPECT_NEAR(z.cell(4, 1).toDouble(), 9.89923, 5e-6);

  // One column: the values on their positions, the empty cell a prediction row.
  linmodbench one;
  w = one.open(columnsheet({{"v", {"2", "4", "5", "", "9", "12"}}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(gridrow(*w->TMSFMXGrid1, 0), (std::vector<QString>{"x", "y", "Regr. y", "Residual"}));
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 4), "5");
  ASSERT_EQ(w->TMSFMXGrid2->rowcount(), 2);
  EXPECT_EQ(w->TMSFMXGrid2->cell(1, 1), "4");
  EXPECT_EQ(w->pairCombo->itemText(0), "v");
}

TEST(linmod, badinput) {
  struct Tcase {
    QString sheet;
    const char* option;
    std::vector<QString> messages;
    bool shown;
  };
  const QString four = columnsheet({{"a", {"1", "2", "3", "4"}},
                                    {"b", {"2", "3", "5", "4"}},
                                    {"c", {"1", "2", "3", "4"}},
                                    {"d", {"2", "3", "5", "4"}}});
  const std::vector<Tcase> cases = {
      {columnsheet({{"a", {"1", "2"}}, {"b", {"1", "2"}}, {"c", {"1", "2"}}}),
       nullptr,
       {"Error: Need either one or an even number of columns"},
       false},
      {columnsheet(
           {{"a", {"1", "2", "3"}}, {"b", {"2", "3", "5"}}, {"c", {"1", "2", "3"}}, {"d", {"2", "3"}}}),
       nullptr,
       {"Error: x-y columns must have equal numbers of values"},
       false},
      {columnsheet({{"x", {"0", "2", "3"}}, {"y", {"1", "2", "4"}}}),
       "loglogCheck",
       {"Error: Cannot logplot zero or negative values"},
       true},
      {columnsheet({{"x", {"2", "2", "2"}}, {"y", {"1", "2", "4"}}}),
       nullptr,
       {"Error: Zero variance on X"},
       true},
      {columnsheet({{"x", {"1", "2", "3"}}, {"y", {"4", "4", "4"}}}),
       nullptr,
       {"Error: Zero variance on Y"},
       true},
      // Both pairs of columns fail alike; one action says each message once (it said them twice).
      {four,
       "RobustButton",
       {"Error: The number of rows must be at least 5", "Error: Bootstrapping failed",
        "Error: Error in regression"},
       true},
      {columnsheet({{"x", {"1", "2"}}, {"y", {"1", "3"}}}), nullptr, {"Error: Error in regression"}, true},
  };
  for (const Tcase& c : cases) {
    linmodbench bench;
    TlinmodForm* w = bench.open(c.sheet);
    if (c.option) {
      ASSERT_TRUE(w);
      bench.messages().clear();
      bench.setoption(c.option, "true");
    }
    SCOPED_TRACE(c.sheet.toStdString());
    EXPECT_EQ(bench.texts(), c.messages);
    EXPECT_EQ(w && w->isVisible(), c.shown);
    if (w && c.shown && c.option) {
      // A failed pair keeps its title line alone and no residual statistics.
      EXPECT_TRUE(w->stat_HTMLText->text().endsWith("</b><br><br>"));
      EXPECT_TRUE(
          w->res_HTMLText->text().contains("<b>Std. error of estimate:</b><br>Not available<br><br>"));
      EXPECT_EQ(w->TMSFMXGrid1->cell(0, 1), "");
    }
  }

  // A refused re-run keeps what the window shows and the data it was computed from.
  linmodbench bench;
  TlinmodForm* w = bench.open(datafile("linfit6.txt"));
  ASSERT_TRUE(w);
  const QString before = w->stat_HTMLText->text();
  bench.fill("\t-\t-\t-\n\ta\tb\tc\n\t1\t2\t3\n\t2\t3\t4", 6, 1);
  ASSERT_TRUE(bench.select("D1:F3"));
  bench.command("Model/Linear/Bivariate regression");
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Need either one or an even number of columns"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->stat_HTMLText->text(), before);
  bench.setoption("zeroCheck", "true");
  EXPECT_TRUE(w->stat_HTMLText->text().startsWith("<b>Ordinary Least Squares Regression: x-y</b>"));
  EXPECT_NE(w->stat_HTMLText->text(), before);
}

// Two pairs: the lists choose their own tab's pair. A method chosen while the bootstrap runs starts
// a run that replaces it, the controls staying usable.
TEST(linmod, pairsandbootstrap) {
  linmodbench bench;
  const QString sheet = columnsheet({{"x1", {"1", "2", "3", "4", "5"}},
                                     {"y1", {"2", "4", "5", "4", "6"}},
                                     {"x2", {"1", "2", "3", "4", "5"}},
                                     {"y2", {"9", "7", "6", "4", "1"}}});
  bench.sheet(sheet);
  bool sawbusy = false, clicked = false;
  TlinmodForm* seen = nullptr;
  QMetaObject::Connection hook;
  auto watch = [&](TlinmodForm* w) {
    hook = QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&, w](int percent) {
      if (percent == 0 || sawbusy) return;
      sawbusy = w->processing && w->GroupBox1->isEnabled() && w->zeroCheck->isEnabled() &&
                w->loglogCheck->isEnabled() && w->TMSFMXProgressBar1->isVisible();
      w->MAButton->click();
      clicked = true;
    });
    seen = w;
  };
  TlinmodForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->pairCombo->isHidden());
  EXPECT_TRUE(w->slopeLabel->isHidden());
  ASSERT_EQ(w->pairCombo->count(), 2);
  EXPECT_EQ(w->pairCombo->itemText(1), "x2-y2");
  watch(w);
  bench.setoption("RMAButton", "true");
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(clicked);
  QObject::disconnect(hook);
  EXPECT_EQ(seen, w);
  EXPECT_FALSE(w->processing);
  for (QWidget* c : {(QWidget*)w->GroupBox1, (QWidget*)w->zeroCheck, (QWidget*)w->loglogCheck})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(w->isVisible());
  // Both pairs were fitted by the method of the run that replaced the first.
  EXPECT_TRUE(w->stat_HTMLText->text().startsWith("<b>MA regression: x1-y1</b>"));
  bench.setoption("pairCombo", "x2-y2");
  EXPECT_TRUE(w->stat_HTMLText->text().startsWith("<b>MA regression: x2-y2</b>"));
  EXPECT_TRUE(w->anova_HTMLText->text().startsWith("<b>MA regression: x1-y1</b>"));
  EXPECT_FALSE(w->confidenceCheck->isEnabled());
  EXPECT_FALSE(w->forecastCheck->isEnabled());
  EXPECT_LT(w->bvec[2], 0);
  {
    // The slopes are those of a run of the major axis from the start.
    linmodbench ma;
    ma.sheet(sheet);
    TlinmodForm* m = ma.run();
    ASSERT_TRUE(m);
    ma.setoption("MAButton", "true");
    EXPECT_EQ(m->bvec[1], w->bvec[1]);
    EXPECT_EQ(m->bvec[2], w->bvec[2]);
  }
  bench.setoption("pairCombo", "x1-y1");

  // The same run after a fresh start draws the same limits.
  linmodbench again;
  again.sheet(sheet);
  TlinmodForm* v = again.run();
  ASSERT_TRUE(v);
  linmodbench first;
  first.sheet(sheet);
  TlinmodForm* u = first.run();
  ASSERT_TRUE(u);
  EXPECT_EQ(u->stat_HTMLText->text(), v->stat_HTMLText->text());
}

// R: predict(lm(y ~ x), interval = "confidence") and interval = "prediction" at x = 1 and 6; the
// bootstrap band from a Python transcription of the shared generator from seed -2 and of the
// resampling, the band the first run after start draws.
TEST(linmod, regressionplot) {
  linmodbench bench;
  const QStringList colours = {"#FFFF0000", "#FF00FF00", "#FF0000FF", "#FF000000", "#FFFF00FF", "#FF00FFFF"};
  bench.fill(withrows(datafile("linfit6.txt"), colours, QStringList(6, "Square")), 1, 1);
  TlinmodForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.xlabeltext, "x");
  EXPECT_EQ(g.ylabeltext, "y");
  EXPECT_FALSE(g.legend);
  EXPECT_TRUE(g.axes);
  const auto points = objectsof(g, otype::Square);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[2]->x1, 3);
  EXPECT_EQ(points[2]->y1, 6.2);
  EXPECT_EQ(points[2]->Color, 0xFF0000FFu);
  EXPECT_EQ(points[2]->tag, 2);
  const auto lines = objectsof(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Color, red);
  EXPECT_EQ(lines[0]->tag, 2);
  EXPECT_DOUBLE_EQ(lines[0]->x1, 1);
  EXPECT_NEAR(lines[0]->y1, 2, 1e-12);
  EXPECT_DOUBLE_EQ(lines[0]->x2, 6);
  EXPECT_NEAR(lines[0]->y2, 12.1, 1e-12);
  EXPECT_TRUE(objectsof(g, otype::Polygon).empty());
  auto labels = coloured(g, otype::Txt, blue);
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0]->text, "r1");
  EXPECT_FALSE(labels[0]->visible);
  bench.setoption("labelsCheck", "true");
  labels = coloured(*w->grc, otype::Txt, blue);
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_TRUE(labels[5]->visible);

  struct Tband {
    const char* check;
    std::size_t points;
    double y[4];  // at points 1, n/2, n/2 + 1 and n: x = 1, 6, 6, 1
    double tolerance;
  };
  const Tband bands[] = {{"confidenceCheck", 22, {1.6405398, 11.7405398, 12.4594602, 2.3594602}, 1e-6},
                         {"forecastCheck", 22, {1.3869027, 11.4869027, 12.7130973, 2.6130973}, 1e-6},
                         {"bootconfCheck", 42, {1.66522, 11.6585, 12.2468, 2.18182}, 5e-5}};
  for (const Tband& b : bands) {
    SCOPED_TRACE(b.check);
    bench.setoption(b.check, "true");
    const auto polygons = objectsof(*w->grc, otype::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const grobject& p = *polygons[0];
    EXPECT_EQ(p.tag, 1);
    EXPECT_EQ(p.Color, red);
    EXPECT_EQ(p.fillColor, red);
    EXPECT_TRUE(p.transparent);
    EXPECT_TRUE(p.nostroke);
    EXPECT_FALSE(p.colormapped);
    EXPECT_FALSE(p.force_nofill);
    ASSERT_EQ(p.pointlistx.size(), b.points);
    const std::size_t at[4] = {0, b.points / 2 - 1, b.points / 2, b.points - 1};
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(p.pointlistx[at[k]], k == 1 || k == 2 ? 6 : 1);
      EXPECT_NEAR(p.pointlisty[at[k]], b.y[k], b.tolerance) << k;
    }
    bench.setoption(b.check, "false");
  }

  // All three bands, drawn again as line pairs at once when the preferences leave the regions empty.
  for (const Tband& b : bands)
    bench.setoption(b.check, "true");
  EXPECT_EQ(objectsof(*w->grc, otype::Polygon).size(), 3u);
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  pref->init();
  pref->filledregionsCheck->setChecked(false);
  EXPECT_TRUE(objectsof(*w->grc, otype::Polygon).empty());
  for (const auto& [colour, points] : {std::pair{blue, 11u}, {green, 21u}, {brown, 11u}}) {
    const auto pair = coloured(*w->grc, otype::Polyline, colour);
    ASSERT_EQ(pair.size(), 2u) << std::hex << colour;
    for (const grobject* o : pair) {
      EXPECT_EQ(o->pointlistx.size(), points);
      EXPECT_EQ(o->tag, 1);
    }
  }
  const auto confidence = coloured(*w->grc, otype::Polyline, blue);
  EXPECT_NEAR(confidence[0]->pointlisty.front(), 1.6405398, 1e-6);
  EXPECT_NEAR(confidence[1]->pointlisty.back(), 12.4594602, 1e-6);

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(writegraphs(w, dir.path(), &error)) << error.toStdString();
  QProcess lint;
  lint.start("xmllint", {"--noout", dir.filePath("PaintBox1.svg")});
  ASSERT_TRUE(lint.waitForFinished());
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

  // Copy puts the graph of the tab in view on the clipboard.
  for (const auto& [tab, box] : {std::pair{0, w->grc}, {4, w->grc2}}) {
    w->TabControl1->setCurrentIndex(tab);
    w->copyButtonClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), box->bitmap.size());
  }
  EXPECT_TRUE(bench.texts().empty());
}

// Several pairs: dots in the pairs' colours, a legend, each band in its pair's colour and the
// predictions of the first pair alone (R: predict(lm(y ~ x), data.frame(x = 7), interval =
// "prediction")).
TEST(linmod, pairsplot) {
  linmodbench bench;
  QStringList symbols(6, "Square");
  symbols << "Star";
  bench.fill(withrows(twopairs(), QStringList(6, "#FF000000") << "#FF00FF00", symbols), 1, 1);
  TlinmodForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  TarrayCol palette;
  makepalette(palette, 2, g.discretecolorscheme);
  EXPECT_EQ(g.xlabeltext, "x");
  EXPECT_EQ(g.ylabeltext, "y");
  EXPECT_TRUE(g.legend);
  ASSERT_TRUE(g.legendstringlist);
  EXPECT_EQ(*g.legendstringlist, (QStringList{"y", "y2"}));
  EXPECT_EQ(elements(g.legendcolors), (std::vector<Talphacolor>{palette[0], palette[1]}));
  EXPECT_TRUE(objectsof(g, otype::Square).empty());
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(coloured(g, otype::Dot, palette[r]).size(), 6u) << r;
    EXPECT_EQ(coloured(g, otype::Line, palette[r]).size(), 1u) << r;
  }
  EXPECT_TRUE(coloured(g, otype::Line, red).empty());

  for (const char* check : {"confidenceCheck", "bootconfCheck", "forecastCheck"})
    bench.setoption(check, "true");
  const auto polygons = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(polygons.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(polygons[k]->Color, palette[k / 3]) << k;
    EXPECT_EQ(polygons[k]->pointlistx.size(), k % 3 == 1 ? 42u : 22u) << k;
  }

  EXPECT_TRUE(objectsof(*w->grc, otype::Star).empty());
  ASSERT_TRUE(w->predictionsCheck->isEnabled());
  bench.setoption("predictionsCheck", "true");
  const auto stars = objectsof(*w->grc, otype::Star);
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0]->x1, 7);
  EXPECT_NEAR(stars[0]->y1, 14.12, 1e-9);
  EXPECT_EQ(stars[0]->Color, 0xFF00FF00u);
  EXPECT_EQ(stars[0]->tag, 2);
  const auto bars = objectsof(*w->grc, otype::Vertbarline);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0]->x1, 7);
  EXPECT_NEAR(bars[0]->y1, 13.4414, 5e-5);
  EXPECT_NEAR(bars[0]->y2, 14.7986, 5e-5);
  EXPECT_EQ(bars[0]->Color, 0xFF00FF00u);
  EXPECT_EQ(bars[0]->tag, 2);
  EXPECT_TRUE(bench.texts().empty());
}

// A pair whose fit failed keeps its points, without line, bands, predictions or residuals.
TEST(linmod, failedpairplot) {
  linmodbench bench;
  TlinmodForm* w = bench.open(columnsheet({{"x", {"2", "2", "2", "3"}}, {"y", {"1", "2", "4", "?"}}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Zero variance on X"});
  for (const char* check : {"confidenceCheck", "bootconfCheck", "forecastCheck", "predictionsCheck"})
    bench.setoption(check, "true");
  const grcontext& g = *w->grc;
  EXPECT_EQ(symbolsof(g).size(), 3u);
  for (otype kind : {otype::Line, otype::Polygon, otype::Polyline, otype::Vertbarline})
    EXPECT_TRUE(objectsof(g, kind).empty()) << static_cast<int>(kind);
  EXPECT_TRUE(symbolsof(*w->grc2).empty());
  bench.setoption("res_histRadio", "true");
  EXPECT_TRUE(objectsof(*w->grc2, otype::Rec).empty());
  EXPECT_EQ(bench.texts(), std::vector<QString>{"Error: Zero variance on X"});
}

// The titles of both plots by the kind of selection, under "Log-log" too.
TEST(linmod, axistitles) {
  struct Tcase {
    QString sheet;
    bool loglog;
    QString x, y, residualx;
  };
  const std::vector<Tcase> cases = {
      {datafile("linfit6.txt"), false, "x", "y", "x"},
      {datafile("linfit6.txt"), true, "log10 x", "log10 y", "log10 x"},
      {datafile("nile.txt"), false, "i", "Nile", "i"},
      {datafile("nile.txt"), true, "log10 i", "log10 Nile", "log10 i"},
      {twopairs(), false, "x", "y", "x"},
      {twopairs(), true, "log10 x", "log10 y", "log10 x"},
  };
  for (const Tcase& c : cases) {
    linmodbench bench;
    TlinmodForm* w = bench.open(c.sheet);
    ASSERT_TRUE(w);
    if (c.loglog) bench.setoption("loglogCheck", "true");
    SCOPED_TRACE(c.x.toStdString() + " / " + c.y.toStdString());
    EXPECT_EQ(w->grc->xlabeltext, c.x);
    EXPECT_EQ(w->grc->ylabeltext, c.y);
    EXPECT_EQ(w->grc2->xlabeltext, c.residualx);
    EXPECT_EQ(w->grc2->ylabeltext, "Residual");
    EXPECT_TRUE(bench.texts().empty());
  }
  // The points and the line in log10 units.
  linmodbench bench;
  TlinmodForm* w = bench.open(datafile("linfit6.txt"));
  ASSERT_TRUE(w);
  bench.setoption("loglogCheck", "true");
  const auto points = symbolsof(*w->grc);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_DOUBLE_EQ(points[0]->x1, 0);
  EXPECT_DOUBLE_EQ(points[0]->y1, std::log10(2.1));
  const auto lines = objectsof(*w->grc, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]->x2, std::log10(6));
}

// R: residuals(lm(Nile ~ seq_along(Nile))) and their range; residuals(lm(y2 ~ x2)).
TEST(linmod, residualplot) {
  {
    linmodbench bench;
    TlinmodForm* w = bench.open(datafile("nile.txt"));
    ASSERT_TRUE(w);
    const grcontext& g = *w->grc2;
    EXPECT_FALSE(w->normalCheck->isEnabled());
    EXPECT_FALSE(w->kernelCheck->isEnabled());
    EXPECT_TRUE(w->labelsCheck2->isEnabled());
    const auto points = symbolsof(g);
    ASSERT_EQ(points.size(), 100u);
    EXPECT_DOUBLE_EQ(points[0]->x1, 1);
    EXPECT_NEAR(points[0]->y1, 66.29188119, 1e-6);
    EXPECT_NEAR(points[2]->y1, -85.27950795, 1e-6);
    EXPECT_EQ(points[0]->tag, 1);
    auto zeroline = [](const grcontext& c) {
      const auto lines = coloured(c, otype::Line, opaqueblack);
      EXPECT_EQ(lines.size(), 1u);
      if (lines.size() != 1) return;
      EXPECT_EQ(lines[0]->y1, 0);
      EXPECT_EQ(lines[0]->y2, 0);
      EXPECT_EQ(lines[0]->x1, c.xscalestart);
      EXPECT_EQ(lines[0]->x2, c.xscaleend);
      EXPECT_EQ(lines[0]->tag, 1);
    };
    zeroline(g);
    EXPECT_EQ(coloured(g, otype::Txt, blue).size(), 100u);

    bench.setoption("res_histRadio", "true");
    EXPECT_EQ(w->grc2->xlabeltext, "Residual");
    EXPECT_EQ(w->grc2->ylabeltext, "Frequency");
    EXPECT_TRUE(w->normalCheck->isEnabled());
    EXPECT_TRUE(w->kernelCheck->isEnabled());
    EXPECT_FALSE(w->labelsCheck2->isEnabled());
    EXPECT_TRUE(symbolsof(*w->grc2).empty());
    EXPECT_NEAR(w->startbin, -483.7072907, 1e-6);
    EXPECT_NEAR(w->endbin, 368.7222862, 1e-6);
    const auto bars = objectsof(*w->grc2, otype::Rec);
    EXPECT_EQ(static_cast<int>(bars.size()), w->numbins);
    zeroline(*w->grc2);
    EXPECT_TRUE(objectsof(*w->grc2, otype::Polygon).empty());
    bench.setoption("normalCheck", "true");
    EXPECT_EQ(objectsof(*w->grc2, otype::Polygon).size(), 1u);
    EXPECT_TRUE(bench.texts().empty());
  }
  {
    // The pair chosen in the residual tab's list.
    linmodbench pairs;
    TlinmodForm* w = pairs.open(twopairs());
    ASSERT_TRUE(w);
    pairs.setoption("pairCombo3", "x2-y2");
    EXPECT_EQ(w->grc2->xlabeltext, "x2");
    const auto second = symbolsof(*w->grc2);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_NEAR(second[0]->y1, -0.01428571429, 1e-9);
    EXPECT_NEAR(second[3]->y1, 0.14285714286, 1e-9);
  }
  // Residuals that are all 0 have no spread to bin.
  linmodbench line;
  TlinmodForm* w =
      line.open(columnsheet({{"x", {"1", "2", "3", "4", "5"}}, {"y", {"2", "4", "6", "8", "10"}}}));
  ASSERT_TRUE(w);
  line.messages().clear();
  line.setoption("res_histRadio", "true");
  EXPECT_EQ(line.texts(), std::vector<QString>{"Error: No spread in data"});
  EXPECT_TRUE(objectsof(*w->grc2, otype::Rec).empty());
}

// R: anova(lm(y ~ g + x), lm(y ~ g * x)) for the F test; the common slopes by an R transcription of
// the reweighting and the likelihood-ratio statistic (with the through-origin variances under
// "Zero intercept").
TEST(linmod, compareslopes) {
  struct Tcase {
    QString sheet;
    std::vector<const char*> options;
    QString text;
  };
  const QString F = "<b><i>F</i>:</b> ", p = "<b>p(same slope):</b> ",
                initial = "<b>Common slope, initial estimate:</b> ",
                likelihood = "<b>Common slope, max likelihood:</b> ", chi2 = "<b>chi<sup>2</sup>:</b> ";
  const QString opposed = columnsheet({{"x1", {"3", "5", "1", "7", "7"}},
                                       {"y1", {"4", "5", "5", "6", "7"}},
                                       {"x2", {"6", "6", "7", "4", "8"}},
                                       {"y2", {"50", "90", "40", "90", "50"}}});
  const QString exactlines = columnsheet({{"x1", {"1", "2", "3", "4", "5", "6"}},
                                          {"y1", {"3", "5", "7", "9", "11", "13"}},
                                          {"x2", {"1", "2", "3", "4", "5", "6"}},
                                          {"y2", {"6", "9", "12", "15", "18", "21"}}});
  const QString failedfirst = columnsheet({{"x1", {"2", "2", "2", "2", "2"}},
                                           {"y1", {"4", "5", "5", "6", "7"}},
                                           {"x2", {"6", "6", "7", "4", "8"}},
                                           {"y2", {"50", "90", "40", "90", "50"}}});
  const std::vector<Tcase> cases = {
      {twopairs(), {}, F + "0.012739<br>" + p + "0.91292<br>"},
      {twopairs(),
       {"RMAButton"},
       initial + "2.0184<br>" + likelihood + "2.017<br>" + chi2 + "0.015761<br>" + p + "0.90009<br>"},
      {twopairs(),
       {"MAButton"},
       initial + "2.0192<br>" + likelihood + "2.0176<br>" + chi2 + "0.018932<br>" + p + "0.89056<br>"},
      {twopairs(true),
       {"RMAButton"},
       initial + "-2.0184<br>" + likelihood + "-2.017<br>" + chi2 + "0.015761<br>" + p + "0.90009<br>"},
      {twopairs(),
       {"RMAButton", "zeroCheck"},
       initial + "1.9049<br>" + likelihood + "2.0111<br>" + chi2 + "5.2183<br>" + p + "0.02235<br>"},
      {twopairs(),
       {"MAButton", "zeroCheck"},
       initial + "1.908<br>" + likelihood + "2.0115<br>" + chi2 + "4.9704<br>" + p + "0.025784<br>"},
      // Slopes of opposite sign: the reduced axis estimate swings between them.
      {opposed,
       {"RMAButton"},
       initial + "-8.0367<br>Iteration did not converge; using initial estimate<br>" + chi2 + "15.085<br>" +
           p + "0.00010279<br>"},
      {datafile("linfit6.txt"), {}, "Only one x-y pair given"},
      {datafile("linfit6.txt"), {"RMAButton"}, "Only one x-y pair given"},
      {twopairs(), {"RobustButton"}, "Comparison of slopes not implemented for robust regression"},
      {twopairs(), {"praisButton"}, "Comparison of slopes not implemented for Prais-Winsten regression"},
      {twopairs(), {"zeroCheck"}, "Comparison of slopes not implemented for OLS with zero intercept"},
      // Two pairs exactly on lines (y = 2x + 1 and y = 3x + 3): the slopes have no residual variance
      // to be tested against (F was "INF" and the run ended with "Floating point overflow").
      {exactlines, {}, F + "Not available<br>" + p + "Not available<br>"},
      // A pair whose fit failed has no line to compare (the sums of its constant x gave NaN).
      {failedfirst, {}, "No comparison of slopes: the fit of x1-y1 failed"},
      {failedfirst, {"RMAButton"}, "No comparison of slopes: the fit of x1-y1 failed"},
      {failedfirst, {"RobustButton"}, "Comparison of slopes not implemented for robust regression"},
  };
  for (const Tcase& c : cases) {
    linmodbench bench;
    TlinmodForm* w = bench.open(c.sheet);
    ASSERT_TRUE(w);
    for (const char* option : c.options)
      bench.setoption(option, "true");
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(w->compare_HTMLText->text(), c.text);
    EXPECT_TRUE(w->isVisible());
  }
}

}  // namespace test_linmod
