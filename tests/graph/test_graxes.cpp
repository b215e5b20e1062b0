#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

#include "graph/graxes.h"
#include "graph/grrender.h"
#include "graph/grtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::pdfcontent;
using lumo::test::rendergraph;

namespace test_graxes {

// The texts of the SVG text elements whose line holds marker, in document order.
QStringList svgtexts(const QByteArray& svg, const char* marker) {
  static const QRegularExpression text(QStringLiteral(">([^<]*)</text>$"));
  QStringList out;
  for (const QByteArray& line : crlflines(svg))
    if (line.startsWith("<text") && line.contains(marker))
      out.append(text.match(QString::fromLatin1(line)).captured(1));
  return out;
}

// The graph font as the canvas measures it: Arial at 11 px.
QFontMetricsF graphmetrics() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return QFontMetricsF(font);
}

// The x tick labels are centred like the axis title, which stands 35 px above the bottom edge; the y tick
// labels end left of it, in the tick attributes' order (the text labels carry the anchor last).
QStringList xticklabels(const QByteArray& svg) {
  static const QRegularExpression y(QStringLiteral("<text x=\"[^\"]*\" y=\"([^\"]*)\""));
  static const QRegularExpression text(QStringLiteral(">([^<]*)</text>$"));
  static const QRegularExpression box(QStringLiteral("viewBox=\"0 0 [0-9]+ ([0-9]+)\""));
  const double H = box.match(QString::fromLatin1(svg)).captured(1).toDouble();
  QStringList out;
  for (const QByteArray& line : crlflines(svg)) {
    if (!line.startsWith("<text") || !line.contains("text-anchor=\"middle\" fill=\"black\"")) continue;
    const double at = y.match(QString::fromLatin1(line)).captured(1).toDouble();
    if (at != H - 35) out.append(text.match(QString::fromLatin1(line)).captured(1));
  }
  return out;
}
QStringList yticklabels(const QByteArray& svg) { return svgtexts(svg, "text-anchor=\"end\" fill=\"black\""); }
// The baseline y of a tick label whose box (of the font's height) has its top at top.
QString baseline(double top) { return rendernumber(top + graphmetrics().ascent()); }

// Layouts worked out by hand from the tick rules.
TEST(niceticks, layouts) {
  struct {
    double min, max;
    int count;
    double first, step, last;
    bool degenerate;
    int decimals;
    bool exponent, largerange;
  } const cases[] = {
      {0, 1, 11, 0, 0.1, 1, false, 1, false, false},
      {0, 100, 11, 0, 10, 100, false, 0, false, false},
      {0, 8, 11, 0, 1, 10, false, 0, false, false},
      {0, 3, 11, 0, 0.5, 5, false, 1, false, false},
      {-2, 0, 11, -2, 0.2, 0, false, 1, false, false},
      // Ticks up to 1e6 and down to 1e-4 are written out ("100000", "0.0001"): the labels once
      // read "1E+05" here, which is no notation for ordinary magnitudes.
      {0, 1e6, 11, 0, 1e5, 1e6, false, 0, false, true},
      {1e5, 2e5, 11, 1e5, 1e4, 2e5, false, 0, false, true},
      {0, 0.001, 11, 0, 1e-4, 0.001, false, 4, false, false},
      {0, 0.0015, 11, 0, 1.5e-4, 0.0015, false, 5, false, false},
      // Beyond them the scientific form stays.
      {0, 1.5e6, 11, 0, 1.5e5, 1.5e6, false, 2, true, false},  // 1.05E6 among them
      {0, 5000, 11, 0, 500, 5000, false, 0, false, true},
      // Scientific values followed by "0" are mixed: no exponent, but a large range.
      {-1e6, 1e6, 11, -1e6, 2e5, 1e6, false, 0, false, true},
      // A range negligible against its maximum reaches down to 0, or up to 0 when negative.
      {5, 5, 11, 0, 0.5, 5, false, 0, false, false},
      {-5, -5, 11, -5, 0.5, 0, false, 0, false, false},
      {0, 0, 11, 0, 0.1, 1, false, 0, false, false},
      {0, 1, 1, 0, 1, 0, true, 0, false, false},
  };
  for (const auto& c : cases) {
    double first = -99, step = -99, last = -99;
    bool degenerate = false, exponent = true, largerange = true;
    int decimals = -1;
    niceticks(c.min, c.max, c.count, first, step, last, degenerate, decimals, exponent, largerange);
    const auto where = testing::Message() << c.min << ".." << c.max << " count " << c.count;
    EXPECT_DOUBLE_EQ(first, c.first) << where;
    EXPECT_DOUBLE_EQ(step, c.step) << where;
    EXPECT_DOUBLE_EQ(last, c.degenerate ? c.min : c.last) << where;
    EXPECT_EQ(degenerate, c.degenerate) << where;
    EXPECT_EQ(decimals, c.decimals) << where;
    EXPECT_EQ(exponent, c.exponent) << where;
    EXPECT_EQ(largerange, c.largerange) << where;
  }
}

