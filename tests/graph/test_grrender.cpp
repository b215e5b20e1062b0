#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "graph/grcolors.h"
#include "graph/grlines.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::rendergraph;

namespace test_grrender {

bool allwhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFF) return false;
  return true;
}

// A 1 x 2 Matrix holding 0 and 1 over x 0..1, y 0..1, built by hand as the windows may build one.
void addtwocells(grcontextP grc, double x1, double x2, double y1 = 0, double y2 = 1) {
  grobject* o = addobject(grc, otype::Matrix, x1, y1, x2, y2, 0, 0);
  o->matrix.setlength(2, 3);
  o->matrix[1][1] = 0;
  o->matrix[1][2] = 1;
  grc->colorscalemin = 0;
  grc->colorscalemax = 1;
  grc->colorscheme = 0;  // "Cold-hot"
}

// Every xref entry must point at the first byte of its object's "N 0 obj" line.
void expectxrefpoints(const QByteArray& pdf) {
  const auto xref = lumo::test::pdfxref(pdf);
  ASSERT_FALSE(xref.isEmpty());
  for (const auto& [object, offset] : xref) {
    const QByteArray head = QByteArray::number(object) + " 0 obj";
    EXPECT_EQ(pdf.mid(offset, head.size()), head) << "object " << object;
    EXPECT_EQ(pdf.mid(offset - 2, 2), "\r\n");
  }
}

TEST(drawgraph, emptygraphsvg) {
  rendergraph g;
  g.grc->axes = false;
  const QByteArray svg = g.exportsvg();
  EXPECT_TRUE(g.drew);
  const QByteArray expected =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      // A physical size, 400 x 300 px at 96 dpi (0.75 pt a pixel), not "100%" of whatever shows it.
      "viewBox=\"0 0 400 300\" width=\"300pt\" height=\"225pt\">\r\n"
      "<defs>\r\n"
      "  <clipPath id=\"cliprect\">\r\n"
      "    <rect x=\"60\" y=\"70\" width=\"280\" height=\"160\" />\r\n"
      "  </clipPath>\r\n"
      "</defs>\r\n"
      "<rect x=\"0\" y=\"0\" width=\"400\" height=\"300\" fill=\"white\"/>\r\n"
      "<rect width=\"280\" height=\"160\" x=\"60\" y=\"70\" stroke=\"black\" fill=\"none\"/>\r\n"
      "<g clip-path=\"url(#cliprect)\">\r\n"
      "</g>\r\n"
      "</svg>\r\n";
  EXPECT_EQ(svg, expected);
  EXPECT_EQ(svg.size(), 443);  // 382 before the white background's line of 59, and 2 more for the size in pt
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
}

