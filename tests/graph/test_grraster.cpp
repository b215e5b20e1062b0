#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <utility>

#include "graph/grcolors.h"
#include "graph/grraster.h"
#include "graph/grrender.h"
#include "graph/grsymbols.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::pdfplotlines;
using lumo::test::rendergraph;
using lumo::test::svgplotlines;
using lumo::test::textnumbers;

namespace test_grraster {

constexpr Talphacolor white = 0xFFFFFFFF;
constexpr Talphacolor black = 0xFF000000;

// The image element a Matrix writes, its base64 lines joined and decoded.
struct svgimage {
  QByteArray head;  // the element up to the base64 text
  QImage png;
};

std::vector<svgimage> svgimages(const QByteArray& svg) {
  std::vector<svgimage> out;
  const QList<QByteArray> lines = lumo::test::crlflines(svg);
  for (qsizetype k = 0; k < lines.size(); ++k) {
    if (!lines[k].startsWith("<image ")) continue;
    const QByteArray marker = "base64,";
    const qsizetype at = lines[k].indexOf(marker);
    svgimage image;
    image.head = lines[k].left(at + marker.size());
    QByteArray text = lines[k].mid(at + marker.size());
    while (!text.endsWith("\"/>") && k + 1 < lines.size())
      text += lines[++k];
    text.chop(3);
    image.png = QImage::fromData(QByteArray::fromBase64(text), "PNG").convertToFormat(QImage::Format_ARGB32);
    out.push_back(image);
  }
  return out;
}

// A matrix of rows x cols holding 1, 2, 3, ... row by row.
TarrayDD counting(int rows, int cols) {
  TarrayDD m(rows + 1, cols + 1);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      m[i][j] = (i - 1) * cols + j;
  return m;
}

// "Grayscale" from 1 to 12, so that the twelve cells of the 3 x 4 matrix have twelve greys.
void grayscale(grcontextP grc, double lo, double hi) {
  grc->colorscheme = 1;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
}

void expectvalid(rendergraph& g) {
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

// A raster handed over whole holds what its copy holds: the cells, and nothing in row 0 and column 0
// (which the caller's matrix may fill), and both draw the same picture.
TEST(raster, matrixtakenwholeisitscopy) {
  TarrayDD m = counting(3, 4);
  for (std::ptrdiff_t j = 0; j < m.width(); ++j)
    m[0][j] = 99;
  for (std::ptrdiff_t i = 0; i < m.length(); ++i)
    m[i][0] = -7;
  QImage drawn[2];
  for (int whole = 0; whole <= 1; ++whole) {
    rendergraph g(520, 440);
    g.viewport(0, 4, 0, 3);
    grayscale(g.grc, 1, 12);
    TarrayDD source = m;
    if (whole)
      addmatrix(g.grc, std::move(source), 0, 0, 4, 3, 0, rasternoclip, false);
    else
      addmatrix(g.grc, std::as_const(source), 0, 0, 4, 3, 0, rasternoclip, false);
    const TarrayDD& held = g.grc->grobjects.back()->matrix;
    ASSERT_EQ(held.length(), m.length());
    ASSERT_EQ(held.width(), m.width());
    for (std::ptrdiff_t i = 0; i < m.length(); ++i)
      for (std::ptrdiff_t j = 0; j < m.width(); ++j)
        EXPECT_EQ(held[i][j], i == 0 || j == 0 ? 0.0 : m[i][j]) << whole << " " << i << " " << j;
    ASSERT_TRUE(drawgraph(g.grc));
    drawn[whole] = g.grc->bitmap;
  }
  EXPECT_TRUE(drawn[0] == drawn[1]);
}

// On the 520 x 440 bitmap the plot area is 400 x 300 px at (60, 70).
TEST(raster, fillsthepartofthematrixinsidetheviewport) {
  rendergraph g(520, 440);
  g.viewport(0, 4, 0, 3);
  grayscale(g.grc, 1, 12);
  addmatrix(g.grc, counting(3, 4), 0, 0, 4, 3, 0, rasternoclip, false);

  const std::vector<svgimage> images = svgimages(g.exportsvg());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(
      images[0].head,
      R"x(<image preserveAspectRatio="none" width="400" height="300" x="60" y="70" )x"
      R"x(image-rendering="optimizeSpeed" style="image-rendering:pixelated" xlink:href="data:image/png;base64,)x");
  ASSERT_EQ(images[0].png.size(), QSize(4, 3));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      const Talphacolor expected = gradientcolor(g.grc, (i - 1) * 4 + j);
      EXPECT_EQ(images[0].png.pixel(j - 1, i - 1), expected) << i << "," << j;
      // Cells of 100 x 100 px, row 1 at the top.
      EXPECT_EQ(g.grc->bitmap.pixel(60 + 100 * (j - 1) + 50, 70 + 100 * (i - 1) + 50), expected)
          << i << "," << j;
    }
  EXPECT_EQ(g.grc->bitmap.pixel(61, 71), gradientcolor(g.grc, 1));
  EXPECT_EQ(g.grc->bitmap.pixel(458, 368), gradientcolor(g.grc, 12));
  g.exportpdf();
  expectvalid(g);
}

TEST(raster, awiderviewportleavesawhiteborderandatransparenttail) {
  rendergraph g(520, 440);
  g.viewport(-1, 5, -1, 4);  // 66.67 px per unit across, 60 down
  grayscale(g.grc, 1, 12);
  addmatrix(g.grc, counting(3, 4), 0, 0, 4, 3, 0, rasternoclip, false);

  const std::vector<svgimage> images = svgimages(g.exportsvg());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].head.startsWith(
      R"x(<image preserveAspectRatio="none" width="334" height="240" x="126" y="130" )x"));
  const QImage& png = images[0].png;
  ASSERT_EQ(png.size(), QSize(5, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      if (x == 4 || y == 3)
        EXPECT_EQ(qAlpha(png.pixel(x, y)), 0) << x << "," << y;
      else
        EXPECT_EQ(png.pixel(x, y), gradientcolor(g.grc, y * 4 + x + 1)) << x << "," << y;
    }

  // The matrix spans px 126.7..393.3 across and 130..310 down; one unit of white round it.
  const QImage& b = g.grc->bitmap;
  for (const QPoint p : {QPoint(90, 200), QPoint(430, 200), QPoint(200, 100), QPoint(200, 340)})
    EXPECT_EQ(b.pixel(p), white) << p.x() << "," << p.y();
  EXPECT_EQ(b.pixel(160, 160), gradientcolor(g.grc, 1));
  EXPECT_EQ(b.pixel(360, 280), gradientcolor(g.grc, 12));
  g.exportpdf();
  expectvalid(g);
}

