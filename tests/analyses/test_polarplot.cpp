// The "Polar plot" window: (angle, radius) pairs over the window's own polar grid.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <cmath>
#include <numbers>

#include "analyses/plot/polarplotUnit.h"
#include "graph/graphbox.h"
#include "graph/grpalette.h"
#include "pointplottesting.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_polarplot {

const QString polarcommand = "Plot/Polar plot";
using polarbench = commandbench<TpolarplotForm>;
// The top byte is alpha, so both colours are fully opaque. Colour and tag together tell the grid
// from the data below, since lines belonging to points carry tag 1.
constexpr Talphacolor grey = 0xFFD3D3D3;
constexpr Talphacolor black = 0xFF000000;

// Points come back in drawing order and expectpoints compares them by index, so the expected list
// has to follow the rows of the sheet.
std::vector<std::pair<double, double>> pointsof(const grcontext& g) {
  std::vector<std::pair<double, double>> v;
  for (const grobject* o : symbolsof(g))
    v.emplace_back(o->x1, o->y1);
  return v;
}

void expectpoints(const grcontext& g, const std::vector<std::pair<double, double>>& expected,
                  const char* what) {
  const auto got = pointsof(g);
  // The size check keeps both lists in range for the loop. A failing ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, expected[i].first, 1e-12) << what << " point " << i;
    EXPECT_NEAR(got[i].second, expected[i].second, 1e-12) << what << " point " << i;
  }
}

// The grid: grey circles (by radius), grey lines, and the black texts of one kind with their anchors.
std::vector<double> circles(const grcontext& g) {
  // Each ellipse is checked while its radius is collected: centred on the origin, with equal x2
  // and y2, so x2 alone serves as the radius. Drawing order is kept, and callers compare it
  // exactly.
  std::vector<double> r;
  for (const grobject* o : objectsof(g, otype::Ellipse)) {
    EXPECT_EQ(o->Color, grey);
    EXPECT_EQ(o->tag, 0);
    EXPECT_EQ(o->x1, 0);
    EXPECT_EQ(o->y1, 0);
    EXPECT_EQ(o->x2, o->y2);
    EXPECT_TRUE(o->transparent);
    EXPECT_FALSE(o->force_nofill);
    r.push_back(o->x2);
  }
  return r;
}

// The result points into the graph's own objects. A new plot throws those away, so fetch the lines
// again after an option changes the drawing.
std::vector<const grobject*> greylines(const grcontext& g) {
  std::vector<const grobject*> v;
  for (const grobject* o : objectsof(g, otype::Line))
    if (o->Color == grey && o->tag == 0) v.push_back(o);
  return v;
}

struct Tlabel {
  QString text;
  double x, y;
};

// The kind separates the two sets of labels: TxtCenter for the angles around the rim, Txt for the
// radius values. Text and anchor are copied, so the result outlives a redraw.
std::vector<Tlabel> blacktexts(const grcontext& g, otype kind) {
  std::vector<Tlabel> v;
  for (const grobject* o : objectsof(g, kind))
    if (o->Color == black) {
      EXPECT_EQ(o->tag, 2);
      EXPECT_TRUE(o->visible);
      v.push_back({o->text, o->x1r, o->y1r});
    }
  return v;
}

// The label is looked up by its text, so drawing order does not matter. Only the first match is
// checked, and a text that is not found counts as a failure.
void expectlabel(const std::vector<Tlabel>& labels, const QString& text, double x, double y) {
  for (const Tlabel& l : labels)
    if (l.text == text) {
      EXPECT_NEAR(l.x, x, 1e-9) << text.toStdString();
      EXPECT_NEAR(l.y, y, 1e-9) << text.toStdString();
      return;
    }
  ADD_FAILURE() << "no label " << text.toStdString();
}