TEST(drawgraph, emptygraphpdf) {
  rendergraph g;
  g.grc->axes = false;
  const QByteArray pdf = g.exportpdf();
  EXPECT_TRUE(g.drew);
  // Text lines up to the font file, which is binary.
  bool crlf = false;
  const QList<QByteArray> lines = crlflines(pdf.left(pdf.indexOf("stream\r\n", pdf.indexOf("/FontFile2")) + 8), &crlf);
  EXPECT_TRUE(crlf);
  EXPECT_EQ(lines.first(), "%PDF-1.4");
  // Objects 1 to 4 and the content come first; the font follows the content, whose text chose
  // its glyphs: 5 the font, 7 its glyphs' font, 8 the descriptor, 9 the font file, 10 the map.
  const QList<std::pair<int, qint64>> offsets = lumo::test::pdfxref(pdf);
  ASSERT_EQ(offsets.size(), 10);
  const QList<std::pair<int, qint64>> head = {{1, 10}, {2, 59}, {3, 116}, {4, 219}};
  EXPECT_EQ(offsets.mid(0, 4), head);
  EXPECT_EQ(offsets[5], (std::pair<int, qint64>{6, 296}));
  for (int k : {4, 6, 7, 8, 9}) EXPECT_GT(offsets[k].second, offsets[5].second);
  expectxrefpoints(pdf);
  EXPECT_EQ(pdf.mid(296, 9), "6 0 obj\r\n");
  EXPECT_TRUE(
      pdf.contains("3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 400 300] "
                   "/Contents 6 0 R>>\r\n"));
  EXPECT_FALSE(pdf.contains("/ProcSet [/PDF"));
  EXPECT_TRUE(
      pdf.contains("6 0 obj\r\n<< /Length 63>>\r\nstream\r\n"
                   "1 w 0 0 0 RG 60 70 280 160 re S \r\n"
                   "q 60 70 280 160 re W n \r\n"
                   "Q \r\n"
                   "\r\nendstream\r\nendobj\r\n5 0 obj<</Type /Font /Subtype /Type0 "));
  EXPECT_TRUE(pdf.contains("\r\nxref\r\n0 11\r\n0000000000 65535 f\r\n0000000010 00000 n\r\n"));
  const qsizetype startxref = pdf.lastIndexOf("trailer <</Size 11/Root 1 0 R>>\r\nstartxref\r\n");
  ASSERT_GT(startxref, 0);
  EXPECT_TRUE(pdf.endsWith("\r\n%%EOF\r\n"));
  const qsizetype xref = pdf.mid(startxref + 44).split('\r').first().toLongLong();
  EXPECT_EQ(pdf.mid(xref, 6), "xref\r\n");
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(drawgraph, matriximage) {
  rendergraph g;
  g.grc->axes = false;
  addtwocells(g.grc, 0, 1);
  QByteArray pdf = g.exportpdf();
  EXPECT_TRUE(
      pdf.contains("4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>\r\n"
                   "/ProcSet [/PDF /ImageB] /XObject << /Im1 6 0 R >>\r\n>>\r\n"));
  EXPECT_TRUE(pdf.contains("/Contents 7 0 R>>"));
  const QByteArray image = "6 0 obj << /Type /XObject /Subtype /Image\r\n";
  // Right after objects 1 to 4 (the font follows the content).
  EXPECT_EQ(pdf.mid(347, image.size()), image);
  EXPECT_TRUE(
      pdf.contains("\r\n/Width 2\r\n/Height 1\r\n/ColorSpace /DeviceRGB /BitsPerComponent 8\r\n"
                   "/Length 14 /Filter /ASCIIHexDecode >>\r\nstream\r\n"
                   "0000FFFF0000> endstream endobj\r\n7 0 obj\r\n"));
  EXPECT_FALSE(pdf.contains("/Interpolate"));
  EXPECT_TRUE(pdf.contains("\r\nxref\r\n0 12\r\n"));
  EXPECT_TRUE(pdf.contains("trailer <</Size 12/Root 1 0 R>>"));
  EXPECT_EQ(lumo::test::pdfxref(pdf).size(), 11);
  expectxrefpoints(pdf);
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);

  // Smoothing asks the viewer to interpolate.
  g.grc->grobjects.front()->colormapped = true;
  pdf = g.exportpdf();
  EXPECT_TRUE(pdf.contains("/BitsPerComponent 8\r\n/Interpolate true\r\n/Length 14 "));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(drawgraph, matrixcuttotheviewport) {
  // Viewport 0..1 over a Matrix spanning x -1..1: only its right cell is visible; a viewport reaching
  // below the Matrix adds a row beyond it, written white as the screen shows it.
  rendergraph g;
  addtwocells(g.grc, -1, 1, 0.5, 1);
  g.viewport(0, 1, 0, 1);
  const QByteArray pdf = g.exportpdf();
  EXPECT_TRUE(pdf.contains("/Width 1\r\n/Height 2\r\n"));
  EXPECT_TRUE(pdf.contains("stream\r\nFF0000FFFFFF> endstream endobj\r\n"));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(drawgraph, matrixoutsidewritesonewhitepixel) {
  struct mcase {
    const char* what;
    double x1, x2, y1, y2;
  };
  const mcase cases[] = {
      {"right of the viewport", 2, 3, 0, 1},
      {"below the viewport", 0, 1, -3, -2},
      {"no width", 0.5, 0.5, 0, 1},
      {"no height", 0, 1, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    rendergraph g;
    addtwocells(g.grc, c.x1, c.x2, c.y1, c.y2);
    const QByteArray pdf = g.exportpdf();
    EXPECT_TRUE(
        pdf.contains("/Width 1\r\n/Height 1\r\n/ColorSpace /DeviceRGB /BitsPerComponent 8\r\n"
                     "/Length 8 /Filter /ASCIIHexDecode >>\r\nstream\r\nFFFFFF> endstream endobj\r\n"))
        << c.what;
    expectxrefpoints(pdf);
    EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0) << c.what;
  }
}

TEST(drawgraph, onlythefirstmatrixbecomestheimage) {
  rendergraph g;
  addtwocells(g.grc, 0, 1);
  grobject* second = addobject(g.grc, otype::Matrix, 0, 0, 1, 1, 1, 0);
  second->matrix.setlength(3, 4, 0.5);
  const QByteArray pdf = g.exportpdf();
  EXPECT_EQ(pdf.count("/Subtype /Image"), 1);
  EXPECT_TRUE(pdf.contains("/Width 2\r\n/Height 1\r\n"));
}

TEST(drawgraph, nothingtorender) {
  struct ncase {
    const char* what;
    int w, h;
    double x0, x1, y0, y1;
  };
  const ncase cases[] = {
      {"119 x 500 bitmap", 119, 500, 0, 1, 0, 1},        {"120 x 139 bitmap", 120, 139, 0, 1, 0, 1},
      {"xscalestart = xscaleend", 400, 300, 2, 2, 0, 1}, {"yscalestart > yscaleend", 400, 300, 0, 1, 1, 0},
      {"NaN viewport", 400, 300, std::nan(""), 1, 0, 1},
  };
  for (const auto& c : cases) {
    rendergraph g(c.w, c.h);
    g.viewport(c.x0, c.x1, c.y0, c.y1);
    g.grc->title = QStringLiteral("Title");
    addtext(g.grc, 0.5, 0.5, 0, 0xFFFF0000, QStringLiteral("label"), true);
    g.grc->bitmap.fill(Qt::red);
    const QImage previous(80, 80, QImage::Format_ARGB32_Premultiplied);
    g.grc->thumbnail = previous;
    EXPECT_TRUE(g.exportsvg().isEmpty()) << c.what;
    EXPECT_FALSE(g.drew) << c.what;
    EXPECT_TRUE(g.exportpdf().isEmpty()) << c.what;
    EXPECT_FALSE(g.drew) << c.what;
    EXPECT_TRUE(allwhite(g.grc->bitmap)) << c.what;
    EXPECT_EQ(g.grc->thumbnail.cacheKey(), previous.cacheKey()) << c.what;
  }
}

TEST(drawgraph, smallestbitmapdrawsanemptyframe) {
  rendergraph g(120, 140);
  g.grc->axes = false;
  const QList<QByteArray> svg = crlflines(g.exportsvg());
  EXPECT_TRUE(g.drew);
  EXPECT_TRUE(svg.contains("    <rect x=\"60\" y=\"70\" width=\"0\" height=\"0\" />"));
  EXPECT_TRUE(
      svg.contains("<rect width=\"0\" height=\"0\" x=\"60\" y=\"70\" stroke=\"black\" fill=\"none\"/>"));
  // On the canvas it covers at most its corner pixel.
  g.grc->bitmap.setPixel(60, 70, 0xFFFFFFFF);
  EXPECT_TRUE(allwhite(g.grc->bitmap));
  const QByteArray content = lumo::test::pdfcontent(g.exportpdf());
  EXPECT_EQ(content, "1 w 0 0 0 RG 60 70 0 0 re S \r\nq 60 70 0 0 re W n \r\nQ \r\n");
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

TEST(drawgraph, frameswitches) {
  rendergraph g;
  g.grc->blue = true;
  const QList<QByteArray> svg = crlflines(g.exportsvg());
  EXPECT_TRUE(svg.contains(
      "<rect width=\"280\" height=\"160\" x=\"60\" y=\"70\" stroke=\"black\" fill=\"rgb(173,216,230)\"/>"));
  EXPECT_EQ(g.grc->bitmap.pixel(200, 150), 0xFFADD8E6);
  EXPECT_EQ(g.grc->bitmap.pixel(60, 150), 0xFF000000);
  EXPECT_EQ(g.grc->bitmap.pixel(30, 150), 0xFFFFFFFF);
  EXPECT_TRUE(lumo::test::pdfcontent(g.exportpdf())
                  .startsWith("1 w 0.678 0.847 0.902 rg 0 0 0 RG 60 70 280 160 re B \r\n"));

  // Without the frame the canvas has no frame and no clip to it, while SVG and PDF stay clipped.
  // (The axes are off: without the frame they draw axis lines of their own where it stood.)
  g.grc->frame = false;
  g.grc->axes = false;
  const QByteArray noframe = g.exportsvg();
  EXPECT_FALSE(noframe.contains("stroke=\"black\""));
  EXPECT_TRUE(noframe.contains("<g clip-path=\"url(#cliprect)\">"));
  EXPECT_EQ(g.grc->bitmap.pixel(60, 150), 0xFFFFFFFF);
  EXPECT_EQ(lumo::test::pdfcontent(g.exportpdf()), "q 60 70 280 160 re W n \r\nQ \r\n");
}

TEST(drawgraph, titlesvgispureascii) {
  rendergraph g;
  g.grc->title = QString::fromUtf8("Ðé 5 × 3 °C");
  const QList<QByteArray> lines = crlflines(g.exportsvg());
  EXPECT_TRUE(
      lines.contains("<text x=\"200\" y=\"45\" font-size=\"11\" text-anchor=\"middle\" fill=\"black\" "
                     "font-family=\"Arial\">&#208;&#233; 5 &#215; 3 &#176;C</text>"));
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);

  // Controls XML cannot carry become "?"; tab, line breaks and characters beyond the BMP become
  // references, and the markup characters are escaped.
  g.grc->title = QString::fromUtf8("a\x01\tb\x7f <&> \xF0\x9F\x98\x80");
  const QByteArray svg = g.exportsvg();
  EXPECT_TRUE(svg.contains(">a?&#9;b&#127; &#60;&#38;&#62; &#128512;</text>"));
  for (char c : svg)
    EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n');
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
}

// Every character of a label prints from the embedded subset font and reads back as written.
TEST(drawgraph, pdfembedsthefontsubset) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);
  const QStringList labels = {QString::fromUtf8("Łódź"), QString::fromUtf8("Ωμέγα"), QString::fromUtf8("Ørsted")};
  for (int i = 0; i < labels.size(); ++i)
    addtextcenter(g.grc, 5, 2 + 3 * i, 0, 0xFF000000, labels[i], true);
  g.grc->title = QString::fromUtf8("a(b é Ж) \\");
  const QByteArray pdf = g.exportpdf();
  for (const QString& label : labels)
    EXPECT_TRUE(pdf.contains(" Td " + lumo::test::pdfglyphs(label) + " ET ")) << label.toStdString();
  EXPECT_TRUE(pdf.contains(" Td " + lumo::test::pdfglyphs(g.grc->title) + " ET "));
  EXPECT_TRUE(pdf.contains("5 0 obj<</Type /Font /Subtype /Type0 /BaseFont /"));
  EXPECT_TRUE(pdf.contains("+LiberationSans /Encoding /Identity-H /DescendantFonts [7 0 R] /ToUnicode 10 0 R>>"));
  EXPECT_TRUE(pdf.contains("/CIDToGIDMap /Identity"));
  EXPECT_TRUE(pdf.contains("/FontFile2 9 0 R>>"));
  EXPECT_EQ(lumo::test::pdfxref(pdf).size(), 10);
  expectxrefpoints(pdf);
  // The content's length counts its bytes.
  const QByteArray content = lumo::test::pdfcontent(pdf);
  EXPECT_TRUE(pdf.contains("<< /Length " + QByteArray::number(content.size()) + ">>"));

  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
  const QString fonts = lumo::test::pdffonts(g.path("graph.pdf"));
  if (!fonts.isEmpty()) {
    // name, type, encoding, emb, sub, uni: one font, embedded as a subset, with a Unicode map.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << fonts.toStdString();
    const QStringList fields = lines[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 8);
    EXPECT_TRUE(fields[0].endsWith(QLatin1String("+LiberationSans")));
    EXPECT_EQ(fields.mid(1, 2).join(QLatin1Char(' ')), QStringLiteral("CID TrueType"));
    EXPECT_EQ(fields.mid(3, 4), (QStringList{"Identity-H", "yes", "yes", "yes"}));
  }
  const QString text = lumo::test::pdftext(g.path("graph.pdf"));
  if (!text.isEmpty()) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& label : labels)
      EXPECT_TRUE(lines.contains(label)) << text.toStdString();
    EXPECT_TRUE(lines.contains(g.grc->title)) << text.toStdString();
  }
}

