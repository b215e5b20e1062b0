#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "analyses/multitests/anosimUnit.h"
#include "analyses/multitests/mantelUnit.h"
#include "analyses/multitests/permanovaUnit.h"
#include "analyses/multitests/permpairs.h"
#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_multitests {

struct anosimbench : taskbench<TanosimForm> {
  anosimbench() : taskbench("Multivariate/Tests/One-way ANOSIM") {}
};
struct permanovabench : taskbench<TpermanovaForm> {
  permanovabench() : taskbench("Multivariate/Tests/One-way PERMANOVA") {}
};

// The value after the tab stop on the report line of that label.
QString reportvalue(const QString& report, const QString& label, int tab) {
  const QString start = label + QStringLiteral("<ind x=\"%1\">").arg(tab);
  const qsizetype at = report.indexOf(start);
  if (at < 0) return QStringLiteral("<missing>");
  const qsizetype from = at + start.size();
  return report.mid(from, report.indexOf(QStringLiteral("<br>"), from) - from);
}

QString anosimline(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>");
}
QString permanovaline(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"200\">") + value + QStringLiteral("<br>");
}

const QString pline = QStringLiteral("<b><i>p</i> (same):</b>");

// A permutation p of 9999 permutations below 0.01: c + 1 over 10000.
void expectsmallp(const QString& text) {
  const double p = cellvalue(text);
  EXPECT_LT(p, 0.01) << text.toStdString();
  EXPECT_NEAR(p * 10000, std::round(p * 10000), 1e-6) << text.toStdString();
}

QString groupsheet(const QStringList& groups, const QStringList& values) {
  QString s = QStringLiteral("\t-\t-\tGroup\n\tx\ty\tg");
  for (qsizetype i = 0; i < groups.size(); ++i)
    s += QStringLiteral("\nr%1\t%2\t%3\t%4").arg(i + 1).arg(values[i]).arg((i * 7) % 5).arg(groups[i]);
  return s;
}

// Fixture F2: three groups far apart. R: vegan::anosim(dist(F2), g) (R = 1) and, for the mean
// ranks, mean(rank(dist(F2))[within]) = 5 and [between] = 23; with vegdist(F2, "bray") 5.4444,
// 22.852 and R 0.96708; anosim on each pair's rows gives R = 1.
TEST(anosim, reportspairsandrepeatableseed) {
  anosimbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  setrandomseed(-2);
  TanosimForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "One-way ANOSIM");
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->corrCombo->count(), 25);
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>ANOSIM</b><br><br>")) << report.toStdString();
  EXPECT_TRUE(report.contains(anosimline("<b>Permutation <i>N</i>:</b>", "9999")));
  EXPECT_TRUE(report.contains(anosimline("<b>Mean rank within:</b>", "5")));
  EXPECT_TRUE(report.contains(anosimline("<b>Mean rank between:</b>", "23")));
  EXPECT_TRUE(report.contains(anosimline("<b><i>R</i>:</b>", "1")));
  const QString p = reportvalue(report, pline, 150);
  expectsmallp(p);
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(reportvalue(w->TMSFMXHTMLText1->text(), pline, 150), p);

  // Every pair separates completely; R values are never coloured.
  const Tresultgrid* grid = w->pairGrid;
  ASSERT_EQ(grid->rowcount(), 4);
  EXPECT_EQ(grid->cell(1, 0), "a");
  EXPECT_EQ(grid->cell(0, 3), "c");
  bench.setoption("pairwiseCombo", "R values");
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(grid->cell(c, r), c == r ? "" : "1") << c << r;
      EXPECT_EQ(grid->background(c, r), 0xFFFFFFFFu) << c << r;
    }
  // Three rows a side: 2 of the 20 arrangements of a pair reach R = 1, so a pair's p is near 0.1,
  // and its Bonferroni value is three times it, at most 1.
  bench.setoption("pairwiseCombo", "p-values, uncorrected significance");
  const double p21 = cellvalue(grid->cell(1, 2));
  EXPECT_GT(p21, 0.05);
  bench.setoption("pairwiseCombo", "Bonferroni-corrected p values");
  EXPECT_NEAR(cellvalue(grid->cell(1, 2)), std::min(1.0, 3 * p21), 1e-3);

  bench.setoption("corrCombo", "Bray-Curtis");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString bray = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(reportvalue(bray, "<b>Mean rank within:</b>", 150), "5.444");
  EXPECT_EQ(reportvalue(bray, "<b>Mean rank between:</b>", 150), "22.85");
  EXPECT_EQ(reportvalue(bray, "<b><i>R</i>:</b>", 150), "0.9671");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// "Mixed" asks for its indices for the whole matrix and again for each of the three pairs.
