#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>

#include "graph/grbuilders.h"
#include "graph/grellipse.h"
#include "graph/grlegend.h"
#include "graph/groverlays.h"
#include "graph/grpixel.h"
#include "graph/grtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::inkbox;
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

// A pie of 150 rows: the spec's columns would stand 220 / 37 px apart, every entry over the next.
// The columns take the widest entry's width instead, and what does not fit is counted, not printed.
TEST(drawlegend, toomanyentriessaysso) {
  rendergraph g(400, 300);
  QStringList rows;
  for (int i = 1; i <= 150; ++i)
    rows.append(QStringLiteral("Row %1").arg(i));
  setlegend(g, rows, 0xFF0000FF);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> texts = lineswith(svg, "text-anchor=\"start\"");
  const QList<QByteArray> markers = lineswith(svg, "stroke-width=\"5\"");
  ASSERT_FALSE(texts.isEmpty());
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QFontMetricsF metrics(font);
  const double needed = 15 + metrics.horizontalAdvance(QStringLiteral("Row 150")) + 8;
  const int columns = static_cast<int>((400 - 120) / needed);
  ASSERT_GE(columns, 1);
  EXPECT_EQ(markers.size(), 4 * columns - 1);
  EXPECT_TRUE(
      texts.last().endsWith(QStringLiteral(">%1 more not shown</text>").arg(151 - 4 * columns).toLatin1()))
      << texts.last().toStdString();
  // No two texts share a box, and every one ends on the bitmap.
  struct box {
    double x, y, w;
  };
  std::vector<box> boxes;
  static const QRegularExpression content(QStringLiteral(">([^<]*)</text>$"));
  for (const QByteArray& t : texts)
    boxes.push_back({attribute(t, "x").toDouble(), attribute(t, "y").toDouble(),
                     metrics.horizontalAdvance(content.match(QString::fromLatin1(t)).captured(1))});
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_LE(boxes[i].x + boxes[i].w, 400) << i;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const bool apart = boxes[i].y != boxes[j].y || boxes[i].x + boxes[i].w <= boxes[j].x ||
                         boxes[j].x + boxes[j].w <= boxes[i].x;
      EXPECT_TRUE(apart) << texts[i].toStdString() << " " << texts[j].toStdString();
    }
  }
  // A few short entries keep the columns the spacing rule gives (W - 180) / (n div 4).
  rendergraph few(400, 300);
  setlegend(few, {"a", "b", "c", "d", "e", "f", "g", "h"}, 0xFF0000FF);
  const QList<QByteArray> m = lineswith(few.exportsvg(), "stroke-width=\"5\"");
  ASSERT_EQ(m.size(), 8);
  EXPECT_EQ(attribute(m[4], "x1"), "170");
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

// Labels too wide for their usual place (small concentrations with a negative minimum, whose label
// "-1.23E-4" is wider than the 42 px it used to get) move the bar and themselves in so that every label ends
// on the bitmap, and the plot area leaves them the room: the frame's right edge stays left of the bar.
TEST(drawcolorscale, widelabelsstayonthebitmap) {
  rendergraph g;
  g.grc->colorscale = true;
  g.grc->colorscalemin = -0.000123;
  g.grc->colorscalemax = 0.0005;
  const QByteArray svg = g.exportsvg();
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  const QFontMetricsF metrics(font);
  const QList<QByteArray> texts = lineswith(svg, "text-anchor=\"start\"");
  ASSERT_EQ(texts.size(), 4);
  double widest = 0, x = 0;
  for (const QByteArray& t : texts) {
    const QByteArray label = t.mid(t.indexOf('>') + 1, t.indexOf("</") - t.indexOf('>') - 1);
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(label)));
    x = attribute(t, "x").toDouble();
    EXPECT_LE(x + metrics.horizontalAdvance(QString::fromLatin1(label)), 400) << label.constData();
  }
  ASSERT_GT(widest, 42) << "the labels are not wide enough to show the fault";
  const QList<QByteArray> bar = lineswith(svg, "stroke-width=\"2.2\"");
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(attribute(bar.front(), "x2").toDouble(), x - 3);
  EXPECT_LE(400 - plotright(g.grc), attribute(bar.front(), "x1").toDouble() - 5);
}

// Two groups in the lower left and upper right of the plot: the key goes to the free upper left
// corner, names each group beside its first row's symbol and colour, hides no point, and leaves
// the object list as it was.
TEST(drawgroupkey, freecornerandentries) {
  rendergraph g;
  TarrayD x(5), y(5);
  const double xs[] = {1, 2, 9, 8}, ys[] = {1, 2, 9, 8};
  for (int i = 1; i <= 4; ++i) {
    x[i] = xs[i - 1];
    y[i] = ys[i - 1];
  }
  TarrayI groups(5, 0);
  groups[1] = groups[2] = 1;
  groups[3] = groups[4] = 2;
  TarrayCol colors(5, 0xFFFF0000);
  colors[3] = colors[4] = 0xFF0000FF;
  const QStringList symbols = {"Dot", "Dot", "Square", "Square"}, names = {"Alpha", "Beta"};
  addpoints(g.grc, x, y, 1, symbols, QStringList(4, QString()), colors, false);
  addgroupkey(g.grc, groups, names, symbols, colors);
  ASSERT_EQ(g.grc->groupkeys.size(), 2u);
  EXPECT_EQ(g.grc->groupkeys[1].symbol, "Square");
  EXPECT_EQ(g.grc->groupkeys[1].color, 0xFF0000FFu);
  g.viewport(0, 10, 0, 10);
  const QByteArray svg = g.exportsvg();
  EXPECT_EQ(g.grc->grobjects.size(), 4u);
  const QList<QByteArray> boxes = lineswith(svg, "stroke=\"rgb(128,128,128)\" fill=\"white\"/>");
  ASSERT_EQ(boxes.size(), 1);
  const QRectF box(attribute(boxes[0], "x").toDouble(), attribute(boxes[0], "y").toDouble(),
                   attribute(boxes[0], "width").toDouble(), attribute(boxes[0], "height").toDouble());
  EXPECT_NEAR(box.left(), plotleft(g.grc) + 3, 1);
  EXPECT_NEAR(box.top(), plottop(g.grc) + 3, 1);
  for (int i = 1; i <= 4; ++i) {
    double px, py;
    ASSERT_TRUE(pointpixel(g.grc, x[i], y[i], px, py));
    EXPECT_FALSE(box.contains(px, py)) << i;
  }
  EXPECT_TRUE(svg.contains(">Alpha</text>"));
  EXPECT_TRUE(svg.contains(">Beta</text>"));
  // The second entry's square marker in blue inside the box.
  bool square = false;
  for (const QByteArray& line : lineswith(svg, "stroke=\"rgb(0,0,255)\""))
    square = square || box.contains(attribute(line, "x").toDouble(), attribute(line, "y").toDouble());
  EXPECT_TRUE(square);
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  g.exportpdf();
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);

  // One group alone needs no key.
  addgroupkey(g.grc, TarrayI(5, 1), names, symbols, colors);
  EXPECT_TRUE(g.grc->groupkeys.empty());
}

