#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

#include "analyses/linear/polyfit.h"
#include "analyses/linear/polynomialUnit.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "numlib/randomgenerators.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_polynomial {

// The window fits as a background task: each step waits until its run has been handed over.
struct polybench : taskbench<TpolynomialForm> {
  polybench() : taskbench("Model/Polynomial") {}
  TpolynomialForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  std::vector<QString> texts() { return messages().texts(); }
};

QString rfile(const char* file) { return filesheet(file, "\t-\t-"); }

// The seven points of tests/data/polyseven.txt: x = 0..6.
QString seven() { return rfile("polyseven.txt"); }

// Column c (0-based) of a two-column file of tests/data, plus shift.
QStringList filecolumn(const char* file, int c, double shift = 0) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  lines.removeFirst();
  QStringList v;
  for (const QString& line : lines)
    v << QString::number(line.split('\t')[c].toDouble() + shift, 'g', 17);
  return v;
}

QString report(TpolynomialForm* w) { return w->stats_HTMLText->text(); }
grcontext& graph(TpolynomialForm* w) { return *w->PaintBox1->graph(); }
std::vector<QString> errorbox(const QString& text) { return {QStringLiteral("Error: ") + text}; }

// The number after "<b>label:</b>" and its tab stop in the report.
double after(const QString& s, const QString& label) {
  const QString head = "<b>" + label + ":</b><ind x=\"100\">";
  const qsizetype at = s.indexOf(head);
  EXPECT_GE(at, 0) << label.toStdString() << " in " << s.toStdString();
  if (at < 0) return NAN;
  const qsizetype start = at + head.size();
  return s.mid(start, s.indexOf('<', start) - start).toDouble();
}
double coefficient(const QString& s, int j) { return after(s, QStringLiteral("a<sub>%1</sub>").arg(j)); }

struct Tlabels {
  QString chi2, aicc, r2, F, p;
};
Tlabels labels(TpolynomialForm* w) {
  return {w->chi2Label->text(), w->aiccLabel->text(), w->r2Label->text(), w->FLabel->text(),
          w->pLabel->text()};
}

