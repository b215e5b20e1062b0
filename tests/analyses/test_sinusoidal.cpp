#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "analyses/curvefit/sinusoidalUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "support/taskbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_sinusoidal {

constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF;

struct sinusoidalbench : taskbench<TsinusoidalForm> {
  sinusoidalbench() : taskbench("Model/Sum-of-sinusoids") {}
  // R's ldeaths against the month numbers 1..72.
  TsinusoidalForm* ldeaths() {
    QFile f(QString(LUMO_TEST_DATA) + "/ldeaths.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    lines.removeFirst();
    QStringList x;
    for (int i = 1; i <= lines.size(); ++i)
      x << QString::number(i);
    sheet(columnsheet({{"month", x}, {"deaths", lines}}));
    return run();
  }
  void compute() { EXPECT_TRUE(click("Button1")); }
};

double value(const QLabel* l) {
  double v = NAN;
  EXPECT_TRUE(strictstrtofloat(l->text().toStdString(), decimalseparator(), v)) << l->text().toStdString();
  return v;
}

std::vector<const grobject*> objects(TsinusoidalForm* w, otype kind, Talphacolor color) {
  std::vector<const grobject*> found;
  for (const auto& o : w->PaintBox1->graph()->grobjects)
    if (o->otyp == kind && o->Color == color) found.push_back(o.get());
  return found;
}

// R 4.2: th = 2*pi*(x - 1)/12; lm(y ~ cos(th) + sin(th)) gives 2056.625, 692.7084, 332.2811 and RSS
// 5156532; amplitude sqrt(c² + s²) = 768.281, phase atan2(s, c) = 0.4472631; R² = 1 - RSS/S with S
// about the offset, 0.8047192; pf(F, 2, 69, lower.tail = FALSE) = 3.370949e-25; the corrected
// Akaike value RSS + 4 + 12/69.
TEST(sinusoidal, ldeathsattwelvemonths) {
  sinusoidalbench bench;
  TsinusoidalForm* w = bench.ldeaths();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Sum-of-sinusoids fit");
  EXPECT_TRUE(bench.messages().messages.empty());
  // The default periods are the x range over 1 .. 8, as the edits show them.
  EXPECT_EQ(w->Edit[1]->text(), "71");
  EXPECT_EQ(w->Edit[3]->text(), "23.67");
  EXPECT_FALSE(w->Edit[2]->isVisibleTo(w));

  bench.setoption("Edit1", "12");
  bench.compute();
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->constLabel->text(), "2057");
  EXPECT_EQ(w->ampLabel[1]->text(), "768.3");
  EXPECT_EQ(w->phaseLabel[1]->text(), "0.4473");
  EXPECT_EQ(w->chi2Label->text(), "5.1565E06");
  EXPECT_EQ(w->akaikeLabel->text(), "5.1565E06");
  EXPECT_EQ(w->r2Label->text(), "0.80472");
  EXPECT_EQ(w->pLabel->text(), "3.3709E-25");
  EXPECT_EQ(w->ampLabel[2]->text(), "");

  Tresultgrid* grid = w->TMSFMXGrid1;
  ASSERT_EQ(grid->rowcount(), 73);
  ASSERT_EQ(grid->colcount(), 4);
  EXPECT_EQ(grid->cell(0, 0), "Given x");
  EXPECT_EQ(grid->cell(1, 0), "Given y");
  EXPECT_EQ(grid->cell(2, 0), "Fitted y");
  EXPECT_EQ(grid->cell(3, 0), "Residual");
  // Month 1: 3035 against 2056.625 + 692.7084.
  EXPECT_EQ(grid->cell(0, 1), "1");
  EXPECT_EQ(grid->cell(1, 1), "3035");
  EXPECT_EQ(grid->cell(2, 1), "2749.33");
  EXPECT_EQ(grid->cell(3, 1), "285.667");

  // "Graph": the data in blue, the curve in red over the x range with 4n = 288 points.
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xlabeltext, "month");
  EXPECT_EQ(grc->ylabeltext, "deaths");
  const auto data = objects(w, otype::Polyline, blue);
  const auto curve = objects(w, otype::Polyline, red);
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(data[0]->pointlistx.size(), 72u);
  ASSERT_EQ(curve[0]->pointlistx.size(), 288u);
  EXPECT_DOUBLE_EQ(curve[0]->pointlistx.front(), 1);
  EXPECT_DOUBLE_EQ(curve[0]->pointlistx.back(), 72);
  EXPECT_NEAR(curve[0]->pointlisty.front(), 2056.625 + 692.7083648, 1e-4);

  bench.setoption("plotCombo", "Points");
  EXPECT_TRUE(objects(w, otype::Polyline, blue).empty());
  EXPECT_EQ(objects(w, otype::Polyline, red).size(), 1u);
}