// Labels in scripts the graph font lacks (Arabic, CJK) print from the fonts the screen falls back
// on, embedded as subsets beside it, and read back in pdftotext with the Latin, Greek and Cyrillic
// ones; a label the graph font holds whole is written as before. (Arabic and CJK were once boxes
// and missing from the text.)
TEST(drawgraph, pdffallbackfonts) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);
  const QStringList labels = {QString::fromUtf8("Łódź"), QString::fromUtf8("Ωμέγα"), QString::fromUtf8("Москва"),
                              QString::fromUtf8("\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9"),
                              QString::fromUtf8("\xE6\x9D\xB1\xE4\xBA\xAC"),
                              QString::fromUtf8("R\xC3\xA9union \xE6\x9D\xB1")};
  for (int i = 0; i < labels.size(); ++i)
    addtextcenter(g.grc, 5, 1 + 1.5 * i, 0, 0xFF000000, labels[i], true);
  const QByteArray pdf = g.exportpdf();
  EXPECT_TRUE(pdf.contains(" Td " + lumo::test::pdfglyphs(labels[0]) + " ET "));
  // The fallback runs select their fonts and the graph font again after.
  EXPECT_TRUE(pdf.contains(" Tf <")) << pdf.left(200).toStdString();
  EXPECT_TRUE(pdf.contains(">Tj /F1 "));
  EXPECT_TRUE(pdf.contains("/Font <</F1 5 0 R /F2 "));
  // The update that adds the fonts points back to the file's first cross-reference table.
  EXPECT_TRUE(pdf.contains("/Prev "));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);

  const QString fonts = lumo::test::pdffonts(g.path("graph.pdf"));
  if (fonts.isEmpty()) GTEST_SKIP() << "no pdffonts";
  const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The graph font and at least one fallback, each embedded as a subset with a Unicode map.
  ASSERT_GE(lines.size(), 4) << fonts.toStdString();
  for (const QString& line : lines.mid(2)) {
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 8) << line.toStdString();
    EXPECT_TRUE(fields[0].contains(QLatin1Char('+'))) << line.toStdString();
    EXPECT_EQ(fields.mid(fields.size() - 5, 3), (QStringList{"yes", "yes", "yes"})) << line.toStdString();
  }
  const QString text = lumo::test::pdftext(g.path("graph.pdf"));
  ASSERT_FALSE(text.isEmpty());
  for (const QString& label : labels)
    EXPECT_TRUE(text.contains(label)) << label.toStdString() << "\n" << text.toStdString();
}

