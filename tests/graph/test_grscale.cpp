#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "graph/grscale.h"
#include "numlib/numtext.h"

using namespace lumo;

namespace test_grscale {

struct graph {
  grcontextP grc;
  explicit graph(int w = 400, int h = 300) {
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    grc = newgraph(bitmap, nullptr, nullptr);
  }
  ~graph() { freegraph(grc); }
  void viewport(double x0, double x1, double y0, double y1) {
    grc->xscalestart = x0;
    grc->xscaleend = x1;
    grc->yscalestart = y0;
    grc->yscaleend = y1;
  }
};

grobject* addkind(grcontextP grc, otype kind, double x1, double y1, double x2, double y2, int tag = 0) {
  return addobject(grc, kind, x1, y1, x2, y2, tag, 0xFF000000);
}

TEST(autoscale, extentsandrounding) {
  struct scase {
    const char* name;
    std::function<void(grcontextP)> build;
    bool roundx, roundy, logx;
    double x0, x1, y0, y1;
  };
  const double pi = std::numbers::pi;
  const scase cases[] = {
      // Rounding examples: 0.23..7.8 gives 0..8; for 102..104 rounding would give 100..200, more
      // than double the range, so it widens by a tenth instead; -2.5..47 gives -10..50. The whole
      // units already clear the dots by more than a fortieth of the range (0.23 and 0.2 against
      // 7.57 / 40 = 0.189; 7.5 and 3 against 49.5 / 40 = 1.2375), and a tenth always does. The y
      // axis is not rounded: dots at 1 and 2 leave 1 / 40 of room, 0.975..2.025.
      {"0.23 to 7.8",
       [](grcontextP g) {
         adddot(g, 0.23, 1, 0, 0);
         adddot(g, 7.8, 2, 0, 0);
       },
       true, false, false, 0, 8, 0.975, 2.025},
      {"102 to 104",
       [](grcontextP g) {
         adddot(g, 102, 1, 0, 0);
         adddot(g, 104, 2, 0, 0);
       },
       true, false, false, 101.8, 104.2, 0.975, 2.025},
      {"-2.5 to 47",
       [](grcontextP g) {
         adddot(g, -2.5, 1, 0, 0);
         adddot(g, 47, 2, 0, 0);
       },
       true, false, false, -10, 50, 0.975, 2.025},
      // A dot on a whole unit would sit on the frame: 3..5.5 rounds to 3..6, and the room 2.5 / 40
      // = 0.0625 moves the lower limit to 2.9375; 5.5 + 0.0625 stays below 6.
      {"dot on a whole unit",
       [](grcontextP g) {
         adddot(g, 3, 1, 0, 0);
         adddot(g, 5.5, 2, 0, 0);
       },
       true, false, false, 2.9375, 6, 0.975, 2.025},
      // Only markers ask for room: the line's ends stay on the frame, a dot at 9.9 below a line's
      // end at 10 moves that end to 9.9 + 10 / 40 = 10.15.
      {"dot near a line's end",
       [](grcontextP g) {
         addkind(g, otype::Line, 0, 0, 10, 0);
         adddot(g, 9.9, 1, 0, 0);
       },
       false, false, false, 0, 10.15, 0, 1.025},
      // The dots of a dot set are markers: x 2..6 gets 4 / 40 = 0.1, y -1..1 gets 0.05.
      {"dot set",
       [](grcontextP g) {
         adddotset(g, {2, 6, 4}, {-1, 1, 0}, 0, 0);
       },
       false, false, false, 1.9, 6.1, -1.05, 1.05},
      // Bars stand on zero: rectangles keep their extent, 0..3 up and 1..2 across.
      {"bars",
       [](grcontextP g) {
         addkind(g, otype::Rec, 1, 0, 1.4, 3);
         addkind(g, otype::Rec, 1.6, 0, 2, 2);
       },
       false, false, false, 1, 2, 0, 3},
      // splitexponent(10) = (1, 1): the mantissa 1 becomes 2 and 10 >= 20 / 2.
      {"line rounded", [](grcontextP g) { addkind(g, otype::Line, 0, 0, 10, 1); }, true, true, false, 0, 20,
       0, 2},
      {"line plain", [](grcontextP g) { addkind(g, otype::Line, 0, 0, 10, 1); }, false, false, false, 0, 10,
       0, 1},
      {"one point rounded",
       [](grcontextP g) {
         adddot(g, 5, 5, 0, 0);
         adddot(g, 5, 5, 0, 0);
       },
       true, true, false, 5, 5, 5, 5},
      {"one point",
       [](grcontextP g) {
         adddot(g, 5, 5, 0, 0);
         adddot(g, 5, 5, 0, 0);
       },
       false, false, false, 5, 5, 5, 5},
      // x: -10..2 in log units, with 12 / 40 = 0.3 of room; y: 1..3 with 0.05.
      {"log of 0",
       [](grcontextP g) {
         adddot(g, 0, 1, 0, 0);
         adddot(g, 100, 3, 0, 0);
       },
       false, false, true, -10.3, 2.3, 0.95, 3.05},
      // Every tag counts, also those that are never drawn; but only a drawn marker asks for room:
      // the dot of tag 2 moves the lower x limit to 1 - 19 / 40 = 0.525.
      {"tags 9 and -1",
       [](grcontextP g) {
         adddot(g, 1, 1, 2, 0);
         adddot(g, 20, -4, 9, 0);
         adddot(g, 3, 6, -1, 0);
       },
       false, false, false, 0.525, 20, -4, 6},
      // 3-D twins count (x1r/z1r, y1r/z1r) and (x2r/z2r, y2r/z2r), not x1..y2.
      {"Line3D",
       [](grcontextP g) {
         grobject* o = addkind(g, otype::Line3D, 0, 0, 0, 0);
         o->x1r = 4, o->y1r = 6, o->z1r = 2;
         o->x2r = -8, o->y2r = 2, o->z2r = 4;
       },
       false, false, false, -2, 2, 0.5, 3},
      {"Dot3D",
       [](grcontextP g) {
         grobject* o = addkind(g, otype::Dot3D, 50, 50, 50, 50);
         o->x1r = o->x2r = 3, o->y1r = o->y2r = 9, o->z1r = o->z2r = 3;
       },
       false, false, false, 1, 1, 3, 3},
      // Vertices of the point-list kinds, not their x1..y2.
      {"Polygon",
       [](grcontextP g) {
         grobject* o = addkind(g, otype::Polygon, 0, 0, 0, 0);
         o->pointlistx = {1, 3, 2};
         o->pointlisty = {5, -2, 0.5};
       },
       false, false, false, 1, 3, -2, 5},
      {"PolyCard",
       [](grcontextP g) {
         grobject* o = addkind(g, otype::PolyCard, 0, 0, 0, 0);
         o->pointlistx = {-1, 1};
         o->pointlisty = {2, 4};
       },
       false, false, false, -1, 1, 2, 4},
      // A kind that leaves x2, y2 unset brings in (0, 0).
      {"text at (5, 5)",
       [](grcontextP g) {
         grobject* o = addkind(g, otype::Txt, 5, 5, 0, 0);
         o->text = "A";
       },
       false, false, false, 0, 5, 0, 5},
      // Ellipse box: x1 -+ (|u cos| + |t sin|), y1 -+ (|t cos| + |u sin|), u = x2, t = y2.
      {"ellipse", [](grcontextP g) { addkind(g, otype::Ellipse, 1, 2, 3, 1); }, false, false, false, -2, 4, 1,
       3},
      {"ellipse turned", [pi](grcontextP g) { addkind(g, otype::Ellipse, 1, 2, 3, 1)->r = pi / 2; }, false,
       false, false, 0, 2, -1, 5},
      {"ellipse 30 degrees", [pi](grcontextP g) { addkind(g, otype::Ellipse, 0, 0, 2, 1)->r = pi / 6; },
       false, false, false, -(std::sqrt(3.0) + 0.5), std::sqrt(3.0) + 0.5, -(std::sqrt(3.0) / 2 + 1),
       std::sqrt(3.0) / 2 + 1},
      // The missing value is not recognised: it widens the extent like any number, and the room
      // with it: (2147483647 - 1) / 40 = 53687091.15 on each side.
      {"missing value",
       [](grcontextP g) {
         adddot(g, 1, 1, 0, 0);
         adddot(g, missingvalue, 2, 0, 0);
       },
       false, false, false, -53687090.15, 2201170738.15, 0.975, 2.025},
  };
  for (const auto& c : cases) {
    graph g;
    g.grc->logx = c.logx;
    c.build(g.grc);
    autoscale(g.grc, c.roundx, c.roundy);
    const double tol = 1e-12 * std::max({1.0, std::fabs(c.x0), std::fabs(c.x1)});
    EXPECT_NEAR(g.grc->xscalestart, c.x0, tol) << c.name;
    EXPECT_NEAR(g.grc->xscaleend, c.x1, tol) << c.name;
    EXPECT_NEAR(g.grc->yscalestart, c.y0, 1e-12) << c.name;
    EXPECT_NEAR(g.grc->yscaleend, c.y1, 1e-12) << c.name;
    EXPECT_EQ(g.grc->width, 280) << c.name; // setscale ran
  }
}

TEST(autoscale, emptylistchangesnothing) {
  graph g;
  g.viewport(-3, 7, 2, 4);
  g.grc->width = 123;
  g.grc->height = 456;
  g.grc->scalex = 5;
  autoscale(g.grc, true, true);
  EXPECT_EQ(g.grc->xscalestart, -3);
  EXPECT_EQ(g.grc->xscaleend, 7);
  EXPECT_EQ(g.grc->yscalestart, 2);
  EXPECT_EQ(g.grc->yscaleend, 4);
  EXPECT_EQ(g.grc->width, 123);
  EXPECT_EQ(g.grc->height, 456);
  EXPECT_EQ(g.grc->scalex, 5);
}

TEST(autoscale, infiniteextentends) {
  // A 3-D twin with depth 0 gives an infinite extent; rounding it must still come back.
  graph g;
  grobject* o = addkind(g.grc, otype::Dot3D, 0, 0, 0, 0);
  o->x1r = o->x2r = 1;
  o->y1r = o->y2r = 1;
  adddot(g.grc, 0, 0, 0, 0); // a second object with a finite extent
  o = addkind(g.grc, otype::Dot3D, 0, 0, 0, 0);
  o->x1r = o->x2r = 2, o->y1r = o->y2r = 2, o->z1r = o->z2r = 1;
  autoscale(g.grc, true, true);
  EXPECT_EQ(g.grc->xscaleend, std::numeric_limits<double>::infinity());
}

TEST(scaling, setscaleandtopixel) {
  {
    graph g(100, 100);
    setscale(g.grc);
    EXPECT_EQ(g.grc->width, 1);
    EXPECT_EQ(g.grc->height, 1);
  }
  {
    graph g(120, 141);
    setscale(g.grc);
    EXPECT_EQ(g.grc->width, 1); // 0 becomes 1
    EXPECT_EQ(g.grc->height, 1);
  }
  graph g(400, 300);
  g.viewport(0, 10, 0, 10);
  setscale(g.grc);
  EXPECT_EQ(g.grc->width, 280);
  EXPECT_EQ(g.grc->height, 160);
  EXPECT_EQ(g.grc->scalex, 28);
  EXPECT_EQ(g.grc->scaley, 16);

  struct pcase {
    bool reversex;
    double x, y, px, py;
  };
  const pcase points[] = {
      {false, 5, 5, 200, 150}, {false, 0, 0, 60, 230}, {false, 10, 10, 340, 70},
      {true, 10, 5, 60, 150},  {true, 0, 10, 340, 70}, {true, 2.5, 0, 270, 230},
  };
  for (const auto& p : points) {
    g.grc->reversex = p.reversex;
    double x = p.x, y = p.y;
    topixel(g.grc, x, y);
    EXPECT_DOUBLE_EQ(x, p.px) << p.x << " reversed " << p.reversex;
    EXPECT_DOUBLE_EQ(y, p.py) << p.y;
  }

  // An empty range leaves its scale as it was.
  g.viewport(3, 3, 0, 4);
  setscale(g.grc);
  EXPECT_EQ(g.grc->scalex, 28);
  EXPECT_EQ(g.grc->scaley, 40);
}

// A viewport a window sets keeps its limits unless a marker inside it comes closer than a fortieth
// of its range (as autoscale leaves). Relay heights 1 and 100 on 0..105, room 105 / 40 = 2.625: the
// bottom gives way to 1 - 2.625 = -1.625, the top stays (100 + 2.625 < 105). On 0..10 x 0..20 (room
// 0.25 and 0.5) a dot at the origin moves both starts out; a dot set's points at x 0.1 and y 19.9
// move the x start to -0.15 and the y end to 20.4; a dot at (3, 4) leaves all, as a line on the
// frame and a dot outside the viewport do. A log axis counts in log units: 1..1000 is 0..3, room
// 0.075, so dots at 1 and 1000 take it to -0.075..3.075.
TEST(leavemarkerroom, ownlimitsgivewayonlytomarkers) {
  const struct {
    const char* name;
    std::function<void(grcontextP)> build;
    bool logy;
    double vx0, vx1, vy0, vy1;  // the viewport the window sets
    double x0, x1, y0, y1;      // and the one drawn
  } cases[] = {
      {"relay",
       [](grcontextP g) {
         adddot(g, 0.7, 1, 2, 0);
         adddot(g, 3.45, 100, 2, 0);
       },
       false, 0, 4, 0, 105, 0, 4, -1.625, 105},
      {"origin", [](grcontextP g) { adddot(g, 0, 0, 1, 0); }, false, 0, 10, 0, 20, -0.25, 10, -0.5, 20},
      {"dot set",
       [](grcontextP g) {
         adddotset(g, {0.1, 5}, {10, 19.9}, 1, 0);
       },
       false, 0, 10, 0, 20, -0.15, 10, 0, 20.4},
      {"clear, a line on the frame, a dot outside",
       [](grcontextP g) {
         adddot(g, 3, 4, 1, 0);
         addkind(g, otype::Line, 0, 0, 10, 20, 1);
         adddot(g, 15, 0, 1, 0);
       },
       false, 0, 10, 0, 20, 0, 10, 0, 20},
      {"log y",
       [](grcontextP g) {
         adddot(g, 5, 1, 1, 0);
         adddot(g, 5, 1000, 1, 0);
       },
       true, 0, 10, 0, 3, 0, 10, -0.075, 3.075},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    graph g;
    g.grc->logy = c.logy;
    c.build(g.grc);
    g.viewport(c.vx0, c.vx1, c.vy0, c.vy1);
    leavemarkerroom(g.grc);
    EXPECT_NEAR(g.grc->xscalestart, c.x0, 1e-12);
    EXPECT_NEAR(g.grc->xscaleend, c.x1, 1e-12);
    EXPECT_NEAR(g.grc->yscalestart, c.y0, 1e-12);
    EXPECT_NEAR(g.grc->yscaleend, c.y1, 1e-12);
    EXPECT_EQ(g.grc->width, 280);  // setscale ran
  }
}

// A map with equal scales gets the points' room first and one scale after: dots on the corners of
// 0..10 x 0..4 ask for 10 / 40 = 0.25 across and 4 / 40 = 0.1 up, -0.25..10.25 x -0.1..4.1; the
// plot area of a 400 x 300 bitmap is wider than that shape is tall, so y widens about its centre 2
// and x keeps its padded limits. Every corner then lies clear of the frame by at least its room.
TEST(autoscale, equalscalemapkeepsoneunitandtheroom) {
  graph g(400, 300);
  g.grc->equalscales = true;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {0.0, 4.0}, {10.0, 4.0}})
    adddot(g.grc, x, y, 0, 0);
  autoscale(g.grc, false, false);
  EXPECT_DOUBLE_EQ(g.grc->scalex, g.grc->scaley);
  EXPECT_DOUBLE_EQ(g.grc->xscalestart, -0.25);
  EXPECT_DOUBLE_EQ(g.grc->xscaleend, 10.25);
  EXPECT_NEAR(g.grc->yscalestart + g.grc->yscaleend, 4, 1e-12);
  EXPECT_LE(g.grc->yscalestart, -0.1);
  EXPECT_GE(g.grc->yscaleend, 4.1);
}

