// The "Pie chart" window: one pie per column, the slices of a row in one colour in every pie.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <cmath>

#include "analyses/plot/piechartUnit.h"
#include "app/bottompanel.h"
#include "graph/graphbox.h"
#include "graph/grpalette.h"
#include "pointplottesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_piechart {

const QString piecommand = "Plot/Pie chart";
using piebench = commandbench<TpiechartForm>;
constexpr Talphacolor black = 0xFF000000;
// 15 / sqrt(2), 105 / sqrt(2) and 120 / sqrt(2): offsets and label points on the diagonals.
constexpr double d15 = 10.606601717798213, d105 = 74.24621202458749, d120 = 84.8528137423857;

// Rows r1, r2, r3 with the column n = 1, 1, 2: slices of 90, 90 and 180 degrees.
const char* onecolumn = "\t\t\t-\n\t\t\tn\nBlack\tDot\tr1\t1\nBlack\tDot\tr2\t1\nBlack\tDot\tr3\t2";

TarrayCol palette(const TpiechartForm* w, int n) {
  TarrayCol p;
  makepalette(p, n, w->grc->discretecolorscheme);
  return p;
}

void expectcentres(const TpiechartForm* w, const std::vector<std::pair<double, double>>& centres,
                   const char* what) {
  const auto sectors = objectsof(*w->grc, otype::Sector);
  ASSERT_EQ(sectors.size(), centres.size()) << what;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    EXPECT_NEAR(sectors[i]->x1r, centres[i].first, 1e-9) << what << " sector " << i;
    EXPECT_NEAR(sectors[i]->y1r, centres[i].second, 1e-9) << what << " sector " << i;
  }
}

TEST(piechart, slicesclockwisefromthetop) {
  piebench bench(piecommand);
  bench.fill(onecolumn, 1, 1);
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Pie chart");
  EXPECT_TRUE(bench.messages().messages.empty());
  const auto sectors = objectsof(*w->grc, otype::Sector);
  ASSERT_EQ(sectors.size(), 3u);
  const double angles[3][2] = {{0, 90}, {-90, 0}, {-270, -90}};
  const TarrayCol p = palette(w, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sectors[i]->a1, angles[i][0], 1e-12) << i;
    EXPECT_NEAR(sectors[i]->a2, angles[i][1], 1e-12) << i;
    EXPECT_EQ(sectors[i]->r, 100) << i;
    EXPECT_EQ(std::make_pair(sectors[i]->x1r, sectors[i]->y1r), std::make_pair(0., 0.)) << i;
    EXPECT_EQ(sectors[i]->Color, p.at(i)) << i;
    EXPECT_EQ(sectors[i]->tag, 1) << i;
  }
  // One column: no name above the pie and no value labels on the slices.
  EXPECT_TRUE(objectsof(*w->grc, otype::TxtCenter).empty());
  EXPECT_TRUE(objectsof(*w->grc, otype::Txt).empty());
  EXPECT_FALSE(w->grc->axes);
  EXPECT_FALSE(w->grc->frame);
  EXPECT_EQ(std::make_pair(w->grc->xscalestart, w->grc->xscaleend), std::make_pair(-180., 180.));
  EXPECT_EQ(std::make_pair(w->grc->yscalestart, w->grc->yscaleend), std::make_pair(-180., 180.));
  EXPECT_TRUE(w->grc->legend);
  ASSERT_TRUE(w->grc->legendstringlist);
  EXPECT_EQ(*w->grc->legendstringlist, QStringList({"r1", "r2", "r3"}));
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(w->grc->legendcolors.at(r), p.at(r - 1)) << r;
  bench.setoption("legendCheck", "false");
  EXPECT_FALSE(w->grc->legend);

  QStringList items;
  for (int i = 0; i < w->explodeCombo->count(); ++i)
    items << w->explodeCombo->itemText(i);
  EXPECT_EQ(items, QStringList({"None", "r1", "r2", "r3"}));
  EXPECT_EQ(w->explodeCombo->currentText(), "None");

  // Pulled out 15 units along the middle angle: 315 degrees for r2, 45 for r1, 180 for r3.
  bench.setoption("explodeCombo", "r2");
  expectcentres(w, {{0, 0}, {d15, -d15}, {0, 0}}, "explode r2");
  bench.setoption("explodeCombo", "None");
  bench.setoption("explodeCheck", "true");
  expectcentres(w, {{d15, d15}, {d15, -d15}, {-15, 0}}, "explode all");

  // The hole stays in the middle of the exploded pie.
  bench.setoption("doughCheck", "true");
  const auto holes = objectsof(*w->grc, otype::Bubble);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(std::make_tuple(holes[0]->x1, holes[0]->y1, holes[0]->r), std::make_tuple(0., 0., 50.));
  EXPECT_EQ(holes[0]->fillColor, 0xFFFFFFFFu);
  EXPECT_EQ(holes[0]->Color, black);
  EXPECT_TRUE(holes[0]->transparent);
  EXPECT_FALSE(holes[0]->colormapped);
}