// Two partials at 12 and 6 months lie orthogonal over six years: R's one-period fits give their
// amplitudes, sqrt(692.7084² + 332.2811²) = 768.281 and sqrt(139.3056² + 97.71653²) = 170.1604.
// lm(y ~ cos(a/12) + cos(a/4)), a = 2*pi*(x - 1): 692.7084 and -1.
TEST(sinusoidal, spectrumandsignedamplitudes) {
  sinusoidalbench bench;
  TsinusoidalForm* w = bench.ldeaths();
  ASSERT_TRUE(w);
  bench.setoption("nCombo", "2");
  EXPECT_TRUE(w->Edit[2]->isVisibleTo(w));
  EXPECT_FALSE(w->Edit[3]->isVisibleTo(w));
  bench.setoption("Edit1", "12");
  bench.setoption("Edit2", "6");
  bench.compute();
  bench.setoption("plotCombo", "Spectrum");
  grcontextP grc = w->PaintBox1->graph();
  EXPECT_EQ(grc->xlabeltext, "Frequency");
  EXPECT_EQ(grc->ylabeltext, "Amplitude");
  const auto lines = objects(w, otype::Line, red);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0]->x1, 1.0 / 12);
  EXPECT_DOUBLE_EQ(lines[0]->x2, 1.0 / 12);
  EXPECT_EQ(lines[0]->y1, 0);
  EXPECT_NEAR(lines[0]->y2, 768.281, 1e-3);
  EXPECT_DOUBLE_EQ(lines[1]->x1, 1.0 / 6);
  EXPECT_NEAR(lines[1]->y2, 170.1604, 1e-3);
  EXPECT_TRUE(objects(w, otype::Polyline, red).empty());

  // "Phase" acts at the next "Compute" only.
  bench.setoption("phaseCombo", "Cosines");
  EXPECT_EQ(w->phaseLabel[1]->text(), "0.4473");
  bench.setoption("Edit2", "4");
  bench.compute();
  EXPECT_EQ(w->ampLabel[1]->text(), "692.7");
  EXPECT_EQ(w->ampLabel[2]->text(), "-1");
  EXPECT_EQ(w->phaseLabel[1]->text(), "");
  EXPECT_EQ(w->phaseLabel[2]->text(), "");
  // The spectrum shows the size of a signed amplitude.
  const auto cosines = objects(w, otype::Line, red);
  ASSERT_EQ(cosines.size(), 2u);
  EXPECT_NEAR(cosines[1]->y2, 1, 1e-6);
}

// numpy 1.24: least squares (lstsq, rcond = 1e-5) over the coarse grid R/((n/2 - 0.5) j/1000 + 1)
// and 1000 fine steps across the bracket of its best: 12.087112, R² 0.809345; the second partial
// with the first at that period: 6.0127113, R² 0.846308. R 4.2: lm with periods 12.09 and 6.013:
// R² 0.8462215.
TEST(sinusoidal, periodsearchonldeaths) {
  sinusoidalbench bench;
  TsinusoidalForm* w = bench.ldeaths();
  ASSERT_TRUE(w);
  bench.setoption("periodCheck", "true");
  // While the search runs the window is busy: no second run, the bar and Stop shown.
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  bool busy = false;
  QTimer::singleShot(0, w, [&] {
    busy = w->processing && !w->Button1->isEnabled() && stop->isVisible() && w->AniIndicator1->isVisible();
  });
  bench.compute();
  EXPECT_TRUE(busy);
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->Button1->isEnabled());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->AniIndicator1->isVisible());
  EXPECT_EQ(w->Edit[1]->text(), "12.09");
  EXPECT_NEAR(w->pers[1], 12.087111684297199, 1e-8);
  EXPECT_EQ(w->r2Label->text(), "0.80934");

  bench.setoption("nCombo", "2");
  bench.compute();
  EXPECT_EQ(w->Edit[1]->text(), "12.09");
  EXPECT_EQ(w->Edit[2]->text(), "6.013");
  EXPECT_EQ(w->r2Label->text(), "0.84631");
  EXPECT_EQ(w->numharms, 2);

  // Without the search the rounded periods of the edits are fitted.
  bench.setoption("periodCheck", "false");
  bench.compute();
  EXPECT_EQ(w->pers[1], 12.09);
  EXPECT_EQ(w->pers[2], 6.013);
  EXPECT_EQ(w->r2Label->text(), "0.84622");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Four pairs over an x range of 10 (a fifth row lacks y). With one free partial m = 3: the