TEST(polarplot, anglesandradii) {
  polarbench bench(polarcommand);
  bench.sheet(columnsheet({{"angle", {"0", "90"}}, {"radius", {"1", "2"}}}));
  TpolarplotForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Polar plot");
  EXPECT_TRUE(bench.messages().messages.empty());
  const grcontext& g = *w->grc;
  EXPECT_FALSE(g.axes);
  EXPECT_FALSE(g.frame);
  EXPECT_TRUE(g.polargrid);
  EXPECT_EQ(g.xlabeltext, "angle");
  EXPECT_FALSE(g.legend);
  // Counter-clockwise from the right, or clockwise from the top.
  expectpoints(g, {{1, 0}, {0, 2}}, "standard");
  bench.setoption("geoCheck", "true");
  // Geographic places a point at (r sin a, r cos a): angle 0 with radius 1 goes up to (0, 1), and
  // angle 90 with radius 2 goes right to (2, 0).
  expectpoints(g, {{0, 1}, {2, 0}}, "geographic");
  // The scale runs to 1.25 times the largest radius on either side of the centre: 1.25 * 2 = 2.5.
  EXPECT_EQ(g.xscalestart, -2.5);
  EXPECT_EQ(g.yscaleend, 2.5);

  // R is the largest radius by its size; a negative radius lies opposite its angle.
  bench.setoption("geoCheck", "false");
  // Geographic is switched off first, otherwise these points would lie on the vertical axis.
  // Taking the signed maximum 3 as R would give a scale of 3.75; the size of -5 gives 1.25 * 5 =
  // 6.25.
  bench.sheet(columnsheet({{"angle", {"0", "0"}}, {"radius", {"3", "-5"}}}));
  w = bench.run();
  ASSERT_TRUE(w);
  expectpoints(*w->grc, {{3, 0}, {-5, 0}}, "negative radius");
  EXPECT_EQ(w->grc->xscalestart, -6.25);
  EXPECT_EQ(w->grc->xscaleend, 6.25);
  EXPECT_EQ(w->grc->yscalestart, -6.25);
  EXPECT_EQ(w->grc->yscaleend, 6.25);
}

