/*
 * Checks how point markers and image symbols come out on the three outputs of a graph: the canvas
 * bitmap, the exported SVG and the exported PDF. Most tests add an object at world (5, 5), export
 * or draw the graph, then compare whole text lines or the box of painted pixels with values worked
 * out beforehand. One table of marker kinds feeds the tests that run over all of them, so their
 * expected strings stand in one place. The image tests put pictures into the shared slots of
 * symbitmaps() before drawing, and the fixture empties these afterwards. The last group calls the
 * PDF ellipse path builders directly and compares their operators and numbers.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <cmath>
#include <limits>

#include "graph/grpdfellipse.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"
#include "graph/symbitmaps.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::inkbox;
using lumo::test::pdfplotlines;
using lumo::test::svgplotlines;
using lumo::test::rendergraph;

namespace test_grsymbols {

// Both are 0xAARRGGBB with full alpha, so a fully covered pixel can be compared with the same
// constant.
constexpr Talphacolor blue = 0xFF0000FF;
constexpr Talphacolor red = 0xFFFF0000;

using addroutine = void (*)(grcontextP, double, double, std::int32_t, Talphacolor);

// Around pixel (200, 150), well inside the 400 x 300 graph's frame.
const QRect nearcentre(150, 100, 101, 101);

// The Dot in blue at pixel (200, 150) with the default size, as worked out from its templates.
const QByteArray bluedotsvg = R"x(<circle cx="200" cy="150" r="3" fill="rgb(0,0,255)" stroke="none"/>)x";
// The circle is four Bezier arcs whose control points lie 0.551784 of the radius from the axis: 3
// * 0.551784 = 1.655352, hence 151.655352 and 198.344648. PDF counts y upwards, but on a page 300
// high the centre 150 mirrors onto itself, so both formats show the same centre.
const QByteArray bluedotpdf =
    "q 0 0 1 rg 197 150 m 197 151.655352 198.344648 153 200 153 c 201.655352 153 203 151.655352 203 150 c "
    "203 148.344648 201.655352 147 200 147 c 198.344648 147 197 148.344648 197 150 c f Q ";

// One marker kind with its add routine and the exact line each export must hold for it. The
// strings are tied to the fixture's viewport, the default symbol size and the colour blue; a
// change to any of these makes them all stale.
struct kindcase {
  const char* name;
  addroutine add;
  otype kind;
  QByteArray svg;  // blue at pixel (200, 150), s = 1.5
  QByteArray pdf;
  bool centreinked;  // the centre pixel is painted (filled shapes and crossing strokes)
};

// The half size is d = 2 * 1.5 = 3. Triangles reach 3 * sqrt(3) / 2 = 2.598 above and below the
// centre, the Star's diagonals 3 / sqrt(2) = 2.121, the flat shapes 1.5 on their short side. In
// the PDF strings y is mirrored as 300 - y, so the Triangle's apex is at 147.402 in SVG and at
// 152.598 in PDF.
const std::vector<kindcase>& kindcases() {
  static const std::vector<kindcase> cases = {
      {"Dot", adddot, otype::Dot, bluedotsvg, bluedotpdf, true},
      {"Cross", addcross, otype::Cross,
       R"x(<path d="M 197 150 L 203 150 M 200 147 L 200 153" stroke-width="1" stroke="rgb(0,0,255)"/>)x",
       "0 0 1 RG 1 w 197 150 m 203 150 l 200 147 m 200 153 l S ", true},
      {"Square", addsquare, otype::Square,
       R"x(<rect width="6" height="6" x="197" y="147" stroke="rgb(0,0,255)" fill="none"/>)x",
       "0 0 1 RG 1 w 197 147 6 6 re S ", false},
      {"Crossx", addcrossx, otype::Crossx,
       R"x(<path d="M 197 147 L 203 153 M 197 153 L 203 147" stroke-width="1" stroke="rgb(0,0,255)"/>)x",
       "0 0 1 RG 1 w 197 153 m 203 147 l 197 147 m 203 153 l S ", true},
      {"Triangle", addtriangle, otype::Triangle,
       R"x(<path d="M 200 147.402 L 197 152.598 203 152.598 200 147.402" stroke="rgb(0,0,255)" fill="none"/>)x",
       "0 0 1 RG 1 w 200 152.598 m 197 147.402 l 203 147.402 l s ", false},
      {"Circle", addcircle, otype::Circle,
       R"x(<circle cx="200" cy="150" r="3" stroke="rgb(0,0,255)" fill="none"/>)x",
       "q 0 0 1 RG 197 150 m 197 151.655352 198.344648 153 200 153 c 201.655352 153 203 151.655352 203 150 c "
       "203 148.344648 201.655352 147 200 147 c 198.344648 147 197 148.344648 197 150 c S Q ",
       false},
      {"Diamond", adddiamond, otype::Diamond,
       R"x(<path d="M 200 147 L 197 150 200 153 203 150 200 147" stroke="rgb(0,0,255)" fill="none"/>)x",
       "0 0 1 RG 1.5 w 200 153 m 197 150 l 200 147 l 203 150 l s ", false},
      {"Linesymbol", addlinesymbol, otype::Linesymbol,
       R"x(<rect width="6" height="3" x="197" y="148.5" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 197 148.5 6 3 re f ", true},
      {"Bar", addbar, otype::Bar,
       R"x(<rect width="3" height="6" x="198.5" y="147" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 198.5 147 3 6 re f ", true},
      {"Filledsq", addfilledsq, otype::Filledsq,
       R"x(<rect width="6" height="6" x="197" y="147" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 197 147 6 6 re f ", true},
      {"Star", addstar, otype::Star,
       R"x(<path d="M 197.879 147.879 L 202.121 152.121 M 197.879 152.121 L 202.121 147.879 M 200 147 L 200 153 M 197 150 L 203 150" stroke-width="1" stroke="rgb(0,0,255)"/>)x",
       "0 0 1 RG 1 w 197.879 152.121 m 202.121 147.879 l 197.879 147.879 m 202.121 152.121 l 200 153 m 200 "
       "147 l "
       "197 150 m 203 150 l S ",
       true},
      {"Oval", addoval, otype::Oval,
       R"x(<ellipse cx="200" cy="150" rx="3" ry="1.5" stroke="rgb(0,0,255)" fill="none"/>)x",
       "q 0 0 1 RG 197 150 m 197 150.827676 198.344648 151.5 200 151.5 c 201.655352 151.5 203 150.827676 203 "
       "150 c "
       "203 149.172324 201.655352 148.5 200 148.5 c 198.344648 148.5 197 149.172324 197 150 c S Q ",
       false},
      {"Filledtri", addfilledtri, otype::Filledtri,
       R"x(<path d="M 200 147.402 L 197 152.598 203 152.598" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 200 152.598 m 197 147.402 l 203 147.402 l f ", true},
      {"Invtri", addinvtri, otype::Invtri,
       R"x(<path d="M 200 152.598 L 197 147.402 203 147.402 200 152.598" stroke="rgb(0,0,255)" fill="none"/>)x",
       "0 0 1 RG 1 w 200 147.402 m 197 152.598 l 203 152.598 l s ", false},
      {"Fillinvtri", addfillinvtri, otype::Fillinvtri,
       R"x(<path d="M 200 152.598 L 197 147.402 203 147.402" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 200 147.402 m 197 152.598 l 203 152.598 l f ", true},
      {"Filldiamond", addfilldiamond, otype::Filldiamond,
       R"x(<path d="M 200 147 L 197 150 200 153 203 150" fill="rgb(0,0,255)" stroke="none"/>)x",
       "0 0 1 rg 200 153 m 197 150 l 200 147 l 203 150 l f ", true},
  };
  // The table is built once, on first use, and handed out by const reference; tests that need
  // altered strings copy them first.
  return cases;
}

// A 400 x 300 graph with viewport 0..10 x 0..10, so that world (5, 5) is pixel (200, 150); the
// image slots are emptied after each test.
class symbols : public ::testing::Test {
protected:
  // Each test gets a fixture of its own, so settings such as symbolsize or logx never carry over
  // from one test to the next, only between the steps of one test.
  rendergraph g;
  // The plot area is 280 x 160 px from (60, 70), which gives 28 px per unit across and 16 up: 60 +
  // 5 * 28 = 200 and 230 - 5 * 16 = 150.
  symbols() { g.viewport(0, 10, 0, 10); }
  // The slots are reached through a function rather than the graph, so a picture left there would
  // outlive the graph and be seen by later tests.
  ~symbols() override { symbitmaps().clear(); }

  // Each call exports anew, so changes to the graph since the last call show. Several tests read
  // the bitmap straight after this without drawgraph, and so rely on the SVG export painting the
  // canvas too.
  QList<QByteArray> svglines() { return svgplotlines(g.exportsvg()); }
  QList<QByteArray> pdflines() { return pdfplotlines(g.exportpdf()); }
};

// A 40 x 20 picture whose every pixel differs, so a decoded copy shows any loss.
QImage pattern() {
  // The channels stay within a byte: red goes up to 6 * 39 = 234, green up to 12 * 19 = 228, blue
  // down to 255 - 117 = 138. Red alone fixes the column and green the row, so a shifted or swapped
  // pixel cannot pass unnoticed.
  QImage picture(40, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      picture.setPixel(x, y, qRgba(6 * x, 12 * y, 255 - 3 * x, 255));
  return picture;
}

TEST_F(symbols, reddotdonewhen) {
  adddot(g.grc, 5, 5, 2, red);
  EXPECT_EQ(svglines(),
            QList<QByteArray>{R"x(<circle cx="200" cy="150" r="3" fill="rgb(255,0,0)" stroke="none"/>)x"});
  EXPECT_EQ(pdflines(),
            QList<QByteArray>{"q 1 0 0 rg 197 150 m 197 151.655352 198.344648 153 200 153 c 201.655352 "
                              "153 203 151.655352 203 150 c 203 148.344648 201.655352 147 200 147 c "
                              "198.344648 147 197 148.344648 197 150 c f Q "});
  EXPECT_EQ(g.grc->bitmap.pixel(200, 150), 0xFFFF0000u);
}

// Runs without the fixture's viewport, as only the stored fields matter and nothing is drawn.
TEST(addsymbols, everyaddroutinefillsthepointfieldsandappends) {
  rendergraph g;
  addcross(g.grc, -1, -1, 0, 0);  // a first object, so that the order shows
  for (const kindcase& c : kindcases()) {
    SCOPED_TRACE(c.name);
    const std::size_t before = g.grc->grobjects.size();
    // Unequal x and y of opposite sign would expose swapped coordinates, and the alpha 0x80 shows
    // that the colour is stored whole, even though the exports write only its rgb part.
    c.add(g.grc, 2.5, -7, 3, 0x80123456);
    ASSERT_EQ(g.grc->grobjects.size(), before + 1);
    const grobject& o = *g.grc->grobjects.back();
    EXPECT_EQ(o.otyp, c.kind);
    EXPECT_EQ(o.x1, 2.5);
    EXPECT_EQ(o.y1, -7);
    // The second point repeats the first, which matters for the extent: a kind that leaves x2 and
    // y2 at 0 would pull (0, 0) into autoscale.
    EXPECT_EQ(o.x2, 2.5);
    EXPECT_EQ(o.y2, -7);
    EXPECT_EQ(o.tag, 3);
    EXPECT_EQ(o.Color, 0x80123456u);
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.symbol, 0);
    EXPECT_EQ(o.fillColor, 0u);
    // A new object starts as not visible; adding it does not decide whether it lies in the
    // viewport.
    EXPECT_FALSE(o.visible);
  }
  // The first object is still in front, so new ones go to the end of the list and keep the order
  // in which they were added.
  EXPECT_EQ(g.grc->grobjects.front()->x1, -1);
}

TEST_F(symbols, everykindwritesitssvgandpdfline) {
  for (const kindcase& c : kindcases()) {
    SCOPED_TRACE(c.name);
    // Without clearing, the lines of the earlier kinds would still be exported and the comparison
    // with a one-line list would fail.
    cleargraph(g.grc);
    c.add(g.grc, 5, 5, 2, blue);
    EXPECT_EQ(svglines(), QList<QByteArray>{c.svg});
    EXPECT_EQ(pdflines(), QList<QByteArray>{c.pdf});
  }
}

TEST_F(symbols, canvasfillsorstrokesandtakesthecolour) {
  for (const kindcase& c : kindcases()) {
    SCOPED_TRACE(c.name);
    cleargraph(g.grc);
    c.add(g.grc, 5, 5, 2, blue);
    g.grc->symbolsize = 3;  // 12 px shapes
    ASSERT_TRUE(drawgraph(g.grc));
    const QImage& bitmap = g.grc->bitmap;
    // The search area spans pixels 150..250 x 100..200, well within the frame at 60..340 x
    // 70..230, so the frame itself does not count as ink.
    const QRect box = inkbox(bitmap, nearcentre);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), 200, 1.5);
    EXPECT_NEAR(box.center().y(), 150, 1.5);
    // An outline must leave the centre pure white, and a filled shape must cover it with the pure
    // colour; a blend from smooth edges would fail either comparison.
    if (c.centreinked)
      EXPECT_EQ(bitmap.pixel(200, 150), 0xFF0000FFu);
    else
      EXPECT_EQ(bitmap.pixel(200, 150), 0xFFFFFFFFu);
  }
}

TEST_F(symbols, canvasextents) {
  // Symbol size 3: d = 6, so the filled rectangles have whole-pixel edges.
  struct extent {
    addroutine add;
    int width, height;
  };
  // At size 3 the Linesymbol is 12 x 6 px, so its expected box starts at (200 - 6, 150 - 3) =
  // (194, 147). The whole-pixel edges allow an exact comparison here.
  for (const extent& e : {extent{addlinesymbol, 12, 6}, extent{addbar, 6, 12}, extent{addfilledsq, 12, 12}}) {
    cleargraph(g.grc);
    e.add(g.grc, 5, 5, 2, blue);
    g.grc->symbolsize = 3;
    ASSERT_TRUE(drawgraph(g.grc));
    EXPECT_EQ(inkbox(g.grc->bitmap, nearcentre),
              QRect(200 - e.width / 2, 150 - e.height / 2, e.width, e.height));
  }
  // The Oval is twice as wide as high; the triangles are widest at their base.
  cleargraph(g.grc);
  // Size 3 still holds from the loop above, since cleargraph removes the objects but keeps this
  // setting. With the default size the oval would measure about 6 x 3 and miss both tolerances.
  addoval(g.grc, 5, 5, 2, blue);
  ASSERT_TRUE(drawgraph(g.grc));
  QRect oval = inkbox(g.grc->bitmap, nearcentre);
  // Smooth edges add a faint pixel on each side.
  EXPECT_NEAR(oval.width(), 12, 2);
  EXPECT_NEAR(oval.height(), 6, 2);

  // Gives the painted width of a single pixel row. Rows 146 and 153 lie equally far from the
  // centre line y = 150, so comparing them tells which way a triangle points: about 2 px near the
  // apex against 10 px near the base.
  auto rowink = [&](int y) { return inkbox(g.grc->bitmap, QRect(150, y, 101, 1)).width(); };
  cleargraph(g.grc);
  addfilledtri(g.grc, 5, 5, 2, blue);
  ASSERT_TRUE(drawgraph(g.grc));
  EXPECT_GT(rowink(153), rowink(146) + 4);  // t = 5.196: apex near y 144.8, base near 155.2
  cleargraph(g.grc);
  addfillinvtri(g.grc, 5, 5, 2, blue);
  ASSERT_TRUE(drawgraph(g.grc));
  EXPECT_GT(rowink(146), rowink(153) + 4);
}

TEST_F(symbols, translucentcolourstaysopaqueinthefiles) {
  // The alpha is 0x80 = 128 of 255.
  addfilledsq(g.grc, 5, 5, 2, 0x80FF0000);
  EXPECT_EQ(svglines(),
            QList<QByteArray>{
                R"x(<rect width="6" height="6" x="197" y="147" fill="rgb(255,0,0)" stroke="none"/>)x"});
  const QRgb centre = g.grc->bitmap.pixel(200, 150);
  EXPECT_NE(centre, 0xFFFFFFFFu);
  EXPECT_NE(centre, 0xFFFF0000u);
  // Red at 128 / 255 over white leaves green at about 255 - 128 = 127, hence a limit of 100 with
  // some room for rounding.
  EXPECT_GT(qGreen(centre), 100);  // half white
  EXPECT_EQ(pdflines(), QList<QByteArray>{"1 0 0 rg 197 147 6 6 re f "});
}

// Size 0 drops these markers from the exports altogether instead of writing shapes without extent;
// an image symbol behaves differently, as a later test shows.
TEST_F(symbols, sizezerohidesthesixteenkinds) {
  g.grc->symbolsize = 0;
  for (const kindcase& c : kindcases())
    c.add(g.grc, 5, 5, 2, blue);
  EXPECT_TRUE(svglines().isEmpty());
  EXPECT_TRUE(inkbox(g.grc->bitmap, nearcentre).isEmpty());
  EXPECT_TRUE(pdflines().isEmpty());
}

// A Star is used because its own output is strokes, so a match with the Dot's strings can come
// only from the substitution.
TEST_F(symbols, pointsymbolsdrawsastarasadot) {
  g.grc->pointsymbols = true;
  addstar(g.grc, 5, 5, 2, blue);
  EXPECT_EQ(svglines(), QList<QByteArray>{bluedotsvg});
  EXPECT_EQ(pdflines(), QList<QByteArray>{bluedotpdf});
  EXPECT_EQ(g.grc->bitmap.pixel(200, 150), 0xFF0000FFu);
}

TEST_F(symbols, withoutcolourseverykindisblack) {
  g.grc->colors = false;
  for (const kindcase& c : kindcases()) {
    SCOPED_TRACE(c.name);
    cleargraph(g.grc);
    c.add(g.grc, 5, 5, 2, blue);
    // These are copies, because the table is shared by all tests. The PDF pattern, with its
    // closing blank, occurs in each string only as the colour operands, so the replacement leaves
    // coordinates alone.
    QByteArray svg = c.svg, pdf = c.pdf;
    svg.replace("rgb(0,0,255)", "rgb(0,0,0)");
    pdf.replace("0 0 1 ", "0 0 0 ");
    EXPECT_EQ(svglines(), QList<QByteArray>{svg});
    EXPECT_EQ(pdflines(), QList<QByteArray>{pdf});
    if (c.centreinked) {
      EXPECT_EQ(g.grc->bitmap.pixel(200, 150), 0xFF000000u);
    }
  }
}

// The viewport's limits belong to it: a marker centred on 10 is drawn whole, one at 10.000001 not
// at all. The decision falls on the centre alone, so no marker is drawn in part for lying just
// outside.
TEST_F(symbols, viewportedges) {
  struct pointcase {
    double x, y;
    bool logx;
    double xstart;
    QByteArray svg;  // empty: not drawn
    bool onframe;    // drawn whole after the plot area's clip group, not cut by it
  };
  // Comparisons with NaN are false, so a plain test for lying beyond a limit would let this point
  // through; the case demands that it is dropped.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const pointcase cases[] = {
      {10, 5, false, 0, R"x(<circle cx="340" cy="150" r="3" fill="rgb(0,0,255)" stroke="none"/>)x", true},
      {0, 10, false, 0, R"x(<circle cx="60" cy="70" r="3" fill="rgb(0,0,255)" stroke="none"/>)x", true},
      {10.000001, 5, false, 0, "", false},
      {5, -1e-9, false, 0, "", false},
      // Under logx, x = 0 stands at -10: 1 unit into a viewport starting at -11, of 280/12 px.
      {0, 5, true, -11,
       R"x(<circle cx="83.3333333333333" cy="150" r="3" fill="rgb(0,0,255)" stroke="none"/>)x", false},
      {-3, 5, true, -9, "", false},
      {nan, 5, false, 0, "", false},
  };
  for (const pointcase& c : cases) {
    SCOPED_TRACE(c.x);
    cleargraph(g.grc);
    // Set for every case, because cleargraph would not undo a log axis left by the case before.
    // With logx the viewport is in log units, which is why its end becomes 1 instead of 10.
    g.grc->logx = c.logx;
    g.viewport(c.xstart, c.logx ? 1 : 10, 0, 10);
    adddot(g.grc, c.x, c.y, 2, blue);
    const QList<QByteArray> lines = svglines();
    if (c.svg.isEmpty()) {
      EXPECT_TRUE(lines.isEmpty());
      // Not even the half of the disc that would fall inside the plot area.
      EXPECT_TRUE(inkbox(g.grc->bitmap, QRect(61, 71, 278, 158)).isEmpty());
      EXPECT_TRUE(pdflines().isEmpty());
    } else if (c.onframe) {
      // A marker on the frame is missing from the plot group's lines, so the whole export is
      // searched: it must occur exactly once, and after the group has closed, where the clip no
      // longer cuts it in half.
      const QList<QByteArray> all = crlflines(g.exportsvg());
      EXPECT_TRUE(lines.isEmpty());
      EXPECT_EQ(all.count(c.svg), 1);
      EXPECT_GT(all.indexOf(c.svg), all.indexOf("</g>"));
    } else {
      EXPECT_EQ(lines, QList<QByteArray>{c.svg});
    }
  }
}

TEST_F(symbols, colourandwidthcarryovertothenextsymbol) {
  // The markers save no graphics state: the Circle strokes under the Diamond's 1.5 width, and the
  // whole sequence stays inside the plot clip.
  adddiamond(g.grc, 5, 5, 2, red);
  addcircle(g.grc, 5, 5, 2, blue);
  const QList<QByteArray> lines = pdflines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("1 0 0 RG 1.5 w "));
  EXPECT_TRUE(lines[1].startsWith("q 0 0 1 RG 197 150 m "));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

// ---- image symbols

TEST_F(symbols, imagesymbolinsvgdonewhen) {
  const QImage picture = pattern();
  symbitmaps()[3] = picture;
  // The argument after the tag is the slot, here 3. At the default size 1.5 a picture is drawn at
  // 1.5 / 3 = half its size, so 40 x 20 becomes 20 x 10 with its corner at (190, 145).
  addimage(g.grc, 5, 5, 2, 3, red);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> lines = svgplotlines(svg);
  const QByteArray head =
      R"x(<image preserveAspectRatio="none" width="20" height="10" x="190" y="145" xlink:href="data:image/png;base64,)x";
  ASSERT_GE(lines.size(), 2);
  ASSERT_TRUE(lines.first().startsWith(head));
  ASSERT_TRUE(lines.last().endsWith("\"/>"));
  // The encoded data starts on the same line as the element's head and goes on over further lines
  // of 76 characters. The pieces are joined again here, since only the whole can be decoded.
  QByteArray base64 = lines.first().mid(head.size());
  EXPECT_EQ(base64.size(), 76);
  for (qsizetype k = 1; k < lines.size(); ++k) {
    QByteArray chunk = lines[k];
    // The last line also holds the three characters that close the attribute and the element; they
    // are not part of the data.
    if (k == lines.size() - 1) chunk.chop(3);
    if (k < lines.size() - 1) {
      EXPECT_EQ(chunk.size(), 76) << "line " << k;
    }
    EXPECT_LE(chunk.size(), 76);
    // Also guards the case where the data fills its last line exactly: the closing characters must
    // not end up on a line of their own.
    EXPECT_FALSE(chunk.isEmpty());
    base64 += chunk;
  }
  const QImage decoded = QImage::fromData(QByteArray::fromBase64(base64), "PNG");
  ASSERT_FALSE(decoded.isNull());
  // QImage compares the format as well, and the PNG reader chooses its own, so the decoded copy is
  // converted before the comparison.
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), picture);
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);

  // The PDF holds no trace of it: it is the PDF of the graph without the image.
  const QByteArray withimage = g.exportpdf();
  cleargraph(g.grc);
  EXPECT_EQ(withimage, g.exportpdf());
}

TEST_F(symbols, imageonthecanvas) {
  QImage green(40, 20, QImage::Format_ARGB32);
  // A single opaque colour gives sharp edges and an exact box. The red passed to addimage must not
  // show: the picture keeps its own colours.
  green.fill(0xFF00C000);
  symbitmaps()[3] = green;
  addimage(g.grc, 5, 5, 2, 3, red);
  ASSERT_TRUE(drawgraph(g.grc));
  EXPECT_EQ(inkbox(g.grc->bitmap, nearcentre), QRect(190, 145, 20, 10));
  EXPECT_EQ(g.grc->bitmap.pixel(200, 150), 0xFF00C000u);
  // Symbol size 3 draws the picture at its own size.
  g.grc->symbolsize = 3;
  ASSERT_TRUE(drawgraph(g.grc));
  EXPECT_EQ(inkbox(g.grc->bitmap, nearcentre), QRect(180, 140, 40, 20));
}

// Unlike the sixteen marker kinds, an image is neither turned into a dot nor left out at size 0.
// Its element is still written, 0 x 0 at the centre (200, 150), while the canvas stays empty.
TEST_F(symbols, imageignorespointsymbolsandsizezero) {
  QImage picture(40, 20, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  symbitmaps()[1] = picture;
  addimage(g.grc, 5, 5, 2, 1, red);
  g.grc->pointsymbols = true;
  g.grc->symbolsize = 0;
  const QList<QByteArray> lines = svglines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().startsWith(
      R"x(<image preserveAspectRatio="none" width="0" height="0" x="200" y="150" xlink:href="data:image/png;base64,)x"));
  EXPECT_TRUE(inkbox(g.grc->bitmap, nearcentre).isEmpty());
}

TEST_F(symbols, imagelandsonthedotsplaceonlogaxes) {
  QImage picture(40, 20, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  symbitmaps()[8] = picture;
  // The viewport is given in log units and the objects in plain values, so both symbols pass
  // through the same logarithm before scaling.
  g.grc->logx = g.grc->logy = true;
  g.viewport(0, 4, 0, 4);
  // log10 100 = 2 of 0..4 over 280 px, log10 1000 = 3 of 0..4 over 160 px: pixel (200, 110).
  adddot(g.grc, 100, 1000, 2, blue);
  // Added after the dot, so it is expected on the second line. Its corner is half of 20 x 10 away
  // from the shared centre: (200 - 10, 110 - 5) = (190, 105).
  addimage(g.grc, 100, 1000, 2, 8, blue);
  const QList<QByteArray> lines = svglines();
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], R"x(<circle cx="200" cy="110" r="3" fill="rgb(0,0,255)" stroke="none"/>)x");
  EXPECT_TRUE(
      lines[1].startsWith(R"x(<image preserveAspectRatio="none" width="20" height="10" x="190" y="105" )x"));
}

TEST_F(symbols, emptyorunknownimageslotdrawsnothing) {
  QImage picture(40, 20, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  // One filled slot makes sure that the images below stay away because of their own slot numbers,
  // not because no picture is loaded; a fallback to another slot would show.
  symbitmaps()[2] = picture;
  addimage(g.grc, 5, 5, 2, 4, red);  // slot 4 holds no picture
  addimage(g.grc, 5, 5, 2, 0, red);  // no slot at all, as a damaged file might hold
  addimage(g.grc, 5, 5, 2, 9, red);
  EXPECT_TRUE(svglines().isEmpty());
  EXPECT_TRUE(inkbox(g.grc->bitmap, nearcentre).isEmpty());
}

// ---- PDF ellipse paths

namespace {
const QString blackrgb = QStringLiteral("0 0 0");
// Centre (100, 50), radius 10: the path starts at the left end, runs over the top, the right and
// the bottom, and returns to its start. The control points are 10 * 0.551784 = 5.51784 from the
// axis.
const QString circlepath = QStringLiteral(
    "90 50 m 90 55.51784 94.48216 60 100 60 c 105.51784 60 110 55.51784 110 50 c 110 44.48216 "
    "105.51784 40 100 "
    "40 c 94.48216 40 90 44.48216 90 50 c ");

// The numbers of a path text, in order; operators are skipped.
std::vector<double> pathnumbers(const QString& text) {
  std::vector<double> out;
  for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const double v = token.toDouble(&ok);
    if (ok) out.push_back(v);
  }
  return out;
}

// The counterpart of pathnumbers: it keeps what does not parse as a number, including names such
// as /GS1.
QStringList operators(const QString& text) {
  QStringList out;
  for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    token.toDouble(&ok);
    if (!ok) out.append(token);
  }
  return out;
}

}  // namespace

// The flags choose the closing operator: S for stroke, f for fill, B for both, none if neither is
// set. Clipping ends in W n without q and Q, because Q would restore the old clip and the new one
// would be lost at once.
TEST(pdfellipsepath, strokefillandclip) {
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, false, false, blackrgb, "", 1, "", ""),
            "q 0 0 0 RG " + circlepath + "S Q ");
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, false, false, true, "", "", 1, "", ""), circlepath + "W n ");
  // Clip mode paints nothing and keeps no state of its own, whatever else it is given.
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, true, true, blackrgb, "1 0 0", 1, "", ""),
            "0 0 0 RG 1 0 0 rg " + circlepath + "W n ");
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, true, false, blackrgb, "1 0 0", 1, "", ""),
            "q 0 0 0 RG 1 0 0 rg " + circlepath + "B Q ");
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, false, false, false, "", "", 1, "", ""),
            "q " + circlepath + "Q ");
  // Radii 10 and 5: the arcs reach kappa of each radius.
  EXPECT_EQ(pdfellipsepath(0, 0, 10, 5, false, true, false, "", blackrgb, 1, "", ""),
            "q 0 0 0 rg -10 0 m -10 2.75892 -5.51784 5 0 5 c 5.51784 5 10 2.75892 10 0 c 10 -2.75892 "
            "5.51784 -5 0 -5 "
            "c -5.51784 -5 -10 -2.75892 -10 0 c f Q ");
}

TEST(pdfellipsepath, widthopacityandprefix) {
  // A width of 1 is left out, as it is PDF's initial line width; 2 and 0.5 are written. In the
  // same way the opacity text "1 ca" adds nothing, while "0.25 ca" selects the graphics state
  // /GS1.
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, false, false, blackrgb, "", 2, "", ""),
            "q 2 w 0 0 0 RG " + circlepath + "S Q ");
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, false, false, blackrgb, "", 1, "1 ca", ""),
            "q 0 0 0 RG " + circlepath + "S Q ");
  EXPECT_EQ(pdfellipsepath(100, 50, 10, 10, true, false, false, blackrgb, "", 1, "0.25 ca", ""),
            "q 0 0 0 RG /GS1 gs " + circlepath + "S Q ");
  // Every part in its place.
  EXPECT_EQ(
      pdfellipsepath(100, 50, 10, 10, true, true, false, blackrgb, "1 0 0", 0.5, "0.25 ca", "1 0 0 1 5 5 cm"),
      "q 1 0 0 1 5 5 cm 0.5 w 0 0 0 RG 1 0 0 rg /GS1 gs " + circlepath + "B Q ");
}

TEST(pdfrotatedellipse, matchesthepagepathatangle0) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);  // scalex 28, scaley 16
  grcontextP grc = g.grc;
  // Box 4..6 x 3..7: centre world (5, 5), page (200, 150).
  const QString rotated =
      pdfrotatedellipse(grc, 2, 1.5, 0, 4, 6, 3, 7, true, true, false, blackrgb, "1 0 0", 2, "");
  // The rotated version takes its radii in world units and this one in page units, hence 2 * 28 =
  // 56 and 1.5 * 16 = 24. The box gives only the centre: its half width of 1 differs from the
  // radius 2, and the path still starts at 200 - 56 = 144.
  const QString plain = pdfellipsepath(200, 150, 2 * grc->scalex, 1.5 * grc->scaley, true, true, false,
                                       blackrgb, "1 0 0", 2, "", "");
  // Operators are compared as text but numbers with a tolerance, so a difference in the last
  // printed digits does not matter.
  EXPECT_EQ(operators(rotated), operators(plain));
  const std::vector<double> a = pathnumbers(rotated), b = pathnumbers(plain);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    EXPECT_NEAR(a[k], b[k], 1e-9) << "number " << k;
  EXPECT_TRUE(rotated.startsWith("q 2 w 0 0 0 RG 1 0 0 rg 144 150 m "));
}

TEST(pdfrotatedellipse, turnscounterclockwiseandkeepsitsownopacityrule) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);
  // A reversed axis would leave the centre at 200, since 5 is the middle of 0..10, but would send
  // the turned top to 228 instead of 172.
  g.grc->reversex = true;  // not applied
  // The angle is in degrees, and the turn comes before the scaling: the radius 2, now upright, is
  // multiplied by the y scale 16 and not by 28. Here "1 ca" does select /GS1, which pdfellipsepath
  // would leave out; only an empty text omits it.
  const QString text =
      pdfrotatedellipse(g.grc, 2, 1, 90, 5, 5, 5, 5, true, false, false, blackrgb, "", 1, "1 ca");
  EXPECT_TRUE(text.startsWith("q 0 0 0 RG /GS1 gs "));
  EXPECT_TRUE(text.endsWith("S Q "));
  const std::vector<double> n = pathnumbers(text);
  // One start point and four arcs of three points make 2 + 4 * 6 = 26 numbers, after the three of
  // the colour. So n[3], n[4] is the start and n[9], n[10] the end of the first arc; a written
  // line width would shift them all.
  ASSERT_EQ(n.size(), 26u + 3u);  // colour operands first
  // The left end (-2, 0) turns to below the centre: (200, 150 - 2 * 16); the top (0, 1) to its
  // left: (200 - 28, 150).
  EXPECT_NEAR(n[3], 200, 1e-9);
  EXPECT_NEAR(n[4], 118, 1e-9);
  EXPECT_NEAR(n[9], 172, 1e-9);
  EXPECT_NEAR(n[10], 150, 1e-9);

  EXPECT_FALSE(pdfrotatedellipse(g.grc, 2, 1, 0, 5, 5, 5, 5, true, false, false, blackrgb, "", 1, "")
                   .contains("/GS1 gs"));
  const QString clip = pdfrotatedellipse(g.grc, 2, 1, 0, 5, 5, 5, 5, false, false, true, "", "", 1, "");
  EXPECT_FALSE(clip.startsWith("q "));
  EXPECT_TRUE(clip.endsWith(" c W n "));
}

}  // namespace test_grsymbols