// Akaike value (n - k - 1 = 1) and p (n - m = 1) are given; two partials need 5 points.
TEST(sinusoidal, fewpairsandthedefaultperiods) {
  sinusoidalbench bench;
  bench.sheet(columnsheet({{"x", {"0", "2", "5", "7", "10"}}, {"y", {"1", "3", "", "2", "5"}}}));
  TsinusoidalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  const char* periods[] = {"10", "5", "3.333", "2.5", "2", "1.667", "1.429", "1.25"};
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(w->Edit[k]->text(), periods[k - 1]) << k;
  EXPECT_EQ(w->n, 4);
  double v;
  EXPECT_TRUE(strictstrtofloat(w->akaikeLabel->text().toStdString(), decimalseparator(), v))
      << w->akaikeLabel->text().toStdString();
  EXPECT_TRUE(strictstrtofloat(w->pLabel->text().toStdString(), decimalseparator(), v))
      << w->pLabel->text().toStdString();
  // The first fit used the period as the edit shows it.
  EXPECT_EQ(w->pers[3], 3.333);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 5);
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 3), "7");
  // The data line skips the row without y.
  const auto data = objects(w, otype::Polyline, blue);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0]->pointlistx.size(), 4u);

  const QString chi2 = w->chi2Label->text(), amp = w->ampLabel[1]->text();
  const std::size_t drawn = w->PaintBox1->graph()->grobjects.size();
  bench.setoption("nCombo", "2");
  bench.compute();
  ASSERT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Need at least 5 data points"});
  EXPECT_EQ(w->chi2Label->text(), chi2);
  EXPECT_EQ(w->ampLabel[1]->text(), amp);
  EXPECT_EQ(w->ampLabel[2]->text(), "");
  EXPECT_EQ(w->PaintBox1->graph()->grobjects.size(), drawn);
  EXPECT_EQ(w->numharms, 1);
  // Hiding rows changes no label.
  bench.setoption("nCombo", "1");
  EXPECT_EQ(w->chi2Label->text(), chi2);
  bench.compute();
  EXPECT_EQ(bench.messages().messages.size(), 1u);
  EXPECT_EQ(w->ampLabel[1]->text(), amp);
}

TEST(sinusoidal, refusedselections) {
  struct refusal {
    QString fixture, message;
  } cases[] = {
      {columnsheet({{"a", {"1", "2", "3", "4"}}, {"b", {"1", "2", "3", "4"}}, {"c", {"1", "2", "3", "4"}}}),
       "Error: Two columns not selected"},
      {columnsheet({{"a", {"1", "2", "3", "4"}}, {"b", {"1", "", "3", "4"}}}),
       "Error: At least 4 value pairs must be given"},
      {columnsheet({{"a", {"3", "3", "3", "3"}}, {"b", {"1", "2", "3", "4"}}}),
       "Error: All x values are identical"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    sinusoidalbench bench;
    bench.sheet(c.fixture);
    TsinusoidalForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    EXPECT_FALSE(w->columns);
  }
}

// x in tiny units: the fit maps x onto its range, so the spread whose square a double cannot hold
// changes nothing. R 4.2 on the same pairs with x in units: th = 2*pi*(x - 1)/10.03;
// lm(y ~ cos(th) + sin(th)) gives 6.91657186, -3.63545279, -0.78178657 and RSS 13.99053997:
// amplitude 3.71856252, phase atan2(s, c) = -2.92977332, R2 about the offset 0.82195452.
TEST(sinusoidal, xintinyunits) {
  sinusoidalbench bench;
  const QStringList x = {"1E-200",    "8.01E-200", "4.02E-200",  "1.103E-199",
                         "7.04E-200", "3.05E-200", "1.006E-199", "6.07E-200"},
                    y = {"4.1", "11.11", "7.12", "3.13", "10.14", "6.15", "2.16", "9.17"};
  bench.sheet(columnsheet({{"x", x}, {"y", y}}));
  TsinusoidalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Edit[1]->text(), "1.003E-199");
  EXPECT_NEAR(value(w->constLabel), 6.91657186, 5e-4);
  EXPECT_NEAR(value(w->ampLabel[1]), 3.71856252, 5e-4);
  EXPECT_NEAR(value(w->phaseLabel[1]), -2.92977332, 5e-3);
  EXPECT_NEAR(value(w->chi2Label), 13.99053997, 5e-3);
  EXPECT_NEAR(value(w->r2Label), 0.82195452, 5e-5);
}