TEST(anosim, mixedasksforeverymatrix) {
  anosimbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TanosimForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("nNumber", "99");
  bench.setoption("corrCombo", "Mixed");
  for (int k = 0; k < 4; ++k)
    bench.messages().queue(
        dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(bench.messages().dialogs.size(), 4u);
  EXPECT_EQ(reportvalue(w->TMSFMXHTMLText1->text(), "<b>Permutation <i>N</i>:</b>", 150), "99");
}

// A user-supplied distance matrix with its group column: the whole matrix and each pair's square
// block give what the Euclidean index gives on F2's rows (the distances written by hypot here).
TEST(anosim, usersupplieddistanceblocksstaysquare) {
  const double f2[9][3] = {{1, 0, 3}, {2, 1, 4}, {1, 2, 2}, {5, 4, 1}, {6, 5, 0},
                           {4, 6, 2}, {2, 7, 7}, {3, 8, 9}, {1, 9, 8}};
  QString s = QStringLiteral("\t-\t-\t-\t-\t-\t-\t-\t-\t-\tGroup\n\tr1\tr2\tr3\tr4\tr5\tr6\tr7\tr8\tr9\tg");
  for (int i = 0; i < 9; ++i) {
    s += QStringLiteral("\nr%1").arg(i + 1);
    for (int j = 0; j < 9; ++j)
      s += QStringLiteral("\t%1").arg(
          std::hypot(f2[i][0] - f2[j][0], f2[i][1] - f2[j][1], f2[i][2] - f2[j][2]), 0, 'g', 17);
    s += QStringLiteral("\t") + QChar(u'a' + i / 3);
  }
  anosimbench bench;
  bench.sheet(s);
  TanosimForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("nNumber", "99");
  bench.setoption("corrCombo", "User-supplied distance");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_EQ(reportvalue(report, "<b>Mean rank within:</b>", 150), "5");
  EXPECT_EQ(reportvalue(report, "<b>Mean rank between:</b>", 150), "23");
  bench.setoption("pairwiseCombo", "R values");
  for (auto [c, r] : {std::pair{1, 2}, {1, 3}, {2, 3}})
    EXPECT_EQ(w->pairGrid->cell(c, r), "1") << c << r;
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The ranks of F2 under Euclidean distances (R: rank(dist(F2))): the 27 pairs between groups hold
// ranks 10..36; within groups a, b and c the ranks are {1.5, 3, 6}, {1.5, 6, 9} and {6, 6, 6}.
TEST(anosim, boxplotofrankswithinandbetween) {
  anosimbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TanosimForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.ylabeltext, "Ranked distance");
  ASSERT_TRUE(g.xlabelstringlist);
  EXPECT_EQ(*g.xlabelstringlist, QStringList({"Between", "Group 1", "Group 2", "Group 3"}));
  EXPECT_EQ(g.M, 4);
  EXPECT_EQ(g.xscalestart, 0);
  EXPECT_EQ(g.xscaleend, 5);
  const auto boxes = objectsof(g, otype::Rec);
  ASSERT_EQ(boxes.size(), 4u);
  for (std::size_t b = 0; b < 4; ++b) {
    EXPECT_DOUBLE_EQ((boxes[b]->x1 + boxes[b]->x2) / 2, static_cast<double>(b) + 1);
    EXPECT_EQ(boxes[b]->Color, 0xFFD2B48Cu);
  }
  // The whisker caps (0.2 wide) stand at each box's smallest and largest rank.
  const double caps[4][2] = {{10, 36}, {1.5, 6}, {1.5, 9}, {6, 6}};
  for (int b = 0; b < 4; ++b) {
    std::vector<double> ys;
    for (const grobject* l : objectsof(g, otype::Line))
      if (std::fabs(l->x1 - (b + 1 - 0.1)) < 1e-9 && std::fabs(l->x2 - (b + 1 + 0.1)) < 1e-9)
        ys.push_back(l->y1);
    ASSERT_EQ(ys.size(), 2u) << b;
    EXPECT_DOUBLE_EQ(std::min(ys[0], ys[1]), caps[b][0]) << b;
    EXPECT_DOUBLE_EQ(std::max(ys[0], ys[1]), caps[b][1]) << b;
  }
  // The options redraw from the kept ranks: nothing is permuted again.
  const QString report = w->TMSFMXHTMLText1->text();
  setrandomseed(-5);
  bench.setoption("outlierCheck", "true");
  bench.setoption("roundingRadio", "true");
  EXPECT_EQ(objectsof(g, otype::Rec).size(), 4u);
  const double after = uniformrandom();
  setrandomseed(-5);
  EXPECT_EQ(after, uniformrandom());
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
}

// R: adonis2(dist(F2) ~ g): SS 174.889 + 16.667, F 31.48; adonis2(dist(F2) ~ subject + g,
// by = "terms"), subjects 1, 2, 3 by position: residual SS 5.778, F 60.54; on each pair's rows
// adonis2 gives F 18.8125 (a-b), 41.875 (a-c), 33.5 (b-c), and with subjects 23.154, 167.5, 67.
TEST(permanova, reportsrepeatedmeasuresandpairs) {
  permanovabench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  setrandomseed(-2);
  TpermanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "One-way PERMANOVA");
  EXPECT_EQ(w->NEdit->text(), "9999");
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>PERMANOVA</b><br><br>"));
  EXPECT_TRUE(report.contains(permanovaline("<b>Total sum of squares:</b>", "191.6")));
  EXPECT_TRUE(report.contains(permanovaline("<b>Within-group sum of squares:</b>", "16.67")));
  EXPECT_TRUE(report.contains(permanovaline("<b><i>F</i>:</b>", "31.48")));
  EXPECT_FALSE(report.contains("Error sum of squares"));
  expectsmallp(reportvalue(report, pline, 200));
  const Tresultgrid* grid = w->pairGrid;
  bench.setoption("pairwiseCombo", "F values");
  const double F[4][4] = {{0}, {0, 0, 18.8125, 41.875}, {0, 18.8125, 0, 33.5}, {0, 41.875, 33.5, 0}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      if (c != r) {
        EXPECT_NEAR(cellvalue(grid->cell(c, r)), F[c][r], 5e-4 * F[c][r]) << c << r;
      }
  EXPECT_EQ(grid->cell(1, 2), "18.81");
  EXPECT_EQ(grid->cell(2, 3), "33.5");

  bench.setoption("repmeasCheck", "true");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString rm = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(rm.contains(permanovaline("<b>Error sum of squares:</b>", "5.778")));
  EXPECT_TRUE(rm.contains(permanovaline("<b><i>F</i>:</b>", "60.54")));
  const double Frm[4][4] = {{0}, {0, 0, 23.15385, 167.5}, {0, 23.15385, 0, 67}, {0, 167.5, 67, 0}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      if (c != r) {
        EXPECT_NEAR(cellvalue(grid->cell(c, r)), Frm[c][r], 5e-4 * Frm[c][r]) << c << r;
      }
  // Within subjects a pair has 2^3 arrangements, so its p is at least about 1/8.
  bench.setoption("pairwiseCombo", "p-values, uncorrected significance");
  EXPECT_GT(cellvalue(grid->cell(1, 2)), 0.1);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The shared grid rules on stored pair values: Holm's step-down flags, Bonferroni capped at 1,
// and pairs never computed left empty in every display.
TEST(permutationpairs, gridchoicesandsequentialbonferroni) {
  struct gridcase {
    const char* name;
    double p21, p31, p32;                   // a negative value: the pair was not computed
    std::vector<std::pair<int, int>> holm;  // the flagged cells (column, row), c > r
    double b21, b31, b32;
  };
  const std::vector<gridcase> cases = {
      // 0.01 < 0.05/3; then 0.03 is not below 0.05/2.
      {"holmstops", 0.01, 0.04, 0.03, {{2, 1}}, 0.03, 0.12, 0.09},
      // Equal p: the first in scan order is taken, (2,1) before (3,1); 0.01 < 0.025, 0.01 < 0.05.
      {"equalp", 0.01, 0.01, 0.5, {{2, 1}, {3, 1}}, 0.03, 0.03, 1.0},
      // An uncomputed pair is never flagged and is empty, even with the others all tiny.
      {"uncomputed", 0.001, -1, 0.001, {{2, 1}, {3, 2}}, 0.003, -1, 0.003},
  };
  for (const gridcase& t : cases) {
    Tpairwise r;
    resetpairs(r, 3);
    if (t.p21 >= 0) storepair(r, 3, 2, 1, t.p21, 2.5);
    if (t.p31 >= 0) storepair(r, 3, 3, 1, t.p31, 3.5);
    if (t.p32 >= 0) storepair(r, 3, 3, 2, t.p32, 4.5);
    marksequential(r, 3);
    Tresultgrid grid;
    for (int item = 0; item < 4; ++item) {
      fillpermutationpairs(grid, {"A", "B", "C"}, item, r);
      EXPECT_EQ(grid.cell(1, 0), "A") << t.name;
      for (int c = 1; c <= 3; ++c)
        for (int row = 1; row <= 3; ++row) {
          if (c == row) continue;
          const int hi = std::max(c, row), lo = std::min(c, row);
          const double p = hi == 2 ? t.p21 : lo == 1 ? t.p31 : t.p32;
          const double b = hi == 2 ? t.b21 : lo == 1 ? t.b31 : t.b32;
          const QString text = grid.cell(c, row);
          const bool shaded = grid.background(c, row) == 0xFFFAEBD7u;
          if (p < 0) {
            EXPECT_EQ(text, "") << t.name << item;
            EXPECT_FALSE(shaded) << t.name << item;
            continue;
          }
          bool flagged = false;
          for (auto [fc, fr] : t.holm)
            flagged = flagged || (fc == hi && fr == lo);
          switch (item) {
          case 0:
            EXPECT_NEAR(cellvalue(text), p, 1e-12) << t.name;
            EXPECT_EQ(shaded, p < 0.05) << t.name;
            break;
          case 1:
            EXPECT_EQ(shaded, flagged) << t.name << " " << c << row;
            break;
          case 2:
            EXPECT_NEAR(cellvalue(text), b, 1e-12) << t.name;
            EXPECT_EQ(shaded, b < 0.05) << t.name;
            break;
          default:
            EXPECT_EQ(text, hi == 2 ? "2.5" : lo == 1 ? "3.5" : "4.5") << t.name;
            EXPECT_FALSE(shaded);
          }
        }
    }
  }
}

// Refused input leaves the window hidden; a refused computation keeps the earlier report.
TEST(multitests, badinput) {
  struct refusal {
    const char* command;
    QString sheet;
    const char* message;
  };
  const QStringList six = {"1", "2", "3", "4", "5", "6"};
  const std::vector<refusal> refused = {
      {"One-way ANOSIM", groupsheet({"a", "a", "?", "b", "b", "b"}, six),
       "Group column can not contain unknown values"},
      {"One-way ANOSIM", groupsheet({"a", "a", "a", "b", "b", "c"}, six),
       "Each group must contain at least two rows"},
      {"One-way ANOSIM", columnsheet({{"x", six}, {"y", six}}), "At least 2 groups required"},
      {"One-way PERMANOVA", groupsheet({"a", "a", "b"}, six), "At least four rows required"},
      {"One-way PERMANOVA", columnsheet({{"x", six}}), "At least two groups required"},
  };
  for (const refusal& r : refused) {
    commandbench<QWidget> bench(QStringLiteral("Multivariate/Tests/") + r.command);
    bench.sheet(r.sheet);
    bench.run();
    QWidget* w = bench.commandwindow();
    EXPECT_TRUE(!w || !w->isVisible()) << r.message;
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message})) << r.command;
  }

  {
    // Identical rows within each group: no within-group variation to compare with.
    permanovabench same;
    same.sheet("\t-\tGroup\n\tx\tg\nr1\t1\ta\nr2\t1\ta\nr3\t5\tb\nr4\t5\tb");
    TpermanovaForm* z = same.run();
    ASSERT_TRUE(z);
    EXPECT_EQ(messagetexts(same.messages()), QStringList({"Zero within-group sum of squares"}));
    EXPECT_FALSE(z->processing);
    EXPECT_EQ(z->TMSFMXHTMLText1->text(), "Computing ...");
  }
  permanovabench bench;
  bench.sheet(
      groupsheet({"a", "a", "a", "b", "b", "b", "c", "c"}, {"1", "2", "3", "4", "6", "8", "9", "12"}));
  TpermanovaForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  bench.setoption("NEdit", "99");
  bench.setoption("corrCombo", "Euclidean");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const QString report = w->TMSFMXHTMLText1->text();
  bench.messages().clear();
  bench.setoption("repmeasCheck", "true");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList({"Repeated measures requires equal N in each group"}));
  EXPECT_FALSE(w->repmeasCheck->isChecked());
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
  bench.messages().clear();
  bench.setoption("NEdit", "abc");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"'abc' is not a valid integer value"}));
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
}

