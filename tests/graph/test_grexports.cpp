// The SVG and PDF exports read back by outside programs (pdftotext, pdftoppm, Qt's SVG renderer)
// must show what the screen bitmap shows.
#include <gtest/gtest.h>

#include <QImage>

#include "graph/grareas.h"
#include "graph/grrender.h"
#include "graph/grsymbols.h"
#include "graph/grtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::rendergraph;

namespace test_grexports {

constexpr Talphacolor black = 0xFF000000;
constexpr Talphacolor red = 0xFFFF0000;
constexpr Talphacolor blue = 0xFF0000FF;
constexpr double pi = 3.14159265358979323846;

// The part of an image inside the frame, where the figures are.
QImage plotarea(const QImage& image) { return image.copy(61, 71, 278, 158); }

// The screen, SVG and PDF renderings of one graph agree within two pixels either way.
void expectsamefigure(rendergraph& g) {
  g.exportsvg();
  const QImage svg = test::svgraster(g.path("graph.svg"), g.grc->bitmap.size());
  g.exportpdf();
  const QImage pdf = test::pdfraster(g.path("graph.pdf"));
  const QImage screen = g.grc->bitmap.convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(svg.isNull());
  ASSERT_EQ(pdf.size(), screen.size());
  EXPECT_EQ(test::qpdfcheck(g.path("graph.pdf")), 0);
  for (const QImage* other : {&svg, &pdf}) {
    const char* which = other == &svg ? "svg" : "pdf";
    EXPECT_EQ(test::unmatchedink(plotarea(screen), plotarea(*other), 2), 0) << which;
    EXPECT_EQ(test::unmatchedink(plotarea(*other), plotarea(screen), 2), 0) << which;
  }
}

TEST(exports, pdftextkeepseverycharacter) {
  rendergraph g;
  g.grc->title = QStringLiteral("Run ° µ × é Ø");
  g.grc->xlabeltext = QStringLiteral("Temperature °C");
  addtext(g.grc, 0.2, 0.6, 0, black, QStringLiteral("Ø × µ é"), true);
  addtext(g.grc, 0.2, 0.3, 0, black, QStringLiteral("Ω ohm"), true);
  g.exportpdf();
  ASSERT_TRUE(g.drew);
  const QString text = test::pdftext(g.path("graph.pdf"));
  EXPECT_TRUE(text.contains(QStringLiteral("Run ° µ × é Ø"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Temperature °C"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Ø × µ é"))) << text.toStdString();
  // Outside the code page as well: the embedded font has the glyph.
  EXPECT_TRUE(text.contains(QStringLiteral("Ω ohm"))) << text.toStdString();
  EXPECT_EQ(test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(exports, arcsandsectorsbeyondahalfturn) {
  {
    rendergraph g;
    g.grc->axes = false;
    addarc(g.grc, 0.5, 0.5, 0, 1.5 * pi, 0.2, 2, 0, blue, Tstrokedash::solid);  // 270 degrees
    const QByteArray svg = g.exportsvg();
    EXPECT_TRUE(svg.contains(" 0 1 0 ")) << svg.constData();  // the large-arc flag
    expectsamefigure(g);
  }
  {
    rendergraph g;
    g.grc->axes = false;
    addsector(g.grc, 0, 300, 0.25, 0.5, 0.5, 0, red, Tstrokedash::solid, false, false);
    expectsamefigure(g);
  }
}

TEST(exports, sectorsonunequalscalesareellipses) {
  rendergraph g;
  g.grc->axes = false;
  g.viewport(0, 10, 0, 100);
  // Radius 4: 4 x 28 = 112 px across and 4 x 1.6 = 6.4 px up and down.
  addsector(g.grc, 0, 300, 4, 5, 50, 0, red, Tstrokedash::solid, false, false);
  const QRect plot(61, 71, 278, 158);
  g.exportsvg();
  const QRect svg = test::inkbox(test::svgraster(g.path("graph.svg"), g.grc->bitmap.size()), plot);
  g.exportpdf();
  const QRect pdf = test::inkbox(test::pdfraster(g.path("graph.pdf")), plot);
  const QRect screen = test::inkbox(g.grc->bitmap, plot);
  for (const QRect& box : {screen, svg, pdf}) {
    EXPECT_NEAR(box.width(), 224, 3);
    EXPECT_NEAR(box.height(), 13, 3);
    EXPECT_NEAR(box.center().x(), 200, 2);
    EXPECT_NEAR(box.center().y(), 150, 2);
  }
  EXPECT_EQ(test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(exports, matriximagebeyonditscellsiswhite) {
  // Two cells over x -1..1 and y 0.5..1 in a viewport 0..1 x 0..1: the lower half of the plot is
  // beyond the matrix.
  rendergraph g;
  g.grc->axes = false;
  grobject* o = addobject(g.grc, otype::Matrix, -1, 0.5, 1, 1, 0, 0);
  o->matrix.setlength(2, 3);
  o->matrix[1][1] = 0;
  o->matrix[1][2] = 1;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  g.grc->colorscheme = 0;
  g.exportpdf();
  const QImage pdf = test::pdfraster(g.path("graph.pdf"));
  ASSERT_FALSE(pdf.isNull());
  EXPECT_EQ(pdf.pixel(200, 200) & 0xFFFFFF, 0xFFFFFFu);  // below the cells
  EXPECT_EQ(g.grc->bitmap.pixel(200, 200) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(pdf.pixel(200, 100) & 0xFFFFFF, 0xFFFFFFu);  // the cell
  EXPECT_EQ(test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(exports, screenedgesaresmooth) {
  rendergraph g;
  g.grc->axes = false;
  g.grc->symbolsize = 3;
  addcircle(g.grc, 0.5, 0.5, 0, black);
  addoval(g.grc, 0.3, 0.5, 0, black);
  drawgraph(g.grc);
  // Between the markers' ink and the white around them lie intermediate grey levels.
  int between = 0;
  const QImage& b = g.grc->bitmap;
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 260; ++x) {
      const int grey = qGray(b.pixel(x, y));
      if (grey > 40 && grey < 215) ++between;
    }
  EXPECT_GT(between, 8);
  // The frame stays one black pixel wide.
  EXPECT_EQ(b.pixel(60, 150), 0xFF000000u);
  EXPECT_EQ(b.pixel(59, 150), 0xFFFFFFFFu);
  EXPECT_EQ(b.pixel(61, 150), 0xFFFFFFFFu);
}

}  // namespace test_grexports