// y in tiny or huge units: the fit is linear in y, so it is the fit in units scaled, though the
// squares of such y vanish or overflow. R 4.2 on the pairs in units (as in xintinyunits):
// th = 2*pi*(x - 1)/10.03; lm(y ~ cos(th) + sin(th)): offset 6.91657186, amplitude 3.71856252,
// phase -2.92977332, RSS 13.99053997, R2 about the offset 0.82195452, F 11.5413561 and
// pf(F, 2, 5, lower.tail = FALSE) = 0.0133760346; lm on y * 1e-200 gives the offset 6.91657186e-200
// (and an RSS that underflows to 0), so the RSS in those units is 13.99053997e-400 (e400 for y *
// 1e200, where R's RSS overflows). The corrected
// Akaike value is RSS + 4 + 12/5; fitted values and residuals of rows 1 and 2 from the same lm.
// The search of the periods finds what it finds on y in units.
TEST(sinusoidal, yintinyandhugeunits) {
  const QStringList x = {"1", "8.01", "4.02", "11.03", "7.04", "3.05", "10.06", "6.07"};
  const double y[] = {4.1, 11.11, 7.12, 3.13, 10.14, 6.15, 2.16, 9.17};
  const struct {
    double scale;
    const char *chi2, *akaike;
  } cases[] = {{1e-200, "1.3991E-399", "6.4"}, {1e200, "1.3991E401", "1.3991E401"}};
  auto sheet = [&](double scale) {
    QStringList ys;
    for (double v : y)
      ys << QString::fromStdString(formatg(v * scale, 15));
    return columnsheet({{"x", x}, {"y", ys}});
  };
  QStringList searched;  // the period and R2 found, in each unit
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    sinusoidalbench bench;
    bench.sheet(sheet(c.scale));
    TsinusoidalForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
    EXPECT_TRUE(w->isVisible());
    EXPECT_NEAR(value(w->constLabel) / c.scale, 6.91657186, 5e-4);
    EXPECT_NEAR(value(w->ampLabel[1]) / c.scale, 3.71856252, 5e-4);
    EXPECT_NEAR(value(w->phaseLabel[1]), -2.92977332, 5e-3);
    EXPECT_EQ(w->chi2Label->text().toStdString(), c.chi2);
    EXPECT_EQ(w->akaikeLabel->text().toStdString(), c.akaike);
    EXPECT_EQ(w->r2Label->text(), "0.82195");
    EXPECT_EQ(w->pLabel->text(), "0.013376");
    for (int r : {1, 2}) {
      EXPECT_NEAR(w->TMSFMXGrid1->cell(2, r).toDouble() / c.scale, r == 1 ? 3.28111908 : 8.80562774, 5e-5);
      EXPECT_NEAR(w->TMSFMXGrid1->cell(3, r).toDouble() / c.scale, r == 1 ? 0.818880925 : 2.30437226, 5e-5);
    }
    w->periodCheck->setChecked(true);
    bench.compute();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
    searched << w->Edit[1]->text() + " " + w->r2Label->text();
  }
  sinusoidalbench units;
  units.sheet(sheet(1));
  TsinusoidalForm* u = units.run();
  ASSERT_TRUE(u && u->isVisible());
  u->periodCheck->setChecked(true);
  units.compute();
  const QString found = u->Edit[1]->text() + " " + u->r2Label->text();
  EXPECT_EQ(searched, QStringList(std::size(cases), found));
}

// An x range beyond the largest double maps x to NaN, so no decomposition converges: one message
// for the fit, and one for a whole search of 2000 fits and the fit after it, each naming the value
// that is the cause, as the program words a failed decomposition of such a selection.
TEST(sinusoidal, failingdecompositionshowsonemessage) {
  sinusoidalbench bench;
  bench.sheet(columnsheet({{"x", {"-1E308", "1E308", "0", "1", "2"}}, {"y", {"1", "2", "3", "4", "5"}}}));
  const std::vector<QString> cause{"Error: Column \"x\", row 1: a value of -1E308 is too large for this computation"};
  TsinusoidalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->err, 1);
  EXPECT_EQ(bench.messages().texts(), cause);
  EXPECT_EQ(w->chi2Label->text(), "");

  bench.messages().clear();
  w->periodCheck->setChecked(true);
  EXPECT_TRUE(w->compute());
  EXPECT_TRUE(bench.waitidle());
  EXPECT_EQ(w->err, 1);
  EXPECT_EQ(bench.messages().texts(), cause);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
}

}  // namespace test_sinusoidal