// A ternary graph keeps its triangle equilateral in any plot area: laid into 1300 x 690 (and a tall
// area) the unit viewport widens about its centre on the long side, and the three sides in pixels
// are equal.
TEST(scaling, ternarytriangleisequilateral) {
  const double h = std::sqrt(3.0) / 2;
  const struct {
    int w, h;
    bool widex;
  } areas[] = {{1300, 690, true}, {400, 900, false}, {400, 300, true}};
  for (const auto& a : areas) {
    graph g(a.w, a.h);
    g.grc->ternary = true;
    g.viewport(0, 1, 0, 1);
    setscale(g.grc);
    double x[3] = {0, 1, 0.5}, y[3] = {0, 0, h};
    for (int k = 0; k < 3; ++k)
      topixel(g.grc, x[k], y[k]);
    const double ab = std::hypot(x[1] - x[0], y[1] - y[0]), bc = std::hypot(x[2] - x[1], y[2] - y[1]),
                 ca = std::hypot(x[0] - x[2], y[0] - y[2]);
    EXPECT_NEAR(bc / ab, 1, 1e-6) << a.w << "x" << a.h;
    EXPECT_NEAR(ca / ab, 1, 1e-6) << a.w << "x" << a.h;
    // The unit square stays in view, centred; the triangle fills the short side.
    EXPECT_LE(g.grc->xscalestart, 0);
    EXPECT_GE(g.grc->xscaleend, 1);
    EXPECT_LE(g.grc->yscalestart, 0);
    EXPECT_GE(g.grc->yscaleend, 1);
    EXPECT_NEAR(g.grc->xscalestart + g.grc->xscaleend, 1, 1e-12);
    EXPECT_NEAR(g.grc->yscalestart + g.grc->yscaleend, 1, 1e-12);
    EXPECT_EQ(a.widex ? g.grc->yscaleend - g.grc->yscalestart : g.grc->xscaleend - g.grc->xscalestart, 1);
    // A second scaling keeps the viewport: no creeping.
    const double x0 = g.grc->xscalestart, y0 = g.grc->yscalestart;
    setscale(g.grc);
    EXPECT_EQ(g.grc->xscalestart, x0);
    EXPECT_EQ(g.grc->yscalestart, y0);
  }
  // Other graphs keep the viewport they are given.
  graph g(1300, 690);
  g.viewport(0, 1, 0, 1);
  setscale(g.grc);
  EXPECT_EQ(g.grc->xscaleend, 1);
  EXPECT_NE(g.grc->scalex, g.grc->scaley);
}