// The window, its labels, report, curve and table for the seven points at order 2.
// R: lm(y ~ poly(x, 2, raw = TRUE)); chi^2 = sum(resid^2), AIC = chi^2 + 2K, AICc = AIC + 2K(K+1)/(n-K-1).
TEST(polynomial, sevenpointsordertwo) {
  polybench bench;
  TpolynomialForm* w = bench.open(seven());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_EQ(w->windowTitle(), "Polynomial fit");
  ASSERT_EQ(w->TabControl1->count(), 3);
  EXPECT_EQ(w->TabControl1->tabText(0), "Plot");
  EXPECT_EQ(w->TabControl1->tabText(1), "Statistics");
  EXPECT_EQ(w->TabControl1->tabText(2), "Residuals");
  EXPECT_EQ(w->orderSpin->value(), 2);
  EXPECT_EQ(w->orderSpin->minimum(), 1);
  EXPECT_EQ(w->orderSpin->maximum(), 5);

  const Tlabels l = labels(w);
  EXPECT_EQ(l.chi2, "0.1081");
  EXPECT_EQ(l.aicc, "14.108");
  EXPECT_EQ(l.r2, "0.9999");
  EXPECT_EQ(l.F, "20346");
  EXPECT_EQ(l.p, "9.6613E-9");

  const QString s = report(w);
  EXPECT_TRUE(
      s.startsWith("<b>Polynomial regression, order 2</b><br><br>"
                   "<b>chi<sup>2</sup>:</b><ind x=\"100\">0.1081<br>"
                   "<b>Akaike ICc:</b><ind x=\"100\">14.108<br>"))
      << s.toStdString();
  EXPECT_TRUE(
      s.contains("<b>Akaike IC:</b><ind x=\"100\">6.1081<br><b>R<sup>2</sup>:</b><ind x=\"100\">0.9999<br>"));
  EXPECT_TRUE(
      s.contains("<b><i>F</i>:</b><ind x=\"100\">20346<br><b><i>p</i>:</b><ind x=\"100\">9.6613E-9<br><br>"));
  EXPECT_TRUE(s.contains("<b>a<sub>0</sub>:</b><ind x=\"100\">1.08333<br>"));
  EXPECT_TRUE(s.contains("<b>a<sub>1</sub>:</b><ind x=\"100\">-0.0857143<br>"));
  EXPECT_TRUE(s.contains("<b>a<sub>2</sub>:</b><ind x=\"100\">1.01667<br>"));
  EXPECT_TRUE(s.endsWith("<br><b>Equation:</b> 1.017x2-0.08571x+1.083<br>")) << s.toStdString();
  EXPECT_FALSE(s.contains("a<sub>3</sub>"));

  grcontext& g = graph(w);
  EXPECT_EQ(g.title, "1.017x2-0.08571x+1.083");
  EXPECT_EQ(g.xlabeltext, "x");
  EXPECT_EQ(g.ylabeltext, "y");
  EXPECT_TRUE(g.filledpoly);
  const auto points = symbolsof(g);
  ASSERT_EQ(points.size(), 7u);
  EXPECT_EQ(points[0]->tag, 2);
  const auto curves = objectsof(g, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const grobject& c = *curves[0];
  EXPECT_EQ(c.Color, 0xFFFF0000u);
  EXPECT_EQ(c.tag, 2);
  ASSERT_EQ(c.pointlistx.size(), 200u);
  EXPECT_DOUBLE_EQ(c.pointlistx.front(), 0);
  EXPECT_DOUBLE_EQ(c.pointlistx.back(), 6);
  EXPECT_NEAR(c.pointlisty.back(), 1.0833333333333 - 0.0857142857143 * 6 + 1.0166666666667 * 36, 1e-9);
  EXPECT_TRUE(objectsof(g, otype::Polygon).empty());

  Tresultgrid& t = *w->TMSFMXGrid1;
  ASSERT_EQ(t.colcount(), 4);
  ASSERT_EQ(t.rowcount(), 8);
  EXPECT_EQ(t.cell(0, 0), "x");
  EXPECT_EQ(t.cell(1, 0), "y");
  EXPECT_EQ(t.cell(2, 0), "f(x)");
  EXPECT_EQ(t.cell(3, 0), "Residual");
  // R: fitted(f)[7] 37.169047619, resid(f)[7] 0.0309523809524
  EXPECT_EQ(t.cell(0, 7), "6");
  EXPECT_EQ(t.cell(1, 7), "37.2");
  EXPECT_EQ(t.cell(2, 7), "37.169");
  EXPECT_EQ(t.cell(3, 7), "0.0309524");
}

// R's data sets against lm(y ~ poly(x, k, raw = TRUE)) (summary()$r.squared, $fstatistic, pf(), and
// chi^2 and AICc from the residuals by the formulas above).
TEST(polynomial, againstrlm) {
  struct Tcase {
    const char* what;
    QString sheet;
    int order;
    std::vector<double> a;  // a0 .. ak
    const char *chi2, *aicc, *r2, *F, *p;
  };
  const std::vector<Tcase> cases = {
      {"cars, order 2",
       rfile("cars.txt"),
       2,
       {2.4701377850663, 0.9132876142426, 0.0999593020698},
       "10825",
       "10831",
       "0.66733",
       "47.141",
       "5.8519E-12"},
      // the same curve on x + 10: other coefficients by the binomial expansion, same fit
      {"cars, speed + 10",
       columnsheet({{"speed", filecolumn("cars.txt", 0, 10)}, {"dist", filecolumn("cars.txt", 1)}}),
       2,
       {3.3331918496252, -1.0858984271543, 0.0999593020698},
       "10825",
       "10831",
       "0.66733",
       "47.141",
       "5.8519E-12"},
      // F of the line is the squared t of its slope, 89.5671065365 both
      {"cars, order 1",
       rfile("cars.txt"),
       1,
       {-17.5790948905, 3.93240875912},
       "11354",
       "11358",
       "0.65108",
       "89.567",
       "1.4898E-12"},
      {"cars, order 5",
       rfile("cars.txt"),
       5,
       {-2.650052695980695, 5.48425931516584, -1.426122540614785, 0.194048869064716, -0.010039516688221,
        0.000178973470918},
       "10263",
       "10277",
       "0.68459",
       "19.1",
       "4.6496E-10"},
      {"women, order 3",
       rfile("women.txt"),
       3,
       {-896.747633411, 46.4107891019, -0.746184371183, 0.00425255572314},
       "",
       "",
       "0.99978",
       "16792",
       ""},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    polybench bench;
    TpolynomialForm* w = bench.open(c.sheet);
    ASSERT_TRUE(w);
    bench.setoption("orderSpin", QString::number(c.order));
    EXPECT_TRUE(bench.texts().empty());
    const QString s = report(w);
    EXPECT_TRUE(s.startsWith(QStringLiteral("<b>Polynomial regression, order %1</b>").arg(c.order)));
    ASSERT_EQ(static_cast<int>(c.a.size()), c.order + 1);
    for (int j = 0; j <= c.order; ++j)
      EXPECT_NEAR(coefficient(s, j), c.a[j], 5e-6 * std::fabs(c.a[j])) << "a" << j;
    const Tlabels l = labels(w);
    if (*c.chi2) {
      EXPECT_EQ(l.chi2, c.chi2);
    }
    if (*c.aicc) {
      EXPECT_EQ(l.aicc, c.aicc);
    }
    EXPECT_EQ(l.r2, c.r2);
    EXPECT_EQ(l.F, c.F);
    if (*c.p) {
      EXPECT_EQ(l.p, c.p);
    }
  }

  // R: head(cbind(cars, fitted(f), resid(f)), 1) for order 2, on speed and on speed + 10
  for (double shift : {0.0, 10.0}) {
    polybench bench;
    TpolynomialForm* w = bench.open(
        columnsheet({{"speed", filecolumn("cars.txt", 0, shift)}, {"dist", filecolumn("cars.txt", 1)}}));
    ASSERT_TRUE(w);
    Tresultgrid& t = *w->TMSFMXGrid1;
    EXPECT_EQ(t.cell(0, 1), QString::number(4 + shift));
    EXPECT_EQ(t.cell(1, 1), "2");
    EXPECT_EQ(t.cell(2, 1), "7.72264");
    EXPECT_EQ(t.cell(3, 1), "-5.72264");
    if (shift == 0) {
      EXPECT_EQ(w->PaintBox1->graph()->title, "0.09996x2+0.9133x+2.47");
    }
  }
}

// Too few pairs for the criteria that need degrees of freedom. R: lm(y ~ poly(x, 2, raw = TRUE)).
TEST(polynomial, notavailable) {
  polybench three;
  TpolynomialForm* w = three.open(columnsheet({{"x", {"1", "2", "3"}}, {"y", {"1", "4", "8"}}}));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  Tlabels l = labels(w);
  EXPECT_EQ(l.aicc, "NA");
  EXPECT_EQ(l.F, "NA");
  EXPECT_EQ(l.p, "NA");
  EXPECT_EQ(l.r2, "1");
  QString s = report(w);
  EXPECT_TRUE(s.contains("<b>Akaike ICc:</b><ind x=\"100\">NA<br><b>Akaike IC:</b><ind x=\"100\">NA<br>"));
  EXPECT_TRUE(s.contains("<b><i>F</i>:</b><ind x=\"100\">NA<br><b><i>p</i>:</b><ind x=\"100\">NA<br><br>"));
  EXPECT_NEAR(coefficient(s, 0), -1, 1e-9);
  EXPECT_NEAR(coefficient(s, 1), 1.5, 1e-9);
  EXPECT_NEAR(coefficient(s, 2), 0.5, 1e-9);

  polybench four;
  w = four.open(columnsheet({{"x", {"1", "2", "3", "4"}}, {"y", {"1", "4", "8", "17"}}}));
  ASSERT_TRUE(w);
  l = labels(w);
  EXPECT_EQ(l.aicc, "NA");
  EXPECT_EQ(l.chi2, "0.8");
  EXPECT_EQ(l.F, "90.125");
  EXPECT_EQ(l.p, "0.074278");
  s = report(w);
  EXPECT_TRUE(s.contains("<b>Akaike IC:</b><ind x=\"100\">NA<br>"));
  EXPECT_EQ(graph(w).title, "1.5x2-2.3x+2");
}

// The equation's signs, by hand.
TEST(polynomial, equationtext) {
  EXPECT_EQ(polyequation(TarrayD{0, 3, -0.25, 1.5}, 2), "1.5x2-0.25x+3");
  EXPECT_EQ(polyequation(TarrayD{0, 1, 2, 0, 1}, 3), "1x3+0x2+2x+1");
  EXPECT_EQ(polyequation(TarrayD{0, -1, -2}, 1), "-2x-1");
  EXPECT_EQ(polyequation(TarrayD{0, 0.5, 1, 1, 1, 1, -123456}, 5), "-1.235E5x5+1x4+1x3+1x2+1x+0.5");
}

// The raw coefficients of c0 + c1 t + c2 t^2 + c3 t^3 with t = (x - m)/s, expanded by hand:
// m = 2, s = 0.5, c = 1, 2, 3, 4 gives 1 + 4(x-2) + 12(x-2)^2 + 32(x-2)^3, plus ybar = 10.
TEST(polynomial, binomialexpansion) {
  const TarrayD a = rawcoefficients(TarrayD{0, 1, 2, 3, 4}, 3, 2, 0.5, 10);
  ASSERT_EQ(a.length(), 5);
  EXPECT_DOUBLE_EQ(a[1], 10 + 1 - 8 + 48 - 256);
  EXPECT_DOUBLE_EQ(a[2], 4 - 48 + 384);
  EXPECT_DOUBLE_EQ(a[3], 12 - 192);
  EXPECT_DOUBLE_EQ(a[4], 32);
}

// Each check of a run from the menu refuses with its message: on a new window it stays hidden; on a
// shown one the plot, report and table stay, and "Order:" still refits the data on show.
TEST(polynomial, refusedselections) {
  using Tcolumns = std::vector<std::pair<QString, QStringList>>;
  struct Tcase {
    const char* what;
    Tcolumns columns;
    const char* message;
  };
  const std::vector<Tcase> cases = {
      {"three columns",
       {{"a", numbers(1, 4)}, {"b", numbers(1, 4)}, {"c", numbers(1, 4)}},
       "Two columns not selected"},
      {"lengths differ", {{"x", numbers(1, 5)}, {"y", numbers(1, 4)}}, "Column counts must be equal"},
      {"two complete pairs",
       {{"x", {"1", "2", "3", "4"}}, {"y", {"1", "?", "3", "?"}}},
       "At least 3 value pairs must be given"},
      {"constant x", {{"x", {"2", "2", "2", "2"}}, {"y", numbers(1, 4)}}, "All x values are identical"},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.what);
    polybench fresh;
    TpolynomialForm* w = fresh.open(columnsheet(c.columns));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(fresh.texts(), errorbox(c.message));

    // The seven points in A:B, the refused block from column C on.
    Tcolumns both = {{"x", numbers(0, 6)}, {"y", {"1.1", "1.9", "5.2", "9.8", "17.1", "26.0", "37.2"}}};
    both.insert(both.end(), c.columns.begin(), c.columns.end());
    polybench bench;
    w = bench.open(columnsheet(both), "A1:B7");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    const QString s = report(w);
    const QString title = graph(w).title;
    const size_t objects = graph(w).grobjects.size();
    const QString last = QString(QChar('C' + static_cast<int>(c.columns.size()) - 1));
    EXPECT_EQ(bench.run("C1:" + last + "5"), w);
    EXPECT_EQ(bench.texts(), errorbox(c.message));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(report(w), s);
    EXPECT_EQ(graph(w).title, title);
    EXPECT_EQ(graph(w).grobjects.size(), objects);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 8);
    EXPECT_EQ(w->TMSFMXGrid1->cell(1, 7), "37.2");
    bench.setoption("orderSpin", "1");
    EXPECT_TRUE(report(w).startsWith("<b>Polynomial regression, order 1</b>"));
    // R: coef(lm(y ~ x)) on the seven points
    EXPECT_NEAR(coefficient(report(w), 1), 6.01428571429, 1e-5);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 8);
    EXPECT_EQ(bench.texts(), errorbox(c.message));
  }
}