// While the permutations run both windows are busy: the bar and Stop shown, Recompute (which would
// replace the run) and Close (which would stop it) still there; afterwards all is as before.
TEST(multitests, busywhilepermuting) {
  auto watch = [](QWidget* w, QProgressBar* bar, QPushButton* recompute, QPushButton* close, bool& processing,
                  bool& sawbusy) {
    auto* stop = w->findChild<QPushButton*>("stopButton");
    QObject::connect(bar, &QProgressBar::valueChanged, w, [=, &processing, &sawbusy](int percent) {
      if (percent == 0 || sawbusy) return;
      sawbusy = processing && close->isEnabled() && recompute->isEnabled() && bar->isVisible() && stop &&
                stop->isVisible();
    });
  };
  {
    anosimbench bench;
    bench.sheet(datafixture("multitests_f2.txt"));
    setrandomseed(-2);
    TanosimForm* w = bench.run();
    ASSERT_TRUE(w);
    bool sawbusy = false;
    watch(w, w->TMSFMXProgressBar1, w->recomputeButton, w->bottomPanel->closeButton, w->processing, sawbusy);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(sawbusy);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton*>("stopButton")->isVisible());
  }
  {
    permanovabench bench;
    bench.sheet(datafixture("multitests_f2.txt"));
    TpermanovaForm* w = bench.run();
    ASSERT_TRUE(w);
    bool sawbusy = false;
    watch(w, w->TMSFMXProgressBar1, w->recomputeButton, w->bottomPanel->closeButton, w->processing, sawbusy);
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(sawbusy);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton*>("stopButton")->isVisible());
  }
}