// A window made wide and then tall shows its triangle as a tall window does: the second scaling
// widens the unit square the window asked for, not the view the wide one widened across. A viewport
// set anew (the preferences' boxes) is taken as it stands.
TEST(scaling, equalscaleswidentheviewaskedfor) {
  const auto fitted = [](std::initializer_list<QSize> sizes) {
    graph g(400, 300);
    g.grc->ternary = true;
    g.viewport(0, 1, 0, 1);
    for (const QSize& size : sizes) {
      g.grc->bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
      setscale(g.grc);
    }
    return std::array<double, 4>{g.grc->xscalestart, g.grc->xscaleend, g.grc->yscalestart, g.grc->yscaleend};
  };
  EXPECT_EQ(fitted({QSize(1300, 690), QSize(400, 900)}), fitted({QSize(400, 900)}));
  EXPECT_EQ(fitted({QSize(400, 900), QSize(1300, 690)}), fitted({QSize(1300, 690)}));

  graph g(1300, 690);
  g.grc->ternary = true;
  g.viewport(0, 1, 0, 1);
  setscale(g.grc);
  g.viewport(0, 3, 0, 1);  // wider than the plot area's shape: y widens about 0.5
  setscale(g.grc);
  EXPECT_EQ(g.grc->xscalestart, 0);
  EXPECT_EQ(g.grc->xscaleend, 3);
  EXPECT_NEAR(g.grc->yscalestart + g.grc->yscaleend, 1, 1e-12);
  EXPECT_GT(g.grc->yscaleend - g.grc->yscalestart, 1);
}

