#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <functional>
#include <numbers>

#include "analyses/outlines/efacacUnit.h"
#include "analyses/outlines/efacoeffUnit.h"
#include "analyses/outlines/efapcaUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_efa {

const QString coeffcommand = "Geometry/Outlines (2D)/Elliptic Fourier/EFA coefficients";
const QString pcacommand = "Geometry/Outlines (2D)/Elliptic Fourier/EFA PCA";
const QString caccommand = "Geometry/Outlines (2D)/Elliptic Fourier/EFA Common Allom. Component";

double value(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

std::vector<QString> errorbox(std::initializer_list<const char*> texts) {
  std::vector<QString> v;
  for (const char* t : texts)
    v.push_back(QStringLiteral("Error: ") + QLatin1String(t));
  return v;
}

// R's shapes::sand: 49 outlines of sand grains (50 points each, x1, y1, ..., x50, y50), Group
// river/sea. edit may change the cells of each row (the group first, then the 100 coordinates).
QString sandsheet(const std::function<void(int, QStringList&)>& edit = {}) {
  QString types = "\tGroup";
  for (int k = 0; k < 100; ++k)
    types += "\t-";
  QString s = filesheet("sand.txt", types);
  if (!edit) return s;
  QStringList lines = s.split('\n');
  for (int r = 2; r < lines.size(); ++r) {
    QStringList cells = lines[r].split('\t');
    QStringList row = cells.mid(1);
    edit(r - 1, row);
    lines[r] = cells[0] + "\t" + row.join('\t');
  }
  return lines.join('\n');
}

// Outlines without groups, one row each, from cell texts.
QString outlinesheet(const std::vector<QStringList>& rows) {
  QString types, names;
  const qsizetype N = rows.empty() ? 0 : rows[0].size();
  for (qsizetype j = 0; j < N; ++j) {
    types += "\t-";
    names += QString("\t%1%2").arg(j % 2 == 0 ? "x" : "y").arg(j / 2 + 1);
  }
  QString s = types + "\n" + names;
  for (std::size_t i = 0; i < rows.size(); ++i)
    s += "\n" + QString::number(i + 1) + "\t" + rows[i].join('\t');
  return s;
}

// n points of an ellipse with semi-axes rx, ry about (cx, cy), counter-clockwise from angle start.
QStringList ellipse(int n, double rx, double ry, double cx = 0, double cy = 0, double start = 0) {
  QStringList cells;
  for (int i = 0; i < n; ++i) {
    const double t = start + 2 * std::numbers::pi * i / n;
    cells << QString::number(cx + rx * std::cos(t), 'g', 17)
          << QString::number(cy + ry * std::sin(t), 'g', 17);
  }
  return cells;
}

// A ten-point outline of whole numbers moved by (dx, dy) and scaled by f: every step is exact, so
// moved copies have the very same coefficients and sizes.
QStringList octagon(int dx = 0, int dy = 0, int f = 1) {
  const int pts[10][2] = {{4, 0},  {3, 2},   {1, 3},   {-1, 3}, {-3, 2},
                          {-4, 0}, {-3, -2}, {-1, -3}, {1, -3}, {3, -2}};
  QStringList cells;
  for (const auto& p : pts)
    cells << QString::number(f * p[0] + dx) << QString::number(f * p[1] + dy);
  return cells;
}

std::vector<const grobject*> polygons(grcontext* grc) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Polygon) v.push_back(o.get());
  return v;
}

void expectequalranges(grcontext* grc) {
  EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart,
              1e-12 * (grc->xscaleend - grc->xscalestart));
}

template <class Form>
struct efabench : taskbench<Form> {
  explicit efabench(const QString& path) : taskbench<Form>(path) {}
  Form* open(const QString& sheet) {
    this->sheet(sheet);
    return this->run();
  }
  void compute() { EXPECT_TRUE(this->click("recomputeButton")); }
};