TEST(raster, smoothing) {
  for (const bool smooth : {false, true}) {
    rendergraph g(520, 440);
    g.viewport(0, 2, 0, 1);
    grayscale(g.grc, 0, 1);
    TarrayDD m(2, 3);
    m[1][1] = 0;
    m[1][2] = 1;
    addmatrix(g.grc, m, 0, 0, 2, 1, 0, rasternoclip, smooth);
    const QByteArray svg = g.exportsvg();
    EXPECT_EQ(svg.contains("image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\""), !smooth);
    // Between the first cell's centre (x 160) and the cell edge (x 260) the colours blend.
    EXPECT_EQ(g.grc->bitmap.pixel(230, 220) == gradientcolor(g.grc, 0), !smooth);
    EXPECT_EQ(g.exportpdf().contains("/Interpolate true"), smooth);
    expectvalid(g);
  }
}

TEST(raster, largematricesaresampledateverysecondorfourthcell) {
  // Odd rows (columns not divisible by 4) hold 0, the sampled ones 1: every raster pixel must be 1.
  struct scase {
    const char* what;
    int rows, cols;
    QSize raster;
  };
  const scase cases[] = {{"10000 rows", 10000, 1, QSize(1, 5000)},
                         {"20000 columns", 1, 20000, QSize(5000, 1)}};
  for (const scase& c : cases) {
    rendergraph g;
    grayscale(g.grc, 0, 1);
    TarrayDD m(c.rows + 1, c.cols + 1);
    for (int i = 1; i <= c.rows; ++i)
      for (int j = 1; j <= c.cols; ++j)
        m[i][j] = c.rows > 1 ? (i % 2 == 0) : (j % 4 == 0);
    addmatrix(g.grc, m, 0, 0, 1, 1, 0, rasternoclip, false);
    const std::vector<svgimage> images = svgimages(g.exportsvg());
    ASSERT_EQ(images.size(), 1u) << c.what;
    const QImage& png = images[0].png;
    ASSERT_EQ(png.size(), c.raster) << c.what;
    int wrong = 0;
    for (int y = 0; y < png.height(); ++y)
      for (int x = 0; x < png.width(); ++x)
        wrong += png.pixel(x, y) != gradientcolor(g.grc, 1);
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

TEST(raster, circleclip) {
  rendergraph g(400, 340);  // plot area 280 x 200 px
  g.viewport(-90, 90, -90, 90);
  g.grc->colorscheme = 0;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  TarrayDD m(3, 3, 1.0);
  addmatrix(g.grc, m, -90, -90, 90, 90, 1, rastercircle, true);

  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> lines = svgplotlines(svg);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0],
            R"x(<clipPath id="MYCLIP"> <ellipse cx="200" cy="170" rx="140" ry="100"/></clipPath>)x");
  const std::vector<svgimage> images = svgimages(svg);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].head.contains(R"x(y="70" clip-path="url(#MYCLIP)" xlink:href=)x"));

  // A disc of red ("Cold-hot" at its end) with white corners.
  const QImage& b = g.grc->bitmap;
  EXPECT_EQ(b.pixel(200, 170), 0xFFFF0000u);
  EXPECT_EQ(b.pixel(200, 75), 0xFFFF0000u);
  EXPECT_EQ(b.pixel(65, 75), white);
  EXPECT_EQ(b.pixel(335, 265), white);

  // In PDF the same ellipse, as four arcs from its left end, clips the image.
  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 3);
  EXPECT_EQ(pdf[0], "q ");
  EXPECT_TRUE(pdf[1].startsWith("60 170 m ")) << pdf[1].constData();
  EXPECT_TRUE(pdf[1].endsWith(" c W n "));
  EXPECT_EQ(pdf[1].count(" c "), 4);
  EXPECT_EQ(pdf[2], "280 0 0 200 60 70 cm /Im1 Do Q ");
  expectvalid(g);
}