// A negative value takes no part: r1 = 1 and r3 = 3 share the pie as 90 and 270 degrees, and r3 keeps
// its own colour.
TEST(piechart, negativevaluestakenopart) {
  piebench bench(piecommand);
  bench.fill("\t\t\t-\n\t\t\tn\nBlack\tDot\tr1\t1\nBlack\tDot\tr2\t-2\nBlack\tDot\tr3\t3", 1, 1);
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  const auto sectors = objectsof(*w->grc, otype::Sector);
  ASSERT_EQ(sectors.size(), 2u);
  EXPECT_NEAR(sectors[0]->a1, 0, 1e-12);
  EXPECT_NEAR(sectors[0]->a2, 90, 1e-12);
  EXPECT_NEAR(sectors[1]->a1, -270, 1e-12);
  EXPECT_NEAR(sectors[1]->a2, 0, 1e-12);
  EXPECT_EQ(sectors[1]->Color, palette(w, 3).at(2));
}

TEST(piechart, rowlabelsandleaderlines) {
  piebench bench(piecommand);
  bench.fill(onecolumn, 1, 1);
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("rowlabelsCheck", "true");
  // Right of the pie the text starts at the label point, left of it the text ends there.
  const auto right = objectsof(*w->grc, otype::Txt);
  const auto left = objectsof(*w->grc, otype::TxtRight);
  ASSERT_EQ(right.size(), 2u);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(right[0]->text, " r1");
  EXPECT_NEAR(right[0]->x1r, d120, 1e-9);
  EXPECT_NEAR(right[0]->y1r, d120, 1e-9);
  EXPECT_EQ(right[1]->text, " r2");
  EXPECT_NEAR(right[1]->y1r, -d120, 1e-9);
  EXPECT_EQ(left[0]->text, "r3  ");
  EXPECT_NEAR(left[0]->x1r, -120, 1e-9);
  EXPECT_NEAR(left[0]->y1r, 0, 1e-9);
  for (const grobject* t : {right[0], right[1], left[0]}) {
    EXPECT_EQ(t->Color, black);
    EXPECT_TRUE(t->visible);
  }
  const auto lines = objectsof(*w->grc, otype::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0]->x1, d105, 1e-9);
  EXPECT_NEAR(lines[0]->y1, d105, 1e-9);
  EXPECT_NEAR(lines[0]->x2, d120, 1e-9);
  EXPECT_NEAR(lines[2]->x1, -105, 1e-9);
  EXPECT_NEAR(lines[2]->x2, -120, 1e-9);
  for (const grobject* l : lines)
    EXPECT_EQ(l->Color, black);
  // A pulled-out slice takes its label and leader along.
  bench.setoption("explodeCombo", "r3");
  EXPECT_NEAR(objectsof(*w->grc, otype::TxtRight)[0]->x1r, -135, 1e-9);
  EXPECT_NEAR(objectsof(*w->grc, otype::Line)[2]->x1, -120, 1e-9);
}