// Hand calculation: a regular 100-gon on a circle of radius 2 has first-harmonic radius
// 2 (sin(pi/100) / (pi/100))^2 = 1.99934 and no other harmonic; the 2 pi of 6.283185 in the phase
// step leaves sinx 1 = -cosy 1 = -1.5359E-07.
TEST(efacoeff, circlehasonlythefirstharmonic) {
  efabench<TefacoeffForm> bench(coeffcommand);
  TefacoeffForm* w = bench.open(outlinesheet({ellipse(100, 2, 2)}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Elliptic Fourier shape coefficients");
  Tresultgrid* g = w->coeffGrid;
  ASSERT_EQ(g->colcount(), 122);
  ASSERT_EQ(g->rowcount(), 2);
  EXPECT_EQ(g->cell(1, 0), "Size");
  EXPECT_EQ(g->cell(2, 0), "cosx 1");
  EXPECT_EQ(g->cell(121, 0), "siny 30");
  EXPECT_EQ(g->cell(1, 1), "1.99934");
  EXPECT_EQ(g->cell(2, 1), "1");
  EXPECT_EQ(g->cell(3, 1), "-1.5359E-07");
  EXPECT_EQ(g->cell(4, 1), "1.5359E-07");
  EXPECT_EQ(g->cell(5, 1), "1");
  for (int j = 6; j <= 121; ++j)
    EXPECT_LT(std::fabs(value(g->cell(j, 1))), 1e-7) << g->cell(j, 0).toStdString();

  bench.setoption("modesSpin", "1");
  grcontext* grc = w->PaintBox1->graph();
  auto shapes = polygons(grc);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->pointlistx.size(), 100u);
  EXPECT_EQ(shapes[0]->Color, 0xFF0000FFu);
  EXPECT_EQ(shapes[0]->tag, 0);
  EXPECT_EQ(shapes[0]->fillColor, 0u);
  EXPECT_TRUE(grc->filledpoly);
  // The normalised circle has radius 1.
  for (std::size_t i = 0; i < 100; ++i)
    EXPECT_NEAR(std::hypot(shapes[0]->pointlistx[i] - shapes[0]->pointlistx[0] + 1, shapes[0]->pointlisty[i]),
                1, 1e-5);
  expectequalranges(grc);
}

// numpy (tests/data/sand_efa.py): Kuhl-Giardina at full precision over the largest singular value of
// the first-harmonic matrix. Row 1: size 254.88214320, harmonics 1-3 0.7785441696 -0.0861648433
// -0.0289026668 0.9845565943 -0.003203462 -0.0244411567 -0.011209006 0.0028307787 0.0125143488
// 0.0016416449 0.0398121641 -0.0566776378; row 49: size 217.06273317, harmonic 1 0.9896966183
// 0.0018993871 0.077022545 0.8358457637.
TEST(efacoeff, sandgrainsandtheinvariantcoefficients) {
  efabench<TefacoeffForm> bench(coeffcommand);
  TefacoeffForm* w = bench.open(sandsheet());
  ASSERT_TRUE(w && w->isVisible());
  Tresultgrid* g = w->coeffGrid;
  ASSERT_EQ(g->rowcount(), 50);
  EXPECT_EQ(g->cell(1, 1), "254.882");
  EXPECT_EQ(g->cell(2, 1), "0.778544");
  EXPECT_EQ(g->cell(3, 1), "-0.086165");
  EXPECT_EQ(g->cell(4, 1), "-0.0289025");
  EXPECT_EQ(g->cell(5, 1), "0.984557");
  const double row1[] = {0.7785441696, -0.0861648433, -0.0289026668, 0.9845565943,
                         -0.003203462, -0.0244411567, -0.011209006,  0.0028307787,
                         0.0125143488, 0.0016416449,  0.0398121641,  -0.0566776378};
  for (int j = 0; j < 12; ++j)
    EXPECT_NEAR(value(g->cell(2 + j, 1)), row1[j], 1e-6) << j;
  const double row49[] = {0.9896966183, 0.0018993871, 0.077022545, 0.8358457637};
  EXPECT_NEAR(value(g->cell(1, 49)), 217.06273317, 1e-3);
  for (int j = 0; j < 4; ++j)
    EXPECT_NEAR(value(g->cell(2 + j, 49)), row49[j], 1e-6) << j;
  std::vector<QString> sizes;
  for (int r = 1; r <= 49; ++r)
    sizes.push_back(g->cell(1, r));

  bench.setoption("rotCheck", "true");
  for (int r = 1; r <= 49; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g->cell(1, r), sizes[r - 1]);
    EXPECT_EQ(g->cell(2, r), "1");
    EXPECT_LT(std::fabs(value(g->cell(3, r))), 1e-12);
    EXPECT_LT(std::fabs(value(g->cell(4, r))), 1e-12);
  }
  // The drawn outline starts at the end of the first ellipse's major axis, turned onto x.
  bench.setoption("modesSpin", "1");
  auto shapes = polygons(w->PaintBox1->graph());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_NEAR(shapes[0]->pointlisty[0] - w->ec0, 0, 1e-12);
  EXPECT_NEAR(shapes[0]->pointlistx[0] - w->ea0, 1, 1e-12);
  expectequalranges(w->PaintBox1->graph());
}

