#include <gtest/gtest.h>

#include "graph/grlegend.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::pdfcontent;
using lumo::test::rendergraph;

namespace test_grlegend {

void setlegend(rendergraph& g, const QStringList& entries, Talphacolor color) {
  g.grc->legend = true;
  g.grc->legendstringlist = std::make_unique<QStringList>(entries);
  g.grc->legendcolors.setlength(entries.size() + 1, color);
}

QList<QByteArray> lineswith(const QByteArray& svg, const char* marker) {
  QList<QByteArray> out;
  for (const QByteArray& line : crlflines(svg))
    if (line.contains(marker)) out.append(line);
  return out;
}

QByteArray attribute(const QByteArray& line, const char* name) {
  const QByteArray key = QByteArray(" ") + name + "=\"";
  const qsizetype at = line.indexOf(key) + key.size();
  return line.mid(at, line.indexOf('"', at) - at);
}

TEST(drawlegend, columnsandentries) {
  rendergraph g;
  QStringList nine;
  for (int i = 1; i <= 9; ++i)
    nine.append(QString::number(i));
  setlegend(g, nine, 0xFF00FF00);
  const QList<QByteArray> markers = lineswith(g.exportsvg(), "stroke-width=\"5\"");
  ASSERT_EQ(markers.size(), 9);
  // Four to a column, filled column by column; columns (W - 180) / 2 = 110 px apart.
  const char* xs[] = {"60", "60", "60", "60", "170", "170", "170", "170", "280"};
  const char* ys[] = {"16", "28", "40", "52", "16", "28", "40", "52", "16"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(attribute(markers[i], "x1"), xs[i]) << i;
    EXPECT_EQ(attribute(markers[i], "y1"), ys[i]) << i;
  }

  rendergraph one;
  setlegend(one, {QStringLiteral("<&")}, 0xFFFF0000);
  one.grc->title = QStringLiteral("Hidden title");  // the legend stands in for the title
  const QByteArray svg = one.exportsvg();
  const QList<QByteArray> lines = crlflines(svg);
  EXPECT_TRUE(lines.contains(
      "<line x1=\"60\" y1=\"16\" x2=\"70\" y2=\"16\" stroke-width=\"5\" stroke=\"rgb(255,0,0)\"/>"));
  EXPECT_TRUE(
      lines.contains("<text x=\"75\" y=\"20\" font-size=\"11\" text-anchor=\"start\" fill=\"black\" "
                     "font-family=\"Arial\">&#60;&#38;</text>"));
  EXPECT_FALSE(svg.contains("Hidden title"));
  EXPECT_EQ(lumo::test::xmllint(one.path("graph.svg")), 0);
  const QByteArray pdf = pdfcontent(one.exportpdf());
  EXPECT_TRUE(pdf.contains("\r\n1 0 0 RG 5 w 60 284 m 70 284 l S \r\n"));
  EXPECT_TRUE(pdf.contains("0 0 0 rg BT /F1 11 Tf 75 280 Td " + lumo::test::pdfglyphs("<&") + " ET "));
  EXPECT_EQ(lumo::test::qpdfcheck(one.path("graph.pdf")), 0);
}

TEST(drawlegend, framestaysthin) {
  rendergraph g;
  setlegend(g, {QStringLiteral("a"), QStringLiteral("b")}, 0xFFFF0000);
  g.grc->axes = false;
  for (int pass = 0; pass < 2; ++pass) {
    g.exportsvg();
    const QImage& bitmap = g.grc->bitmap;
    // The left edge at x = 60 and the top edge at y = 70, one pixel each.
    EXPECT_EQ(bitmap.pixel(59, 150), 0xFFFFFFFFu) << pass;
    EXPECT_EQ(bitmap.pixel(60, 150), 0xFF000000u) << pass;
    EXPECT_EQ(bitmap.pixel(61, 150), 0xFFFFFFFFu) << pass;
    EXPECT_EQ(bitmap.pixel(200, 69), 0xFFFFFFFFu) << pass;
    EXPECT_EQ(bitmap.pixel(200, 70), 0xFF000000u) << pass;
    EXPECT_EQ(bitmap.pixel(200, 71), 0xFFFFFFFFu) << pass;
  }
  // The marker itself is 5 px thick on the bitmap: rows 14 to 18 around y = 16.
  EXPECT_EQ(g.grc->bitmap.pixel(65, 14), 0xFFFF0000u);
  EXPECT_EQ(g.grc->bitmap.pixel(65, 18), 0xFFFF0000u);
  EXPECT_EQ(g.grc->bitmap.pixel(65, 12), 0xFFFFFFFFu);
}

TEST(drawcolorscale, labelsandbar) {
  rendergraph g;
  g.grc->colorscale = true;
  g.grc->colorscalemin = 0;
  g.grc->colorscalemax = 1;
  const QByteArray svg = g.exportsvg();
  QList<QByteArray> labels;
  for (const QByteArray& line : lineswith(svg, "text-anchor=\"start\"")) {
    EXPECT_EQ(attribute(line, "x"), "358");
    labels.append(line.mid(line.indexOf('>') + 1, line.indexOf("</") - line.indexOf('>') - 1));
  }
  EXPECT_EQ(labels, QList<QByteArray>({"0", "0.333", "0.667", "1"}));
  // L = 160 / 3 px and the bottom edge b = (L + 300) / 2: 53 lines, the lowest at b - 1.
  const QList<QByteArray> bar = lineswith(svg, "stroke-width=\"2.2\"");
  ASSERT_EQ(bar.size(), 53);
  EXPECT_EQ(bar.front(),
            "<line x1=\"345\" y1=\"175.666666666667\" x2=\"355\" y2=\"175.666666666667\" "
            "stroke-width=\"2.2\" stroke=\"rgb(0,0,255)\"/>");
  EXPECT_TRUE(pdfcontent(g.exportpdf())
                  .contains("\r\n0 0 1 RG 2.0 w 345 124.333333333333 m 355 124.333333333333 l S \r\n"));

  g.grc->invertgradient = true;
  const QByteArray inverted = g.exportsvg();
  EXPECT_TRUE(lineswith(inverted, "stroke-width=\"2.2\"").front().endsWith("stroke=\"rgb(255,0,0)\"/>"));
  EXPECT_EQ(lineswith(inverted, "text-anchor=\"start\"").size(), 4);
  EXPECT_TRUE(inverted.contains(">0.333</text>"));
  EXPECT_TRUE(lineswith(inverted, "text-anchor=\"start\"").front().endsWith(">0</text>"));
}

}  // namespace test_grlegend