namespace {

struct mantelbench : taskbench<TmantelForm> {
  mantelbench() : taskbench("Multivariate/Tests/Mantel test") {}
};

// Fixture F7: block 1 the points (0,0) (1,0) (0,2) (3,3), block 2 the values 1, 2, 4, 9 with its
// second column empty; extra rows after them form a third block.
QString f7(const QStringList& extra = {}, const QString& block1 = "0,0;1,0;0,2;3,3") {
  QString s = QStringLiteral("\t-\t-\tGroup\n\tx\ty\tg");
  int r = 0;
  for (const QString& p : block1.split(';'))
    s += QStringLiteral("\nr%1\t%2\t%3\t1").arg(++r).arg(p.section(',', 0, 0), p.section(',', 1, 1));
  for (const char* v : {"1", "2", "4", "9"})
    s += QStringLiteral("\nr%1\t%2\t\t2").arg(++r).arg(QLatin1String(v));
  for (const QString& v : extra)
    s += QStringLiteral("\nr%1\t%2\t\t3").arg(++r).arg(v);
  return s;
}

}  // namespace

// R: vegan::mantel(dist(b1), dist(b2))$statistic = 0.96740; with the third block 2, 5, 1, 7
// vegan::mantel.partial(dist(b1), dist(b2), dist(b3))$statistic = 0.97514.
TEST(mantel, correlationpartialandpermutationp) {
  {
    mantelbench bench;
    bench.sheet(f7());
    TmantelForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Mantel test");
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), "");
    EXPECT_EQ(w->corrCombo1->count(), 26);
    EXPECT_EQ(w->corrCombo3->count(), 25);
    EXPECT_FALSE(w->corrCombo3->isEnabled());
    EXPECT_EQ(w->N2, 1);
    bench.setoption("NEdit", "999");
    EXPECT_TRUE(bench.click("recomputeButton"));
    const QString report = w->TMSFMXHTMLText1->text();
    EXPECT_TRUE(report.startsWith("<b>Mantel test</b><br><br>"));
    EXPECT_TRUE(report.contains(permanovaline("<b>Permutation <i>N</i>:</b>", "999")));
    EXPECT_TRUE(report.contains(permanovaline("<b>Correlation <i>R</i>:</b>", "0.9674")));
    const double p = cellvalue(reportvalue(report, "<b><i>p</i> (uncorr; onetailed):</b>", 200));
    // Of the 24 orders of four objects only the observed one and few others reach R.
    EXPECT_GE(p, 1.0 / 1000);
    EXPECT_LE(p, 1.0);
    EXPECT_LT(p, 0.5);
    EXPECT_NEAR(p * 1000, std::round(p * 1000), 1e-6);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
  {
    mantelbench bench;
    bench.sheet(f7({"2", "5", "1", "7"}));
    TmantelForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->corrCombo3->isEnabled());
    EXPECT_TRUE(w->Label2->isEnabled());
    bench.setoption("NEdit", "99");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(
        w->TMSFMXHTMLText1->text().contains(permanovaline("<b>Partial correlation <i>R</i>:</b>", "0.9751")));
  }
  {
    // Identical blocks under one index: R = 1 exactly, reached only by the orders that restore it.
    mantelbench bench;
    bench.sheet(f7({}, "1,0;2,0;4,0;9,0"));
    TmantelForm* w = bench.run();
    ASSERT_TRUE(w);
    bench.setoption("NEdit", "999");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(w->TMSFMXHTMLText1->text().contains(permanovaline("<b>Correlation <i>R</i>:</b>", "1")));
  }
}

