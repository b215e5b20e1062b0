/*
 * Tests how filled and curved graph objects (rectangles, bubbles, pie sectors, arcs, coloured
 * circles) come out on the bitmap, in SVG and in PDF. A typical test adds an object to a fresh
 * graph through an add function, exports it, and compares the plot lines of the files with exact
 * text and the bitmap with sample pixels or ink boxes. The field tests instead read the stored
 * object, and the writer tests call the curve helpers directly. SVG rows count downwards while PDF
 * rows count upwards, so on a 300 px high graph row 110 in SVG is 190 in PDF. The bitmap is read
 * after an export, and the outside checkers run on the file that the export before them wrote.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graph/grareas.h"
#include "graph/grlines.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::inkbox;
using lumo::test::pdfplotlines;
using lumo::test::rendergraph;
using lumo::test::svgplotlines;
using lumo::test::textnumbers;

namespace test_grareas {

// Alpha is the top byte, so 0xFFFF0000 is opaque red. The tables below also pass a colour of 0,
// which stands for no colour rather than black: such a rectangle is written with no fill unless
// filled regions are on.
constexpr Talphacolor black = 0xFF000000;
constexpr Talphacolor red = 0xFFFF0000;
constexpr Talphacolor green = 0xFF00FF00;
constexpr Talphacolor blue = 0xFF0000FF;
constexpr double pi = std::numbers::pi;

// In PDF a curve is a chain of cubic pieces, each ended by the operator c, so counting " c " gives
// the number of pieces. The blanks on both sides keep the letter from matching inside another
// word.
int pieces(const QByteArray& pdfline) { return static_cast<int>(pdfline.count(" c ")); }

// The colour channels of a pixel agree within one step.
void expectnear(QRgb pixel, QRgb expected, const char* what) {
  // One step of tolerance absorbs the rounding of blended colours: half red over white may give
  // 127 or 128 in green and blue. Alpha is not compared.
  EXPECT_NEAR(qRed(pixel), qRed(expected), 1) << what;
  EXPECT_NEAR(qGreen(pixel), qGreen(expected), 1) << what;
  EXPECT_NEAR(qBlue(pixel), qBlue(expected), 1) << what;
}

// A value of 1 is red on the "Cold-hot" gradient over 0..1, 0 is blue.
void coldhot(rendergraph& g) {
  g.grc->colorscheme = 0;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
}

// On the 400 x 300 graph with the viewport 0..1 x 0..1 the plot area is 280 x 160 px at (60, 70).
TEST(rectangles, filltable) {
  struct reccase {
    const char* what;
    Talphacolor color;
    bool transparent, nostroke, filledpoly, colors;
    const char* svg;
    const char* pdf;
    QRgb inside;
  };
  // The rectangle is asked for as x 0..2 and y 0..0.5. Cut to the viewport it is 280 px wide and
  // 0.5 x 160 = 80 px high, so its top row in SVG is 230 - 80 = 150, while PDF names its lower
  // edge, 300 - 230 = 70. In PDF the last operator tells the case: b fills and outlines, f fills,
  // s outlines. The grey of red is 255 / 3 = 85, written as 0.333.
  const reccase cases[] = {
      {"red", red, false, false, false, true,
       R"x(<rect width="280" height="80" x="60" y="150" fill="rgb(255,0,0)" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 0 0 0 RG 1 0 0 rg 1 w 60 70 280 80 re b Q ", 0xFFFF0000},
      {"transparent", red, true, false, false, true,
       R"x(<rect width="280" height="80" x="60" y="150" fill="rgb(255,0,0)" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="0.5"/>)x",
       "q 0 0 0 RG 1 0 0 rg /GS1 gs 1 w 60 70 280 80 re b Q ", 0xFFFF7F7F},
      {"nostroke", red, false, true, false, true,
       R"x(<rect width="280" height="80" x="60" y="150" fill="rgb(255,0,0)" stroke="none" stroke-width="1" fill-opacity="1"/>)x",
       "q 0 0 0 RG 1 0 0 rg 1 w 60 70 280 80 re f Q ", 0xFFFF0000},
      {"no colour", 0, false, false, false, true,
       R"x(<rect width="280" height="80" x="60" y="150" fill="none" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 0 0 0 RG 1 w 60 70 280 80 re s Q ", 0xFFFFFFFF},
      {"no colour, Filled regions on: black", 0, false, false, true, true,
       R"x(<rect width="280" height="80" x="60" y="150" fill="rgb(0,0,0)" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 0 0 0 RG 0 0 0 rg 1 w 60 70 280 80 re b Q ", 0xFF000000},
      {"without colours: the grey of the colour", red, false, false, false, false,
       R"x(<rect width="280" height="80" x="60" y="150" fill="rgb(85,85,85)" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 0 0 0 RG 0.333 0.333 0.333 rg 1 w 60 70 280 80 re b Q ", 0xFF555555},
  };
  for (const reccase& c : cases) {
    rendergraph g;
    g.grc->filledpoly = c.filledpoly;
    g.grc->colors = c.colors;
    addrect(g.grc, 0, 0, 2, 0.5, 1, c.color, c.transparent, c.nostroke);
    EXPECT_EQ(svgplotlines(g.exportsvg()), QList<QByteArray>({c.svg})) << c.what;
    EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({c.pdf})) << c.what;
    // Row 200 lies between the rectangle's rows 150 and 230, away from the outline, so the pixel
    // shows the fill alone.
    expectnear(g.grc->bitmap.pixel(200, 200), c.inside, c.what);
    EXPECT_EQ(g.grc->bitmap.pixel(200, 140), 0xFFFFFFFFu) << c.what;  // above the top row
  }
}

TEST(rectangles, addrectfields) {
  rendergraph g;
  addrect(g.grc, 1, 2, 3, 4, 1, red, true, false);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Rec);
  EXPECT_EQ((std::vector<double>{o.x1, o.y1, o.x2, o.y2}), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(o.Color, red);
  EXPECT_TRUE(o.transparent);
  EXPECT_FALSE(o.nostroke);
}

TEST(rectangles, cutsandcorners) {
  struct cutcase {
    const char* what;
    double x1, y1, x2, y2;
    bool reversex;
    const char* rect;  // the start of the SVG element, empty when nothing is drawn
  };
  // Cutting follows the viewport edges, so -1..2 becomes 0..1 both ways. Swapped corners must give
  // the same rectangle as ordered ones. With the x axis reversed, world 0..0.5 covers the right
  // half, which starts at 340 - 140 = 200.
  const cutcase cases[] = {
      {"beyond one edge", 1.2, 0, 2, 1, false, ""},
      {"beyond opposite edges: the whole viewport", -1, -1, 2, 2, false,
       R"x(<rect width="280" height="160" x="60" y="70" )x"},
      {"corners the other way round", 2, 0.5, 0, 0, false,
       R"x(<rect width="280" height="80" x="60" y="150" )x"},
      {"reversed x axis", 0, 0, 0.5, 0.5, true, R"x(<rect width="140" height="80" x="200" y="150" )x"},
  };
  for (const cutcase& c : cases) {
    rendergraph g;
    g.grc->reversex = c.reversex;
    addrect(g.grc, c.x1, c.y1, c.x2, c.y2, 1, red, false, false);
    const QList<QByteArray> svg = svgplotlines(g.exportsvg());
    // The first character is the terminating zero for an empty string, which marks the case where
    // both files must hold no plot line at all.
    if (*c.rect == 0) {
      EXPECT_TRUE(svg.isEmpty()) << c.what;
      EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty()) << c.what;
    } else {
      ASSERT_EQ(svg.size(), 1) << c.what;
      EXPECT_TRUE(svg[0].startsWith(c.rect)) << c.what << ": " << svg[0].constData();
    }
  }
}

TEST(rectangles, neitherfillednoroutlinedwritesnopdf) {
  rendergraph g;
  g.grc->penwidth = 2;
  // Colour 0 with the outline switched off leaves nothing to paint. SVG still gets an element with
  // both attributes set to none, whereas PDF gets no operators, hence two SVG lines against one
  // PDF line.
  addrect(g.grc, 0, 0, 1, 1, 1, 0, false, true);
  addrect(g.grc, 0, 0, 1, 1, 1, blue, false, false);
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 2);
  EXPECT_TRUE(svg[0].contains(R"x(fill="none" stroke="none" stroke-width="2")x"));
  EXPECT_EQ(pdfplotlines(g.exportpdf()),
            QList<QByteArray>({"q 0 0 0 RG 0 0 1 rg 2 w 60 70 280 160 re b Q "}));
}

// On a 320 px wide graph with the viewport 0..1, scalex is 200.
TEST(bubbles, radiusinworldunitsorpixels) {
  // The side margins take 120 px, which leaves 200 px for one world unit. The radius 0.1 therefore
  // becomes 20 px, and the centre 0.5 falls on column 60 + 100 = 160.
  rendergraph g(320, 300);
  addbubble(g.grc, 0.5, 0.5, 0.1, blue, 0, false, 0, 1, false);
  const QByteArray svg = g.exportsvg();
  // The circle has no line end of its own: the clip group's end follows on its line.
  EXPECT_TRUE(
      svg.contains("\r\n<circle cx=\"160\" cy=\"150\" r=\"20\" stroke=\"rgb(0,0,255)\" fill=\"none\" "
                   "stroke-width=\"1\" fill-opacity=\"1\"/></g>\r\n"));
  // The circle is four cubic pieces starting at its left end. The control points lie 0.551784 of
  // the radius from the axes: 20 x 0.551784 = 11.03568, which gives 161.03568 above the centre row
  // 150.
  EXPECT_EQ(pdfplotlines(g.exportpdf()),
            QList<QByteArray>({"q 0 0 1 RG 140 150 m 140 161.03568 148.96432 170 160 170 c 171.03568 170 180 "
                               "161.03568 180 150 c 180 138.96432 171.03568 130 160 130 c 148.96432 130 140 "
                               "138.96432 140 150 c S Q "}));
  // On the canvas the circle's radius is one pixel more.
  const QRect ink = inkbox(g.grc->bitmap, QRect(100, 90, 121, 121));
  // A radius of 21 px spans 42 px, and the 1 px pen adds one more.
  EXPECT_NEAR(ink.width(), 43, 1);
  EXPECT_NEAR(ink.height(), 43, 1);
  EXPECT_NEAR(ink.center().x(), 160, 1);

  rendergraph p(320, 300);
  coldhot(p);
  // Being colour-mapped changes two things: the radius 0.1 is taken as pixels, not as 20 px, and
  // the outline follows the value 0, blue on the gradient, instead of the green passed in.
  addbubble(p.grc, 0.5, 0.5, 0.1, green, 0, true, 0, 1, false);
  EXPECT_TRUE(p.exportsvg().contains(R"x(<circle cx="160" cy="150" r="0.1" stroke="rgb(0,0,255)" )x"));
  EXPECT_LE(inkbox(p.grc->bitmap, QRect(100, 90, 121, 121)).width(), 5);
}

TEST(bubbles, centrejustoutsidetheviewportdrawsnothing) {
  rendergraph g(320, 300);
  // The centre is 0.2 px right of the plot area, and a clipped circle would still reach almost 20
  // px into it. The bubble has to be dropped as a whole.
  addbubble(g.grc, 1.001, 0.5, 0.1, blue, 0, false, 0, 1, false);
  EXPECT_FALSE(g.exportsvg().contains("<circle"));
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
  // The searched box keeps one pixel or more inside the frame, so that the frame's own ink does
  // not count.
  EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 71, 198, 158)).isEmpty());
}

TEST(bubbles, filltable) {
  struct bubblecase {
    const char* what;
    Talphacolor fillColor;
    bool colormapped, transparent, filledpoly, colors;
    const char* svg;  // from the stroke attribute on
    bool gs1;
    // On the canvas the transparent fill is weaker than in the files: alpha 64 of 255 times 0.75
    // is about 0.188, so red and green become 255 x (1 - 0.188) = 207, or 0xCF. The files carry an
    // opacity of 0.25.
    QRgb centre;
  };
  const bubblecase cases[] = {
      {"own fill colour, transparent has no effect", green, false, true, false, true,
       R"x(stroke="rgb(0,0,255)" fill="rgb(0,255,0)" stroke-width="1" fill-opacity="1"/>)x", false,
       0xFF00FF00},
      {"colour-mapped: gradient outline and canvas fill, own colour in the files", green, true, false, false,
       true, R"x(stroke="rgb(255,0,0)" fill="rgb(0,255,0)" stroke-width="1" fill-opacity="1"/>)x", false,
       0xFFFF0000},
      {"Filled regions, opaque: the outline colour", 0, false, false, true, true,
       R"x(stroke="rgb(0,0,255)" fill="rgb(0,0,255)" stroke-width="1" fill-opacity="1"/>)x", false,
       0xFF0000FF},
      {"Filled regions, transparent: alpha 64 at opacity 0.75", 0, false, true, true, true,
       R"x(stroke="rgb(0,0,255)" fill="rgb(0,0,255)" stroke-width="1" fill-opacity="0.25"/>)x", true,
       0xFFCFCFFF},
      {"without colours: black", 0, false, false, true, false,
       R"x(stroke="rgb(0,0,0)" fill="rgb(0,0,0)" stroke-width="1" fill-opacity="1"/>)x", false, 0xFF000000},
  };
  for (const bubblecase& c : cases) {
    rendergraph g(320, 300);
    coldhot(g);
    g.grc->filledpoly = c.filledpoly;
    g.grc->colors = c.colors;
    // A colour-mapped radius is in pixels.
    addbubble(g.grc, 0.5, 0.5, c.colormapped ? 20 : 0.1, blue, c.fillColor, c.colormapped, 1, 1,
              c.transparent);
    const QByteArray svg = g.exportsvg();
    // Both ways of giving the radius meet at 20 px here, 0.1 x 200 in world units or 20 directly,
    // so one check serves all the rows.
    EXPECT_TRUE(svg.contains(R"x(r="20" )x" + QByteArray(c.svg))) << c.what;
    expectnear(g.grc->bitmap.pixel(160, 150), c.centre, c.what);
    const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
    ASSERT_EQ(pdf.size(), 1) << c.what;
    EXPECT_EQ(pdf[0].contains("/GS1 gs "), c.gs1) << c.what;
    EXPECT_TRUE(pdf[0].endsWith(" c B Q ")) << c.what;
  }
}

TEST(bubbles, addbubblefields) {
  rendergraph g;
  addbubble(g.grc, 1, 2, 3, red, green, true, 4, 2, true);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Bubble);
  // The centre is stored twice, as both corners, and the gradient value goes into z1.
  EXPECT_EQ((std::vector<double>{o.x1, o.y1, o.x2, o.y2, o.r, o.z1}),
            (std::vector<double>{1, 2, 1, 2, 3, 4}));
  EXPECT_EQ(o.Color, red);
  EXPECT_EQ(o.fillColor, green);
  EXPECT_TRUE(o.colormapped);
  EXPECT_TRUE(o.transparent);
  EXPECT_EQ(o.tag, 2);
}

TEST(sectors, quartersliceandlargearcflag) {
  rendergraph g;
  addsector(g.grc, 0, 90, 0.25, 0.5, 0.5, 1, red, Tstrokedash::solid, false, false);
  // The path is written over three lines, with the large-arc flag alone on the second; the other
  // sector tests index the list by that layout. The slice starts at 200 + 70 = 270 on the centre
  // row and ends 40 px above the apex, at row 110.
  EXPECT_EQ(svgplotlines(g.exportsvg()),
            QList<QByteArray>({R"x(<path d="M 200 150 L 270 150 A 70 40 0 )x", "0",
                               R"x( 0 200 110 z" fill="rgb(255,0,0)" stroke="black" stroke-width="1"/>)x"}));
  EXPECT_EQ(g.grc->bitmap.pixel(230, 130), 0xFFFF0000u);  // inside the slice
  EXPECT_EQ(g.grc->bitmap.pixel(170, 170), 0xFFFFFFFFu);  // opposite it

  // In PDF the screen's ellipse, 0.25 x 280 = 70 by 0.25 x 160 = 40 about the apex, from the top
  // clockwise to the right.
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  // PDF draws the slice the other way round: from the apex to the top, 150 + 40 = 190, and then
  // clockwise, so the last point of the last piece is the right end at 270, 150.
  EXPECT_TRUE(pdf[0].startsWith("1 w 1 0 0 rg 0 0 0 RG 200 150 m 200 190 l ")) << pdf[0].constData();
  EXPECT_EQ(pieces(pdf[0]), 11);
  EXPECT_TRUE(pdf[0].endsWith(" c b "));
  const std::vector<double> p = textnumbers(pdf[0]);
  EXPECT_NEAR(p[p.size() - 2], 270, 1e-9);
  EXPECT_NEAR(p.back(), 150, 1e-9);
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(sectors, largearcflag) {
  // A half turn already counts as a large arc: 180 degrees sets the flag and 179 does not.
  for (auto [a2, flag] : {std::pair{200.0, "1"}, {180.0, "1"}, {179.0, "0"}, {90.0, "0"}}) {
    rendergraph g;
    addsector(g.grc, 0, a2, 0.25, 0.5, 0.5, 1, red, Tstrokedash::solid, false, false);
    const QList<QByteArray> svg = svgplotlines(g.exportsvg());
    ASSERT_EQ(svg.size(), 3);
    EXPECT_EQ(svg[1], flag) << a2;
  }
}

// A slice of 5 degrees still needs one whole curve piece with finite numbers, since NAN is no
// number in PDF and would spoil the page content.
TEST(sectors, thinsliceisonepiece) {
  rendergraph g;
  addsector(g.grc, 10, 15, 0.25, 0.5, 0.5, 1, red, Tstrokedash::solid, false, false);
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  EXPECT_EQ(pieces(pdf[0]), 1);
  EXPECT_FALSE(pdf[0].contains("NAN"));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(sectors, withoutcoloursfilllightgrey) {
  rendergraph g;
  g.grc->colors = false;
  addsector(g.grc, 0, 90, 0.25, 0.5, 0.5, 1, red, Tstrokedash::solid, false, false);
  // Without colours a sector is light grey whatever its colour: 211 is 0xD3 and 211 / 255 = 0.827.
  // Rectangles differ, as they take the grey of their own colour.
  EXPECT_TRUE(svgplotlines(g.exportsvg())[2].contains(R"x(fill="rgb(211,211,211)")x"));
  EXPECT_EQ(g.grc->bitmap.pixel(230, 130), 0xFFD3D3D3u);
  EXPECT_TRUE(pdfplotlines(g.exportpdf())[0].startsWith("1 w 0.827 0.827 0.827 rg 0 0 0 RG "));
}

TEST(sectors, addsectorradiustextandlabel) {
  rendergraph g;
  addsector(g.grc, 0, 90, 9.7, 0, 0, 1, red, Tstrokedash::dash, true, true);
  ASSERT_EQ(g.grc->grobjects.size(), 2u);
  const grobject& s = *g.grc->grobjects[0];
  EXPECT_EQ(s.otyp, otype::Sector);
  // With the first of the two switches on, the radius is the square root of the value, sqrt(9.7) =
  // 3.1145, so that the area grows with the value. With it off, the value is the radius itself.
  EXPECT_NEAR(s.r, 3.11448230047949, 1e-14);
  EXPECT_EQ((std::vector<double>{s.x1, s.y1, s.x2, s.y2}), (std::vector<double>{-s.r, -s.r, s.r, s.r}));
  EXPECT_EQ((std::vector<double>{s.a1, s.a2, s.x1r, s.y1r}), (std::vector<double>{0, 90, 0, 0}));
  EXPECT_EQ(s.text, QStringLiteral("9"));
  EXPECT_EQ(s.style, Tstrokedash::dash);
  EXPECT_EQ(s.Color, red);
  const grobject& t = *g.grc->grobjects[1];
  EXPECT_EQ(t.otyp, otype::TxtCenter);
  // The label sits at 0.8 of the radius on the bisector: 0.8 x 3.1145 x cos 45 = 1.7618 for both
  // coordinates. It is put one layer above the sector, 2 against 1.
  EXPECT_NEAR(t.x1, 1.76181724364362, 1e-14);
  EXPECT_NEAR(t.y1, 1.76181724364362, 1e-14);
  EXPECT_EQ(t.text, QStringLiteral("9"));
  EXPECT_EQ(t.tag, 2);
  EXPECT_EQ(t.Color, black);
  EXPECT_TRUE(t.visible);

  // The label stands about the origin whatever the centre.
  addsector(g.grc, 0, 180, 4, 5, 5, 1, red, Tstrokedash::solid, false, true);
  // The bisector of 0..180 degrees points straight up, so x is 0 and y is 0.8 x 4 = 3.2, with
  // nothing added for the centre at 5, 5.
  EXPECT_NEAR(g.grc->grobjects[3]->x1, 0, 1e-14);
  EXPECT_NEAR(g.grc->grobjects[3]->y1, 3.2, 1e-14);
  // No label without the switch or for an empty slice; the text is the value's integer part.
  addsector(g.grc, 0, 90, -2.5, 0, 0, 1, red, Tstrokedash::solid, false, true);
  addsector(g.grc, 0, 90, 0, 0, 0, 1, red, Tstrokedash::solid, true, true);
  addsector(g.grc, 0, 90, 7, 0, 0, 1, red, Tstrokedash::solid, false, false);
  // Two sectors with labels make four objects, and the three calls after them add one each:
  // neither the negative nor the zero value gets a label. The text is cut towards zero, so -2.5
  // reads "-2".
  ASSERT_EQ(g.grc->grobjects.size(), 7u);
  EXPECT_EQ(g.grc->grobjects[4]->text, QStringLiteral("-2"));
  EXPECT_EQ(g.grc->grobjects[6]->text, QStringLiteral("7"));
}

TEST(sectors, beyondoneedgedrawsnothing) {
  rendergraph g;
  addsector(g.grc, 0, 90, 0.25, 3, 0.5, 1, red, Tstrokedash::solid, false, false);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
}

TEST(arcs, quarterarc) {
  rendergraph g;
  // Arc angles are in radians, unlike the degrees of sectors. The radius is scaled by the x scale
  // in both directions, 0.25 x 280 = 70, so the arc stays circular where a sector becomes an
  // ellipse of 70 by 40.
  addarc(g.grc, 0.5, 0.5, 0, pi / 2, 0.25, 1, 1, blue, Tstrokedash::solid);
  EXPECT_EQ(
      svgplotlines(g.exportsvg()),
      QList<QByteArray>(
          {R"x(<path d="M 270 150 A 70 70 0 0 0 200 80" fill="none" stroke="rgb(0,0,255)" stroke-width="1"/>)x"}));
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 1);
  EXPECT_TRUE(pdf[0].startsWith("1 w 0 0 1 RG 200 220 m ")) << pdf[0].constData();
  EXPECT_EQ(pieces(pdf[0]), 11);
  EXPECT_TRUE(pdf[0].endsWith(" c S "));
  // On the canvas the arc runs through the upper right quarter only.
  EXPECT_FALSE(inkbox(g.grc->bitmap, QRect(240, 90, 20, 20)).isEmpty());
  EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 71, 130, 78)).isEmpty());
  EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 152, 278, 77)).isEmpty());
}

TEST(arcs, centrerowisnotflipped) {
  rendergraph g;
  g.viewport(-1.2, 1.2, -1.2, 1.2);
  addarc(g.grc, 0, 0.5, 0, pi / 2, 0.5, 1, 1, blue, Tstrokedash::solid);
  const std::vector<double> p = textnumbers(svgplotlines(g.exportsvg())[0]);
  // The point is turned into pixels in place, so x and y hold screen positions afterwards. The
  // expected row is that of world y -0.5 although the arc was added at 0.5. A centre in the middle
  // of the viewport, as in the test above, could not show this.
  double x = 0, y = -0.5;
  topixel(g.grc, x, y);
  // The arc starts at angle 0, R to the right of the centre, on the centre's row.
  EXPECT_NEAR(p[1], y, 1e-9);
  EXPECT_NEAR(p[0], x + 0.5 * g.grc->scalex, 1e-9);
}

TEST(arcs, keepscolourwithoutcoloursandtakesthepenwidth) {
  rendergraph g;
  g.grc->colors = false;
  g.grc->penwidth = 2;
  // A width of -1 stands for the graph's pen width, here 2. Switching colours off does not touch
  // an arc, which stays blue.
  addarc(g.grc, 0.5, 0.5, 0, pi / 2, 0.25, -1, 1, blue, Tstrokedash::solid);
  EXPECT_TRUE(svgplotlines(g.exportsvg())[0].endsWith(R"x(stroke="rgb(0,0,255)" stroke-width="2"/>)x"));
  EXPECT_TRUE(pdfplotlines(g.exportpdf())[0].startsWith("2 w 0 0 1 RG "));
}

TEST(arcs, shortandemptyarcsareonepiece) {
  // The two ends are an arc of 2 degrees and one whose ends coincide. Even the empty one must
  // write a single valid piece.
  for (double a2 : {1 + 2 * pi / 180, 1.0}) {
    rendergraph g;
    addarc(g.grc, 0.5, 0.5, 1, a2, 0.25, 1, 1, blue, Tstrokedash::solid);
    const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
    ASSERT_EQ(pdf.size(), 1);
    EXPECT_EQ(pieces(pdf[0]), 1) << a2;
    EXPECT_FALSE(pdf[0].contains("NAN")) << a2;
    EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
  }
}

TEST(arcs, addarcfields) {
  rendergraph g;
  addarc(g.grc, 1, 2, 0.5, 1.5, 3, -1, 2, red, Tstrokedash::dot);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Arc);
  EXPECT_EQ((std::vector<double>{o.x1r, o.y1r, o.a1, o.a2, o.r, o.width}),
            (std::vector<double>{1, 2, 0.5, 1.5, 3, -1}));
  EXPECT_EQ(o.style, Tstrokedash::dot);
  EXPECT_EQ(o.Color, red);
}

TEST(arcwriters, bezierpieceofaquartercircle) {
  QPointF p0, c1, c2, p1;
  arcbezierpiece(-1, -1, 2, 2, 0, 90, p0, c1, c2, p1);
  // At 90 degrees the formula gives (2.64575 - 1) / 3 = 0.54858. It differs slightly from the
  // 0.551784 used for whole circles, so the two must not be swapped.
  const double alpha = (std::sqrt(7.0) - 1) / 3;  // sin 90 (sqrt(4 + 3 tan^2 45) - 1) / 3
  EXPECT_NEAR(p0.x(), 1, 1e-15);
  EXPECT_NEAR(p0.y(), 0, 1e-15);
  EXPECT_NEAR(p1.x(), 0, 1e-15);
  EXPECT_NEAR(p1.y(), -1, 1e-15);  // clockwise on the page
  EXPECT_NEAR(c1.x(), 1, 1e-15);
  EXPECT_NEAR(c1.y(), -alpha, 1e-15);
  EXPECT_NEAR(c2.x(), alpha, 1e-15);
  EXPECT_NEAR(c2.y(), -1, 1e-15);
}

TEST(arcwriters, turnpoints) {
  std::vector<double> x = {1, 0}, y = {0, 2};
  // The points turn counter-clockwise about (1, 1) and are overwritten in place. Seen from that
  // centre, (1, 0) is (0, -1), which turns to (1, 0) and so ends at (2, 1).
  turnpoints(x, y, 1, 1, pi / 2);
  EXPECT_NEAR(x[0], 2, 1e-15);
  EXPECT_NEAR(y[0], 1, 1e-15);
  EXPECT_NEAR(x[1], 0, 1e-15);
  EXPECT_NEAR(y[1], 0, 1e-15);
}

TEST(arcwriters, ellipsepathturnsinworldunits) {
  rendergraph g;
  auto paint = [&](double angle) {
    // Both calls paint on the same bitmap, so it is cleared first, or the second ink box would
    // include the first ellipse.
    g.grc->bitmap.fill(Qt::white);
    QPainter canvas(&g.grc->bitmap);
    canvas.setPen(strokepen(black, 1, Qt::SolidLine));
    ellipsepath(g.grc, canvas, 0.25, 0.75, 0.55, 0.45, angle, false, false);
    // The painter has to let go of the bitmap before its pixels are read.
    canvas.end();
    return inkbox(g.grc->bitmap, g.grc->bitmap.rect());
  };
  // Half axes 0.25 and 0.05: 70 x 8 px level, 0.05 x 280 = 14 by 0.25 x 160 = 40 px when turned upright.
  const QRect level = paint(0), upright = paint(pi / 2);
  EXPECT_NEAR(level.width(), 141, 2);
  EXPECT_NEAR(level.height(), 17, 2);
  EXPECT_NEAR(upright.width(), 29, 2);
  EXPECT_NEAR(upright.height(), 81, 2);
  EXPECT_NEAR(upright.center().x(), 200, 1);
  EXPECT_NEAR(upright.center().y(), 150, 1);
}

TEST(colcircles, svgandpdf) {
  struct colcase {
    const char* what;
    bool filledpoly, transparent, colors;
    QList<QByteArray> svgafterfirst;  // the lines after the first
    const char* colour;               // of the outline
    const char* pdfhead;              // after the prefix
    const char* pdfend;
    QRgb centre;
  };
  const colcase cases[] = {
      {"Filled regions, opaque",
       true,
       false,
       true,
       {R"x(fill="rgb(255,0,0)")x", "/>"},
       "rgb(255,0,0)",
       "1 0 0 RG 1 0 0 rg -28 0 m ",
       "B Q ",
       0xFFFF0000},
      {"Filled regions, transparent",
       true,
       true,
       true,
       {R"x(fill-opacity="0.25" )x", R"x(fill="rgb(255,0,0)")x", "/>"},
       "rgb(255,0,0)",
       "1 0 0 RG 1 0 0 rg /GS1 gs -28 0 m ",
       "B Q ",
       0xFFFFBFBF},
      {"no fill",
       false,
       false,
       true,
       {R"x(fill="none")x", "/>"},
       "rgb(255,0,0)",
       "1 0 0 RG -28 0 m ",
       "S Q ",
       0xFFFFFFFF},
      {"without colours",
       true,
       false,
       false,
       {R"x(fill="rgb(0,0,0)")x", "/>"},
       "rgb(0,0,0)",
       "0 0 0 RG 0 0 0 rg -28 0 m ",
       "B Q ",
       0xFF000000},
  };
  for (const colcase& c : cases) {
    rendergraph g;
    coldhot(g);
    g.grc->filledpoly = c.filledpoly;
    g.grc->colors = c.colors;
    addcolcircle(g.grc, 0.5, 0.5, 0.1, 1, 1, c.transparent);
    const QList<QByteArray> svg = svgplotlines(g.exportsvg());
    ASSERT_EQ(svg.size(), c.svgafterfirst.size() + 1) << c.what;
    // The ellipse is written in world units and a transform scales it to pixels. That transform
    // would scale the pen too, so a 1 px outline is given as 1 / 280 = 0.00357.
    EXPECT_EQ(svg[0],
              R"x(<ellipse cx="0" cy="0" rx="0.1" ry="0.1" transform="translate(60,230),scale(280,-160),)x"
              R"x(translate(0.5,0.5),rotate(0,0,0)" stroke-width="0.00357142857142857" stroke=")x" +
                  QByteArray(c.colour) + "\" ")
        << c.what;
    EXPECT_EQ(svg.mid(1), c.svgafterfirst) << c.what;
    // The transparent circle blends at the plain 0.25 of the files: 255 x 0.75 = 191, or 0xBF.
    // Bubbles are paler on the canvas.
    expectnear(g.grc->bitmap.pixel(200, 150), c.centre, c.what);

    const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
    ASSERT_EQ(pdf.size(), 1);
    // rx = 0.1 x 280 = 28, ry = 0.1 x 160 = 16, the control points at 0.551784 of them.
    EXPECT_EQ(pdf[0], "q 1 0 0 1 200 150 cm " + QByteArray(c.pdfhead) +
                          "-28 8.828544 -15.449952 16 0 16 c 15.449952 16 28 8.828544 28 0 c 28 -8.828544 "
                          "15.449952 -16 0 -16 c -15.449952 -16 -28 -8.828544 -28 0 c " +
                          c.pdfend)
        << c.what;
  }
}

TEST(colcircles, dashandviewport) {
  rendergraph g;
  addcolcircle(g.grc, 0.5, 0.5, 0.1, 1, 1, false);
  // The add function takes no line style, so it is set on the stored object, before the next
  // circle becomes the last one.
  g.grc->grobjects.back()->style = Tstrokedash::dash;
  addcolcircle(g.grc, 1.2, 0.5, 0.1, 1, 1, false);  // wholly right of the viewport
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  // The four lines all belong to the first circle. The second spans 1.1..1.3 and leaves no trace
  // in either file.
  ASSERT_EQ(svg.size(), 4);
  EXPECT_EQ(svg[2], R"x( stroke-dasharray="0.0178571428571429,0.0178571428571429")x");  // 5 / 280
  EXPECT_EQ(svg[3], "/>");
  EXPECT_EQ(pdfplotlines(g.exportpdf()).size(), 1);
}

TEST(colcircles, addcolcirclefields) {
  rendergraph g;
  addcolcircle(g.grc, 1, 2, 3, 4, 2, true);
  const grobject& o = *g.grc->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Colcircle);
  EXPECT_EQ((std::vector<double>{o.x1, o.y1, o.r, o.fillValue}), (std::vector<double>{1, 2, 3, 4}));
  // No colour is stored, because the circle gets its colour from the fill value on the gradient
  // when it is drawn.
  EXPECT_EQ(o.Color, 0u);
  EXPECT_TRUE(o.transparent);
  EXPECT_EQ(o.tag, 2);
}

TEST(everykind, onegraphofeverykindisvalidsvgandpdf) {
  rendergraph g;
  coldhot(g);
  g.grc->filledpoly = true;
  addline(g.grc, 0, 0, 2, 2, 1, red, Tstrokedash::dash, 1);
  addarrow(g.grc, 0.1, 0.1, 0.9, 0.3, 1, blue, 8, -1, 1);
  addhoribarline(g.grc, 0.2, 0.8, 0.6, 1, black, Tstrokedash::solid);
  addvertbarline(g.grc, 0.2, 0.8, 0.6, 1, black, Tstrokedash::solid);
  // Polylines and polygons have no corner coordinates of their own here: the object is created
  // with zeros and its points are then filled in through the returned pointer. Both lists need the
  // same length.
  grobject* line = addobject(g.grc, otype::Polyline, 0, 0, 0, 0, 1, green);
  line->pointlistx = {0, 0.3, 0.6, 1};
  line->pointlisty = {0.1, 0.5, 0.2, 0.9};
  line->width = -1;
  grobject* polygon = addobject(g.grc, otype::Polygon, 0, 0, 0, 0, 0, blue);
  polygon->pointlistx = {0.1, 0.4, 0.2};
  polygon->pointlisty = {0.6, 0.7, 0.9};
  polygon->transparent = true;
  addrect(g.grc, 0.7, 0, 0.8, 0.4, 1, red, true, false);
  addbubble(g.grc, 0.3, 0.3, 0.05, blue, 0, false, 0, 2, true);
  addsector(g.grc, 30, 120, 0.04, 0.5, 0.5, 1, red, Tstrokedash::solid, false, true);
  addarc(g.grc, 0.5, 0.5, 0, 3, 0.2, 1, 1, green, Tstrokedash::dash);
  addcolcircle(g.grc, 0.8, 0.8, 0.05, 0.5, 2, true);
  const QByteArray svg = g.exportsvg();
  EXPECT_TRUE(g.drew);
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  bool crlf = false;
  crlflines(svg, &crlf);
  EXPECT_TRUE(crlf);
  const QByteArray pdf = g.exportpdf();
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
  // A PDF reader jumps to objects by the byte offsets in the cross-reference table, so the bytes
  // at each listed offset must begin that very object, for example "3 0 obj" for object 3. A wrong
  // byte count while writing would shift them.
  for (const auto& [object, offset] : lumo::test::pdfxref(pdf))
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj")) << object;
}

}  // namespace test_grareas
