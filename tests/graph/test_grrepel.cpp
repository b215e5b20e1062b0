#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <limits>
#include <vector>

#include "graph/grbuilders.h"
#include "graph/grrender.h"
#include "graph/grrepel.h"
#include "graph/grtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grrepel {

constexpr Talphacolor black = 0xFF000000;

// A 400 x 300 graph over 0..10 x 0..10: 28 px per unit across, 16 up.
struct repelgraph : rendergraph {
  explicit repelgraph(int w = 400, int h = 300) : rendergraph(w, h) { viewport(0, 10, 0, 10); }
  void label(double x, double y, bool visible = true) {
    addtext(grc, x, y, 2, black, QStringLiteral("lbl"), visible);
  }
  const grobject& at(std::size_t k) const { return *grc->grobjects.at(k); }
  bool render() { return drawgraph(grc); }
};

TEST(labelrepel, singlelabelmovesbythestartoffsetonly) {
  repelgraph g;
  g.label(5, 5);
  ASSERT_TRUE(g.render());
  EXPECT_NEAR(g.at(0).x1, 5 + 4.0 / 28, 1e-12);
  EXPECT_NEAR(g.at(0).y1, 5 + 4.0 / 16, 1e-12);
  EXPECT_EQ(g.at(0).x1r, 5);
  EXPECT_EQ(g.at(0).y1r, 5);
}

// Expected positions from a separate transcription of the simulation.
TEST(labelrepel, labelspusheachotherapart) {
  repelgraph g;
  g.label(5, 5);
  g.label(5.1, 5);
  ASSERT_TRUE(g.render());
  EXPECT_NEAR(g.at(0).x1, 4.865376539568459, 1e-8);
  EXPECT_NEAR(g.at(1).x1, 5.478308160342534, 1e-8);
  EXPECT_NEAR(g.at(0).y1, 5.25, 1e-8);
  EXPECT_NEAR(g.at(1).y1, 5.25, 1e-8);
  EXPECT_EQ(g.at(1).x1r, 5.1);

  repelgraph h;
  h.label(2, 3);
  h.label(7, 8);
  h.label(2.2, 3.1);
  ASSERT_TRUE(h.render());
  const double expected[3][2] = {{1.964955907991614, 3.160990200461864},
                                 {7.1431191067042255, 8.25026469515894},
                                 {2.4896094182189197, 3.4233036470121156}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(h.at(k).x1, expected[k][0], 1e-8) << k;
    EXPECT_NEAR(h.at(k).y1, expected[k][1], 1e-8) << k;
  }
}

// Two labels of one point push nothing on each other (distance 0); the first keeps its start, the
// second is placed at the nearest spot beside the point where it covers no part of the first: left
// of the point, 4 px above it.
TEST(labelrepel, coincidinglabelsareplacedapart) {
  repelgraph g;
  g.label(5, 5);
  g.label(5, 5);
  ASSERT_TRUE(g.render());
  EXPECT_NEAR(g.at(0).x1, 5 + 4.0 / 28, 1e-12);
  EXPECT_NEAR(g.at(0).y1, 5.25, 1e-12);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const double w = QFontMetricsF(font).horizontalAdvance(QStringLiteral("lbl"));
  EXPECT_NEAR(g.at(1).x1, 5 - (w + 4) / 28, 1e-12);
  EXPECT_NEAR(g.at(1).y1, 5.25, 1e-12);
}

TEST(labelrepel, reversedandlogarithmicaxes) {
  repelgraph g;
  g.grc->reversex = true;
  g.label(5, 5);
  ASSERT_TRUE(g.render());
  EXPECT_NEAR(g.at(0).x1, 5 - 4.0 / 28, 1e-9);
  EXPECT_NEAR(g.at(0).y1, 5.25, 1e-9);

  repelgraph l;
  l.grc->logx = true;
  l.viewport(0, 3, 0, 10);
  l.label(100, 5);
  ASSERT_TRUE(l.render());
  EXPECT_NEAR(l.at(0).x1, std::pow(10.0, 2 + 4 / l.grc->scalex), 1e-9);
  EXPECT_NEAR(l.at(0).x1, 110.37155032027569, 1e-8);
  EXPECT_NEAR(l.at(0).y1, 5.25, 1e-9);
}