TEST(efawindows, refusedselections) {
  QStringList closed = ellipse(10, 3, 1);
  closed[18] = closed[0];
  closed[19] = closed[1];
  QStringList withquestion = ellipse(10, 3, 1);
  withquestion[5] = "?";
  const std::vector<QStringList> wide(2, ellipse(5001, 3, 1));
  struct refusal {
    const char* name;
    QString sheet;
    const QString* path;
    std::vector<QString> messages;
  } cases[] = {
      {"19 columns", outlinesheet({ellipse(10, 3, 1).mid(0, 19)}), &coeffcommand,
       errorbox({"At least 20 columns required (10 x,y pairs)"})},
      {"21 columns", outlinesheet({ellipse(11, 3, 1).mid(0, 21)}), &caccommand,
       errorbox({"Even number of columns required (x/y)"})},
      {"a ? cell", outlinesheet({withquestion, ellipse(10, 2, 1)}), &coeffcommand,
       errorbox({"Missing values not supported"})},
      {"a ? cell, PCA", outlinesheet({withquestion, ellipse(10, 2, 1)}), &pcacommand,
       errorbox({"Missing values not supported"})},
      {"a ? cell, CAC", outlinesheet({withquestion, ellipse(10, 2, 1)}), &caccommand,
       errorbox({"Missing values not supported"})},
      {"closing step of length 0", outlinesheet({ellipse(10, 3, 1), closed}), &coeffcommand,
       errorbox({"Consecutive points identical - can not compute"})},
      {"one row", outlinesheet({ellipse(10, 3, 1)}), &pcacommand, errorbox({"At least two rows required"})},
      {"10,002 columns", outlinesheet(wide), &pcacommand, errorbox({"PCA handles maximum 10,000 columns"})},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.name);
    commandbench<QWidget> bench(*k.path);
    bench.sheet(k.sheet);
    QWidget* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), k.messages);
    if (w) {
      EXPECT_FALSE(w->isVisible());
    }
  }
}