// "Labels" and "Flip axes" redraw the same fit.
TEST(polynomial, labelsandflip) {
  polybench bench;
  TpolynomialForm* w = bench.open(seven());
  ASSERT_TRUE(w);
  const QString s = report(w);
  auto texts = [&] { return objectsof(graph(w), otype::Txt); };
  ASSERT_EQ(texts().size(), 7u);
  EXPECT_FALSE(texts()[0]->visible);
  bench.setoption("labelsCheck", "true");
  EXPECT_TRUE(texts()[0]->visible);
  EXPECT_EQ(texts()[0]->Color, 0xFF0000FFu);
  const double x4 = symbolsof(graph(w))[3]->x1, y4 = symbolsof(graph(w))[3]->y1;
  bench.setoption("flipCheck", "true");
  EXPECT_TRUE(graph(w).flipaxes);
  EXPECT_DOUBLE_EQ(symbolsof(graph(w))[3]->x1, y4);
  EXPECT_DOUBLE_EQ(symbolsof(graph(w))[3]->y1, x4);
  const auto curve = objectsof(graph(w), otype::Polyline);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_DOUBLE_EQ(curve[0]->pointlisty.front(), 0);  // minx on the vertical axis
  EXPECT_EQ(report(w), s);
}

// The bootstrap of the seven points at order 2 from seed 12345, against a Python transcription of the
// second generator, of the fit with its 1e-5 cut-off and of the order statistics 50 and 1950.
TEST(polynomial, bootstrapintervalsandband) {
  polybench bench;
  TpolynomialForm* w = bench.open(seven());
  ASSERT_TRUE(w);
  secondrandomseed(12345);
  bench.setoption("confCheck", "true");
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_TRUE(w->hasboot);
  const QString s = report(w);
  EXPECT_TRUE(s.contains("<b>a<sub>0</sub>:</b><ind x=\"100\">1.08333<ind x=\"200\">(0.0837398, 1.75)<br>"))
      << s.toStdString();
  EXPECT_TRUE(
      s.contains("<b>a<sub>1</sub>:</b><ind x=\"100\">-0.0857143<ind x=\"200\">(-0.596429, 0.463531)<br>"));
  EXPECT_TRUE(
      s.contains("<b>a<sub>2</sub>:</b><ind x=\"100\">1.01667<ind x=\"200\">(0.934591, 1.09762)<br>"));

  auto band = [&] { return objectsof(graph(w), otype::Polygon); };
  ASSERT_EQ(band().size(), 1u);
  const grobject& b = *band()[0];
  EXPECT_EQ(b.tag, 1);
  EXPECT_EQ(b.Color, 0xFFFF0000u);
  EXPECT_EQ(b.fillColor, 0xFFFF0000u);
  EXPECT_TRUE(b.transparent);
  EXPECT_TRUE(b.nostroke);
  ASSERT_EQ(b.pointlistx.size(), 400u);
  const double expected[4][3] = {{0, 0, 0.416667}, {199, 6, 36.5667}, {200, 6, 37.4667}, {399, 0, 2.08293}};
  for (const auto& e : expected) {
    const size_t k = static_cast<size_t>(e[0]);
    EXPECT_NEAR(b.pointlistx[k], e[1], 1e-12) << k;
    EXPECT_NEAR(b.pointlisty[k], e[2], 5e-6 * std::fabs(e[2])) << k;
  }

  // The same seed gives the same text again.
  bench.setoption("confCheck", "false");
  EXPECT_FALSE(w->hasboot);
  EXPECT_FALSE(report(w).contains("<ind x=\"200\">"));
  EXPECT_TRUE(band().empty());
  secondrandomseed(12345);
  bench.setoption("confCheck", "true");
  EXPECT_EQ(report(w), s);

  // Flipped, the band's corners swap; without "Filled regions", two blue lines in its place.
  bench.setoption("flipCheck", "true");
  ASSERT_EQ(band().size(), 1u);
  EXPECT_NEAR(band()[0]->pointlisty[199], 6, 1e-12);
  EXPECT_NEAR(band()[0]->pointlistx[199], 36.5667, 1e-4);
  graph(w).filledpoly = false;
  graph(w).plotcallback();
  EXPECT_TRUE(band().empty());
  const auto lines = objectsof(graph(w), otype::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  for (const grobject* l : {lines[1], lines[2]}) {
    EXPECT_EQ(l->Color, 0xFF0000FFu);
    EXPECT_EQ(l->tag, 1);
    ASSERT_EQ(l->pointlistx.size(), 200u);
  }
  EXPECT_NEAR(lines[1]->pointlistx[0], 0.416667, 1e-5);
  EXPECT_NEAR(lines[2]->pointlistx[0], 2.08293, 1e-5);
  EXPECT_EQ(report(w), s);
}

// While the bootstrap runs the controls stay usable and the bar shows; the command run anew on
// other pairs replaces the run, and the window then shows the new pairs' fit.
TEST(polynomial, busywhilebootstrapping) {
  polybench bench;
  const QString sheet = columnsheet({{"x", numbers(0, 6)},
                                     {"y", {"1.1", "1.9", "5.2", "9.8", "17.1", "26.0", "37.2"}},
                                     {"u", numbers(1, 9)},
                                     {"v", {"3", "1", "4", "1", "5", "9", "2", "6", "5"}}});
  TpolynomialForm* w = bench.open(sheet, "A1:B7");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->N, 7);
  bool sawbusy = false, reran = false;
  QMetaObject::Connection hook =
      QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
        if (percent == 0 || reran) return;
        sawbusy = w->processing && w->orderSpin->isEnabled() && w->bottomPanel->closeButton->isEnabled() &&
                  w->confCheck->isEnabled() && w->TMSFMXProgressBar1->isVisible();
        EXPECT_TRUE(bench.select("C1:D9"));
        bench.command("Model/Polynomial");
        reran = true;
      });
  bench.setoption("confCheck", "true");
  ASSERT_TRUE(bench.waitidle());
  QObject::disconnect(hook);
  EXPECT_TRUE(reran);
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(bench.texts().empty());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->N, 9);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 10);
  for (QWidget* c : {(QWidget*)w->orderSpin, (QWidget*)w->bottomPanel->closeButton, (QWidget*)w->confCheck})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(w->hasboot);
  EXPECT_TRUE(report(w).contains("<ind x=\"200\">("));
}