TEST(labelrepel, startclampsattheplotareasedges) {
  repelgraph g;
  g.grc->fontsize = 11;
  g.label(10, 10);  // the top right corner: pixel (340, 70)
  ASSERT_TRUE(g.render());
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const double w = QFontMetricsF(font).horizontalAdvance(QStringLiteral("lbl"));
  // The text ends 4 px inside the right edge, and its box does not rise above the top edge.
  EXPECT_NEAR(g.at(0).x1, (std::trunc(340 - w - 4) - 60) / 28, 1e-12);
  EXPECT_NEAR(g.at(0).y1, 10 - QFontMetricsF(font).height() / 2 / 16, 1e-12);
}

TEST(labelrepel, onlyvisibleplaintextsinviewtakepart) {
  repelgraph g;
  g.label(5, 5, false);  // hidden
  g.label(5.05, 5);
  g.label(11, 5);  // outside the viewport
  addtextcenter(g.grc, 5.02, 5, 2, black, QStringLiteral("c"), true);
  addtextright(g.grc, 5.03, 5, 2, black, QStringLiteral("r"), true);
  g.grc->grobjects[0]->x1 = 1;  // an earlier position of the hidden label stays as it is
  ASSERT_TRUE(g.render());
  EXPECT_EQ(g.at(0).x1, 1);
  EXPECT_EQ(g.at(0).y1, 5);
  // The one label taking part is pushed by nothing.
  EXPECT_NEAR(g.at(1).x1, 5.05 + 4.0 / 28, 1e-12);
  EXPECT_EQ(g.at(2).x1, 11);
  for (std::size_t k = 3; k < 5; ++k) {
    EXPECT_EQ(g.at(k).x1, g.at(k).x1r) << k;
    EXPECT_EQ(g.at(k).y1, g.at(k).y1r) << k;
  }
}

TEST(labelrepel, hiddenlabelsareneitherdrawnnormoved) {
  repelgraph g;
  TarrayD x(3), y(3);
  x[1] = 5, y[1] = 5, x[2] = 5.1, y[2] = 5;
  addlabels(g.grc, x, y, black, {QStringLiteral("lbl"), QStringLiteral("lbl")}, false, false);
  const QByteArray svg = g.exportsvg();
  ASSERT_TRUE(g.drew);
  EXPECT_FALSE(svg.contains(">lbl</text>"));
  EXPECT_EQ(g.at(0).x1, 5);
  EXPECT_EQ(g.at(1).x1, 5.1);
  for (auto& o : g.grc->grobjects)
    o->visible = true;
  EXPECT_EQ(g.exportsvg().count(">lbl</text>"), 2);
  EXPECT_NEAR(g.at(0).x1, 4.865376539568459, 1e-8);
}

TEST(labelrepel, renderingagaingivesthesamelayout) {
  repelgraph g;
  for (int k = 0; k < 30; ++k)
    g.label(5 + 0.07 * (k % 6), 5 + 0.2 * (k / 6));
  ASSERT_TRUE(g.render());
  std::vector<std::pair<double, double>> first;
  for (const auto& o : g.grc->grobjects)
    first.emplace_back(o->x1, o->y1);
  ASSERT_TRUE(g.render());
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(g.at(k).x1, first[k].first) << k;
    EXPECT_EQ(g.at(k).y1, first[k].second) << k;
  }
}

TEST(labelrepel, fixedlabelsskipstherepel) {
  repelgraph g;
  g.grc->fixedlabels = true;
  g.label(5, 5);
  g.label(5.1, 5);
  ASSERT_TRUE(g.render());
  EXPECT_EQ(g.at(0).x1, 5);
  EXPECT_EQ(g.at(1).x1, 5.1);
  EXPECT_EQ(g.at(1).y1, 5);

  // Positions an earlier render gave are kept.
  g.grc->fixedlabels = false;
  ASSERT_TRUE(g.render());
  const double moved = g.at(1).x1;
  g.grc->fixedlabels = true;
  g.grc->grobjects[1]->x1r = 2;
  ASSERT_TRUE(g.render());
  EXPECT_EQ(g.at(1).x1, moved);
}

TEST(labelrepel, atmostfivehundredlabelsarelaidout) {
  for (int n : {maxrepellabels, maxrepellabels + 1}) {
    repelgraph g;
    for (int k = 0; k < n; ++k)
      g.label(0.5 + 0.375 * (k % 25), 0.5 + 0.45 * (k / 25));
    addtext(g.grc, 20, 20, 2, black, QStringLiteral("outside"), true);  // does not count
    ASSERT_TRUE(g.render());
    int moved = 0;
    for (int k = 0; k < n; ++k)
      if (g.at(k).x1 != g.at(k).x1r || g.at(k).y1 != g.at(k).y1r) ++moved;
    EXPECT_EQ(moved, n == maxrepellabels ? n : 0) << n;
  }
}