TEST(raster, triangleclip) {
  rendergraph g(400, 340);  // plot area 280 x 200 px
  g.viewport(0, 1, 0, 1);
  g.grc->colorscheme = 0;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  TarrayDD m(3, 3, 1.0);
  addmatrix(g.grc, m, 0, 0, 1, 1, 1, rastertriangle, false);

  // Corners (60, 270), (340, 270) and (200, 270 - 200 sqrt(3)/2).
  const QString top = rendernumber(200 - std::sqrt(3.0) / 2 * 200 + 70);
  const QByteArray svg = g.exportsvg();
  EXPECT_EQ(svgplotlines(svg).value(0),
            (R"x(<clipPath id="MYCLIP"> <path d="M 60 270 L 340 270 200 )x" + top + R"x("/></clipPath>)x")
                .toLatin1());
  EXPECT_TRUE(svgimages(svg).at(0).head.contains(R"x(clip-path="url(#MYCLIP)")x"));

  const QImage& b = g.grc->bitmap;
  EXPECT_EQ(b.pixel(200, 230), 0xFFFF0000u);  // inside, near the base
  EXPECT_EQ(b.pixel(200, 110), 0xFFFF0000u);  // inside, below the apex at y 96.8
  EXPECT_EQ(b.pixel(80, 100), white);         // left of the triangle
  EXPECT_EQ(b.pixel(320, 100), white);        // right of it
  EXPECT_EQ(b.pixel(200, 85), white);         // above the apex

  const QList<QByteArray> pdf = pdfplotlines(g.exportpdf());
  ASSERT_EQ(pdf.size(), 3);
  EXPECT_EQ(pdf[1],
            ("60 70 m 340 70 l 200 " + rendernumber(340 - (200 - std::sqrt(3.0) / 2 * 200 + 70)) + " l W n ")
                .toLatin1());
  EXPECT_EQ(pdf[2], "280 0 0 200 60 70 cm /Im1 Do Q ");
  expectvalid(g);
}

TEST(raster, coverswhatwasdrawnbeforeitandnotwhatcomesafter) {
  rendergraph g;
  g.viewport(0, 4, 0, 4);  // 70 px per unit across, 40 down
  g.grc->colorscheme = 0;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  g.grc->grid = true;
  g.grc->symbolsize = 4;
  addfilledsq(g.grc, 1, 2, 0, black);  // a lower layer
  addfilledsq(g.grc, 2, 2, 1, black);  // the Matrix's layer, earlier in the list
  addmatrix(g.grc, TarrayDD(2, 2, 1.0), 0, 0, 4, 4, 1, rasternoclip, false);
  addfilledsq(g.grc, 3, 2, 1, black);  // its layer, later
  g.exportsvg();
  // Only the last square, centred on (270, 150), shows on the red raster: the grid, drawn after
  // layer 0 and before layer 1, is covered as well.
  const QImage& b = g.grc->bitmap;
  const QRect last(258, 138, 25, 25);
  int other = 0;
  for (int y = 72; y < 228; ++y)
    for (int x = 62; x < 338; ++x)
      if (!last.contains(x, y)) other += b.pixel(x, y) != 0xFFFF0000u;
  EXPECT_EQ(other, 0);
  EXPECT_EQ(b.pixel(270, 150), black);
}

TEST(raster, amissingcellhasthecolourofthegradientsend) {
  rendergraph g;
  g.grc->colorscheme = 0;  // "Cold-hot": blue at the start, red at the end
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  TarrayDD m(2, 3);
  m[1][1] = 0;
  m[1][2] = missingvalue;
  addmatrix(g.grc, m, 0, 0, 1, 1, 0, rasternoclip, false);
  const std::vector<svgimage> images = svgimages(g.exportsvg());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].png.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(images[0].png.pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(g.grc->bitmap.pixel(270, 150), 0xFFFF0000u);
  EXPECT_TRUE(g.exportpdf().contains("stream\r\n0000FFFF0000> endstream"));

  g.grc->invertgradient = true;  // the end is now blue
  EXPECT_EQ(svgimages(g.exportsvg()).at(0).png.pixel(1, 0), 0xFF0000FFu);
}

// A Matrix beside the viewport, or without area, is not drawn: what lies under it stays, and the
// files get no image (the driver's image resource is then one white pixel).
TEST(raster, amatrixoutsidetheviewportdrawsnothing) {
  struct ocase {
    const char* what;
    double x1, y1, x2, y2;
  };
  const ocase cases[] = {
      {"right of the viewport", 2, 0, 3, 1},  {"below the viewport", 0, -3, 1, -2},
      {"left of the viewport", -3, 0, -2, 1}, {"above the viewport", 0, 2, 1, 3},
      {"no width", 0.5, 0, 0.5, 1},           {"no height", 0, 0.5, 1, 0.5},
  };
  for (const ocase& c : cases) {
    for (const std::int32_t clip : {rasternoclip, rastercircle}) {
      rendergraph g;
      g.grc->symbolsize = 4;
      addfilledsq(g.grc, 0.5, 0.5, 0, black);
      addmatrix(g.grc, counting(2, 2), c.x1, c.y1, c.x2, c.y2, 1, clip, false);
      const QByteArray svg = g.exportsvg();
      EXPECT_FALSE(svg.contains("<image")) << c.what;
      EXPECT_FALSE(svg.contains("clipPath id=\"MYCLIP")) << c.what;
      EXPECT_EQ(g.grc->bitmap.pixel(200, 150), black) << c.what;
      const QByteArray pdf = g.exportpdf();
      EXPECT_FALSE(pdf.contains("/Im1 Do")) << c.what;
      EXPECT_TRUE(pdf.contains("/Width 1\r\n/Height 1\r\n")) << c.what;
      EXPECT_TRUE(pdf.contains("stream\r\nFFFFFF> endstream")) << c.what;
      expectvalid(g);
    }
  }
}

TEST(raster, asecondclippedmatrixgetsaclipidofitsown) {
  rendergraph g;
  g.viewport(-90, 90, -90, 90);
  // Drawn in layer order: the one in layer 0 first, although it comes second in the list.
  addmatrix(g.grc, counting(2, 2), -90, -90, 90, 90, 2, rastercircle, false);
  addmatrix(g.grc, counting(2, 2), -90, -90, 90, 90, 0, rastercircle, false);
  addmatrix(g.grc, counting(2, 2), -90, -90, 90, 90, 3, rasternoclip, false);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> lines = svgplotlines(svg);
  const std::vector<svgimage> images = svgimages(svg);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(lines[0].startsWith("<clipPath id=\"MYCLIP\">"));
  EXPECT_TRUE(images[0].head.contains("clip-path=\"url(#MYCLIP)\""));
  EXPECT_TRUE(svg.contains("<clipPath id=\"MYCLIP2\">"));
  EXPECT_TRUE(images[1].head.contains("clip-path=\"url(#MYCLIP2)\""));
  EXPECT_FALSE(images[2].head.contains("clip-path"));
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
}

TEST(raster, addmatrixkeepsacopy) {
  rendergraph g;
  TarrayDD m = counting(2, 3);
  addmatrix(g.grc, m, 1, 2, 3, 4, 2, rastertriangle, true);
  m[2][3] = -1;
  const grobject& o = *g.grc->grobjects.back();
  EXPECT_EQ(o.otyp, otype::Matrix);
  EXPECT_EQ((std::vector<double>{o.x1, o.y1, o.x2, o.y2}), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(o.tag, 2);
  EXPECT_EQ(o.symbol, rastertriangle);
  EXPECT_TRUE(o.colormapped);
  ASSERT_EQ(o.matrix.length(), 3);
  ASSERT_EQ(o.matrix.width(), 4);
  EXPECT_EQ(o.matrix[2][3], 6);
  EXPECT_EQ(o.matrix[1][1], 1);
  // A matrix without row 0 has no column count.
  EXPECT_THROW(addmatrix(g.grc, TarrayDD(), 0, 0, 1, 1, 0, rasternoclip, false), rangeerror);
}

}  // namespace test_grraster