TEST(niceticks, degenerateinputs) {
  double first = 0, step = 42, last = 0;
  bool degenerate = false, exponent = true, largerange = true;
  int decimals = 7;
  niceticks(5, 3, 11, first, step, last, degenerate, decimals, exponent, largerange);
  EXPECT_TRUE(degenerate);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(step, 42);  // untouched
  EXPECT_EQ(decimals, 0);
  EXPECT_FALSE(exponent || largerange);
  // Ends whose difference overflows a double, and NaN, give one tick instead of an endless loop.
  niceticks(-1e308, 1e308, 11, first, step, last, degenerate, decimals, exponent, largerange);
  EXPECT_TRUE(degenerate);
  EXPECT_EQ(first, -1e308);
  niceticks(NAN, 1, 11, first, step, last, degenerate, decimals, exponent, largerange);
  EXPECT_TRUE(degenerate);
}

TEST(ticklabel, forms) {
  EXPECT_EQ(ticklabel(500000, 0, true, false), "5E+05");
  EXPECT_EQ(ticklabel(450000, 1, true, false), "4.5E+05");
  EXPECT_EQ(ticklabel(300000, 1, true, false), "3.0E+05");
  EXPECT_EQ(ticklabel(0.5, 1, false, false), "0.5");
  EXPECT_EQ(ticklabel(0, 1, false, false), "0.0");
  EXPECT_EQ(ticklabel(2500, 1, false, true), "2500");  // large range: no decimals
  EXPECT_EQ(ticklabel(9999999, 0, false, true), "9999999");
  // More than 7 digits before the point turn to the scientific form.
  EXPECT_EQ(ticklabel(10000000, 0, false, true), "1E+07");
  EXPECT_EQ(ticklabel(-100000000, 0, false, true), "-1E+08");
  EXPECT_EQ(ticklabel(1.05e8, 2, false, true), "1.05E+08");
}