// Two label boxes of "lbl" at these world positions do not overlap.
bool apart(grcontextP grc, const grobject& a, const grobject& b) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QFontMetricsF m(font);
  const double w = m.horizontalAdvance(QStringLiteral("lbl")), h = m.height();
  return std::fabs(a.x1 - b.x1) * grc->scalex >= w - 1e-9 || std::fabs(a.y1 - b.y1) * grc->scaley >= h - 1e-9;
}

TEST(labelrepel, toosmallaplotareakeepsthestartpositions) {
  // 300 x 200: the plot area is 180 x 60 px, 20 px narrower than the spacing takes off again: no
  // push. The first label keeps its start; the second, whose start would cover it, is set beside it.
  repelgraph g(300, 200);
  g.label(5, 5);
  g.label(5.1, 5);
  ASSERT_TRUE(g.render());
  const double sx = 180.0 / 10, sy = 60.0 / 10;
  EXPECT_NEAR(g.at(0).x1, 5 + 4 / sx, 1e-12);
  EXPECT_NEAR(g.at(0).y1, 5 + 4 / sy, 1e-12);
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_TRUE(std::isfinite(g.at(k).x1) && std::isfinite(g.at(k).y1)) << k;
  EXPECT_TRUE(apart(g.grc, g.at(0), g.at(1)));
}

TEST(labelrepel, oddinputkeepspositionsfinite) {
  // An anchor that is not a number is never drawn and pushes nobody.
  repelgraph g;
  g.label(std::nan(""), 5);
  g.label(5, 5);
  g.label(5.1, 5);
  ASSERT_TRUE(g.render());
  EXPECT_TRUE(std::isnan(g.at(0).x1));
  EXPECT_NEAR(g.at(1).x1, 4.865376539568459, 1e-8);
  EXPECT_NEAR(g.at(2).x1, 5.478308160342534, 1e-8);

  // A push strength without a value gives no push: the first label keeps its start, the second is
  // set beside it.
  repelgraph h;
  h.grc->repel = std::numeric_limits<double>::infinity();
  h.label(5, 5);
  h.label(5.1, 5);
  ASSERT_TRUE(h.render());
  EXPECT_NEAR(h.at(0).x1, 5 + 4.0 / 28, 1e-12);
  EXPECT_TRUE(std::isfinite(h.at(1).x1) && std::isfinite(h.at(1).y1));
  EXPECT_TRUE(apart(h.grc, h.at(0), h.at(1)));
}

// A crowd of labels about one spot: after the render no two label boxes overlap and every box lies
// inside the plot area, each label still beside its own point (within a few label heights).
TEST(labelrepel, crowdedlabelsendapart) {
  repelgraph g;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QFontMetricsF m(font);
  const QStringList names = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota",
                             "Kappa", "Lambda", "My"};
  for (int k = 0; k < names.size(); ++k)
    addtext(g.grc, 5 + 0.05 * (k % 4), 5 + 0.1 * (k / 4), 2, black, names[k], true);
  // Three at the top right corner, where the start clamps put them on one another.
  for (const char* name : {"corner one", "corner two", "corner three"})
    addtext(g.grc, 10, 10, 2, black, QString::fromLatin1(name), true);
  ASSERT_TRUE(g.render());
  std::vector<QRectF> boxes;
  for (const auto& o : g.grc->grobjects) {
    double px = o->x1, py = o->y1;
    topixel(g.grc, px, py);
    const QRectF box(px, py - m.height() / 2, m.horizontalAdvance(o->text), m.height());
    EXPECT_TRUE(QRectF(60, 70, 280, 160).contains(box)) << o->text.toStdString();
    double ax = o->x1r, ay = o->y1r;
    topixel(g.grc, ax, ay);
    EXPECT_LT(std::hypot(box.center().x() - ax, box.center().y() - ay), 12 * m.height()) << o->text.toStdString();
    boxes.push_back(box);
  }
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const QRectF c = boxes[a].intersected(boxes[b]);
      EXPECT_TRUE(c.isEmpty() || c.width() * c.height() < 1e-9) << a << " " << b;
    }
}

}  // namespace test_grrepel
