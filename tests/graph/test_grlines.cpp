/*
 * Checks how lines, arrows, error bars, polylines and polygons come out as SVG text, PDF text and
 * canvas pixels. A test builds a rendergraph, adds objects to its grc, changes settings or object
 * fields where needed, and then exports; svgplotlines and pdfplotlines give the pieces of text to
 * compare. The canvas bitmap is read only after an export has run. With the viewport 0..1, a data
 * point lands at pixel x = 60 + 280x and row 230 - 160y, while PDF y counts upwards and is 300
 * minus the row. A fresh rendergraph for each table case keeps objects and settings from leaking
 * into the next.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "graph/grlines.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::inkbox;
using lumo::test::pdfplotlines;
using lumo::test::rendergraph;
using lumo::test::svgplotlines;
using lumo::test::textnumbers;

namespace test_grlines {

constexpr Talphacolor black = 0xFF000000;
constexpr Talphacolor red = 0xFFFF0000;
constexpr Talphacolor blue = 0xFF0000FF;

// The lists are moved in after addobject returns, with no check that they are equally long; the
// test of a short y list relies on that. The object stays in the grobjects of grc, and the
// returned pointer lets a caller set width, style or fill before the export.
grobject* addpath(grcontextP grc, otype kind, std::vector<double> x, std::vector<double> y,
                  Talphacolor color) {
  grobject* o = addobject(grc, kind, 0, 0, 0, 0, 1, color);
  o->pointlistx = std::move(x);
  o->pointlisty = std::move(y);
  return o;
}

// The darkest grey level among the pixel and its eight neighbours: where a smooth line lies.
int darkestnear(const QImage& image, int x, int y) {
  // Starts from white, so a blank neighbourhood gives 255. The pixel must lie at least one away
  // from the image border, because the loops read x - 1 to x + 1 and y - 1 to y + 1 without a
  // bounds check.
  int darkest = 255;
  for (int v = y - 1; v <= y + 1; ++v)
    for (int u = x - 1; u <= x + 1; ++u)
      darkest = std::min(darkest, qGray(image.pixel(u, v)));
  return darkest;
}

// On the 400 x 300 graph with the viewport 0..1 x 0..1 the plot area is 280 x 160 px at (60, 70).
TEST(lines, lineiscuttotheviewport) {
  rendergraph g;
  // The line leaves the viewport at (1, 1), so the end at (2, 2) must be replaced by pixel (340,
  // 70), the top right corner. Without the cut it would be written as (620, -90).
  addline(g.grc, 0, 0, 2, 2, 1, black, Tstrokedash::solid, 1);
  EXPECT_EQ(svgplotlines(g.exportsvg()),
            QList<QByteArray>(
                {R"x(<line x1="60" y1="230" x2="340" y2="70" stroke-width="1" stroke="rgb(0,0,0)")x", "/>"}));
  // The same two ends with y turned over: row 230 becomes 300 - 230 = 70 and row 70 becomes 230.
  EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({"[] 0 d 1 w 0 0 0 RG 60 70 m 340 230 l S "}));
  // The diagonal crosses the middle of the plot area (drawn smooth, so dark rather than black).
  EXPECT_LT(darkestnear(g.grc->bitmap, 200, 150), 0x60);
}

TEST(lines, everydashedstylewritesthesamedash) {
  for (Tstrokedash style : {Tstrokedash::dash, Tstrokedash::dot, Tstrokedash::dashdot,
                            Tstrokedash::dashdotdot, Tstrokedash::custom}) {
    rendergraph g;
    addline(g.grc, 0, 0, 2, 2, 1, black, style, 1);
    const QList<QByteArray> svg = svgplotlines(g.exportsvg());
    // A solid line gives two pieces; the dash attribute comes as a third between them. The size is
    // asserted because the next lines index the list.
    ASSERT_EQ(svg.size(), 3);
    EXPECT_EQ(svg[1], R"x( stroke-dasharray="5,5")x");
    EXPECT_EQ(svg[2], "/>");
    EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({"[5] 0 d 1 w 0 0 0 RG 60 70 m 340 230 l S "}));
  }
}

TEST(lines, linebeyondoneedgewritesnothing) {
  rendergraph g;
  // Both ends are left of x = 0 although their y values are inside the viewport, so no part of the
  // line remains after the cut.
  addline(g.grc, -2, 0.2, -1, 0.8, 1, black, Tstrokedash::solid, 1);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
  // The rectangle begins one pixel inside the plot area on each side, so ink on its border does
  // not count as part of the line.
  EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 71, 278, 158)).isEmpty());
}

TEST(lines, widths) {
  struct widthcase {
    double width;
    std::int32_t penwidth;
    const char* text;
  };
  // -1 stands for the pen width; the canvas keeps widths in single precision, as the files print them,
  // and has no negative width.
  const widthcase cases[] = {
      {-1, 2, "2"}, {-1, 1, "1"}, {0.5, 2, "0.5"}, {0.1, 1, "0.100000001490116"}, {-3, 1, "0"}};
  // Only exactly -1 takes the pen width: 0.5 holds against a pen width of 2, and -3 becomes 0. The
  // text for 0.1 is the nearest single precision value printed with 15 significant digits.
  for (const widthcase& c : cases) {
    rendergraph g;
    g.grc->penwidth = c.penwidth;
    addline(g.grc, 0, 0, 1, 1, 1, black, Tstrokedash::solid, c.width);
    EXPECT_TRUE(svgplotlines(g.exportsvg())[0].contains(QByteArray("stroke-width=\"") + c.text + "\""))
        << c.text;
    EXPECT_TRUE(pdfplotlines(g.exportpdf())[0].startsWith(QByteArray("[] 0 d ") + c.text + " w ")) << c.text;
  }
}

TEST(lines, missingcoordinatedropsalineoranarrowbutnotabar) {
  // Each of the four coordinates takes its turn at being missing. Both routines must then add
  // nothing at all, so the check is on the object list rather than on the exported text.
  for (int k = 0; k < 4; ++k) {
    double c[4] = {0, 0, 1, 1};
    c[k] = missingvalue;
    rendergraph g;
    addline(g.grc, c[0], c[1], c[2], c[3], 1, black, Tstrokedash::solid, 1);
    addarrow(g.grc, c[0], c[1], c[2], c[3], 1, black, 10, 1, 1);
    EXPECT_TRUE(g.grc->grobjects.empty()) << k;
  }
  rendergraph g;
  // The arguments are the two ends along the bar and then its position across it. The missing end
  // is stored unchanged, and the position 0.5 is copied into both y1 and y2; for the vertical bar
  // it goes into x1 and x2.
  addhoribarline(g.grc, 0, missingvalue, 0.5, 1, black, Tstrokedash::dash);
  addvertbarline(g.grc, 0.2, missingvalue, 0.5, 1, black, Tstrokedash::solid);
  ASSERT_EQ(g.grc->grobjects.size(), 2u);
  const grobject& h = *g.grc->grobjects[0];
  EXPECT_EQ(h.otyp, otype::Horibarline);
  EXPECT_EQ(h.x2, missingvalue);
  EXPECT_EQ(h.y1, 0.5);
  EXPECT_EQ(h.y2, 0.5);
  EXPECT_EQ(h.style, Tstrokedash::dash);
  const grobject& v = *g.grc->grobjects[1];
  EXPECT_EQ(v.otyp, otype::Vertbarline);
  EXPECT_EQ(v.x1, 0.5);
  EXPECT_EQ(v.x2, 0.5);
  EXPECT_EQ(v.y1, 0.2);
}

TEST(lines, addroutinesfillthekindsfields) {
  rendergraph g;
  // The four coordinates differ from one another in both calls, so a swapped pair of fields would
  // show up.
  addline(g.grc, 1, 2, 3, 4, 2, red, Tstrokedash::dot, 0.5);
  addarrow(g.grc, 5, 6, 7, 8, 3, blue, 12, -1, 1);
  const grobject& l = *g.grc->grobjects[0];
  EXPECT_EQ(l.otyp, otype::Line);
  // The parentheses around each vector keep the commas inside the braces from being taken as
  // separators of macro arguments.
  EXPECT_EQ((std::vector<double>{l.x1, l.y1, l.x2, l.y2, l.width}), (std::vector<double>{1, 2, 3, 4, 0.5}));
  EXPECT_EQ(l.tag, 2);
  EXPECT_EQ(l.Color, red);
  EXPECT_EQ(l.style, Tstrokedash::dot);
  const grobject& a = *g.grc->grobjects[1];
  EXPECT_EQ(a.otyp, otype::Arrow);
  // The head size 12 is kept in r, the head kind in symbol. A width of -1 is stored as it is, not
  // replaced by the pen width when the object is added.
  EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2, a.r, a.width}),
            (std::vector<double>{5, 6, 7, 8, 12, -1}));
  EXPECT_EQ(a.symbol, 1);
  EXPECT_EQ(a.style, Tstrokedash::solid);
}

TEST(lines, logaxesmapthecoordinates) {
  rendergraph g;
  g.grc->logx = true;
  g.grc->logy = true;
  // With log axes the viewport is in powers of ten while the line is given in plain values. The
  // start (1, 10) becomes (0, 1), which is PDF point (60, 150), and the end (100, 100) becomes (2,
  // 2), the corner (340, 230).
  g.viewport(0, 2, 0, 2);
  addline(g.grc, 1, 10, 100, 100, 1, black, Tstrokedash::solid, 1);
  EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({"[] 0 d 1 w 0 0 0 RG 60 150 m 340 230 l S "}));
}

TEST(lines, withoutcoloursalineisblack) {
  rendergraph g;
  // The line itself is still added in red; the setting has to override that colour in the file and
  // on the canvas alike.
  g.grc->colors = false;
  addline(g.grc, 0, 0, 1, 1, 1, red, Tstrokedash::solid, 1);
  EXPECT_TRUE(svgplotlines(g.exportsvg())[0].endsWith(R"x(stroke="rgb(0,0,0)")x"));
  const QRgb c = g.grc->bitmap.pixel(200, 150);
  EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));  // grey, not red
  EXPECT_LT(darkestnear(g.grc->bitmap, 200, 150), 0x60);
}

TEST(lines, nonfiniteendsdrawnothing) {
  rendergraph g;
  // One line starts at a y that is not a number, the other ends at an infinite x. Unlike a finite
  // end outside the viewport, which is cut at the edge, such an end drops the line altogether.
  addline(g.grc, 0, std::numeric_limits<double>::quiet_NaN(), 1, 1, 1, black, Tstrokedash::solid, 1);
  addline(g.grc, 0, 0, std::numeric_limits<double>::infinity(), 1, 1, black, Tstrokedash::solid, 1);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
}

TEST(arrows, filledheadpointingright) {
  rendergraph g;
  addarrow(g.grc, 0.2, 0.5, 0.8, 0.5, 1, black, 10, 1, 1);
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 2);
  // The shaft runs from 60 + 280 * 0.2 = 116 to 60 + 280 * 0.8 = 284 and reaches right to the tip;
  // the head is a second piece.
  EXPECT_EQ(svg[0], R"x(<line x1="116" y1="150" x2="284" y2="150" stroke-width="1" stroke="rgb(0,0,0)"/>)x");
  EXPECT_TRUE(svg[1].startsWith(R"x(<path d="M 284 150 L )x"));
  EXPECT_TRUE(svg[1].endsWith(R"x(" fill="rgb(0,0,0)" stroke="rgb(0,0,0)"/>)x"));
  // Sides of 10 px at 30 degrees either side of the shaft: 284 - 10 cos 30 degrees.
  const double back = 284 - 5 * std::sqrt(3.0);
  // The text is cut before the fill attribute so that the numbers inside rgb(...) are not read as
  // coordinates. Six numbers remain: the tip, then the corners on rows 155 and 145, each 5 px (10
  // sin 30 degrees) from the shaft.
  const std::vector<double> p = textnumbers(svg[1].left(svg[1].indexOf("\" fill")));
  ASSERT_EQ(p.size(), 6u);
  EXPECT_NEAR(p[2], back, 1e-9);
  EXPECT_NEAR(p[3], 155, 1e-9);
  EXPECT_NEAR(p[4], back, 1e-9);
  EXPECT_NEAR(p[5], 145, 1e-9);

  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 2);
  EXPECT_EQ(pdf[0], "[] 0 d 1 w 0 0 0 RG 116 150 m 284 150 l S ");
  EXPECT_TRUE(pdf[1].startsWith("0 0 0 rg "));
  EXPECT_TRUE(pdf[1].endsWith(" l f "));
  // The first three numbers are the fill colour, so the points begin at q[3]. The order differs
  // from the SVG: one back corner, the tip, then the other back corner.
  const std::vector<double> q = textnumbers(pdf[1]);
  ASSERT_EQ(q.size(), 9u);
  EXPECT_NEAR(q[3], back, 1e-9);
  EXPECT_NEAR(q[4], 145, 1e-9);  // page y of the pixel row 155
  EXPECT_EQ(q[5], 284);
  EXPECT_EQ(q[6], 150);
  EXPECT_NEAR(q[8], 155, 1e-9);
}

TEST(arrows, openheadisthetwosides) {
  rendergraph g;
  addarrow(g.grc, 0.2, 0.5, 0.8, 0.5, 1, blue, 10, 1, 0);
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 2);
  EXPECT_TRUE(svg[1].endsWith(R"x(" fill="none" stroke="rgb(0,0,255)"/>)x"));
  const std::vector<double> p = textnumbers(svg[1].left(svg[1].indexOf("\" fill")));
  ASSERT_EQ(p.size(), 6u);
  // The open head is drawn from one back corner through the tip to the other, so the tip is the
  // middle point here, whereas the filled head starts with it.
  EXPECT_EQ(p[2], 284);
  EXPECT_EQ(p[3], 150);
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 2);
  // The path ends in a stroke instead of a fill, and no fill colour is set.
  EXPECT_TRUE(pdf[1].endsWith(" l S "));
  EXPECT_FALSE(pdf[1].contains(" rg "));
}

TEST(arrows, noheadwithoutsizeorlengthorknownkind) {
  struct headcase {
    double x2, r;
    std::int32_t kind;
  };
  // The cases are a head size of 0, a shaft whose ends coincide at 0.2, and head kind 2. In each
  // the shaft is still written, even with zero length, so exactly one piece is expected.
  for (const headcase& c : {headcase{0.8, 0, 1}, headcase{0.2, 10, 1}, headcase{0.8, 10, 2}}) {
    rendergraph g;
    addarrow(g.grc, 0.2, 0.5, c.x2, 0.5, 1, black, c.r, 1, c.kind);
    EXPECT_EQ(svgplotlines(g.exportsvg()).size(), 1) << c.x2 << " " << c.r << " " << c.kind;
    EXPECT_EQ(pdfplotlines(g.exportpdf()).size(), 1);
  }
}

TEST(arrows, tipbeyondtheviewportcarriestheheadtotheedge) {
  rendergraph g;
  addarrow(g.grc, 0.2, 0.5, 1.5, 0.5, 1, black, 10, 1, 0);
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 2);
  EXPECT_TRUE(svg[0].contains(R"x(x2="340")x"));
  const std::vector<double> p = textnumbers(svg[1].left(svg[1].indexOf("\" fill")));
  // The head is built from the shaft after the cut, so its back corner lies at 340 - 8.66 =
  // 331.34. Measured from the real tip at pixel 480 it would fall outside the plot area.
  EXPECT_NEAR(p[0], 340 - 5 * std::sqrt(3.0), 1e-9);
}

TEST(arrows, withoutcoloursshaftandheadareblack) {
  rendergraph g;
  g.grc->colors = false;
  addarrow(g.grc, 0.2, 0.5, 0.8, 0.5, 1, red, 10, 1, 1);
  const QByteArray svg = g.exportsvg();
  // The whole SVG is searched, which covers shaft and head together; the PDF check below looks at
  // the fill colour of the head.
  EXPECT_FALSE(svg.contains("rgb(255,0,0)"));
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  EXPECT_TRUE(pdf[1].startsWith("0 0 0 rg "));
}

TEST(errorbars, horizontalbarwithcaps) {
  rendergraph g;
  addhoribarline(g.grc, 0.25, 0.75, 0.5, 1, blue, Tstrokedash::solid);
  // The bar and both caps form a single path. Each cap reaches 3 px to either side of row 150,
  // from 147 to 153.
  EXPECT_EQ(svgplotlines(g.exportsvg()),
            QList<QByteArray>({R"x(<path d="M 130 150 L 270 150 M 130 147 L 130 153 M 270 147 L 270 153" )x"
                               R"x(stroke="rgb(0,0,255)" fill="none" stroke-width="1"/>)x"}));
  EXPECT_EQ(
      pdfplotlines(g.exportpdf()),
      QList<QByteArray>({"0 0 1 RG 1 w 130 150 m 270 150 l 130 153 m 130 147 l 270 153 m 270 147 l S "}));
}

TEST(errorbars, verticalbarwithcaps) {
  rendergraph g;
  // An error bar takes no width argument, so its thickness comes from the pen width, here 2 in
  // both files.
  g.grc->penwidth = 2;
  addvertbarline(g.grc, 0.25, 0.75, 0.5, 1, blue, Tstrokedash::solid);
  EXPECT_EQ(svgplotlines(g.exportsvg()),
            QList<QByteArray>({R"x(<path d="M 200 190 L 200 110 M 197 190 L 203 190 M 197 110 L 203 110" )x"
                               R"x(stroke="rgb(0,0,255)" fill="none" stroke-width="2"/>)x"}));
  // Turning y over swaps the rows: the lower end at row 190 is y 110 in the PDF, and the upper end
  // at row 110 is y 190.
  EXPECT_EQ(
      pdfplotlines(g.exportpdf()),
      QList<QByteArray>({"0 0 1 RG 2 w 200 110 m 200 190 l 197 110 m 203 110 l 197 190 m 203 190 l S "}));
}

TEST(errorbars, capsstaysixpixelsatanyzoom) {
  rendergraph g;
  g.viewport(0, 0.01, 0, 100);
  addvertbarline(g.grc, 20, 80, 0.005, 1, black, Tstrokedash::solid);
  // The first four numbers are the shaft and the next four the first cap. The cut at 80 characters
  // may leave further numbers behind those, hence the check for at least eight.
  const std::vector<double> p = textnumbers(svgplotlines(g.exportsvg())[0].left(80));
  ASSERT_GE(p.size(), 8u);
  EXPECT_EQ(p[6] - p[4], 6);  // the first cap, from px - 3 to px + 3
}

TEST(errorbars, stylethatshowsonthecanvasonly) {
  // Draws one bar in the given style, hands back its SVG and PDF text through the references and
  // returns the number of inked pixels along it.
  auto inkalong = [](Tstrokedash style, QByteArray& svg, QByteArray& pdf) {
    rendergraph g;
    addhoribarline(g.grc, 0.1, 0.9, 0.5, 1, black, style);
    svg = svgplotlines(g.exportsvg())[0];
    pdf = pdfplotlines(g.exportpdf())[0];
    // The bar covers columns 88 to 312 on row 150, so columns 100 to 300 lie wholly inside it and
    // clear of the caps. A solid bar must ink all 201 of them, while a dashed one leaves gaps.
    int ink = 0;
    for (int x = 100; x <= 300; ++x)
      ink += g.grc->bitmap.pixel(x, 150) != 0xFFFFFFFF;
    return ink;
  };
  QByteArray solidsvg, solidpdf, dashsvg, dashpdf;
  const int solid = inkalong(Tstrokedash::solid, solidsvg, solidpdf);
  const int dashed = inkalong(Tstrokedash::dash, dashsvg, dashpdf);
  EXPECT_EQ(solid, 201);
  EXPECT_LT(dashed, 180);
  // The text must match character for character: the dash of an error bar reaches neither file,
  // unlike that of a line.
  EXPECT_EQ(dashsvg, solidsvg);
  EXPECT_EQ(dashpdf, solidpdf);
}

TEST(errorbars, barbeyondoneedgewritesnothing) {
  rendergraph g;
  // This bar lies above the viewport and the next one left of it. Their ends along the bar are
  // inside, so the position across alone decides that nothing is written.
  addhoribarline(g.grc, 0.2, 0.8, 1.5, 1, black, Tstrokedash::solid);
  addvertbarline(g.grc, 0.2, 0.8, -0.1, 1, black, Tstrokedash::solid);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
}

TEST(polylines, longpathiswritteninpieces) {
  constexpr int n = 70000;
  rendergraph g;
  std::vector<double> x(n), y(n, 0.5);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<double>(i) / (n - 1);
  addpath(g.grc, otype::Polyline, x, y, blue)->width = 1;
  // Neighbouring points are 280 / 69999 = 0.004 px apart, far more than the rounding error of
  // single precision at these sizes, so rounding gives back the exact index.
  auto pixelx = [](double px) { return std::round((px - 60) / 280 * (n - 1)); };  // back to the index

  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 3);
  // Each piece begins with the last point of the piece before; without that repeat the drawn line
  // would have gaps at points 30000 and 60001. The pieces hold 30001, 30002 and 9999 points, two
  // more than the path has.
  const int firsts[3] = {0, 30000, 60001}, lasts[3] = {30000, 60001, n - 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(svg[k].startsWith("<path d=\"M "));
    EXPECT_TRUE(svg[k].endsWith(R"x(" stroke="rgb(0,0,255)" fill="none" stroke-width="1"/>)x"))
        << svg[k].right(80).constData();
    const std::vector<double> p = textnumbers(svg[k].left(svg[k].indexOf("\" stroke")));
    ASSERT_EQ(p.size(), 2u * (lasts[k] - firsts[k] + 1)) << k;
    EXPECT_EQ(pixelx(p.front()), firsts[k]);
    EXPECT_EQ(pixelx(p[p.size() - 2]), lasts[k]);
  }

  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), n + 2 * 3 - 1);  // every point once, the two repeated ones again, three strokes
  EXPECT_TRUE(pdf[0].startsWith("0 0 1 RG 1 w 60 150 m")) << pdf[0].constData();
  std::vector<int> moves;
  int strokes = 0, segments = 0;
  for (const QByteArray& line : pdf) {
    // The opening move has the colour and width in front of it, "0 0 1 RG 1 w", so its x is the
    // fifth number; in a move without that prefix x is the first.
    if (line.endsWith(" m "))
      moves.push_back(static_cast<int>(pixelx(textnumbers(line)[line.startsWith("0 0 1") ? 4 : 0])));
    if (line.endsWith(" l ")) ++segments;
    if (line == "S ") ++strokes;
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 30000, 60001}));
  // A piece of m points has m - 1 segments: 30000 + 30001 + 9998 = 69999. The repeated points
  // therefore add no segment.
  EXPECT_EQ(segments, n - 1);
  EXPECT_EQ(strokes, 3);
}

TEST(polylines, pointsareprintedinsingleprecision) {
  rendergraph g;
  // Pixel x 60 + 280 / 3: in single precision 153.33332824707031.
  addpath(g.grc, otype::Polyline, {0, 1.0 / 3}, {0, 0}, black);
  // Fifteen significant digits of that value end in a zero, which is not printed, so the text
  // stops at 153.33332824707.
  EXPECT_TRUE(svgplotlines(g.exportsvg())[0].startsWith(R"x(<path d="M 60 230 L 153.33332824707 230")x"));
  EXPECT_EQ(pdfplotlines(g.exportpdf())[1], "153.33332824707 70 l ");
}

TEST(polylines, emptypathwritesnothing) {
  rendergraph g;
  addpath(g.grc, otype::Polyline, {}, {}, black);
  EXPECT_TRUE(svgplotlines(g.exportsvg()).isEmpty());
  // An empty path is no failure: drew must be true after each export even though the path gave no
  // text.
  EXPECT_TRUE(g.drew);
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
  EXPECT_TRUE(g.drew);
}

TEST(polylines, styleandwidth) {
  rendergraph g;
  g.grc->penwidth = 2;
  addpath(g.grc, otype::Polyline, {0, 1}, {0.5, 0.5}, black)->width = -1;
  // The dash must leave no trace in either file. The width of -1 set just before resolves to the
  // pen width 2.
  g.grc->grobjects.back()->style = Tstrokedash::dash;
  EXPECT_EQ(svgplotlines(g.exportsvg()),
            QList<QByteArray>(
                {R"x(<path d="M 60 150 L 340 150" stroke="rgb(0,0,0)" fill="none" stroke-width="2"/>)x"}));
  EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({"0 0 0 RG 2 w 60 150 m ", "340 150 l ", "S "}));
}

TEST(polylines, shortylistabortstherender) {
  rendergraph g;
  // Three x values meet only two y values. Drawing must throw instead of reading past the end of
  // the shorter list.
  addpath(g.grc, otype::Polyline, {0, 0.5, 1}, {0, 0.5}, black);
  EXPECT_THROW(drawgraph(g.grc), rangeerror);
  // The same object is turned into a Polygon, so the length check is tried for both kinds that use
  // the point lists.
  g.grc->grobjects.back()->otyp = otype::Polygon;
  EXPECT_THROW(drawgraph(g.grc), rangeerror);
}

TEST(polylines, pointsthatarenonumberareleftout) {
  rendergraph g;
  addpath(g.grc, otype::Polyline, {0, std::numeric_limits<double>::quiet_NaN(), 1}, {0.5, 0.5, 0.5}, black);
  // The line is not broken at the dropped point: its two neighbours are joined directly.
  EXPECT_TRUE(svgplotlines(g.exportsvg())[0].startsWith(R"x(<path d="M 60 150 L 340 150")x"));
}

namespace {
// A triangle with corners at pixels (130, 190), (270, 190) and (200, 110).
struct polygoncase {
  const char* what;
  // A value of 0 means that the polygon has no fill colour of its own; filledpoly then decides
  // whether it is filled.
  Talphacolor fillColor = 0;
  bool filledpoly = false, transparent = false, nostroke = false, force_nofill = false, colormapped = false;
  bool colors = true;
  QByteArray svgtail;  // after the path data
  // Holds only the operators around the path; the loop in the table test inserts the path itself.
  QByteArray pdf;
  QRgb centre;  // the canvas pixel inside
};

// The SVG path returns to its first corner explicitly. The PDF path below stops at the third
// corner and leaves the closing to the painting operator: s and b close the path, and f fills it
// as if closed.
const char* trianglepath = R"x(<path d="M 130 190 L 270 190 200 110 130 190")x";
const char* trianglepdf = "130 110 m 270 110 l 200 190 l ";

}  // namespace

TEST(polygons, filltable) {
  // The flags stand in the order filledpoly, transparent, nostroke, force_nofill, colormapped,
  // colors. At 25 % over white a black fill gives 255 * 0.75 = 191, or 0xBF, in each channel, and
  // red keeps 255 with 0xBF in the other two. The grey of red is 255 / 3 = 85, or 0x55, which the
  // PDF writes as 0.333.
  const polygoncase cases[] = {
      {"no fill colour, Filled regions off", 0, false, false, false, false, false, true,
       R"x( stroke="rgb(0,0,0)" fill="none" stroke-width="1" fill-opacity="1"/>)x", "q 1 w 0 0 0 RG s Q ",
       0xFFFFFFFF},
      {"no fill colour, Filled regions on: the outline colour at 25 %", 0, true, false, false, false, false,
       true, R"x( stroke="rgb(0,0,0)" fill="rgb(0,0,0)" stroke-width="1" fill-opacity="0.25"/>)x",
       "q 1 w 0 0 0 RG 0 0 0 rg /GS1 gs b Q ", 0xFFBFBFBF},
      {"also when transparent", 0, true, true, false, false, false, true,
       R"x( stroke="rgb(0,0,0)" fill="rgb(0,0,0)" stroke-width="1" fill-opacity="0.25"/>)x",
       "q 1 w 0 0 0 RG 0 0 0 rg /GS1 gs b Q ", 0xFFBFBFBF},
      {"force_nofill", red, true, false, false, true, false, true,
       R"x( stroke="rgb(0,0,0)" fill="none" stroke-width="1" fill-opacity="1"/>)x", "q 1 w 0 0 0 RG s Q ",
       0xFFFFFFFF},
      {"own fill colour, Filled regions off", red, false, false, false, false, false, true,
       R"x( stroke="rgb(0,0,0)" fill="rgb(255,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 1 w 0 0 0 RG 1 0 0 rg b Q ", 0xFFFF0000},
      {"own fill colour, transparent", red, true, true, false, false, false, true,
       R"x( stroke="rgb(0,0,0)" fill="rgb(255,0,0)" stroke-width="1" fill-opacity="0.25"/>)x",
       "q 1 w 0 0 0 RG 1 0 0 rg /GS1 gs b Q ", 0xFFFFBFBF},
      {"nostroke", red, false, false, true, false, false, true,
       R"x( stroke="none" fill="rgb(255,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 1 w 0 0 0 RG 1 0 0 rg f Q ", 0xFFFF0000},
      {"colour-mapped: the gradient at the fill value, red at the top of cold-hot", blue, false, false, false,
       false, true, true, R"x( stroke="rgb(0,0,0)" fill="rgb(255,0,0)" stroke-width="1" fill-opacity="1"/>)x",
       "q 1 w 0 0 0 RG 1 0 0 rg b Q ", 0xFFFF0000},
      {"without colours: the grey of the fill, a black outline", red, false, false, false, false, false,
       false, R"x( stroke="rgb(0,0,0)" fill="rgb(85,85,85)" stroke-width="1" fill-opacity="1"/>)x",
       "q 1 w 0 0 0 RG 0.333 0.333 0.333 rg b Q ", 0xFF555555},
  };
  for (const polygoncase& c : cases) {
    rendergraph g;
    g.grc->filledpoly = c.filledpoly;
    g.grc->colors = c.colors;
    // The colour scale runs from 0 to 1 and the fill value set below is 1, so the colour-mapped
    // case lands at the top of the gradient. Its own fill colour is blue, which shows that the
    // gradient replaces it.
    g.grc->colorscalemin = 0;
    g.grc->colorscalemax = 1;
    grobject* o =
        addpath(g.grc, otype::Polygon, {0.25, 0.75, 0.5}, {0.25, 0.25, 0.75}, c.colors ? black : blue);
    o->fillColor = c.fillColor;
    o->transparent = c.transparent;
    o->nostroke = c.nostroke;
    o->force_nofill = c.force_nofill;
    o->colormapped = c.colormapped;
    o->fillValue = 1;
    EXPECT_EQ(svgplotlines(g.exportsvg()), QList<QByteArray>({trianglepath + c.svgtail})) << c.what;
    QByteArray pdf = c.pdf;
    // Each expected text ends in a one-letter operator followed by " Q ", so size - 4 is that
    // letter. Searching back from there finds the space before it: in "q 1 w 0 0 0 RG s Q " the
    // path goes in at index 15, just before the s.
    pdf.insert(pdf.lastIndexOf(' ', pdf.size() - 4) + 1,
               trianglepdf);  // the path before its painting operator
    EXPECT_EQ(pdfplotlines(g.exportpdf()), QList<QByteArray>({pdf})) << c.what;
    // Row 163 is near the centroid, (190 + 190 + 110) / 3, well away from the outline. The checks
    // allow a difference of 1 for rounding in the blending.
    const QRgb centre = g.grc->bitmap.pixel(200, 163);
    EXPECT_NEAR(qRed(centre), qRed(c.centre), 1) << c.what;
    EXPECT_NEAR(qGreen(centre), qGreen(c.centre), 1) << c.what;
    EXPECT_NEAR(qBlue(centre), qBlue(c.centre), 1) << c.what;
  }
}

TEST(polygons, neitherfillednoroutlinedwritesnopdf) {
  rendergraph g;
  grobject* o = addpath(g.grc, otype::Polygon, {0.25, 0.75, 0.5}, {0.25, 0.25, 0.75}, black);
  o->nostroke = true;
  // The SVG still has the path with stroke and fill both "none", whereas the PDF gets nothing, not
  // even the saving and restoring of the state.
  EXPECT_EQ(
      svgplotlines(g.exportsvg()),
      QList<QByteArray>({trianglepath +
                         QByteArray(R"x( stroke="none" fill="none" stroke-width="1" fill-opacity="1"/>)x")}));
  EXPECT_TRUE(pdfplotlines(g.exportpdf()).isEmpty());
  EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 71, 278, 158)).isEmpty());
}

TEST(polygons, outlineonthecanvasandsinglepoint) {
  rendergraph g;
  g.grc->penwidth = 2;
  addpath(g.grc, otype::Polygon, {0.25, 0.75, 0.5}, {0.25, 0.25, 0.75}, blue);
  // A single point at pixel (312, 86) is accepted: the SVG draws from it back to itself, and the
  // PDF closes and strokes a path of one move.
  addpath(g.grc, otype::Polygon, {0.9}, {0.9}, red);
  const QList<QByteArray> svg = svgplotlines(g.exportsvg());
  ASSERT_EQ(svg.size(), 2);
  EXPECT_TRUE(svg[0].contains(R"x(stroke-width="2")x"));
  EXPECT_TRUE(svg[1].startsWith(R"x(<path d="M 312 86 L 312 86")x"));
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 2);
  EXPECT_EQ(pdf[1], "q 2 w 1 0 0 RG 312 214 m s Q ");
  EXPECT_EQ(g.grc->bitmap.pixel(200, 190), 0xFF0000FFu);  // on the bottom edge
  EXPECT_EQ(g.grc->bitmap.pixel(200, 163), 0xFFFFFFFFu);
}

TEST(polygons, pdfstatesaveandrestore) {
  // Of the stroke kinds only the Polygon saves and restores the state; only Line and Arrow set a dash.
  rendergraph g;
  addline(g.grc, 0, 0, 1, 1, 1, black, Tstrokedash::dash, 1);
  // A head size of 0 keeps the arrow to its shaft, so it adds just one entry to the list checked
  // below.
  addarrow(g.grc, 0, 0, 1, 1, 1, black, 0, 1, 0);
  addhoribarline(g.grc, 0.2, 0.8, 0.5, 1, black, Tstrokedash::dash);
  addvertbarline(g.grc, 0.2, 0.8, 0.5, 1, black, Tstrokedash::dash);
  addpath(g.grc, otype::Polyline, {0, 1}, {0, 1}, black)->style = Tstrokedash::dash;
  addpath(g.grc, otype::Polygon, {0, 1, 1}, {0, 0, 1}, black);
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  // Line, arrow and the two error bars give one entry each, the polyline three (move, line,
  // stroke) and the polygon one. That puts line and arrow at 0 and 1 and the polygon at 7, as the
  // loop expects.
  ASSERT_EQ(pdf.size(), 8);
  // Matches the end of the dash operator, so both the empty array of a solid line and the "[5]" of
  // a dashed one count as setting a dash.
  const QRegularExpression dash(QStringLiteral("\\] 0 d "));
  for (int k = 0; k < pdf.size(); ++k) {
    EXPECT_EQ(QString::fromLatin1(pdf[k]).contains(dash), k < 2) << k;
    EXPECT_EQ(pdf[k].startsWith("q "), k == 7) << k;
  }
}

}  // namespace test_grlines