// The attempts of the case bootstrap: the count over the whole run, the order statistics, and the
// resamples with x all equal drawn again.
TEST(polynomial, casebootstrap) {
  const TarrayD x{0, 1, 2, 3}, y{0, 1, 3, 2};
  const TarrayD grid{0, 1, 2};
  // Every second attempt fails, so 10 replicates take 20 attempts.
  for (int maxattempts : {19, 20}) {
    int attempt = 0, value = 0;
    Tpairbootstrap out;
    const bool ok = pairbootstrap(
        x, y, 3, 1, grid, 10, maxattempts,
        [&](const TarrayD&, const TarrayD&, int, TarrayD& q) {
          if (++attempt % 2) return false;
          q[1] = ++value;
          return true;
        },
        [](const TarrayD& q, double at) { return q[1] * at; }, {}, out);
    EXPECT_EQ(ok, maxattempts == 20);
  }
  // Parameter values 1999 .. 1 in turn: the limits are the 50th and 1950th smallest.
  int value = 2000;
  std::vector<double> steps;
  Tpairbootstrap out;
  ASSERT_TRUE(pairbootstrap(
      x, y, 3, 1, grid, 1999, 9999,
      [&](const TarrayD&, const TarrayD&, int, TarrayD& q) {
        q[1] = --value;
        return true;
      },
      [](const TarrayD& q, double at) { return q[1] * at; },
      [&](double done, double total) {
        steps.push_back(done);
        EXPECT_EQ(total, 1999);
      },
      out));
  EXPECT_EQ(out.lo[1], 50);
  EXPECT_EQ(out.hi[1], 1950);
  EXPECT_EQ(out.conflo[2], 100);
  EXPECT_EQ(out.confhi[2], 3900);
  // A step before every replicate: the replicates done, 0 .. 1998.
  ASSERT_EQ(steps.size(), 1999u);
  for (std::size_t r = 0; r < steps.size(); ++r)
    ASSERT_EQ(steps[r], static_cast<double>(r));

  // Three points resample to one x value in 3 of 27 draws; those are redrawn, never fitted.
  secondrandomseed(7);
  ASSERT_TRUE(polybootstrap(x, y, 3, 1, 1, 3, {}, out));
  for (int j = 1; j <= 2; ++j) {
    EXPECT_TRUE(std::isfinite(out.lo[j]));
    EXPECT_TRUE(std::isfinite(out.hi[j]));
    EXPECT_LE(out.lo[j], out.hi[j]);
  }
  // A least-squares slope is a weighted mean of the slopes between pairs of points, here 2, 0.5 and -1
  // (by hand); a resample fitted through constant x would give no number at all.
  EXPECT_GE(out.lo[2], -1 - 1e-9);
  EXPECT_LE(out.hi[2], 2 + 1e-9);
}

}  // namespace test_polynomial