// A zero-length step fails the computation of the principal-component windows, which keep what they
// showed; the PCA window shows itself empty after a failed first run.
TEST(efawindows, failedoutlineleavestheearlierresults) {
  QStringList closed = ellipse(10, 3, 1);
  closed[18] = closed[0];
  closed[19] = closed[1];
  // The second message names the outline that failed (it once said only "Error in EFA").
  auto failing = [](const char* row) {
    return std::vector<QString>{"Error: Consecutive points identical - can not compute",
                                QStringLiteral("Error: Error in EFA of row ") + row};
  };
  {
    efabench<TefapcaForm> bench(pcacommand);
    TefapcaForm* w = bench.open(outlinesheet({ellipse(10, 3, 1), closed, ellipse(10, 2, 1)}));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(bench.messages().texts(), failing("2"));
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->processing);
  }
  {
    efabench<TefacacForm> bench(caccommand);
    TefacacForm* w = bench.open(sandsheet([](int r, QStringList& row) {
      if (r == 7) {
        row[99] = row[1];
        row[100] = row[2];
      }
    }));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(bench.messages().messages.empty());
    bench.compute();
    EXPECT_EQ(bench.messages().texts(), failing("7"));
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->processing || w->computing);
  }
}

// numpy (tests/data/sand_efa.py), 20 harmonics: svd of the centred coefficients, w^2 / 48, gives
// 0.018379372, 0.014448006, 0.00401065 and 40.286738609, 31.669365545, 8.791159566 %.
TEST(efapca, sandgrains) {
  efabench<TefapcaForm> bench(pcacommand);
  TefapcaForm* w = bench.open(sandsheet());
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "EFA PCA");
  EXPECT_TRUE(w->bottomPanel->helpButton);  // its page is efapca.html
  Tresultgrid* s = w->summaryGrid;
  ASSERT_EQ(s->rowcount(), 49);
  ASSERT_EQ(s->colcount(), 3);
  EXPECT_EQ(s->cell(1, 1), "0.0183794");
  EXPECT_EQ(s->cell(1, 2), "0.014448");
  EXPECT_EQ(s->cell(1, 3), "0.00401065");
  EXPECT_EQ(s->cell(2, 1), "40.287");
  EXPECT_EQ(s->cell(2, 2), "31.669");
  EXPECT_EQ(s->cell(2, 3), "8.7912");
  Tresultgrid* l = w->TMSFMXGrid2;
  ASSERT_EQ(l->rowcount(), 81);
  EXPECT_EQ(l->cell(0, 1), "cosx 1");
  EXPECT_EQ(l->cell(0, 2), "sinx 1");
  EXPECT_EQ(l->cell(0, 80), "siny 20");
  EXPECT_EQ(l->cell(1, 0), "PC 1");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 50);
  EXPECT_EQ(w->compoCombo->count(), 10);
  EXPECT_EQ(w->pc1Combo->count(), 48);

  // At score 0 the outline is the mean of the coefficients (here those of the coefficient window,
  // shown to six digits) from the constant terms of the last outline: its first point is
  // (A0 + sum of mean cosx k, C0 + sum of mean cosy k).
  bench.setoption("scoreSpin", "0");
  auto shapes = polygons(w->grc2);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->pointlistx.size(), 100u);
  {
    efabench<TefacoeffForm> coeffs(coeffcommand);
    TefacoeffForm* c = coeffs.open(sandsheet());
    ASSERT_TRUE(c);
    double x = c->ea0, y = c->ec0;
    for (int k = 1; k <= 20; ++k)
      for (int r = 1; r <= 49; ++r) {
        x += value(c->coeffGrid->cell(4 * k - 2, r)) / 49;
        y += value(c->coeffGrid->cell(4 * k, r)) / 49;
      }
    EXPECT_NEAR(shapes[0]->pointlistx[0], x, 2e-5);
    EXPECT_NEAR(shapes[0]->pointlisty[0], y, 2e-5);
  }
  expectequalranges(w->grc2);
  // The score stays where the user left it.
  bench.setoption("scoreSpin", "0.37");
  bench.compute();
  EXPECT_DOUBLE_EQ(w->scoreSpin->value(), 0.37);

  bench.setoption("groupsCombo", "Between-group");
  bench.compute();
  EXPECT_EQ(w->summaryGrid->rowcount(), 2);
  EXPECT_EQ(w->pc2Combo->count(), 1);

  bench.setoption("groupsCombo", "Within-group");
  bench.setoption("bootNumber", "100");
  bench.compute();
  EXPECT_EQ(bench.messages().texts(),
            errorbox({"Bootstrapping not yet supported for within- or between-group PCA"}));
  EXPECT_EQ(w->bootNumber->value(), 0);
}