TEST(scaling, setscaleshowstheviewportwithoutanedit) {
  const char previous = decimalseparator();
  setdecimalseparator('.');
  graph g;
  auto* pref = new QWidget;
  int edits = 0;
  const char* names[] = {"xstartEdit", "xendEdit", "ystartEdit", "yendEdit"};
  for (const char* name : names) {
    auto* e = new QLineEdit(pref);
    e->setObjectName(name);
    QObject::connect(e, &QLineEdit::textChanged, [&edits] { ++edits; });
  }
  delete g.grc->prefForm.data();
  g.grc->prefForm = pref;
  g.viewport(-1.5, 0.25, 1e6, 2500000);
  setscale(g.grc);
  EXPECT_EQ(pref->findChild<QLineEdit*>("xstartEdit")->text(), "-1.5");
  EXPECT_EQ(pref->findChild<QLineEdit*>("xendEdit")->text(), "0.25");
  EXPECT_EQ(pref->findChild<QLineEdit*>("ystartEdit")->text(), "1000000");
  EXPECT_EQ(pref->findChild<QLineEdit*>("yendEdit")->text(), "2500000");
  EXPECT_EQ(edits, 0);
  // The change handlers are back in place afterwards.
  pref->findChild<QLineEdit*>("xendEdit")->setText("2");
  EXPECT_EQ(edits, 1);

  setdecimalseparator(',');
  setscale(g.grc);
  EXPECT_EQ(pref->findChild<QLineEdit*>("xstartEdit")->text(), "-1,5");
  setdecimalseparator(previous);
}

