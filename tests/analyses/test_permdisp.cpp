#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "analyses/multitests/permdispUnit.h"
#include "app/bottompanel.h"
#include "app/numberbox.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphprefUnit.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_permdisp {

struct permdispbench : taskbench<TpermdispForm> {
  permdispbench() : taskbench("Multivariate/Tests/Multivariate dispersion") {}
};

QString at(int x, const QString& value) { return QStringLiteral("<ind x=\"%1\">").arg(x) + value; }

// The p after the 450-pixel tab stop of the between-groups line.
QString overallp(const QString& report) {
  const QString start = QStringLiteral("<ind x=\"450\">");
  const qsizetype from = report.indexOf(start, report.indexOf("<b>Between groups:</b>")) + start.size();
  return report.mid(from, report.indexOf("<br>", from) - from);
}

// One column x of rows in groups g.
QString onecolumn(const QStringList& x, const QStringList& g) {
  QString s = QStringLiteral("\t-\tGroup\n\tx\tg");
  for (qsizetype i = 0; i < x.size(); ++i)
    s += QStringLiteral("\nr%1\t%2\t%3").arg(i + 1).arg(x[i], g[i]);
  return s;
}

// F2 of the one-way tests, Euclidean (R: vegan::betadisper(dist(F2), g, type = "centroid",
// bias.adjust = FALSE), anova(bd), and anova(lm(z ~ g)) on each pair's distances for the F values).
TEST(permdisp, distancestocentroidsandpairs) {
  permdispbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  setrandomseed(-2);
  TpermdispForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Multivariate dispersion");
  EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(w->nNumber->value(), 9999);
  const double z[] = {1.054093, 1.201850, 1.452966, 1.000000, 1.414214,
                      1.732051, 1.414214, 1.414214, 1.414214};
  ASSERT_EQ(w->z.length(), 10);
  for (int i = 1; i <= 9; ++i)
    EXPECT_NEAR(w->z[i], z[i - 1], 1e-6) << i;
  const QString report = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(report.startsWith("<b>Test for equal multivariate dispersions</b><br><br><b>" +
                                at(120, "Sum of sqrs") + at(210, "df") + at(250, "Mean square") +
                                at(350, "<i>F</i>") + at(450, "<i>p</i> (same)") + "</b><br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Between groups:</b>" + at(120, "0.0539375") + at(210, "2") +
                              at(250, "0.0269687") + at(350, "0.4612") + at(450, "")))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Within groups:</b>" + at(120, "0.350828") + at(210, "6") +
                              at(250, "0.0584713") + "<br>"));
  EXPECT_TRUE(report.endsWith("<b>Total:</b>" + at(120, "0.404765") + at(210, "8") + "<br><br>"));
  // permutest gives 0.65 or so for this F; the count is whole.
  const double p = cellvalue(overallp(report));
  EXPECT_GT(p, 0.3);
  EXPECT_NEAR(p * 10000, std::round(p * 10000), 1e-6);

  const Tresultgrid* grid = w->pairGrid;
  ASSERT_EQ(grid->rowcount(), 4);
  EXPECT_EQ(grid->cell(0, 2), "b");
  bench.setoption("pairwiseCombo", "F values");
  EXPECT_EQ(grid->cell(1, 2), "0.3635");
  EXPECT_EQ(grid->cell(2, 1), "0.3635");
  EXPECT_EQ(grid->cell(1, 3), "2.335");
  EXPECT_EQ(grid->cell(3, 2), "0.02298");
  bench.setoption("pairwiseCombo", "p-values, uncorrected significance");
  for (auto [c, r] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
    const double pp = cellvalue(grid->cell(c, r));
    EXPECT_NEAR(pp * 10000, std::round(pp * 10000), 1e-6) << c << r;
  }
  // The same seed gives the same permutations.
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// One column in four groups: a 0, 1, 5 (z 2, 1, 3), b 10, 12 (z 1, 1), c 20 and d 30 (z 0). By
// hand: a-b SSB 3(0.4)^2 + 2(0.6)^2 = 1.2 over SSW 2/3, F 1.8; a-c and a-d SSB 3 over 2/2, F 3.
// b-c, b-d and c-d have no spread within: p 1 and no F.
TEST(permdisp, pairswithoutspreadwithin) {
  permdispbench bench;
  bench.sheet(onecolumn({"0", "1", "5", "10", "12", "20", "30"}, {"a", "a", "a", "b", "b", "c", "d"}));
  TpermdispForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("nNumber", "99");
  EXPECT_TRUE(bench.click("recomputeButton"));
  const Tresultgrid* grid = w->pairGrid;
  bench.setoption("pairwiseCombo", "F values");
  EXPECT_EQ(grid->cell(1, 2), "1.8");
  EXPECT_EQ(grid->cell(1, 3), "3");
  EXPECT_EQ(grid->cell(1, 4), "3");
  for (auto [c, r] : {std::pair{2, 3}, {2, 4}, {3, 4}})
    EXPECT_EQ(grid->cell(c, r), "") << c << r;
  bench.setoption("pairwiseCombo", "p-values, uncorrected significance");
  for (auto [c, r] : {std::pair{2, 3}, {2, 4}, {3, 4}})
    EXPECT_EQ(grid->cell(c, r), "1") << c << r;
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

TEST(permdisp, badinputandedges) {
  struct refusal {
    QString sheet;
    const char* message;
  };
  const std::vector<refusal> refused = {
      {onecolumn({"1", "2", "3", "4", "5"}, {"a", "a", "a", "b", "b"}), "At least 6 rows required"},
      {onecolumn({"1", "2", "3", "4", "5", "6"}, {"a", "a", "a", "a", "a", "a"}),
       "At least two groups required"},
      {onecolumn({"1", "2", "3", "4", "5", "6"}, {"a", "a", "?", "b", "b", "b"}),
       "Group column can not contain unknown values"},
  };
  for (const refusal& r : refused) {
    permdispbench bench;
    bench.sheet(r.sheet);
    TpermdispForm* w = bench.run();
    EXPECT_TRUE(!w || !w->isVisible()) << r.message;
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({r.message}));
  }
  {
    // Identical rows: no axis, every distance 0, and no grid or plot.
    permdispbench bench;
    bench.sheet(onecolumn({"3", "3", "3", "3", "3", "3"}, {"a", "a", "a", "b", "b", "b"}));
    TpermdispForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), "Zero within-group variance, test failed");
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(w->pairGrid->rowcount(), 0);
    EXPECT_FALSE(w->processing);
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    // Each group of one row: no within-group degrees of freedom.
    bench.sheet(onecolumn({"1", "2", "4", "8", "16", "32"}, {"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(bench.run(), w);
    EXPECT_EQ(w->TMSFMXHTMLText1->text(), "Zero within-group variance, test failed");
  }
  permdispbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TpermdispForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("nNumber", "0");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(overallp(w->TMSFMXHTMLText1->text()), "1");
  for (const char* item : {"p-values, uncorrected significance", "Bonferroni-corrected p values"}) {
    bench.setoption("pairwiseCombo", item);
    for (auto [c, r] : {std::pair{1, 2}, {1, 3}, {2, 3}})
      EXPECT_EQ(w->pairGrid->cell(c, r), "1") << item;
  }
  // A failed index keeps everything as it was.
  const QString report = w->TMSFMXHTMLText1->text();
  bench.setoption("corrCombo", "Jukes-Cantor");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList({"Undefined Jukes-Cantor distance (p>0.75)", "Error in distance computation"}));
  EXPECT_EQ(w->TMSFMXHTMLText1->text(), report);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_FALSE(w->processing);
}