TEST(efapca, identicaloutlineshavenovariance) {
  efabench<TefapcaForm> bench(pcacommand);
  TefapcaForm* w = bench.open(outlinesheet({octagon(), octagon(10, 20), octagon(-7, 3)}));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(bench.messages().texts(), errorbox({"Total variance is zero"}));
  EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  bench.compute();
  EXPECT_EQ(bench.messages().texts(), errorbox({"Total variance is zero", "Total variance is zero"}));
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->close());
}

// numpy (tests/data/sand_efa.py), 20 harmonics: coefficients centred within river and sea, a from
// ln size and normalised (-0.777989519, 0.2885902, -0.142384886, -0.001017666 first), svd of the
// residuals: 0.017968808, 0.004986182, 0.003690986 over 48, 53.793238501, 14.927136588,
// 11.049709582 % of the 47 residual components.
TEST(efacac, sandgrains) {
  efabench<TefacacForm> bench(caccommand);
  TefacacForm* w = bench.open(sandsheet());
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), "EFA Common Allometric Component");
  EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  EXPECT_EQ(w->pc1Combo->count(), 0);
  EXPECT_TRUE(w->grc1->grobjects.empty());
  EXPECT_EQ(w->bootEdit->text(), "0");
  EXPECT_FALSE(w->bootEdit->isEnabled());

  bench.compute();
  EXPECT_TRUE(bench.messages().messages.empty());
  Tresultgrid* s = w->summaryGrid;
  ASSERT_EQ(s->rowcount(), 48);
  EXPECT_EQ(s->cell(0, 0), "RSC");
  const char* expected[3][3] = {
      {"1", "0.0179688", "53.793"}, {"2", "0.00498618", "14.927"}, {"3", "0.00369099", "11.05"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(s->cell(c, r + 1), expected[r][c]);
  ASSERT_GE(w->pc1Combo->count(), 3);
  EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
  EXPECT_EQ(w->pc1Combo->itemText(1), "RSC 1");
  EXPECT_EQ(w->pc1Combo->itemText(2), "RSC 2");
  Tresultgrid* l = w->TMSFMXGrid2;
  EXPECT_EQ(l->cell(1, 0), "CAC");
  EXPECT_EQ(l->cell(2, 0), "RSC 1");
  EXPECT_EQ(l->cell(0, 1), "cosx 1");
  const char* cac[] = {"-0.77799", "0.28859", "-0.14238", "-0.0010177"};
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(l->cell(1, r + 1), cac[r]);
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 0), "CAC");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 50);
  EXPECT_EQ(w->grc1->xlabeltext, "Commmon Allometric Component");
  EXPECT_EQ(w->grc1->ylabeltext, "Residual Shape Component 1");
  // The first drawing after a computation is the mean shape.
  EXPECT_EQ(w->scoreSpin->value(), 0);
  const std::vector<double> meanx = polygons(w->grc2)[0]->pointlistx;

  const QString before = gridtotext(*s) + gridtotext(*l) + gridtotext(*w->TMSFMXGrid1);
  bench.setoption("scoreSpin", "1");
  EXPECT_NE(polygons(w->grc2)[0]->pointlistx, meanx);
  bench.compute();
  EXPECT_EQ(gridtotext(*s) + gridtotext(*l) + gridtotext(*w->TMSFMXGrid1), before);
  EXPECT_EQ(w->scoreSpin->value(), 0);
  EXPECT_EQ(polygons(w->grc2)[0]->pointlistx, meanx);
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(efacac, fewoutlinesandconstantsize) {
  {
    efabench<TefacacForm> bench(caccommand);
    TefacacForm* w = bench.open(outlinesheet({octagon(), octagon(0, 0, 2)}));
    ASSERT_TRUE(w && w->isVisible());
    bench.compute();
    EXPECT_EQ(bench.messages().texts(), errorbox({"Total variance is zero"}));
    ASSERT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
    EXPECT_EQ(w->compoCombo->count(), 1);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
  }
  {
    efabench<TefacacForm> bench(caccommand);
    TefacacForm* w = bench.open(outlinesheet({octagon()}));
    ASSERT_TRUE(w && w->isVisible());
    bench.compute();
    EXPECT_EQ(bench.messages().texts(), errorbox({"At least two rows required"}));
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
  }
  {
    efabench<TefacacForm> bench(caccommand);
    bench.open(outlinesheet({octagon(), octagon(10, 20), octagon(-7, 3)}));
    bench.compute();
    EXPECT_EQ(bench.messages().texts(), errorbox({"Size does not vary within groups"}));
  }
}