TEST(drawgraph, legendhidesthetitle) {
  rendergraph g;
  g.grc->title = QStringLiteral("Title");
  g.grc->legend = true;
  EXPECT_FALSE(g.exportsvg().contains("Title"));
  EXPECT_FALSE(g.exportpdf().contains("Title"));
  EXPECT_TRUE(allwhite(g.grc->bitmap.copy(0, 0, 400, 60)));
  g.grc->legend = false;
  g.exportsvg();
  EXPECT_FALSE(allwhite(g.grc->bitmap.copy(0, 0, 400, 60)));
}

TEST(drawgraph, bothswitcheswriteonlysvg) {
  rendergraph g;
  g.grc->title = QStringLiteral("T");
  g.grc->pdffile.setFileName(g.path("both.pdf"));
  ASSERT_TRUE(g.grc->pdffile.open(QIODevice::WriteOnly));
  g.grc->pdf = true;
  const QByteArray svg = g.exportsvg();
  g.grc->pdf = false;
  EXPECT_EQ(g.grc->pdffile.size(), 0);
  g.grc->pdffile.close();
  EXPECT_TRUE(svg.endsWith("</svg>\r\n"));
}

TEST(drawgraph, writeerrorraises) {
  // Writing to a full device fails when the writer's buffer goes out, still inside the render.
  rendergraph g;
  for (int i = 0; i < 2000; ++i)
    addtext(g.grc, 0.5, 0.5, 0, 0xFF000000, QStringLiteral("a label that fills the buffer"), true);
  for (bool svg : {true, false}) {
    QFile& file = svg ? g.grc->svgfile : g.grc->pdffile;
    file.setFileName(QStringLiteral("/dev/full"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    (svg ? g.grc->svg : g.grc->pdf) = true;
    try {
      drawgraph(g.grc);
      ADD_FAILURE() << "no error, svg " << svg;
    } catch (const outputerror& e) {
      EXPECT_STREQ(e.what(), "No space left on device");
    }
    (svg ? g.grc->svg : g.grc->pdf) = false;
    file.close();
  }
  // A file that was never opened.
  g.grc->svgfile.setFileName(g.path("closed.svg"));
  g.grc->svg = true;
  EXPECT_THROW(drawgraph(g.grc), outputerror);
  g.grc->svg = false;
  // The next render after an error is whole.
  EXPECT_TRUE(g.exportpdf().endsWith("%%EOF\r\n"));
}

TEST(drawgraph, decimalcommaleavesrendersalone) {
  const char saved = decimalseparator();
  setdecimalseparator(',');
  rendergraph g;
  addtextcenter(g.grc, 1.0 / 3, 0.5, 0, 0xFF000000, QStringLiteral("A"), true);
  for (int i = 0; i < 200; ++i)
    addtext(g.grc, 0.25, 0.25, 1, 0xFF000000, QStringLiteral("x"), true);
  rendergraph wide(401, 300);
  wide.grc->title = QStringLiteral("T");

  // A pool task formats numbers with the program's separator all through the renders.
  std::atomic<bool> rendering{true};
  QFuture<bool> task = QtConcurrent::run([&rendering] {
    bool comma = true;
    do {
      comma = comma && formatg(0.5) == "0,5";
    } while (rendering);
    return comma;
  });
  const QByteArray svg = g.exportsvg();
  const QByteArray pdf = g.exportpdf();
  const QByteArray widesvg = wide.exportsvg();
  const QByteArray widepdf = wide.exportpdf();
  rendering = false;
  EXPECT_TRUE(task.result());
  setdecimalseparator(saved);

  EXPECT_TRUE(svg.contains("<text x=\"153.333333333333\" y=\"155\" "));
  EXPECT_TRUE(widesvg.contains("<text x=\"200.5\" y=\"45\" "));
  EXPECT_TRUE(widepdf.contains("1 w 0 0 0 RG 60 70 281 160 re S "));
  // The only commas are those between the channels of an SVG colour and in the transform of the
  // rotated axis title.
  const QRegularExpression rgb(QStringLiteral("rgb\\(\\d+,\\d+,\\d+\\)|translate\\([^,()]+,[^,()]+\\),rotate"));
  EXPECT_TRUE(svg.contains(">0.5</text>"));  // a tick label
  // (The PDF up to its font, whose file is binary.)
  const QByteArray pdftext = pdf.left(pdf.indexOf("\r\n5 0 obj")),
                   widepdftext = widepdf.left(widepdf.indexOf("\r\n5 0 obj"));
  ASSERT_GT(pdftext.size(), 0);
  for (const QByteArray* out : {&svg, &pdftext, &widesvg, &widepdftext})
    EXPECT_FALSE(QString::fromLatin1(*out).remove(rgb).contains(QLatin1Char(',')));
}

TEST(drawgraph, thumbnailfitsinside) {
  rendergraph g(400, 200);
  g.grc->blue = true;
  ASSERT_TRUE(drawgraph(g.grc));
  const QImage first = g.grc->thumbnail;
  ASSERT_EQ(first.size(), QSize(80, 80));
  // 400 x 200 scales to 80 x 40, centred: white bands above and below, the light-blue plot area in
  // the middle.
  EXPECT_EQ(first.pixel(40, 5), 0xFFFFFFFF);
  EXPECT_EQ(first.pixel(40, 75), 0xFFFFFFFF);
  const QColor middle = first.pixelColor(40, 40);
  EXPECT_NEAR(middle.red(), 0xAD, 3);
  EXPECT_NEAR(middle.green(), 0xD8, 3);
  EXPECT_NEAR(middle.blue(), 0xE6, 3);
  // A second render replaces it.
  g.grc->blue = false;
  ASSERT_TRUE(drawgraph(g.grc));
  EXPECT_NE(g.grc->thumbnail.cacheKey(), first.cacheKey());
  EXPECT_EQ(g.grc->thumbnail.pixel(40, 40), 0xFFFFFFFF);
}

TEST(drawgraph, otherbitmapformatsrender) {
  QImage rgb(300, 300, QImage::Format_RGB32);
  rgb.fill(Qt::black);
  grcontextP grc = newgraph(rgb, nullptr, nullptr);
  setscale(grc);
  EXPECT_TRUE(drawgraph(grc));
  EXPECT_EQ(grc->bitmap.pixel(10, 10), 0xFFFFFFFF);
  freegraph(grc);
}

TEST(outputroutines, colours) {
  struct ccase {
    Talphacolor color;
    const char* svg;
    const char* pdf;
  };
  const ccase cases[] = {
      {0xFF808080, "rgb(128,128,128)", "0.502 0.502 0.502"},
      {0x80FF0000, "rgb(255,0,0)", "1 0 0"},
      {0xFFFFFFFF, "rgb(255,255,255)", "1 1 1"},
      {0x00000000, "rgb(0,0,0)", "0 0 0"},
      {0xFF0A141E, "rgb(10,20,30)", "0.0392 0.0784 0.118"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(svgrgb(c.color), QString::fromLatin1(c.svg));
    EXPECT_EQ(pdfrgb(c.color), QString::fromLatin1(c.pdf));
  }
}

TEST(outputroutines, rendernumbers) {
  const char saved = decimalseparator();
  setdecimalseparator(',');
  EXPECT_EQ(rendernumber(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(rendernumber(280), "280");
  EXPECT_EQ(rendernumber(-0.5), "-0.5");
  EXPECT_EQ(rendernumber(0.000001), "1E-6");
  EXPECT_EQ(rendernumber(1e16), "1E16");
  EXPECT_EQ(rendernumber(123456789012345), "123456789012345");
  setdecimalseparator(saved);
}

TEST(gradientcolor, coldhotandviridis) {
  rendergraph g;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 3;
  EXPECT_EQ(gradientcolor(g.grc, 0), 0xFF0000FFu);
  EXPECT_EQ(gradientcolor(g.grc, 1), 0xFF00FFFFu);
  EXPECT_EQ(gradientcolor(g.grc, 2), 0xFFFFFF00u);
  EXPECT_EQ(gradientcolor(g.grc, 3), 0xFFFF0000u);
  EXPECT_EQ(gradientcolor(g.grc, 9), 0xFFFF0000u);  // clamped
  EXPECT_EQ(gradientcolor(g.grc, missingvalue), 0xFFFFFFFFu);
  g.grc->colorscalemax = 0;
  EXPECT_EQ(gradientcolor(g.grc, 5), 0xFF7FFF7Fu);  // e = 0.5 when the range is empty
  g.grc->colorscheme = 5;
  g.grc->colorscalemax = 1;
  EXPECT_EQ(gradientcolor(g.grc, 0), 0xFF440154u);    // 0.267004, 0.004874, 0.329415
  EXPECT_EQ(gradientcolor(g.grc, 1), 0xFFFDE724u);    // 0.993248, 0.906157, 0.143936
  EXPECT_EQ(gradientcolor(g.grc, 0.5), 0xFF208F8Cu);  // row 127: 0.128729, 0.563265, 0.551229
  EXPECT_EQ(gradienttable[128][0], 0.127568);
  EXPECT_EQ(gradienttable[128][1], 0.566949);
  EXPECT_EQ(gradienttable[128][2], 0.550556);
  g.grc->colorscheme = 6;
  EXPECT_EQ(gradientcolor(g.grc, 0.5), 0xFF000000u);
}

// Markers at the data's minimum and maximum sit on the frame's corners when the viewport is set to
// the data's extent (autoscale leaves them room, a range the user types need not): they are drawn
// whole, on the screen and in the SVG, not cut by the plot area's clip; the maximum's label is moved
// into the plot area, not cut or dropped.
TEST(drawgraph, markersattheframearedrawnwhole) {
  rendergraph g(400, 300);
  constexpr Talphacolor red = 0xFFFF0000;
  addfilledsq(g.grc, 0, 0, 2, red);
  addfilledsq(g.grc, 0.5, 0.5, 2, red);
  addfilledsq(g.grc, 1, 1, 2, red);
  addtext(g.grc, 1, 1, 2, 0xFF0000FF, QStringLiteral("Maximum"), true);
  g.grc->xscalestart = g.grc->yscalestart = 0;
  g.grc->xscaleend = g.grc->yscaleend = 1;
  setscale(g.grc);
  const QByteArray svg = g.exportsvg();
  const QImage svgimage = lumo::test::svgraster(g.path("graph.svg"), QSize(400, 300));
  auto isred = [](const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
  };
  // The squares reach 3 px from their centres (340, 70) and (60, 230): 2 px beyond the frame (off
  // the tick marks that the axes draw over the lower one's centre lines).
  struct { int x, y; } const outside[] = {{342, 70}, {340, 68}, {342, 68}, {58, 228}, {62, 232}, {58, 232}};
  for (const auto& p : outside) {
    EXPECT_TRUE(isred(g.grc->bitmap, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(isred(svgimage, p.x, p.y)) << "svg " << p.x << "," << p.y;
  }
  // The middle one is drawn inside the clip as before.
  EXPECT_TRUE(isred(g.grc->bitmap, 200, 150));

  // The label: drawn, its box inside the frame.
  const grobject& label = *g.grc->grobjects.back();
  double px = label.x1, py = label.y1;
  topixel(g.grc, px, py);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QFontMetricsF m(font);
  const QRectF box(px, py - m.height() / 2, m.horizontalAdvance(label.text), m.height());
  EXPECT_TRUE(QRectF(60, 70, 280, 160).contains(box)) << px << "," << py;
  EXPECT_TRUE(svg.contains(">Maximum</text>"));
}

// Dots and segments held as one set each draw as the same marks added one by one do: the same
// SVG and PDF to the byte, the same pixels, the same autoscaled viewport. A dot on the frame's
// edge is drawn whole over it in both, and a segment crossing the frame is clipped in both.
TEST(drawgraph, setsdrawastheirsingleobjects) {
  const std::vector<double> dx = {0.5, 0.2, 0, 0.9, 0.5}, dy = {0.5, 0.8, 0.3, 0.1, 0.5};
  const std::vector<double> lx = {0.1, 0.6, 0.3, 0.3, -0.5, 0.7}, ly = {0.2, 0.2, 0.1, 0.9, 0.4, 0.4};
  QByteArray svg[2], pdf[2];
  QImage image[2];
  double view[2][4];
  for (int sets = 0; sets <= 1; ++sets) {
    rendergraph g;
    if (sets) {
      adddotset(g.grc, dx, dy, 2, blue);
      addlineset(g.grc, lx, ly, 2, red);
    } else {
      for (std::size_t k = 0; k < dx.size(); ++k)
        adddot(g.grc, dx[k], dy[k], 2, blue);
      for (std::size_t k = 0; k < lx.size(); k += 2)
        addline(g.grc, lx[k], ly[k], lx[k + 1], ly[k + 1], 2, red, Tstrokedash::solid, -1);
    }
    autoscale(g.grc, false, false);
    view[sets][0] = g.grc->xscalestart;
    view[sets][1] = g.grc->xscaleend;
    view[sets][2] = g.grc->yscalestart;
    view[sets][3] = g.grc->yscaleend;
    g.viewport(0, 1, 0, 1);
    svg[sets] = g.exportsvg();
    pdf[sets] = g.exportpdf();
    image[sets] = g.grc->bitmap;
  }
  EXPECT_EQ(svg[1], svg[0]);
  EXPECT_EQ(pdf[1], pdf[0]);
  EXPECT_TRUE(image[1] == image[0]);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(view[1][k], view[0][k]) << k;
  // The dot at x = 0 is written after the clip group is closed, the segment from -0.5 inside it.
  const QList<QByteArray> inside = lumo::test::svgplotlines(svg[1]);
  int circles = 0;
  for (const QByteArray& line : inside)
    circles += line.contains("<circle") ? 1 : 0;
  EXPECT_EQ(circles, 4);
  EXPECT_EQ(svg[1].count("<circle"), 5);
}

// On the bitmap, a set of 10^5 dense marks (a rank curve: dots along a falling line, and the
// segments that join them) looks as the same marks added one by one do: hardly a pixel differs by
// more than a trace of antialiasing. Translucent or dashed marks, whose overlaps show, are drawn
// one by one as ever: not a pixel differs.
TEST(drawgraph, densesetslookastheirsingleobjects) {
  constexpr int n = 100000;
  std::vector<double> dx(n), dy(n), lx, ly;
  for (int r = 1; r <= n; ++r) {
    dx[r - 1] = r;
    dy[r - 1] = 1000 * std::exp(-r / 9000.0) + (r % 7);
  }
  for (int r = 2; r <= n; ++r) {
    lx.insert(lx.end(), {r - 1.0, double(r)});
    ly.insert(ly.end(), {dy[r - 2], dy[r - 1]});
  }
  // Bars that chain into no path, as a relay plot draws them: from a relay line out to a length, on
  // rows that repeat many times a pixel.
  std::vector<double> bx, by;
  for (int r = 1; r <= n; ++r) {
    const double relay = 10000.0 * (r % 9) + 500;
    bx.insert(bx.end(), {relay + 80.0 * ((r * 37) % 100), relay});
    by.insert(by.end(), {double(r % 1000) + 50, double(r % 1000) + 50});
  }
  constexpr Talphacolor halfblue = 0x800000FF;
  const struct {
    const char* name;
    bool dots, bars;
    Talphacolor color;
    Tstrokedash dash;
    bool exact;
  } cases[] = {
      {"dots", true, false, blue, Tstrokedash::solid, false},
      {"segments", false, false, red, Tstrokedash::solid, false},
      {"bars", false, true, red, Tstrokedash::solid, false},
      {"translucent dots", true, false, halfblue, Tstrokedash::solid, true},
      {"translucent segments", false, false, halfblue, Tstrokedash::solid, true},
      {"dashed segments", false, false, red, Tstrokedash::dash, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double>& sx = c.bars ? bx : lx;
    const std::vector<double>& sy = c.bars ? by : ly;
    QImage image[2];
    for (int sets = 0; sets <= 1; ++sets) {
      rendergraph g;
      if (sets && c.dots)
        adddotset(g.grc, dx, dy, 2, c.color);
      else if (sets)
        addlineset(g.grc, sx, sy, 1, c.color)->style = c.dash;
      else if (c.dots)
        for (int k = 0; k < n; ++k)
          adddot(g.grc, dx[k], dy[k], 2, c.color);
      else
        for (std::size_t k = 0; k < sx.size(); k += 2)
          addline(g.grc, sx[k], sy[k], sx[k + 1], sy[k + 1], 1, c.color, c.dash, -1);
      g.viewport(0, n + 1, 0, 1100);
      ASSERT_TRUE(drawgraph(g.grc));
      image[sets] = g.grc->bitmap;
    }
    if (c.exact) {
      EXPECT_TRUE(image[0] == image[1]);
      continue;
    }
    // Of the dots on one quarter-pixel cell only the first few are drawn: the edge of the band may
    // lose a little of the antialiasing that many overlapping edges build up, nothing else changes.
    int off = 0, painted = 0;
    for (int y = 0; y < image[0].height(); ++y)
      for (int x = 0; x < image[0].width(); ++x) {
        const QRgb a = image[0].pixel(x, y), b = image[1].pixel(x, y);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        off += d > 64;
        painted += a != qRgb(255, 255, 255);
      }
    EXPECT_GT(painted, 3000);
    EXPECT_LT(off, painted / 50) << off << " of " << painted;
  }
}

}  // namespace test_grrender