TEST(geometry, cliplineandoutcode) {
  double x1 = -1, y1 = -1, x2 = 2, y2 = 2;
  EXPECT_TRUE(clipline(x1, y1, x2, y2, 0, 1, 0, 1));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(x2, 1);
  EXPECT_DOUBLE_EQ(y2, 1);

  struct ccase {
    const char* name;
    double x1, y1, x2, y2;
    bool visible;
    double cx1, cy1, cx2, cy2;
  };
  const ccase cases[] = {
      {"wholly left", -3, 0.2, -2, 0.7, false, -3, 0.2, -2, 0.7}, // false at once, ends untouched
      {"inside", 0.2, 0.3, 0.8, 0.9, true, 0.2, 0.3, 0.8, 0.9},
      {"one end out", 0.5, 0.5, 0.5, 3, true, 0.5, 0.5, 0.5, 1},
      {"across", -1, 0.5, 3, 0.5, true, 0, 0.5, 1, 0.5},
      {"down through", 0.25, 2, 0.75, -2, true, 0.375, 1, 0.5, 0},
      // Misses the corner: the first end is moved onto x = 0 at y = 1.5 before the miss shows.
      {"past a corner", -1, 0.5, 0.5, 2, false, 0, 1.5, 0.5, 2},
  };
  for (const auto& c : cases) {
    double a = c.x1, b = c.y1, p = c.x2, q = c.y2;
    EXPECT_EQ(clipline(a, b, p, q, 0, 1, 0, 1), c.visible) << c.name;
    EXPECT_DOUBLE_EQ(a, c.cx1) << c.name;
    EXPECT_DOUBLE_EQ(b, c.cy1) << c.name;
    EXPECT_DOUBLE_EQ(p, c.cx2) << c.name;
    EXPECT_DOUBLE_EQ(q, c.cy2) << c.name;
  }

  struct ocase {
    double x, y;
    int code;
  };
  const ocase codes[] = {{0.5, 2, 8}, {0.5, -1, 4}, {2, 0.5, 2}, {-1, 0.5, 1}, {0.5, 0.5, 0}, {1, 0, 0},
                         {2, 2, 10},  {-1, 2, 9},   {2, -1, 6},  {-1, -1, 5},  {0, 1, 0}};
  for (const auto& c : codes)
    EXPECT_EQ(outcode(c.x, c.y, 0, 1, 0, 1), c.code) << c.x << ", " << c.y;
}