TEST(piechart, fivepiesatmost) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int j = 1; j <= 6; ++j)
    columns.push_back({QString("c%1").arg(j), {"1", "2"}});
  {
    piebench bench(piecommand);
    bench.sheet(columnsheet(columns));
    TpiechartForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Max 5 columns"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
  columns.pop_back();
  piebench bench(piecommand);
  bench.sheet(columnsheet(columns));
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const auto names = objectsof(*w->grc, otype::TxtCenter);
  ASSERT_EQ(names.size(), 5u);
  const auto sectors = objectsof(*w->grc, otype::Sector);
  ASSERT_EQ(sectors.size(), 10u);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(names[c]->text, QString("c%1").arg(c + 1));
    EXPECT_EQ(std::make_pair(names[c]->x1r, names[c]->y1r), std::make_pair(400. * c, 165.));
    EXPECT_EQ(sectors[2 * c]->x1r, 400. * c);
    EXPECT_EQ(sectors[2 * c + 1]->x1r, 400. * c);
  }
  EXPECT_EQ(std::make_pair(w->grc->xscalestart, w->grc->xscaleend), std::make_pair(-180., 1780.));
  // The pies stay round: the graph's height follows its width.
  w->resize(800, 500);
  bench.processevents();
  EXPECT_EQ(w->PaintBox1->height(), w->PaintBox1->width() * 360 / 1960 + 115);
}

// A missing value leaves no slice; the rows after it keep their colours, also in a column that
// starts below the block's first row.
TEST(piechart, rowskeeptheircolours) {
  piebench bench(piecommand);
  bench.fill(
      "\t\t\t-\t-\t-\n\t\t\ta\tb\tc\nBlack\tDot\tr1\t1\t\t\nBlack\tDot\tr2\t\t1\t1\nBlack\tDot\tr3\t2\t3\t0",
      1, 1);
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  const TarrayCol p = palette(w, 3);
  const auto sectors = objectsof(*w->grc, otype::Sector);
  // a: r1 and r3; b: r2 and r3; c sums to more than 0 with a slice of 0 degrees for r3.
  ASSERT_EQ(sectors.size(), 6u);
  const Talphacolor colours[] = {p.at(0), p.at(2), p.at(1), p.at(2), p.at(1), p.at(2)};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(sectors[i]->Color, colours[i]) << i;
  EXPECT_NEAR(sectors[0]->a1, -30, 1e-12);  // 1 of 3: 120 degrees from the top
  EXPECT_NEAR(sectors[2]->a1, 0, 1e-12);    // 1 of 4: 90 degrees
  // Exploding r2 pulls its slice out of every pie it has one in.
  bench.setoption("explodeCombo", "r2");
  EXPECT_EQ(objectsof(*w->grc, otype::Sector)[0]->x1r, 0);
  EXPECT_NE(objectsof(*w->grc, otype::Sector)[2]->x1r, 400);
  EXPECT_NEAR(objectsof(*w->grc, otype::Sector)[4]->y1r, -15, 1e-12);
}

TEST(piechart, refusals) {
  {
    // Only a Group column: nothing to draw.
    piebench bench(piecommand);
    bench.fill("\t\t\tGroup\n\t\t\tg\nBlack\tDot\tr1\ta\nBlack\tDot\tr2\tb", 1, 1);
    TpiechartForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: No data selected"});
    EXPECT_FALSE(w->isVisible());
  }
  // A column whose shares sum to 0 draws only its name (a negative value is no share).
  piebench bench(piecommand);
  bench.sheet(columnsheet({{"a", {"0", "-1"}}, {"b", {"1", "1"}}}));
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(objectsof(*w->grc, otype::TxtCenter).size(), 2u);
  const auto sectors = objectsof(*w->grc, otype::Sector);
  ASSERT_EQ(sectors.size(), 2u);
  EXPECT_EQ(sectors[0]->x1r, 400);
}

TEST(piechart, buttonsbesidethegraph) {
  piebench bench(piecommand);
  bench.fill(onecolumn, 1, 1);
  TpiechartForm* w = bench.run();
  ASSERT_TRUE(w);
  for (QPushButton* b : {w->graphsetButton, w->bottomPanel->copyButton, w->bottomPanel->printButton,
                         w->bottomPanel->closeButton}) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parentWidget(), w->explodeCombo->parentWidget());
  }
  EXPECT_TRUE(w->bottomPanel->helpButton);  // every graph window has its page
  EXPECT_FALSE(w->bottomPanel->isVisible());
}

}  // namespace test_piechart