// The box plot: one box per group at 1, 2, 3 in the palette of the graph's scheme, labelled with
// the group names, redrawn in a new scheme from the graph settings.
TEST(permdisp, boxplotpergroup) {
  permdispbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TpermdispForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  EXPECT_EQ(g.ylabeltext, "Dist. to centroid");
  ASSERT_TRUE(g.xlabelstringlist);
  EXPECT_EQ(*g.xlabelstringlist, QStringList({"a", "b", "c"}));
  EXPECT_EQ(g.M, 3);
  EXPECT_EQ(g.xscalestart, 0);
  EXPECT_EQ(g.xscaleend, 4);
  TarrayCol pastels, primaries;
  makepalette(pastels, 3, palettepastels);
  makepalette(primaries, 3, paletteprimaries);
  auto boxes = objectsof(g, otype::Rec);
  ASSERT_EQ(boxes.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_NEAR((boxes[b]->x1 + boxes[b]->x2) / 2, static_cast<double>(b) + 1, 1e-12);
    EXPECT_NEAR(std::fabs(boxes[b]->x2 - boxes[b]->x1), 0.1, 1e-12);
    EXPECT_EQ(boxes[b]->Color, pastels[static_cast<std::ptrdiff_t>(b)]);
  }
  // Group c's three distances are all sqrt 2: its box has no height. Group a's lies within its
  // smallest and largest distance.
  EXPECT_NEAR(boxes[2]->y1, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(boxes[2]->y2, std::sqrt(2.0), 1e-9);
  EXPECT_GE(std::min(boxes[0]->y1, boxes[0]->y2), 1.054 - 1e-3);
  EXPECT_LE(std::max(boxes[0]->y1, boxes[0]->y2), 1.453 + 1e-3);

  ASSERT_TRUE(bench.click("graphsetButton"));
  auto* pref = qobject_cast<TgraphprefForm*>(w->grc->prefForm.data());
  ASSERT_TRUE(pref);
  pref->schemeCombo->setCurrentIndex(paletteprimaries);
  boxes = objectsof(*w->grc, otype::Rec);
  ASSERT_EQ(boxes.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b)
    EXPECT_EQ(boxes[b]->Color, primaries[static_cast<std::ptrdiff_t>(b)]);
}

// While it computes (a background task) the window is busy with its bar and Stop shown at each
// step of the bar, which only moves forward; afterwards it is free again. Recompute stays usable
// (a new run replaces the old) and closing stops the run.
TEST(permdisp, busywhilecomputing) {
  permdispbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TpermdispForm* w = bench.run();
  ASSERT_TRUE(w);
  std::vector<int> marks;
  bool busy = true;
  QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int percent) {
    marks.push_back(percent);
    if (percent == 0) return;
    busy = busy && w->processing && w->TMSFMXProgressBar1->isVisible() &&
           w->findChild<QPushButton*>("stopButton")->isVisible();
  });
  EXPECT_TRUE(bench.click("recomputeButton"));
  ASSERT_GE(marks.size(), 3u);
  EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
  EXPECT_GT(marks.back(), 50);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
}

}  // namespace test_permdisp