TEST(polarplot, grids) {
  polarbench bench(polarcommand);
  // R is 8, so the numbers below follow from it: circles every R / 4 = 2, and angle labels at 1.1
  // * 8 = 8.8.
  bench.sheet(columnsheet({{"angle", {"0", "45"}}, {"radius", {"8", "4"}}}));
  TpolarplotForm* w = bench.run();
  ASSERT_TRUE(w);
  const grcontext& g = *w->grc;
  const double pi = std::numbers::pi;

  // "Fine": four circles, twelve rays, labels every 30 degrees at 1.1 R.
  EXPECT_EQ(circles(g), (std::vector<double>{2, 4, 6, 8}));
  const auto rays = greylines(g);
  ASSERT_EQ(rays.size(), 12u);
  // Rays are 30 degrees apart starting at angle 0, so index 2 is the one at 60 degrees, ending
  // near (4, 6.93).
  EXPECT_NEAR(rays[2]->x2, 8 * std::cos(pi / 3), 1e-12);
  EXPECT_NEAR(rays[2]->y2, 8 * std::sin(pi / 3), 1e-12);
  auto labels = blacktexts(g, otype::TxtCenter);
  ASSERT_EQ(labels.size(), 12u);
  for (int j = 0; j < 12; ++j) {
    EXPECT_EQ(labels[j].text, QString::number(30 * j));
    EXPECT_NEAR(labels[j].x, 8.8 * std::cos(j * pi / 6), 1e-9);
    EXPECT_NEAR(labels[j].y, 8.8 * std::sin(j * pi / 6), 1e-9);
  }
  EXPECT_TRUE(blacktexts(g, otype::Txt).empty());
  bench.setoption("radvalsCheck", "true");
  // The radius values appear only once their option is on, and stand on the upward axis at the
  // height of their circle: 2, 4, 6 and 8.
  const auto values = blacktexts(g, otype::Txt);
  ASSERT_EQ(values.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(values[j].text, QString::number(2 * (j + 1)));
    EXPECT_EQ(values[j].x, 0);
    EXPECT_EQ(values[j].y, 2 * (j + 1));
  }

  // Moving to "Coarse" draws once: the button that loses its check does not.
  bool drawnbeforecoarse = false;
  // A mark of the test's own, which only a new plot throws away.
  auto mark = std::make_unique<grobject>();
  mark->otyp = otype::Bbitmap;
  mark->text = "mark";
  w->grc->grobjects.push_back(std::move(mark));
  // The mark is searched for by type and text, not through a kept pointer, because a redraw
  // destroys the object itself.
  auto sentinelkept = [&] {
    for (const auto& o : w->grc->grobjects)
      if (o->otyp == otype::Bbitmap && o->text == "mark") return true;
    return false;
  };
  // Qt calls slots in the order they were connected, so this one runs after those the window
  // connected earlier. Had one of them redrawn on the uncheck, the mark would already be gone
  // here.
  QObject::connect(w->fineRadio, &QRadioButton::toggled, w, [&](bool on) {
    if (!on) drawnbeforecoarse = !sentinelkept();
  });
  bench.setoption("coarseRadio", "true");
  EXPECT_FALSE(drawnbeforecoarse);
  // With the whole switch done the mark has to be gone, which shows that "Coarse" did draw.
  EXPECT_FALSE(sentinelkept());

  // Coarse draws the outer circle first and then the one at R / 2, while its radius values further
  // down come in rising order.
  EXPECT_EQ(circles(g), (std::vector<double>{8, 4}));
  const auto axes = greylines(g);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(std::make_tuple(axes[0]->x1, axes[0]->y1, axes[0]->x2, axes[0]->y2),
            std::make_tuple(-8., 0., 8., 0.));
  EXPECT_EQ(std::make_tuple(axes[1]->x1, axes[1]->y1, axes[1]->x2, axes[1]->y2),
            std::make_tuple(0., -8., 0., 8.));
  labels = blacktexts(g, otype::TxtCenter);
  ASSERT_EQ(labels.size(), 4u);
  expectlabel(labels, "0", 8.8, 0);
  expectlabel(labels, "90", 0, 8.8);
  expectlabel(labels, "180", -8.8, 0);
  expectlabel(labels, "270", 0, -8.8);
  QStringList texts;
  for (const Tlabel& l : blacktexts(g, otype::Txt))
    texts << l.text;
  EXPECT_EQ(texts, QStringList({"4", "8"}));
  // Geographic moves the labels with the points: 0 goes to the top and 90 to the right, so 0 and
  // 180 now lie on the vertical axis.
  bench.setoption("geoCheck", "true");
  labels = blacktexts(g, otype::TxtCenter);
  expectlabel(labels, "0", 0, 8.8);
  expectlabel(labels, "90", 8.8, 0);
  expectlabel(labels, "180", 0, -8.8);
  expectlabel(labels, "270", -8.8, 0);

  // Without a grid the radius values disappear too, although their option is still on.
  bench.setoption("noneRadio", "true");
  EXPECT_TRUE(circles(g).empty());
  EXPECT_TRUE(greylines(g).empty());
  EXPECT_TRUE(blacktexts(g, otype::TxtCenter).empty());
  EXPECT_TRUE(blacktexts(g, otype::Txt).empty());
}