TEST(drawaxes, ticks) {
  rendergraph g;
  g.viewport(0, 1e6, 0, 1);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> lines = crlflines(svg);
  // Plain numbers up to 1e6 (once "0E+00 ... 1E+06"); seven digits do not fit 28 px apart, so
  // every second tick is labelled, from 0, and the tick at 500000 keeps its mark only.
  EXPECT_EQ(xticklabels(svg), QStringList({"0", "200000", "400000", "600000", "800000", "1000000"}));
  EXPECT_TRUE(lines.contains("<text x=\"172\" y=\"" + baseline(235).toLatin1() +
                             "\" font-size=\"11\" "
                             "text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">400000</text>"));
  EXPECT_TRUE(lines.contains(
      "<line x1=\"200\" y1=\"230\" x2=\"200\" y2=\"235\" stroke-width=\"1\" stroke=\"black\"/>"));
  {
    // No two labels touch: each ends before the next one starts.
    const QFontMetricsF metrics = graphmetrics();
    const QStringList labels = xticklabels(svg);
    for (int i = 1; i < labels.size(); ++i) {
      const double gap =
          56 - (metrics.horizontalAdvance(labels[i - 1]) + metrics.horizontalAdvance(labels[i])) / 2;
      EXPECT_GT(gap, 0) << labels[i].toStdString();
    }
  }
  EXPECT_EQ(g.grc->bitmap.pixel(200, 233), 0xFF000000u);  // the tick on the bitmap
  EXPECT_EQ(g.grc->bitmap.pixel(201, 233), 0xFFFFFFFFu);
  EXPECT_TRUE(pdfcontent(g.exportpdf()).contains("\r\n0 0 0 RG 1 w 200 70 m 200 65 l S \r\n"));

  g.viewport(0, 100, 0, 1);
  const QByteArray svg2 = g.exportsvg();
  EXPECT_EQ(xticklabels(svg2),
            QStringList({"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
  EXPECT_EQ(yticklabels(svg2),
            QStringList({"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}));
  EXPECT_TRUE(crlflines(svg2).contains(
      "<text x=\"52\" y=\"" + baseline(150 - graphmetrics().height() / 2).toLatin1() +
      "\" font-size=\"11\" "
      "text-anchor=\"end\" fill=\"black\" font-family=\"Arial\">0.5</text>"));
  EXPECT_TRUE(crlflines(svg2).contains(
      "<line x1=\"55\" y1=\"150\" x2=\"60\" y2=\"150\" stroke-width=\"1\" stroke=\"black\"/>"));
  const QByteArray pdf2 = pdfcontent(g.exportpdf());
  EXPECT_TRUE(pdf2.contains("\r\n0 0 0 RG 1 w 55 150 m 60 150 l S \r\n"));
  EXPECT_TRUE(pdf2.contains(" 54 Td " + lumo::test::pdfglyphs("100") + " ET \r\n"));   // x labels' baseline
  EXPECT_TRUE(pdf2.contains(" 146 Td " + lumo::test::pdfglyphs("0.5") + " ET \r\n"));  // y label at q + 66

  // A y axis of tiny values keeps them: only the walk's residue at a crossing of 0 reads as 0. They
  // share the power 1E-12, shown after the axis title.
  g.viewport(0, 1, 0, 1e-12);
  const QByteArray tinysvg = g.exportsvg();
  const QStringList tiny = yticklabels(tinysvg);
  ASSERT_EQ(tiny.size(), 11);
  EXPECT_EQ(tiny[0], "0.0");
  EXPECT_EQ(tiny[1], "0.1");
  EXPECT_EQ(tiny[10], "1.0");
  EXPECT_TRUE(tinysvg.contains(">&#215;1E-12</text>"));

  // Log x: the labels are 10 to the tick value, with the ticks' decimals.
  g.grc->logx = true;
  g.viewport(0, 3, 0, 1);
  EXPECT_EQ(xticklabels(g.exportsvg()),
            QStringList({"1.0", "3.2", "10.0", "31.6", "100.0", "316.2", "1000.0"}));
  g.viewport(-2, 0, 0, 1);
  EXPECT_EQ(xticklabels(g.exportsvg()).front(), "0.0");
}

// Ticks beyond 1e-4 .. 1e6 share one power of ten, written once after the axis title (or as the
// title when there is none); the labels are the mantissas, with the decimals the step needs there.
// Worked by hand from the tick rules (11 ticks asked for): 0 .. 8e6 in steps of 1e6, the largest
// tick 8e6 gives 1E+06; -2e7 .. 2e7 in steps of 5e6; 0 .. 5e-5 in steps of 5e-6.
TEST(drawaxes, sharedexponent) {
  struct {
    double x0, x1;
    const char* title;
    QStringList labels;
    const char* shown;  // the title as drawn
  } cases[] = {
      {0, 8e6, "", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, "&#215;1E+06"},
      {0, 8e6, "Distance", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, "Distance (&#215;1E+06)"},
      {-2e7, 2e7, "", {"-2.0", "-1.5", "-1.0", "-0.5", "0.0", "0.5", "1.0", "1.5", "2.0"}, "&#215;1E+07"},
      {0,
       5e-5,
       "Rate",
       {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"},
       "Rate (&#215;1E-05)"},
      // Within 1e-4 .. 1e6 the labels stay plain, the title as it is.
      {0, 1e6, "Distance", {"0", "200000", "400000", "600000", "800000", "1000000"}, "Distance"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    rendergraph g(400, 300);
    g.grc->xlabeltext = QString::fromLatin1(k.title);
    g.viewport(k.x0, k.x1, 0, 1);
    const QByteArray svg = g.exportsvg();
    QStringList labels = xticklabels(svg);
    // The title's own line is no tick label.
    labels.removeAll(QString::fromLatin1(k.shown));
    EXPECT_EQ(labels.filter(QRegularExpression(QStringLiteral("^[-0-9.]+$"))), k.labels);
    EXPECT_TRUE(svg.contains(QByteArray(">") + k.shown + "</text>"));
  }
  // Each axis has its own power.
  rendergraph g(400, 300);
  g.grc->ylabeltext = QStringLiteral("Count");
  g.viewport(0, 1, 0, 3e8);
  const QByteArray svg = g.exportsvg();
  EXPECT_TRUE(svg.contains(">Count (&#215;1E+08)</text>"));
  EXPECT_EQ(yticklabels(svg).back(), "3.0");
}

// A renderer that ignores every baseline hint draws the SVG's tick labels where their written
// offsets put them; no tick line may cross one of those boxes.
TEST(drawaxes, svgticklinesmissthelabels) {
  static const QRegularExpression textline(
      QStringLiteral("^<text x=\"([^\"]*)\" y=\"([^\"]*)\" font-size=\"11\" text-anchor=\"(middle|end)\" "
                     "fill=\"black\"[^>]*>([^<]*)</text>$"));
  static const QRegularExpression lineline(
      QStringLiteral("^<line x1=\"([^\"]*)\" y1=\"([^\"]*)\" x2=\"([^\"]*)\" y2=\"([^\"]*)\""));
  const QFontMetricsF m = graphmetrics();
  const struct {
    double x0, x1, y0, y1;
  } views[] = {{0, 1e6, 0, 1}, {-5, 5, -1e-3, 1e-3}, {0, 100, -12345, 67890}};
  for (const auto& v : views) {
    rendergraph g;
    g.viewport(v.x0, v.x1, v.y0, v.y1);
    std::vector<QRectF> boxes;
    std::vector<QLineF> ticks;
    for (const QByteArray& raw : crlflines(g.exportsvg())) {
      const QString line = QString::fromLatin1(raw);
      if (const auto t = textline.match(line); t.hasMatch()) {
        const double x = t.captured(1).toDouble(), y = t.captured(2).toDouble();
        const double w = m.horizontalAdvance(t.captured(4));
        const double left = t.captured(3) == QLatin1String("end") ? x - w : x - w / 2;
        boxes.emplace_back(left, y - m.ascent(), w, m.ascent() + m.descent());
      } else if (const auto l = lineline.match(line); l.hasMatch()) {
        const QLineF s(l.captured(1).toDouble(), l.captured(2).toDouble(), l.captured(3).toDouble(),
                       l.captured(4).toDouble());
        if (s.length() <= 5) ticks.push_back(s);
      }
    }
    ASSERT_GE(boxes.size(), 10u);
    ASSERT_GE(ticks.size(), 10u);
    for (const QLineF& t : ticks)
      for (const QRectF& b : boxes) {
        // The ticks are vertical or horizontal: a crossing is an overlap of the open intervals.
        const double xlo = std::min(t.x1(), t.x2()), xhi = std::max(t.x1(), t.x2());
        const double ylo = std::min(t.y1(), t.y2()), yhi = std::max(t.y1(), t.y2());
        constexpr double e = 1e-6;  // the written numbers' rounding
        const bool crosses =
            xlo < b.right() - e && xhi > b.left() + e && ylo < b.bottom() - e && yhi > b.top() + e;
        EXPECT_FALSE(crosses) << "tick " << t.x1() << "," << t.y1() << " label box " << b.left() << ","
                              << b.top() << " " << b.width() << "x" << b.height();
      }
  }
}

// The exported SVG as a common renderer draws it: rsvg-convert turns it into a PNG of the graph's
// size on an opaque white background, with the tick labels where the canvas puts them.
TEST(drawaxes, svgrendersinrsvgconvert) {
  if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
    GTEST_SKIP() << "no rsvg-convert";
  rendergraph g;
  g.grc->xlabeltext = QStringLiteral("Length");
  g.grc->ylabeltext = QStringLiteral("Width");
  g.viewport(0, 100, -12345, 67890);
  g.exportsvg();
  const QString png = g.path("rsvg.png");
  QProcess p;
  p.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, g.path("graph.svg")});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(400, 300));
  EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);  // the background is white, not transparent
  // Below the frame and left of it, the tick labels' ink lies where the canvas has its own.
  const QImage& canvas = g.grc->bitmap;
  const QRect below(0, 232, 400, 20), left(0, 60, 58, 180);
  for (const QRect& r : {below, left}) {
    const QRect ink = lumo::test::inkbox(image, r), mine = lumo::test::inkbox(canvas, r);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), mine.left(), 3);
    EXPECT_NEAR(ink.right(), mine.right(), 3);
    EXPECT_NEAR(ink.top(), mine.top(), 3);
    EXPECT_NEAR(ink.bottom(), mine.bottom(), 3);
  }
}

TEST(drawaxes, labeltransforms) {
  rendergraph g;
  g.viewport(-1, 1, -2, 2);
  g.grc->mintick = 3;
  g.grc->mintick2 = 3;
  g.grc->negativex = true;
  g.grc->absolutey = true;
  g.grc->linearizey = true;
  g.grc->logy = true;  // linearizey wins
  const QByteArray svg = g.exportsvg();
  EXPECT_EQ(xticklabels(svg), QStringList({"1", "0", "-1"}));
  EXPECT_EQ(yticklabels(svg), QStringList({"4", "1", "4"}));  // 2 to |-2|, |0|, |2|
  g.grc->reversex = true;  // the labels keep their values, their places change
  const QByteArray reversed = g.exportsvg();
  EXPECT_TRUE(reversed.contains("<text x=\"340\" y=\"" + baseline(235).toLatin1() +
                                "\" font-size=\"11\" "
                                "text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">1</text>"));
}

TEST(drawaxes, switches) {
  {  // Centred axes: no label at the crossing, and the ticks along the lines through 0.
    rendergraph g;
    g.viewport(-0.5, 0.5, -0.5, 0.5);
    g.grc->centerAx = true;
    const QByteArray svg = g.exportsvg();
    EXPECT_EQ(xticklabels(svg).size(), 10);
    EXPECT_FALSE(xticklabels(svg).contains("0.0"));
    EXPECT_EQ(yticklabels(svg).size(), 10);
    EXPECT_FALSE(yticklabels(svg).contains("0.0"));
    const QList<QByteArray> lines = crlflines(svg);
    EXPECT_TRUE(lines.contains(
        "<line x1=\"200\" y1=\"70\" x2=\"200\" y2=\"230\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_TRUE(lines.contains(
        "<line x1=\"60\" y1=\"150\" x2=\"340\" y2=\"150\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_TRUE(lines.contains(
        "<line x1=\"60\" y1=\"150\" x2=\"60\" y2=\"155\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_TRUE(lines.contains(
        "<line x1=\"195\" y1=\"70\" x2=\"200\" y2=\"70\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_TRUE(
        pdfcontent(g.exportpdf()).contains("0 0 0 RG 1 w 200 230 m 200 70 l 60 150 m 340 150 l S \r\n"));
  }
  {  // Text labels on x: no x ticks, no x title; the y ticks and y title stay.
    rendergraph g;
    g.viewport(0, 4, 0, 1);
    g.grc->xlabels = true;
    g.grc->M = 2;
    g.grc->xlabelstringlist = std::make_unique<QStringList>(
        QStringList({QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("b")}));
    g.grc->xlabeltext = QStringLiteral("Xtitle");
    g.grc->ylabeltext = QStringLiteral("Ytitle");
    const QByteArray svg = g.exportsvg();
    EXPECT_TRUE(xticklabels(svg).isEmpty());
    EXPECT_FALSE(svg.contains("Xtitle"));
    EXPECT_TRUE(svg.contains(">Ytitle</text>"));
    EXPECT_EQ(yticklabels(svg).size(), 11);
    EXPECT_TRUE(svg.contains(">ABCDEFGHIJKLMNOPQRST</text>"));
    EXPECT_FALSE(svg.contains("ABCDEFGHIJKLMNOPQRSTU"));
    EXPECT_TRUE(
        svg.contains(",rotate(-90)\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">b</text>"));

    // Flipped, the labels stand left of the plot area and the x ticks come back with the y title.
    g.grc->flipaxes = true;
    g.viewport(0, 1, 0, 4);
    const QByteArray flipped = g.exportsvg();
    // The left margin grows to the longest label (its first 20 characters), which ends 3 px left of
    // the frame and would start 3 px inside the bitmap, but leaves the plot area two thirds of it.
    const double longest = graphmetrics().horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_NEAR(g.grc->marginleft, std::min(3 + longest + 3, 400.0 / 3), 1e-9);
    EXPECT_TRUE(crlflines(flipped).contains("<text x=\"" + rendernumber(g.grc->marginleft - 3).toLatin1() +
                                            "\" y=\"143\" font-size=\"11\" fill=\"rgb(0,0,0)\" "
                                            "font-family=\"Arial\" text-anchor=\"end\">b</text>"));
    EXPECT_EQ(xticklabels(flipped).size(), 11);
    EXPECT_TRUE(yticklabels(flipped).isEmpty());
    EXPECT_TRUE(flipped.contains(">Ytitle</text>"));
    EXPECT_FALSE(flipped.contains("Xtitle"));
  }
  {  // Text labels on y, one colour each, at world y = 0, -1, ...
    rendergraph g;
    g.viewport(0, 1, -1.5, 0.5);
    g.grc->ylabels = true;
    g.grc->N = 2;
    g.grc->ylabelstringlist =
        std::make_unique<QStringList>(QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    g.grc->ylabelcolors = TarrayCol{0, 0xFFFF0000, 0xFF0000FF};
    const QByteArray svg = g.exportsvg();
    const QList<QByteArray> lines = crlflines(svg);
    EXPECT_TRUE(
        lines.contains("<text x=\"57\" y=\"113\" font-size=\"11\" fill=\"rgb(255,0,0)\" "
                       "font-family=\"Arial\" text-anchor=\"end\">a</text>"));
    EXPECT_TRUE(
        lines.contains("<text x=\"57\" y=\"193\" font-size=\"11\" fill=\"rgb(0,0,255)\" "
                       "font-family=\"Arial\" text-anchor=\"end\">b</text>"));
    EXPECT_TRUE(yticklabels(svg).isEmpty());
    EXPECT_EQ(xticklabels(svg).size(), 11);
    EXPECT_TRUE(pdfcontent(g.exportpdf()).contains("0 0 1 rg BT /F1 11 Tf "));
  }
  {  // Ternary: the three corner labels, whatever the other switches say, and no line at all.
    rendergraph g;
    g.grc->ternary = true;
    g.grc->frame = false;
    g.grc->centerAx = true;
    g.grc->xlabeltext = QStringLiteral("Xtitle");
    g.grc->ternarylabel1 = QStringLiteral("A");
    g.grc->ternarylabel2 = QStringLiteral("B");
    g.grc->ternarylabel3 = QStringLiteral("C&");
    const QByteArray svg = g.exportsvg();
    const QList<QByteArray> lines = crlflines(svg);
    // The render keeps the triangle equilateral: 160 px per unit both ways, the unit viewport
    // widened across to -0.375..1.375, so the bottom corners stand at x 120 and 280.
    EXPECT_TRUE(
        lines.contains("<text x=\"200\" y=\"90\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\" "
                       "text-anchor=\"middle\">A</text>"));
    EXPECT_TRUE(
        lines.contains("<text x=\"120\" y=\"233\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\" "
                       "text-anchor=\"end\">B</text>"));
    EXPECT_TRUE(
        lines.contains("<text x=\"280\" y=\"233\" font-size=\"11\" fill=\"rgb(0,0,0)\" "
                       "font-family=\"Arial\">C&#38;</text>"));
    EXPECT_FALSE(svg.contains("<line"));
    EXPECT_FALSE(svg.contains("Xtitle"));
    EXPECT_EQ(svgtexts(svg, "").size(), 3);
    const QByteArray pdf = pdfcontent(g.exportpdf());
    EXPECT_TRUE(pdf.contains("0 0 0 rg BT /F1 11 Tf 280 67 Td " + lumo::test::pdfglyphs("C&") + " ET "));
    EXPECT_FALSE(pdf.contains(" l S "));
  }
  {  // No bottom axis: neither its line, nor x ticks, nor the x title.
    rendergraph g;
    g.grc->frame = false;
    g.grc->nohorizaxis = true;
    g.grc->xlabeltext = QStringLiteral("Xtitle");
    const QByteArray svg = g.exportsvg();
    const QList<QByteArray> lines = crlflines(svg);
    EXPECT_TRUE(lines.contains(
        "<line x1=\"60\" y1=\"70\" x2=\"60\" y2=\"230\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_FALSE(svg.contains("x2=\"340\""));
    EXPECT_TRUE(xticklabels(svg).isEmpty());
    EXPECT_FALSE(svg.contains("Xtitle"));
    EXPECT_EQ(yticklabels(svg).size(), 11);
    EXPECT_TRUE(pdfcontent(g.exportpdf()).contains("\r\n0 0 0 RG 1 w 60 230 m 60 70 l S \r\n"));
  }
}

TEST(drawgrid, linesandlayers) {
  rendergraph g;
  g.viewport(0, 100, 0, 5);
  g.grc->grid = true;
  addtext(g.grc, 50, 2, 1, 0xFF000000, QStringLiteral("above"), true);
  addtext(g.grc, 50, 2, 0, 0xFF000000, QStringLiteral("below"), true);
  const QByteArray svg = g.exportsvg();
  const QList<QByteArray> lines = crlflines(svg);
  QList<QByteArray> vertical, horizontal;
  for (const QByteArray& line : lines)
    if (line.contains("stroke-dasharray=\"5,5\""))
      (line.contains("y1=\"70\" ") ? vertical : horizontal).append(line);
  ASSERT_EQ(vertical.size(), 10);
  EXPECT_EQ(vertical.front(),
            "<line x1=\"88\" y1=\"70\" x2=\"88\" y2=\"230\" stroke-width=\"0.75\" stroke=\"gray\" "
            "stroke-dasharray=\"5,5\" />");
  EXPECT_TRUE(vertical.back().startsWith("<line x1=\"340\" "));
  // y = 1, 2, 3, 4 at 32 px each; none on the top edge.
  ASSERT_EQ(horizontal.size(), 4);
  const char* ys[] = {"198", "166", "134", "102"};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(horizontal[k], "<line x1=\"60\" y1=\"" + QByteArray(ys[k]) + "\" x2=\"340\" y2=\"" + ys[k] +
                                 "\" stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />");
  // Dashed grey on the bitmap.
  int gray = 0, white = 0;
  for (int y = 75; y < 225; ++y) {
    const QRgb c = g.grc->bitmap.pixel(88, y);
    gray += c == 0xFF808080u;
    white += c == 0xFFFFFFFFu;
  }
  EXPECT_GT(gray, 30);
  EXPECT_GT(white, 30);
  // Above layer 0, below layer 1.
  const qsizetype grid = svg.indexOf("stroke-dasharray");
  EXPECT_LT(svg.indexOf(">below<"), grid);
  EXPECT_GT(svg.indexOf(">above<"), grid);

  const QByteArray pdf = pdfcontent(g.exportpdf());
  const QByteArray first = "[5] 0 d 0.75 w 0.5 0.5 0.5 RG 88 230 m 88 70 l S \r\n";
  const qsizetype at = pdf.indexOf(first);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(pdf.mid(0, at).endsWith("q \r\n"));
  EXPECT_TRUE(pdf.contains("[5] 0 d 0.75 w 0.5 0.5 0.5 RG 60 198 m 340 198 l S \r\nQ \r\n"));

  // Negative starts: -2.5..47 has lines at 0, 10, 20, 30, 40.
  g.viewport(-2.5, 47, 0, 5);
  QList<double> xs;
  for (const QByteArray& line : crlflines(g.exportsvg()))
    if (line.contains("stroke-dasharray") && line.contains("y1=\"70\" "))
      xs.append(-2.5 + (line.split('"')[1].toDouble() - 60) * 49.5 / 280);
  ASSERT_EQ(xs.size(), 5);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(xs[k], 10 * k, 1e-9);

  g.grc->polargrid = true;
  EXPECT_FALSE(g.exportsvg().contains("stroke-dasharray"));
  EXPECT_FALSE(pdfcontent(g.exportpdf()).contains("[5] 0 d"));
}

// The boxes the SVG's texts cover, as a renderer lays them out in the graph font: a text at (x, y)
// with its anchor, or turned by translate(x, y) rotate(-90) to read upwards from its baseline.
struct svgtextbox {
  QString text;
  QRectF box;
  bool rotated;
};
std::vector<svgtextbox> svgtextboxes(const QByteArray& svg) {
  static const QRegularExpression plain(
      QStringLiteral("^<text x=\"([^\"]*)\" y=\"([^\"]*)\"([^>]*)>([^<]*)</text>$"));
  static const QRegularExpression anchored(QStringLiteral("text-anchor=\"(\\w+)\""));
  static const QRegularExpression turned(QStringLiteral(
      "^<text transform=\"translate\\(([^,]*),([^)]*)\\),rotate\\(-90\\)\"[^>]*>([^<]*)</text>$"));
  const QFontMetricsF m = graphmetrics();
  std::vector<svgtextbox> out;
  for (const QByteArray& line : crlflines(svg)) {
    const QString l = QString::fromLatin1(line);
    if (const auto t = turned.match(l); t.hasMatch()) {
      const double x = t.captured(1).toDouble(), y = t.captured(2).toDouble(),
                   w = m.horizontalAdvance(t.captured(3));
      out.push_back({t.captured(3), QRectF(x - m.ascent(), y - w, m.ascent() + m.descent(), w), true});
    } else if (const auto p = plain.match(l); p.hasMatch()) {
      const double x = p.captured(1).toDouble(), y = p.captured(2).toDouble(),
                   w = m.horizontalAdvance(p.captured(4));
      const QString anchor = anchored.match(p.captured(3)).captured(1);
      const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
      out.push_back({p.captured(4), QRectF(left, y - m.ascent(), w, m.ascent() + m.descent()), false});
    }
  }
  return out;
}

// Tick labels of seven characters ("-999990") on both axes: the margins grow so that neither axis
// title's box meets a tick label's box and every text stays on the bitmap, while a graph of short
// labels keeps the least margins of 60 and 70 px.
TEST(drawaxes, marginsfitwidetickLabels) {
  rendergraph g(400, 300);
  g.grc->xlabeltext = QStringLiteral("Power");
  g.grc->ylabeltext = QStringLiteral("Variance");
  g.viewport(-999990, -999900, -999990, -999900);
  const QByteArray svg = g.exportsvg();
  const std::vector<svgtextbox> boxes = svgtextboxes(svg);
  QRectF xtitle, ytitle;
  std::vector<QRectF> ticks;
  for (const svgtextbox& b : boxes) {
    if (b.text == "Power")
      xtitle = b.box;
    else if (b.text == "Variance")
      ytitle = b.box;
    else if (b.text.startsWith("-9999"))
      ticks.push_back(b.box);
  }
  ASSERT_TRUE(ytitle.width() > 0 && ytitle.height() > 0);
  ASSERT_TRUE(xtitle.width() > 0);
  EXPECT_GE(ticks.size(), 8u);  // of both axes
  for (const QRectF& t : ticks) {
    EXPECT_FALSE(t.intersects(xtitle)) << t.x() << " " << t.y();
    EXPECT_FALSE(t.intersects(ytitle)) << t.x() << " " << t.y();
    EXPECT_GE(t.left(), 0);
    EXPECT_LE(t.right(), 400);
    EXPECT_LE(t.bottom(), 300);
  }
  EXPECT_GE(ytitle.left(), 0);
  EXPECT_GT(g.grc->marginleft, 60);
  // The frame stands where the margins put it, the objects' clip with it.
  const QString frame = "<rect width=\"" + rendernumber(g.grc->width) + "\" height=\"" +
                        rendernumber(g.grc->height) + "\" x=\"" + rendernumber(g.grc->marginleft) +
                        "\" y=\"70\"";
  EXPECT_TRUE(svg.contains(frame.toLatin1()));
  EXPECT_NEAR(g.grc->width, 400 - g.grc->marginleft - g.grc->marginright, 1e-9);

  // Short labels: the least margins, as before.
  g.viewport(0, 1, 0, 1);
  EXPECT_EQ(g.grc->marginleft, 60);
  EXPECT_EQ(g.grc->marginright, 60);
  EXPECT_EQ(g.grc->margintop, 70);
  EXPECT_EQ(g.grc->marginbottom, 70);
  EXPECT_EQ(g.grc->width, 280);
  EXPECT_EQ(g.grc->height, 160);
}

// The text labels "c1", "c2" ... an SVG shows, each with its place along its axis: the x of a
// turned label's anchor, or the y of one written across (flipped axes).
std::vector<std::pair<int, double>> drawncategories(const QByteArray& svg) {
  static const QRegularExpression turned(
      QStringLiteral("translate\\(([-0-9.]+),[-0-9.]+\\).*>c([0-9]+)</text>$"));
  static const QRegularExpression across(QStringLiteral(" y=\"([-0-9.]+)\".*>c([0-9]+)</text>$"));
  std::vector<std::pair<int, double>> out;
  for (const QByteArray& line : crlflines(svg)) {
    if (!line.startsWith("<text")) continue;
    const QString l = QString::fromLatin1(line);
    QRegularExpressionMatch m = turned.match(l);
    if (!m.hasMatch()) m = across.match(l);
    if (m.hasMatch()) out.emplace_back(m.captured(2).toInt(), m.captured(1).toDouble());
  }
  return out;
}

// The 1, 2, 5, 10, 20 ... step that comes before step.
int stepbefore(int step) {
  int decade = 1;
  while (decade * 10 <= step)
    decade *= 10;
  const int mantissa = step / decade;
  return mantissa == 5 ? 2 * decade : mantissa == 2 ? decade : decade / 2;
}

// Category labels too many for their axis are thinned to every k-th from the first, k the first of
// 1, 2, 5, 10 ... at which no two touch (their text height apart when turned or stacked, their width
// when they read along the axis); the step before would have made them touch. Only the labels drawn
// give the room under the frame, so a long label that is left out does not widen the margin.
TEST(drawaxes, categorylabelsthinnedsonotwotouch) {
  const double th = graphmetrics().height();
  struct axiscase {
    const char* name;
    bool flip;
    int rotation, count;
  } cases[] = {{"turned", false, 90, 1000}, {"stacked", true, 90, 300}, {"along", false, 0, 60}};
  for (const axiscase& c : cases) {
    SCOPED_TRACE(c.name);
    rendergraph g(400, 300);
    g.grc->xlabels = true;
    g.grc->flipaxes = c.flip;
    g.grc->vertfontrotation = c.rotation;
    QStringList labels;
    for (int i = 1; i <= c.count; ++i)
      labels << QStringLiteral("c%1").arg(i);
    labels[1] = QStringLiteral("c2 is long enough to need room");
    g.grc->xlabelstringlist = std::make_unique<QStringList>(labels);
    g.grc->M = c.count;
    if (c.flip)
      g.viewport(0, 1, 0, c.count + 1);
    else
      g.viewport(0, c.count + 1, 0, 1);
    const std::vector<std::pair<int, double>> drawn = drawncategories(g.exportsvg());
    ASSERT_GE(drawn.size(), 3u);
    const int step = drawn[1].first - drawn[0].first;
    EXPECT_EQ(drawn[0].first, 1);
    EXPECT_GT(step, 1);
    const double spacing = c.flip ? g.grc->scaley : g.grc->scalex;  // px from one label to the next
    auto width = [&](int i) { return graphmetrics().horizontalAdvance(labels[i - 1]); };
    auto extent = [&](int k) {  // what the labels drawn at step k need of their spacing
      double need = 0;
      for (int i = 1; i <= c.count; i += k)
        need = std::max(need, c.rotation == 0 ? width(i) : th);
      return need + 4;
    };
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_EQ(drawn[k].first, 1 + static_cast<int>(k) * step) << k;
      if (k == 0) continue;
      // Text along the axis starts where its place less half its width is; turned or stacked text
      // is a text height across.
      const double gap = std::fabs(drawn[k].second - drawn[k - 1].second) -
                         (c.rotation == 0 ? width(drawn[k - 1].first) : th);
      EXPECT_GE(gap, 4) << k;
    }
    EXPECT_EQ(static_cast<int>(drawn.size()), (c.count - 1) / step + 1);
    EXPECT_LT(stepbefore(step) * spacing, extent(stepbefore(step)));
    // c2 is never drawn, so the labels' margin is that of the short ones.
    if (c.flip)
      EXPECT_NEAR(g.grc->marginleft, 60, 1e-9);
    else
      EXPECT_NEAR(g.grc->marginbottom, 70, 1e-9);
  }
}

// Category labels turned by 90 degrees below the frame: the bottom margin grows to their length, so
// that the longest (20 characters shown) ends on the bitmap.
TEST(drawaxes, rotatedcategorylabelsfit) {
  rendergraph g(400, 420);
  g.grc->xlabels = true;
  g.grc->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a", "Twenty characters ok", "b"});
  g.grc->M = 3;
  g.viewport(0, 4, 0, 1);
  const double tw = graphmetrics().horizontalAdvance(QStringLiteral("Twenty characters ok"));
  EXPECT_GT(tw, 64);  // longer than the 70 px margin could take
  EXPECT_GE(g.grc->marginbottom, tw + 6);
  EXPECT_NEAR(g.grc->height, 420 - 70 - g.grc->marginbottom, 1e-9);
  g.exportsvg();
  // The labels' ink starts below the frame and ends above the bitmap's bottom edge.
  const int frame = static_cast<int>(420 - g.grc->marginbottom);
  EXPECT_TRUE(lumo::test::inkbox(g.grc->bitmap, QRect(0, 420 - 3, 400, 3)).isEmpty());
  const QRect labels = lumo::test::inkbox(g.grc->bitmap, QRect(0, frame + 2, 400, 420 - frame - 2));
  EXPECT_GE(labels.height(), tw - 6);
  EXPECT_LT(labels.bottom(), 420 - 2);
}

}  // namespace test_graxes