// A graph without frame and axes whose grid fills its plot area, a polar grid: circles of radius 1
// and 0.5 and angle labels at 1.1 in a view of -1.25 to 1.25, the points near 0 degrees. Every
// corner of the plot area cuts the outer circle or a label, so the key goes to a corner of the
// bitmap, in the empty margin, where it covers nothing that the graph draws without it. Its symbols
// are drawn there, outside the viewport, as well.
TEST(drawgroupkey, framelessgraphkeepsclearofitsgrid) {
  rendergraph g(360, 380);
  g.grc->axes = false;
  g.grc->frame = false;
  for (double r : {1.0, 0.5})
    addellipse(g.grc, 0, 0, r, r, 0, 0, 0xFFD3D3D3, Tstrokedash::solid, 0, true, false);
  for (int j = 0; j < 12; ++j)
    addtextcenter(g.grc, 1.1 * std::cos(j * M_PI / 6), 1.1 * std::sin(j * M_PI / 6), 2, opaqueblack,
                  QString::number(30 * j), true);
  TarrayD x(7), y(7);
  TarrayI groups(7);
  TarrayCol colors(7, 0xFFFF0000);
  for (int i = 1; i <= 6; ++i) {
    x[i] = 0.8 + 0.02 * i;
    y[i] = 0.05 * (i % 3);
    groups[i] = (i - 1) / 2 + 1;
    if (groups[i] == 2) colors[i] = 0xFF008000;
    if (groups[i] == 3) colors[i] = 0xFF0000FF;
  }
  const QStringList symbols = {"Dot", "Dot", "Square", "Square", "Triangle", "Triangle"};
  addpoints(g.grc, x, y, 1, symbols, QStringList(6, QString()), colors, false);
  g.viewport(-1.25, 1.25, -1.25, 1.25);
  g.exportsvg();
  const QImage without = g.grc->bitmap.convertToFormat(QImage::Format_ARGB32);

  addgroupkey(g.grc, groups, {"setosa", "versicolor", "virginica"}, symbols, colors);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> boxes = lineswith(svg, "stroke=\"rgb(128,128,128)\" fill=\"white\"/>");
  ASSERT_EQ(boxes.size(), 1);
  const QRectF box(attribute(boxes[0], "x").toDouble(), attribute(boxes[0], "y").toDouble(),
                   attribute(boxes[0], "width").toDouble(), attribute(boxes[0], "height").toDouble());
  ASSERT_TRUE(QRectF(0, 0, 360, 380).contains(box));
  EXPECT_TRUE(inkbox(without, box.toAlignedRect()).isEmpty()) << box.x() << " " << box.y();
  // The third entry's blue triangle (antialiased) sits in the box.
  const QImage with = g.grc->bitmap.convertToFormat(QImage::Format_ARGB32);
  int blue = 0;
  for (int py = int(box.top()); py < int(box.bottom()); ++py)
    for (int px = int(box.left()); px < int(box.right()); ++px)
      if (const QColor c = with.pixelColor(px, py); c.blue() > 150 && c.red() < 100 && c.green() < 100)
        ++blue;
  EXPECT_GT(blue, 0);
}

// More groups than the plot area has lines for: the key stays inside the frame and says how many
// it leaves out rather than running over it.
TEST(drawgroupkey, toomanygroupssaysso) {
  rendergraph g(400, 220);
  const int n = 30;
  TarrayD x(n + 1), y(n + 1);
  TarrayI groups(n + 1);
  QStringList names;
  for (int i = 1; i <= n; ++i) {
    x[i] = y[i] = i;
    groups[i] = i;
    names << QStringLiteral("g%1").arg(i);
  }
  addgroupkey(g.grc, groups, names, {}, TarrayCol(n + 1, opaqueblack));
  g.viewport(0, n + 1, 0, n + 1);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> boxes = lineswith(svg, "stroke=\"rgb(128,128,128)\" fill=\"white\"/>");
  ASSERT_EQ(boxes.size(), 1);
  const double top = attribute(boxes[0], "y").toDouble(), height = attribute(boxes[0], "height").toDouble();
  EXPECT_GE(top, plottop(g.grc));
  EXPECT_LE(top + height, plottop(g.grc) + g.grc->height);
  EXPECT_TRUE(svg.contains("more groups</text>"));
  EXPECT_FALSE(svg.contains(">g30</text>"));
}

}  // namespace test_grlegend