TEST(polarplot, pairsasgroups) {
  polarbench bench(polarcommand);
  bench.sheet(
      columnsheet({{"a1", {"0", "90"}}, {"r1", {"1", "1"}}, {"a2", {"180", "270"}}, {"r2", {"2", "2"}}}));
  TpolarplotForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("columnCheck", "true");
  bench.setoption("arrowCheck", "true");
  const grcontext& g = *w->grc;
  EXPECT_TRUE(g.legend);
  // Each pair of columns is one group, named in the legend after its angle column.
  EXPECT_EQ(*g.legendstringlist, QStringList({"a1", "a2"}));
  TarrayCol palette;
  makepalette(palette, 2, paletteblueyellow);
  const auto points = symbolsof(g);
  ASSERT_EQ(points.size(), 4u);
  const otype kinds[] = {otype::Dot, otype::Dot, otype::Cross, otype::Cross};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i]->otyp, kinds[i]);
    // There are two points per pair, so i / 2 gives the pair: points 0 and 1 take the first
    // colour, 2 and 3 the second.
    EXPECT_EQ(points[i]->Color, palette[i / 2]);
  }
  std::vector<const grobject*> spokes;
  for (const grobject* o : objectsof(g, otype::Line))
    if (o->tag == 1) spokes.push_back(o);
  ASSERT_EQ(spokes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(spokes[i]->width, 2);
    EXPECT_EQ(spokes[i]->Color, palette[i / 2]);
    EXPECT_EQ(spokes[i]->x1, 0);
    EXPECT_EQ(spokes[i]->y1, 0);
  }
  // The last row of the second pair has angle 270 and radius 2, so its spoke ends at (0, -2).
  EXPECT_NEAR(spokes[3]->y2, -2, 1e-12);
}

// Group a lies in the first quadrant, group b opposite: a hull each per pair, in the colour of the
// group's first row.
TEST(polarplot, hullspergroup) {
  polarbench bench(polarcommand);
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/polargroups.dat")));
  TpolarplotForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  bench.setoption("convexCheck", "true");
  const auto hulls = objectsof(*w->grc, otype::Polygon);
  ASSERT_EQ(hulls.size(), 4u);
  // Hulls come pair by pair, group a before group b within each, so the two colours repeat.
  const Talphacolor colours[] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hulls[i]->Color, colours[i]);
    EXPECT_EQ(hulls[i]->tag, 0);
    EXPECT_EQ(hulls[i]->pointlistx.size(), 3u);
    // The sign flips for group b, so one test serves both: a corner at (-1, -1) has the sum -2,
    // which becomes 2 and passes.
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_GT((i % 2 == 0 ? 1 : -1) * (hulls[i]->pointlistx[k] + hulls[i]->pointlisty[k]), 0.5);
  }
}

TEST(polarplot, refusals) {
  const QStringList v = {"1", "2", "3"};
  struct {
    const char* what;
    QString sheet;
    const char* message;
  } cases[] = {
      {"three columns", columnsheet({{"a", v}, {"r", v}, {"b", v}}), "Even number of columns required"},
      {"radius one shorter", columnsheet({{"a", v}, {"r", {"1", "2"}}}),
       "Unequal number of points in x/y columns"},
      // Equal lengths, but each radius a row below its angle.
      {"radius a row lower", columnsheet({{"a", {"1", "2", ""}}, {"r", {"", "1", "2"}}}),
       "Unequal number of points in x/y columns"},
  };
  for (const auto& c : cases) {
    // A new bench for each case keeps the messages of one refusal out of the next.
    polarbench bench(polarcommand);
    bench.sheet(c.sheet);
    TpolarplotForm* w = bench.run();
    ASSERT_TRUE(w) << c.what;
    // The whole list is compared, so a second message would fail as well. A refused run still
    // returns its window, but hidden and without columns.
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{QString("Error: ") + c.message}) << c.what;
    EXPECT_FALSE(w->isVisible()) << c.what;
    EXPECT_FALSE(w->columns) << c.what;
  }
}

TEST(polarplot, graphwidthfollowsthewindow) {
  polarbench bench(polarcommand);
  bench.sheet(columnsheet({{"angle", {"0"}}, {"radius", {"1"}}}));
  TpolarplotForm* w = bench.run();
  ASSERT_TRUE(w);
  for (int width : {541, 700}) {
    w->resize(width, 420);
    bench.processevents();
    // The paint box gets whatever width remains beside a fixed 181 pixels: 360 for a window of
    // 541, and 519 for 700. Events are processed first so that the resize has taken effect.
    EXPECT_EQ(w->PaintBox1->width(), width - 181);
  }
}

}  // namespace test_polarplot
