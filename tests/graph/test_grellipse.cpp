/*
 * Checks ellipses from the stored object through to SVG, PDF, the screen bitmap and the autoscaled
 * axes. An ellipse with a sample count of 0 is plain and uses its two given lengths as semi-axes;
 * with a count above 0 they are variances, and the semi-axes follow from them, the count and the
 * graph's ellipselevel. That derivation happens at output time, so the tests edit the stored
 * object or a graph setting and simply export again. The fixture fixes the viewport first, because
 * the expected pixel and page numbers depend on its scales.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QRegularExpression>
#include <cmath>
#include <numbers>

#include "graph/grellipse.h"
#include "graph/grpdfellipse.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::pdfplotlines;
using lumo::test::rendergraph;
using lumo::test::svgplotlines;

namespace test_grellipse {

constexpr Talphacolor red = 0xFFFF0000;

// The semi-axes of the 95 % and 50 % concentration ellipses of 20 points with variances 4 and 1,
// from R: k = 2 * 19 / 18 * qf(c(0.95, 0.5), 2, 18); sqrt(4 * k), sqrt(k).
constexpr double a95 = 5.47870973324413, b95 = 2.73935486662207;
constexpr double a50 = 2.46668606754392, b50 = 1.23334303377196;

// The 400 x 300 graph with viewport 0..10 x 0..10 (28 and 16 px per unit) and the ellipse of 20
// points centred on (1, 2).
struct ellipsegraph : testing::Test {
  rendergraph g;
  ellipsegraph() { g.viewport(0, 10, 0, 10); }
  // Passes variances 4 and 1 with a count of 20, matching the constants above. The returned
  // reference is to the stored object itself, so a test can change its centre, angle or count
  // between exports.
  grobject& concentration(Tstrokedash style = Tstrokedash::solid, bool transparent = false,
                          bool nofill = false) {
    addellipse(g.grc, 1, 2, 4, 1, 0, 0, red, style, 20, transparent, nofill);
    return *g.grc->grobjects.back();
  }
};

// rx and ry of the first ellipse element.
std::pair<double, double> radii(const QList<QByteArray>& lines) {
  // The pattern contains a parenthesis followed by a quote, which would end a raw string without
  // the x delimiter. It expects the centre at 0,0 because the real centre is written in the
  // transform.
  static const QRegularExpression re(QStringLiteral(R"x(<ellipse cx="0" cy="0" rx="([^"]+)" ry="([^"]+)")x"));
  for (const QByteArray& line : lines) {
    const auto m = re.match(QString::fromLatin1(line));
    if (m.hasMatch()) return {m.captured(1).toDouble(), m.captured(2).toDouble()};
  }
  // NaN fails every EXPECT_NEAR, so a missing ellipse can't pass as a radius.
  return {std::nan(""), std::nan("")};
}

// The first ellipse has a count of 20 and keeps its variances in x1r and y1r too; the second has a
// count of 0 and leaves both at 0. The count itself is stored in a1.
TEST(addellipse, fields) {
  rendergraph g;
  addellipse(g.grc, 1, 2, 4, 1, 0.5, 3, red, Tstrokedash::dash, 20, true, true);
  addellipse(g.grc, 1, 2, 4, 1, 0.5, 0, red, Tstrokedash::solid, 0, false, false);
  const grobject& c = *g.grc->grobjects[0];
  EXPECT_EQ(c.otyp, otype::Ellipse);
  EXPECT_EQ(c.x1, 1);
  EXPECT_EQ(c.y1, 2);
  EXPECT_EQ(c.x2, 4);
  EXPECT_EQ(c.y2, 1);
  EXPECT_EQ(c.x1r, 4);
  EXPECT_EQ(c.y1r, 1);
  EXPECT_EQ(c.r, 0.5);
  EXPECT_EQ(c.a1, 20);
  EXPECT_EQ(c.tag, 3);
  EXPECT_EQ(c.Color, red);
  EXPECT_EQ(c.style, Tstrokedash::dash);
  EXPECT_TRUE(c.transparent);
  EXPECT_TRUE(c.force_nofill);
  const grobject& p = *g.grc->grobjects[1];
  EXPECT_EQ(p.a1, 0);
  EXPECT_EQ(p.x1r, 0);
  EXPECT_EQ(p.y1r, 0);
}

TEST_F(ellipsegraph, svgelement) {
  concentration();
  const QList<QByteArray> lines = svgplotlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 3);
  // 15 digits are written; R gives 5.47871 to six.
  EXPECT_TRUE(lines[0].startsWith(R"x(<ellipse cx="0" cy="0" rx="5.4787)x")) << lines[0].constData();
  const auto [rx, ry] = radii(lines);
  EXPECT_NEAR(rx, a95, 1e-7);
  EXPECT_NEAR(ry, b95, 1e-7);
  // The transform applies right to left: rotate and shift in world units, then scale with y
  // flipped, then move to the plot's origin. The centre (1, 2) thus lands at x 60 + 28 = 88, y 230
  // - 32 = 198. The stroke width is scaled as well, so one pixel is written as 1/28.
  EXPECT_TRUE(
      lines[0].endsWith(R"x(" transform="translate(60,230),scale(28,-16),translate(1,2),rotate(0,0,0)" )x"
                        R"x(stroke-width="0.0357142857142857" stroke="rgb(255,0,0)" )x"))
      << lines[0].constData();
  EXPECT_EQ(lines[1], R"x(fill="none")x");
  EXPECT_EQ(lines[2], "/>");
}

TEST_F(ellipsegraph, levelchangeswithoutrebuild) {
  concentration();
  addellipse(g.grc, 5, 5, 1.5, 0.5, 0, 0, red, Tstrokedash::solid, 0, false, false);
  // Exporting once at the initial level shows that radii from an earlier export aren't kept when
  // the level changes.
  g.exportsvg();
  g.grc->ellipselevel = 50;
  const QList<QByteArray> lines = svgplotlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 6);
  const auto [rx, ry] = radii(lines);
  EXPECT_NEAR(rx, a50, 1e-7);
  EXPECT_NEAR(ry, b50, 1e-7);
  EXPECT_TRUE(lines[3].startsWith(R"x(<ellipse cx="0" cy="0" rx="1.5" ry="0.5" )x")) << lines[3].constData();
}

// The axes must end exactly at the ellipse's extremes, with no margin: x runs from 1 - 5.479 =
// -4.479 to 6.479.
TEST_F(ellipsegraph, autoscale) {
  concentration();
  autoscale(g.grc, false, false);
  EXPECT_NEAR(g.grc->xscalestart, 1 - a95, 1e-7);
  EXPECT_NEAR(g.grc->xscaleend, 1 + a95, 1e-7);
  EXPECT_NEAR(g.grc->yscalestart, 2 - b95, 1e-7);
  EXPECT_NEAR(g.grc->yscaleend, 2 + b95, 1e-7);
}

// A plain ellipse turned a quarter turn: its box is b wide and a high.
TEST(ellipseautoscale, plainrotatedandtwopoints) {
  rendergraph g;
  addellipse(g.grc, 0, 0, 3, 1, std::numbers::pi / 2, 0, red, Tstrokedash::solid, 0, false, false);
  // Two points leave no degrees of freedom: not drawn and not in the extent.
  addellipse(g.grc, 100, 100, 1, 1, 0, 0, red, Tstrokedash::solid, 2, false, false);
  autoscale(g.grc, false, false);
  // Had the two-point ellipse at (100, 100) counted, the upper ends would be near 100 instead of 1
  // and 3.
  EXPECT_NEAR(g.grc->xscalestart, -1, 1e-12);
  EXPECT_NEAR(g.grc->xscaleend, 1, 1e-12);
  EXPECT_NEAR(g.grc->yscalestart, -3, 1e-12);
  EXPECT_NEAR(g.grc->yscaleend, 3, 1e-12);
}

// One object goes through all the cases by changing a1 and x1r in place, and the output has to
// follow each change.
TEST_F(ellipsegraph, degeneratesamplesizes) {
  addellipse(g.grc, 3, 3, 4, 1, 0, 0, red, Tstrokedash::solid, 2, false, false);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
  // One point: F is 0 and the ellipse is its centre.
  g.grc->grobjects.back()->a1 = 1;
  const QList<QByteArray> lines = svgplotlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(R"x(<ellipse cx="0" cy="0" rx="0" ry="0" )x")) << lines[0].constData();
  // Negative variances give no semi-axes; nothing is written, nothing crashes.
  g.grc->grobjects.back()->a1 = 20;
  // The count is back at 20, so the negative variance alone suppresses the output. It is set in
  // x1r, the copy from which the semi-axes are worked out.
  g.grc->grobjects.back()->x1r = -1;
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
}

TEST_F(ellipsegraph, viewportedges) {
  struct placement {
    double x, y;
    bool drawn;
  };
  // Semi-axes 5.48 and 2.74 around the centre, against the viewport 0..10.
  const placement cases[] = {
      {-5.4, 5, true}, {-5.6, 5, false}, {15.4, 5, true}, {15.6, 5, false},
      {5, -2.7, true}, {5, -2.8, false}, {5, 12.7, true}, {5, 12.8, false},
  };
  grobject& o = concentration();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    o.x1 = c.x;
    o.y1 = c.y;
    EXPECT_EQ(svgplotlines(g.exportsvg()).size(), c.drawn ? 3 : 0);
    EXPECT_EQ(pdfplotlines(g.exportpdf()).size(), c.drawn ? 1 : 0);
  }
}

TEST_F(ellipsegraph, fillsanddashes) {
  g.grc->filledpoly = true;
  concentration(Tstrokedash::dash, true);
  QList<QByteArray> lines = svgplotlines(g.exportsvg());
  // Transparency adds the opacity line and dashing adds the dash line to the usual three, which
  // moves the fill to index 2.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[1], R"x(fill-opacity="0.25" )x");
  EXPECT_EQ(lines[2], R"x(fill="rgb(255,0,0)")x");
  // 5 px along x at 28 px per unit.
  EXPECT_EQ(lines[3], R"x( stroke-dasharray="0.178571428571429,0.178571428571429")x");
  EXPECT_EQ(lines[4], "/>");
  QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  EXPECT_TRUE(pdf[0].contains(" 1 0 0 rg /GS1 gs ")) << pdf[0].constData();
  // In PDF, B fills and strokes the path while S only strokes it, so the closing operator shows
  // whether the ellipse is filled.
  EXPECT_TRUE(pdf[0].endsWith("B Q ")) << pdf[0].constData();

  // force_nofill overrides the graph's filledpoly. The opacity line is still written, so the count
  // stays at five.
  g.grc->grobjects.back()->force_nofill = true;
  lines = svgplotlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[2], R"x(fill="none")x");
  pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  EXPECT_FALSE(pdf[0].contains(" rg ")) << pdf[0].constData();
  EXPECT_TRUE(pdf[0].endsWith("S Q ")) << pdf[0].constData();

  // With colours off, outline and fill are black.
  g.grc->grobjects.back()->force_nofill = false;
  g.grc->colors = false;
  lines = svgplotlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].endsWith(R"x(stroke="rgb(0,0,0)" )x"));
  EXPECT_EQ(lines[2], R"x(fill="rgb(0,0,0)")x");
}

TEST_F(ellipsegraph, pdfpath) {
  concentration();
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  double a, b;
  // a and b are uninitialised until this call succeeds, so the test must stop here if it fails.
  ASSERT_TRUE(ellipsesemiaxes(g.grc, *g.grc->grobjects.back(), a, b));
  // This pins the arguments the export passes on, the box being the centre plus and minus the
  // semi-axes. The check of the path's start below doesn't rely on that function.
  EXPECT_EQ(pdf[0], pdfrotatedellipse(g.grc, a, b, 0, 1 - a, 1 + a, 2 + b, 2 - b, true, false, false, "1 0 0",
                                      QString(), 1, QString())
                        .toLatin1());
  // The path starts at the left end of the first axis, in page units: x 88 - 28 a, y 70 + 2 16.
  EXPECT_TRUE(pdf[0].startsWith("q 1 0 0 RG " + rendernumber(88 - a * 28).toLatin1() + " 102 m "))
      << pdf[0].constData();
}

// The angle is written in degrees within -180..180.
TEST_F(ellipsegraph, rotation) {
  // Angles beyond half a turn wrap by 360 degrees: 270 becomes -90 and -200 becomes 160.
  const std::pair<double, double> cases[] = {
      {std::numbers::pi / 4, 45},
      {1.5 * std::numbers::pi, -90},
      {-200 * std::numbers::pi / 180, 160},
  };
  static const QRegularExpression re(QStringLiteral(R"x(,rotate\(([^,]+),0,0\)" )x"));
  grobject& o = concentration();
  for (const auto& [angle, degrees] : cases) {
    o.r = angle;
    const QList<QByteArray> lines = svgplotlines(g.exportsvg());
    ASSERT_EQ(lines.size(), 3);
    const auto m = re.match(QString::fromLatin1(lines[0]));
    ASSERT_TRUE(m.hasMatch()) << lines[0].constData();
    EXPECT_NEAR(m.captured(1).toDouble(), degrees, 1e-9);
  }
}

// A plain ellipse with semi-axes 2 and 1 centred on (5, 5), pixel (200, 150): 56 by 16 px, or,
// turned a quarter turn in world units, 28 by 32 px.
TEST_F(ellipsegraph, canvas) {
  struct canvascase {
    double angle;
    bool filled;
    QRect box;
  };
  const canvascase cases[] = {
      {0, false, QRect(QPoint(144, 134), QPoint(256, 166))},
      {std::numbers::pi / 2, false, QRect(QPoint(172, 118), QPoint(228, 182))},
      {0, true, QRect(QPoint(144, 134), QPoint(256, 166))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    // The graph and its bitmap are reused, so the old ellipse and its ink must both go before the
    // next case is measured.
    g.grc->grobjects.clear();
    g.grc->filledpoly = c.filled;
    addellipse(g.grc, 5, 5, 2, 1, c.angle, 0, red, Tstrokedash::solid, 0, true, false);
    g.grc->bitmap.fill(Qt::white);
    ASSERT_TRUE(drawgraph(g.grc));
    // The search area covers x 100..300 and y 80..220, inside the plot frame at 60..340 and
    // 70..230, so the frame isn't counted as ink.
    const QRect ink = lumo::test::inkbox(g.grc->bitmap, QRect(100, 80, 201, 141));
    EXPECT_LE(std::abs(ink.left() - c.box.left()), 1) << ink.left();
    EXPECT_LE(std::abs(ink.right() - c.box.right()), 1) << ink.right();
    EXPECT_LE(std::abs(ink.top() - c.box.top()), 1) << ink.top();
    EXPECT_LE(std::abs(ink.bottom() - c.box.bottom()), 1) << ink.bottom();
    // Filled at alpha 64 over white.
    const QColor centre = g.grc->bitmap.pixelColor(200, 150);
    if (c.filled) {
      EXPECT_EQ(centre.red(), 255);
      // Red over white keeps the red channel at 255, while green falls to 255 * (1 - 64 / 255) =
      // 191.
      EXPECT_NEAR(centre.green(), 191, 1);
    } else {
      EXPECT_EQ(centre, QColor(Qt::white));
    }
  }
}

}  // namespace test_grellipse