// The computations run in the background: while one runs, Stop is shown (Recompute would replace the run),
// and closing the window stops the run. The menu command replaces the run of EFA PCA (which computes at once)
// and ends that of EFA CAC (which waits for Recompute); afterwards all is as before, also after a failure.
TEST(efawindows, backgroundwhilecomputing) {
  auto during = [](auto* w) {
    EXPECT_TRUE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());  // a second Recompute replaces the run
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_TRUE(w->template findChild<QPushButton*>("stopButton")->isVisible());
  };
  {
    efabench<TefapcaForm> bench(pcacommand);
    TefapcaForm* w = bench.open(sandsheet());
    ASSERT_TRUE(w && w->isVisible());
    w->recomputeButton->click();
    during(w);
    EXPECT_TRUE(bench.select("all"));
    EXPECT_EQ(bench.command(pcacommand).status, workbench::outcome::ran);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->M, 49);
    EXPECT_EQ(w->summaryGrid->rowcount(), 49);
    EXPECT_TRUE(w->recomputeButton->isEnabled() && w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->AniIndicator1->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(bench.messages().messages.empty());
    // Close during a run ends the run and frees the window; nothing of it is used after that.
    QPointer<TefapcaForm> alive(w);
    w->recomputeButton->click();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(bench.waitidle());
    bench.processevents();
    EXPECT_TRUE(alive.isNull());
  }
  {
    efabench<TefacacForm> bench(caccommand);
    TefacacForm* w = bench.open(sandsheet([](int r, QStringList& row) {
      if (r == 30) {
        row[99] = row[1];
        row[100] = row[2];
      }
    }));
    ASSERT_TRUE(w && w->isVisible());
    w->recomputeButton->click();
    during(w);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(bench.messages().texts(),
              errorbox({"Consecutive points identical - can not compute", "Error in EFA of row 30"}));
    EXPECT_EQ(w->M, 49);
    EXPECT_TRUE(w->recomputeButton->isEnabled() && w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->processing || w->computing);
    w->recomputeButton->click();
    EXPECT_TRUE(bench.select("B3:Z4"));
    bench.command(caccommand);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->close());
  }
}

// Copy puts the table in view as tab-separated text and the graph in view as a bitmap.
TEST(efawindows, copytablesandplots) {
  efabench<TefapcaForm> bench(pcacommand);
  TefapcaForm* w = bench.open(sandsheet());
  ASSERT_TRUE(w);
  QClipboard* clip = QGuiApplication::clipboard();
  w->TabControl1->setCurrentIndex(0);
  bench.processevents();
  clip->clear();
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clip->text(), gridtotext(*w->summaryGrid));
  EXPECT_TRUE(clip->text().startsWith("PC\tEigenvalue\t% variance"));
  w->TabControl1->setCurrentIndex(3);
  bench.processevents();
  clip->clear();
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_FALSE(clip->image().isNull());
}

}  // namespace test_efa