TEST(geometry, logsandexponents) {
  EXPECT_EQ(safelog10(0), -10);
  EXPECT_EQ(safelog10(-5), -10);
  EXPECT_DOUBLE_EQ(safelog10(1000), 3);
  EXPECT_DOUBLE_EQ(safelog10(0.01), -2);

  struct scase {
    double x, mantissa;
    int exponent;
  };
  const scase cases[] = {{-450, -4.5, 2}, {0.00123, 1.23, -3}, {0, 0, 0},      {10, 1, 1},
                         {7.8, 7.8, 0},   {-0.25, -2.5, -1},   {1e300, 1, 300}};
  for (const auto& c : cases) {
    double m = -99;
    int e = -99;
    splitexponent(c.x, m, e);
    EXPECT_NEAR(m, c.mantissa, 1e-12) << c.x;
    EXPECT_EQ(e, c.exponent) << c.x;
  }
  // No decimal exponent for an infinity or NaN: returned as they are instead of scaling for ever.
  double m;
  int e;
  splitexponent(-std::numeric_limits<double>::infinity(), m, e);
  EXPECT_EQ(m, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(e, 0);
  splitexponent(std::nan(""), m, e);
  EXPECT_TRUE(std::isnan(m));
  EXPECT_EQ(e, 0);
}

TEST(geometry, outsideviewandsegmentoutside) {
  graph g;
  g.viewport(0, 1, 0, 1);
  struct pcase {
    double x, y;
    bool outside;
  };
  const pcase points[] = {{0, 0, false},      {1, 1, false},       {1, 0.5, false}, {0.5, 0.5, false},
                          {1.001, 0.5, true}, {0.5, -0.001, true}, {-1, 2, true}};
  for (const auto& p : points)
    EXPECT_EQ(outsideview(g.grc, p.x, p.y), p.outside) << p.x << ", " << p.y;

  struct scase {
    const char* name;
    double x1, y1, x2, y2;
    bool outside;
  };
  const scase segments[] = {
      {"both left", -2, 0.5, -1, 3, true},
      {"both right", 1.5, -1, 2, 2, true},
      {"both below", -1, -1, 2, -0.5, true},
      {"both above", -1, 1.5, 2, 3, true},
      {"across a corner region", -1, 0.5, 0.5, 2, false}, // misses, but beyond no single edge
      {"across", -1, 0.5, 2, 0.5, false},
      {"touching the edge", -1, 0.5, 0, 0.5, false},
  };
  for (const auto& s : segments)
    EXPECT_EQ(segmentoutside(g.grc, s.x1, s.y1, s.x2, s.y2), s.outside) << s.name;
}

TEST(geometry, pointpixel) {
  graph g;
  g.viewport(-11, 1, 0, 4);
  setscale(g.grc); // 280/12 px per unit along x, 40 along y
  g.grc->logy = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct pcase {
    double x, y;
    bool drawn;
    double px, py;
  };
  // log10 100 = 2 on y: pixel y 230 - 2 * 40 = 150; a y of 0 goes to -10, below the viewport.
  const pcase cases[] = {{-5, 100, true, 60 + 6 * 280.0 / 12, 150}, {1, 1, true, 340, 230},
                         {-5, 0, false, 0, 0},  {nan, 100, false, 0, 0},
                         {-5, nan, false, 0, 0}, {inf, 100, false, 0, 0}};
  for (const pcase& c : cases) {
    SCOPED_TRACE(c.x);
    grobject o;
    o.x1 = c.x;
    o.y1 = c.y;
    double px = 0, py = 0;
    ASSERT_EQ(pointpixel(g.grc, o, px, py), c.drawn);
    if (c.drawn) {
      EXPECT_DOUBLE_EQ(px, c.px);
      EXPECT_DOUBLE_EQ(py, c.py);
    }
  }
}

}  // namespace test_grscale