TEST(mantel, badinputandfailedmatrices) {
  struct refusal {
    QString sheet;
    const char* message;
  };
  const std::vector<refusal> refused = {
      {QStringLiteral("\t-\tGroup\n\tx\tg\na\t1\t1\nb\t2\t1\nc\t3\t1\nd\t4\t2\ne\t5\t2"),
       "At least 6 rows required"},
      {QStringLiteral(
           "\t-\tGroup\tGroup\n\tx\tg\th\na\t1\t1\t1\nb\t2\t1\t1\nc\t3\t1\t1\nd\t4\t2\t2\ne\t5\t2\t2"
           "\nf\t6\t2\t2"),
       "One group column required"},
      {QStringLiteral("\t-\tGroup\n\tx\tg\na\t1\t1\nb\t2\t1\nc\t3\t1\nd\t4\t1\ne\t5\t2\nf\t6\t2\ng\t7\t2"),
       "The groups must have equal numbers of rows"},
  };
  for (const refusal& r : refused) {
    mantelbench bench;
    bench.sheet(r.sheet);
    TmantelForm* w = bench.run();
    EXPECT_TRUE(!w || !w->isVisible()) << r.message;
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message}));
  }
  // The four corners of a regular tetrahedron are all sqrt 2 apart: no spread to standardize.
  mantelbench bench;
  bench.sheet(
      "\t-\t-\t-\tGroup\n\tx\ty\tz\tg\na\t1\t0\t0\t1\nb\t0\t1\t0\t1\nc\t0\t0\t1\t1\nd\t1\t1\t1\t1"
      "\ne\t1\t\t\t2\nf\t2\t\t\t2\ng\t4\t\t\t2\nh\t9\t\t\t2");
  TmantelForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("NEdit", "abc");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"'abc' is not a valid integer value"}));
  bench.messages().clear();
  bench.setoption("NEdit", "99");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"Error computing matrix 1"}));
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), "");
}

}  // namespace test_multitests
