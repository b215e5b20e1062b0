/*
 * Checks that text objects added to a graph come out with the right fields, place, colour and
 * content in the SVG export, the PDF export and the canvas bitmap. Most tests fill a rendergraph,
 * run the exports and compare exact output lines, then look for ink in the bitmap, which is read
 * only after an export. Expected positions rest on a 400 x 300 page whose 280 x 160 plot area
 * starts at (60, 70). PDF counts y from the bottom, so a baseline at SVG y 155 stands at 145
 * there. The last two tests use painters of their own and compare text measuring and drawing with
 * plain Qt calls.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>
#include <optional>

#include "graph/groutput.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "renderfixture.h"

using namespace lumo;
using lumo::test::crlflines;
using lumo::test::rendergraph;

namespace test_grtext {

// The graph font as the canvas measures it: Arial at 11 px.
QFontMetricsF graphmetrics() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return QFontMetricsF(font);
}

// Takes the whole image as the search area, so callers crop first with copy() and get coordinates
// relative to that crop.
QRect inkbox(const QImage& image) { return lumo::test::inkbox(image, image.rect()); }

// Returns only the lines inside the plot's clip. Top and right labels are written after the clip
// and do not show up here, so slotlabels searches all lines of the file instead.
QList<QByteArray> clippedlines(const QByteArray& svg) { return lumo::test::svgplotlines(svg); }

// QFontInfo reports the font that was really matched, while QFont::family() would just repeat the
// requested name. The exports write "Arial" literally, but the widths in the other tests come from
// this matched font.
TEST(textobjects, arialisliberationsans) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
}

TEST(textobjects, addroutinesfields) {
  rendergraph g;
  addtext(g.grc, 1, 2, 3, 0xFF112233, QStringLiteral("t"), true);
  addtextright(g.grc, 4, 5, 1, 0xFF000001, QStringLiteral("r"), false);
  // A missing coordinate is stored as given, not replaced or rejected. The comparison below uses
  // ==, so it also relies on missingvalue not being a NaN, which would differ from itself.
  addtextcenter(g.grc, missingvalue, 6, 2, 0xFF000002, QStringLiteral("c"), true);
  addtextrot(g.grc, 7, 8, 0, 1, 0xFF000003, QStringLiteral("rot"));
  addtoplabel(g.grc, 0.5, 2, 10, 0xFF000004, QStringLiteral("top"));
  addrightlabel(g.grc, 1.5, 3, 10, 0xFF000005, QStringLiteral("right"));
  // Stops the test on a wrong count, because the loop below indexes the objects 0 to 5 without a
  // further check.
  ASSERT_EQ(g.grc->grobjects.size(), 6u);
  struct fcase {
    otype kind;
    double x1, y1, x2, y2, x1r, y1r;
    int tag, pin;
    bool visible;
  };
  // One row per call above, in the same order. The three plain kinds hold their position three
  // times, in x1/y1, x2/y2 and x1r/y1r. Rotated text leaves x1r and y1r at 0. The slot labels use
  // only x1 and x2 and leave every y at 0: the top label called with 0.5, 2, 10 has x1 = 0.5, x2 =
  // 2 and tag = 10. Only the plain kinds take a visible flag; the others stay false.
  const fcase expected[] = {
      {otype::Txt, 1, 2, 1, 2, 1, 2, 3, 0, true},
      {otype::TxtRight, 4, 5, 4, 5, 4, 5, 1, 0, false},
      {otype::TxtCenter, missingvalue, 6, missingvalue, 6, missingvalue, 6, 2, 0, true},
      {otype::TxtRot, 7, 8, 7, 8, 0, 0, 0, 1, false},
      {otype::Toplabel, 0.5, 0, 2, 0, 0, 0, 10, 0, false},
      {otype::Rightlabel, 1.5, 0, 3, 0, 0, 0, 10, 0, false},
  };
  const char* texts[] = {"t", "r", "c", "rot", "top", "right"};
  const Talphacolor colors[] = {0xFF112233, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005};
  for (int i = 0; i < 6; ++i) {
    const grobject& o = *g.grc->grobjects[i];
    const fcase& e = expected[i];
    EXPECT_EQ(o.otyp, e.kind) << i;
    EXPECT_EQ(o.x1, e.x1) << i;
    EXPECT_EQ(o.y1, e.y1) << i;
    EXPECT_EQ(o.x2, e.x2) << i;
    EXPECT_EQ(o.y2, e.y2) << i;
    EXPECT_EQ(o.x1r, e.x1r) << i;
    EXPECT_EQ(o.y1r, e.y1r) << i;
    EXPECT_EQ(o.tag, e.tag) << i;
    EXPECT_EQ(o.pin, e.pin) << i;
    EXPECT_EQ(o.visible, e.visible) << i;
    EXPECT_EQ(o.Color, colors[i]) << i;
    EXPECT_EQ(o.text, QString::fromLatin1(texts[i])) << i;
    EXPECT_EQ(o.r, 0) << i;
    EXPECT_TRUE(o.pointlistx.empty()) << i;
  }
}

TEST(textobjects, xmlescape) {
  struct ecase {
    const char* in;
    const char* out;
  };
  // Besides &, < and >, certain letters become decimal entities: é is U+00E9 and gives &#233;, Ж
  // is U+0416 and gives &#1046;. The rows also pin the exceptions, which pass unchanged: Ð, Þ, ß,
  // ð, the signs × and ÷, quotes, and Ѡ (1120), which lies just past the escaped џ (1119).
  const ecase cases[] = {
      {"a<b & c>d", "a&#60;b &#38; c&#62;d"},
      {"Ðé", "Ð&#233;"},
      {"5 × 3", "5 × 3"},
      {"Ж", "&#1046;"},
      {"É", "&#201;"},
      {"&#60;", "&#38;#60;"},  // the ampersand first: entities are never escaped twice
      {"\"quoted\" 'single'", "\"quoted\" 'single'"},
      {"ÀÏÑÖØÝàïñöøýÿ", "&#192;&#207;&#209;&#214;&#216;&#221;&#224;&#239;&#241;&#246;&#248;&#253;&#255;"},
      {"ÐÞßð÷þ°µ", "ÐÞßð÷þ°µ"},
      {"ЀџѠ", "&#1024;&#1119;Ѡ"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xmlescape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(textobjects, colorsoffwritesblack) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);
  // Switches off colour for the whole graph while the object itself keeps its red, which the end
  // of this test relies on.
  g.grc->colors = false;
  addtextcenter(g.grc, 5, 5, 0, 0xFFFF0000, QStringLiteral("A"), true);
  // The anchor (5, 5) is pixel (200, 150) and centred text has its baseline 5 px lower, hence y
  // 155. The x stays at the anchor because text-anchor leaves the centring to the SVG viewer.
  EXPECT_EQ(clippedlines(g.exportsvg()),
            QList<QByteArray>{
                "<text x=\"200\" y=\"155\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\" "
                "text-anchor=\"middle\">A</text>"});
  const QByteArray content = lumo::test::pdfcontent(g.exportpdf());
  // The PDF has no counterpart to text-anchor, so the writer must subtract half the measured width
  // itself to find the left end of the text.
  const double w = graphmetrics().horizontalAdvance(QStringLiteral("A"));
  EXPECT_TRUE(content.contains("0 0 0 rg BT /F1 11 Tf " + rendernumber(200 - w / 2).toLatin1() + " 145 Td " +
                               lumo::test::pdfglyphs("A") + " ET \r\n"))
      << content.constData();
  // The canvas draws it black (grey at its antialiased edges), never red.
  for (int y = 140; y < 160; ++y)
    for (int x = 190; x < 210; ++x) {
      // Equal red and green hold for white, grey and black, but not for red text or its blended
      // edges.
      const QColor c = g.grc->bitmap.pixelColor(x, y);
      EXPECT_EQ(c.red(), c.green());
    }
  // A blank bitmap would pass the grey check above as well, so this makes sure that something was
  // drawn.
  EXPECT_TRUE(inkbox(g.grc->bitmap.copy(150, 100, 100, 100)).isValid());

  // Turning colours back on brings out the stored red again without adding the object anew.
  g.grc->colors = true;
  EXPECT_TRUE(g.exportsvg().contains("fill=\"rgb(255,0,0)\""));
}

TEST(textobjects, plainkindsplacement) {
  // Each kind at (5, 5) of viewport 0..10 on 400 x 300: the anchor is pixel (200, 150).
  const QFontMetricsF fm = graphmetrics();
  const QString text = QStringLiteral("Wy(1)");
  const double w = fm.horizontalAdvance(text), h = fm.height();
  struct pcase {
    otype kind;
    QString svg;
    QString pdf;
    double inkleft, inkright;  // where the canvas paints it, horizontally
  };
  // The baseline differs by kind: h/4 below the anchor for Txt, 10 px for TxtRight and 5 px for
  // TxtCenter. For TxtRight this gives 150 + 10 = 160 in the SVG and 300 - 160 = 140 in the PDF.
  // The SVG x is 200 in all three rows, while the PDF x moves left by w or w/2.
  const pcase cases[] = {
      {otype::Txt,
       "<text x=\"200\" y=\"" + rendernumber(150 + h / 4) +
           "\" font-size=\"11\" fill=\"rgb(0,0,255)\" font-family=\"Arial\">Wy(1)</text>",
       "0 0 1 rg BT /F1 11 Tf 200 " + rendernumber(300 - 150 - h / 4) + " Td " +
           QString::fromLatin1(lumo::test::pdfglyphs("Wy(1)")) + " ET ",
       200, 200 + w},
      {otype::TxtRight,
       "<text x=\"200\" y=\"160\" font-size=\"11\" fill=\"rgb(0,0,255)\" font-family=\"Arial\" "
       "text-anchor=\"end\">Wy(1)</text>",
       "0 0 1 rg BT /F1 11 Tf " + rendernumber(200 - w) + " 140 Td " +
           QString::fromLatin1(lumo::test::pdfglyphs("Wy(1)")) + " ET ",
       200 - w, 200},
      {otype::TxtCenter,
       "<text x=\"200\" y=\"155\" font-size=\"11\" fill=\"rgb(0,0,255)\" font-family=\"Arial\" "
       "text-anchor=\"middle\">Wy(1)</text>",
       "0 0 1 rg BT /F1 11 Tf " + rendernumber(200 - w / 2) + " 145 Td " +
           QString::fromLatin1(lumo::test::pdfglyphs("Wy(1)")) + " ET ",
       200 - w / 2, 200 + w / 2},
  };
  for (const auto& c : cases) {
    rendergraph g;
    g.viewport(0, 10, 0, 10);
    g.grc->fixedlabels = true;  // the draw itself, at x1, y1, without the label repel
    addobject(g.grc, c.kind, 5, 5, 5, 5, 1, 0xFF0000FF)->text = text;
    // The flag has to be set by hand here, since addobject is not given one and an invisible plain
    // text is skipped in drawing.
    g.grc->grobjects.back()->visible = true;
    EXPECT_EQ(clippedlines(g.exportsvg()), QList<QByteArray>{c.svg.toLatin1()});
    // The text is the third line of the content stream. Lines end in \r\n, so splitting at \n
    // leaves the \r in place and the expected string needs it too.
    EXPECT_EQ(lumo::test::pdfcontent(g.exportpdf()).split('\n').at(2), (c.pdf + "\r").toLatin1());
    // The crop starts one pixel inside the plot area, so lines on its border do not count as ink.
    // Translating by the same offset turns the result back into page coordinates.
    const QRect ink = inkbox(g.grc->bitmap.copy(61, 71, 278, 158)).translated(61, 71);
    EXPECT_NEAR(ink.left(), c.inkleft, 2) << int(c.kind);
    // QRect::right() is the last pixel inside the box, so 1 is added to get the edge. The 2 px
    // tolerance leaves room for the space glyphs keep at their sides and for antialiasing.
    EXPECT_NEAR(ink.right() + 1, c.inkright, 2) << int(c.kind);
    EXPECT_GE(ink.top(), 150 - h / 2 - 1);
    EXPECT_LE(ink.bottom(), 150 + h / 2 + 1);
  }
}

TEST(textobjects, skippedplaintexts) {
  struct scase {
    const char* what;
    double x;
    bool visible, logx;
  };
  // The default viewport runs from 0 to 1, so -0.01 and 1.01 lie just outside it. Zero has no
  // logarithm and therefore no place on a log axis.
  const scase cases[] = {
      {"invisible", 0.5, false, false},
      {"anchor left of the viewport", -0.01, true, false},
      {"anchor right of the viewport", 1.01, true, false},
      {"x 0 on a log axis", 0, true, true},
  };
  for (const auto& c : cases) {
    for (otype kind : {otype::Txt, otype::TxtRight, otype::TxtCenter}) {
      rendergraph g;
      // On a log axis the viewport is given in logarithms: -1 to 1 covers the values 0.1 to 10.
      if (c.logx) g.viewport(-1, 1, 0, 1);
      g.grc->logx = c.logx;
      g.grc->fixedlabels = true;  // the Txt's own x1 decides, not the repel from its anchor
      addobject(g.grc, kind, c.x, 0.5, c.x, 0.5, 0, 0xFF000000)->text = QStringLiteral("hidden");
      g.grc->grobjects.back()->visible = c.visible;
      EXPECT_TRUE(clippedlines(g.exportsvg()).isEmpty()) << c.what;
      EXPECT_FALSE(g.exportpdf().contains("hidden")) << c.what;
      EXPECT_FALSE(inkbox(g.grc->bitmap.copy(61, 71, 278, 158)).isValid()) << c.what;
    }
  }
  // On a log axis the anchor is the logarithm: x = 10 stands at log 1, the right end.
  rendergraph g;
  g.viewport(-1, 1, 0, 1);
  g.grc->logx = true;
  addtextcenter(g.grc, 10, 0.5, 0, 0xFF000000, QStringLiteral("ten"), true);
  // log 1 maps to 60 + (1 + 1) / 2 * 280 = 340, exactly the right edge. The text is still written,
  // so an anchor on the border counts as inside.
  EXPECT_TRUE(g.exportsvg().contains("<text x=\"340\" y=\"155\""));
}

TEST(textobjects, rotatedtext) {
  rendergraph g;
  g.viewport(0, 10, 0, 10);
  addtextrot(g.grc, 5, 5, 2, 0, 0xFF00FF00, QStringLiteral("up"));
  const QFontMetricsF fm = graphmetrics();
  const double h = fm.height(), w = fm.horizontalAdvance(QStringLiteral("up"));
  // r = 90: rotated by -90 about (200 - h/2 - 2, 150 - h cos 90 - 2), reading upward.
  const double x = 200 - h / 2 - 2, y = 150 - h * std::cos(M_PI / 2) - 2;
  EXPECT_EQ(clippedlines(g.exportsvg()),
            QList<QByteArray>{
                ("<text transform=\"translate(" + rendernumber(x + 10) + "," +
                 rendernumber(y + std::cos(-M_PI / 2) * 11) +
                 "),rotate(-90)\" font-size=\"11\" fill=\"rgb(0,255,0)\" font-family=\"Arial\">up</text>")
                    .toLatin1()});
  const QByteArray content = lumo::test::pdfcontent(g.exportpdf());
  // The four numbers 0 1 -1 0 are the PDF matrix for a quarter turn counter-clockwise. Its y is
  // the SVG y taken from the page height of 300, as PDF counts upward.
  EXPECT_TRUE(content.contains("0 1 0 rg BT /F1 11 Tf 0 1 -1 0 " + rendernumber(x + 10).toLatin1() + " " +
                               rendernumber(300 - (y + std::cos(-M_PI / 2) * 11)).toLatin1() + " Tm 0 0 Td " +
                               lumo::test::pdfglyphs("up") + " ET \r\n"))
      << content.constData();
  // On the canvas it stands upright: its ink lies in the box from (x, y - w) to (x + h, y).
  const QRect ink = inkbox(g.grc->bitmap.copy(61, 71, 278, 158)).translated(61, 71);
  // Two letters set flat would be wider than high or nearly so; ink that is higher than wide shows
  // that the bitmap was rotated too.
  EXPECT_GT(ink.height(), ink.width());
  EXPECT_GE(ink.left(), x - 1);
  EXPECT_LE(ink.right(), x + h + 1);
  EXPECT_GE(ink.top(), y - w - 1);
  EXPECT_LE(ink.bottom(), y + 1);

  // Centred on its anchor: d = w/2 moves it down by w/2 along the text (0 at r = 90: cos 90 is tiny).
  g.grc->grobjects.back()->pin = 1;
  // At rotation 0 the cosine is 1, so the 11 px offset now counts in full in y, and x becomes 200
  // - 2 + 10 = 208. This makes the effect of pin visible, which at 90 degrees would vanish.
  g.grc->vertfontrotation = 0;
  const QList<QByteArray> flat = clippedlines(g.exportsvg());
  ASSERT_EQ(flat.size(), 1);
  EXPECT_TRUE(flat[0].startsWith(("<text transform=\"translate(" + rendernumber(200 - 2 + 10) + "," +
                                  rendernumber(150 - w / 2 - 2 + 11) + "),rotate(0)\"")
                                     .toLatin1()))
      << flat[0].constData();
  // Unrotated text of this kind still goes through the matrix form, now with the identity 1 0 0 1.
  EXPECT_TRUE(lumo::test::pdfcontent(g.exportpdf()).contains(" Tf 1 0 0 1 "));
  // The canvas matrix is back to what it was.
  QPainter canvas(&g.grc->bitmap);
  // Rotating needs a changed painter transform. If it were left behind, whatever the same painter
  // draws next would be turned by 45 degrees as well.
  drawrotatedtext(g.grc, canvas, 100, 100, 45, QStringLiteral("x"));
  EXPECT_TRUE(canvas.worldTransform().isIdentity());
}

TEST(textobjects, slotlabels) {
  rendergraph g;
  g.grc->axes = false;  // the top y tick label reaches into the margin the ink is measured in
  // These 22 letters must be cut to the first 18, A to R, in both exports.
  addtoplabel(g.grc, 0.5, 1, 10, 0xFF000000, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"));
  // The number before the colour decides whether a label appears: those with 10 are drawn, while 2
  // here and 0 on the right label below suppress it.
  addtoplabel(g.grc, 1.5, 1, 2, 0xFF000000, QStringLiteral("never"));
  addrightlabel(g.grc, 0.5, 0, 10, 0xFF000000, QStringLiteral("right"));
  addrightlabel(g.grc, 0.5, 0, 0, 0xFF000000, QStringLiteral("never"));
  const QByteArray svg = g.exportsvg();
  EXPECT_TRUE(clippedlines(svg).isEmpty());  // drawn outside the clip, after it
  const double th = graphmetrics().height();
  // Top label 1 of 2 at r = 90: x = 0.5 * 280 / 2 + 58 - th/2, y = 64.
  const double tx = 0.5 * 280 / 2 + 58 - th / 2;
  const QList<QByteArray> lines = crlflines(svg);
  EXPECT_TRUE(lines.contains(("<text transform=\"translate(" + rendernumber(tx + 10) + "," +
                              rendernumber(64 + std::cos(-M_PI / 2) * 11) +
                              "),rotate(-90)\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">"
                              "ABCDEFGHIJKLMNOPQR</text>")
                                 .toLatin1()));
  // Right label 1 of 1: x = 400 - 60 + th cos 90 / 2, y = 0.5 * 160 + 62 + th/2.
  const double rx = 340 + th * std::cos(M_PI / 2) / 2, ry = 0.5 * 160 + 62 + th / 2;
  EXPECT_TRUE(lines.contains(
      ("<text transform=\"translate(" + rendernumber(rx + 10) + "," +
       rendernumber(ry + std::cos(-M_PI / 2) * 11) +
       "),rotate(-90)\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">right</text>")
          .toLatin1()));
  EXPECT_FALSE(svg.contains("never"));
  EXPECT_FALSE(svg.contains("STUV"));
  // Validates the file on disk, so it must follow an exportsvg() call; the PDF check below depends
  // on exportpdf() in the same way.
  EXPECT_EQ(lumo::test::xmllint(g.path("graph.svg")), 0);
  const QByteArray pdf = g.exportpdf();
  EXPECT_TRUE(pdf.contains(lumo::test::pdfglyphs("ABCDEFGHIJKLMNOPQR") + " ET "));
  EXPECT_FALSE(pdf.contains("never"));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
  // On the canvas the top label rises from 6 px above the plot area.
  const QRect ink = inkbox(g.grc->bitmap.copy(0, 0, 400, 69));
  EXPECT_LE(ink.bottom(), 65);
  EXPECT_GT(ink.height(), ink.width());

  // A label of 18 characters stays whole; a character beyond the BMP counts as one.
  rendergraph h;
  // Seventeen letters and one emoji make 18 characters, though the emoji takes two UTF-16 units in
  // a QString. Counting units would cut the pair in half; here it survives as the single entity
  // &#128512; and only XYZ is dropped.
  addtoplabel(h.grc, 0.5, 0, 10, 0xFF000000, QString::fromUtf8("ABCDEFGHIJKLMNOPQ\xF0\x9F\x98\x80XYZ"));
  EXPECT_TRUE(h.exportsvg().contains(">ABCDEFGHIJKLMNOPQ&#128512;</text>"));
}

// An empty text is not skipped: the SVG still gets its element and the PDF an empty string <>, and
// the PDF must remain well formed.
TEST(textobjects, emptytextwritesemptyelements) {
  rendergraph g;
  addtext(g.grc, 0.5, 0.5, 0, 0xFF000000, QString(), true);
  const QList<QByteArray> lines = clippedlines(g.exportsvg());
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith("font-family=\"Arial\"></text>"));
  EXPECT_TRUE(g.exportpdf().contains(" Td <>Tj ET "));
  EXPECT_EQ(lumo::test::qpdfcheck(g.path("graph.pdf")), 0);
}

// A render keeps the last size it measured: every call gives what a fresh measure of the text in
// the canvas's font at the device's resolution gives, also when only the font, its size or the
// device changes under the same text, and in a memo nested in another.
TEST(textobjects, keptextentsareeverytimethemeasuredones) {
  QImage screen(200, 100, QImage::Format_ARGB32_Premultiplied);
  QImage print(200, 100, QImage::Format_ARGB32_Premultiplied);
  print.setDotsPerMeterX(11811);  // 300 dpi
  print.setDotsPerMeterY(11811);
  QFont small(QStringLiteral("Arial")), large(QStringLiteral("Arial")), bold(QStringLiteral("Arial"));
  QFont points(QStringLiteral("Arial"));  // sized in points, so that the resolution tells
  // Point sizes scale with the device: 9 pt at 300 dpi is 9 / 72 * 300 = 37.5 px. Fonts sized in
  // pixels would not show whether the memo notices a change of device.
  points.setPointSize(9);
  small.setPixelSize(11);
  large.setPixelSize(15);
  bold.setPixelSize(11);
  bold.setBold(true);
  // The order matters, as each call tempts the memo with the answer of the one before. First comes
  // an exact repeat, then changes of size, weight, text and device. "WWWW" and "iiii" have equal
  // length but different widths, so comparing lengths would not be enough.
  const struct {
    QImage* device;
    const QFont* font;
    const char* text;
  } calls[] = {
      {&screen, &small, "Homo sapiens"},  {&screen, &small, "Homo sapiens"},
      {&screen, &large, "Homo sapiens"},  {&screen, &bold, "Homo sapiens"},
      {&screen, &small, "Homo sapiens"},  {&screen, &small, "Homo"},
      {&screen, &points, "Homo sapiens"}, {&print, &points, "Homo sapiens"},
      {&screen, &points, "Homo sapiens"}, {&screen, &small, ""},
      {&screen, &small, "WWWW"},          {&screen, &small, "iiii"},
  };
  // Measures afresh with metrics bound to the device, bypassing the memo. The height belongs to
  // the font, so an empty text has width 0 but a full line height.
  auto reference = [](QPaintDevice* device, const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font, device);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
  };
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "one memo");
    // textextent is not handed the memo; the object takes effect just by being alive, and so must
    // outlive the calls below.
    Ttextextentmemo outer;
    std::optional<Ttextextentmemo> inner;
    for (std::size_t k = 0; k < std::size(calls); ++k) {
      SCOPED_TRACE(k);
      // Opens the inner memo after six calls, when the outer one has already been in use. Being
      // declared later, it is destroyed before the outer one.
      if (nested && k == 6) inner.emplace();
      // A new painter for each call, so a kept size has to be matched by font and device and not
      // by the painter.
      QPainter canvas(calls[k].device);
      canvas.setFont(*calls[k].font);
      const QString text = QString::fromLatin1(calls[k].text);
      EXPECT_EQ(textextent(canvas, text), reference(calls[k].device, *calls[k].font, text));
    }
  }
  // The measures the cases rest on differ where the memo must not answer from the last call.
  const QString name = QStringLiteral("Homo sapiens");
  // If these sizes were equal, a stale answer from the memo would go unnoticed above.
  EXPECT_NE(reference(&screen, small, name), reference(&screen, large, name));
  EXPECT_NE(reference(&screen, small, name).width(), reference(&screen, bold, name).width());
  EXPECT_NE(reference(&screen, points, name), reference(&print, points, name));
}

// Labels drawn from their baseline give the pixels of the paragraph layout they replace (kept here
// as the reference), in several fonts, at positions off the pixel grid; the texts that layout would
// lay out otherwise (a second line, a tab, right-to-left letters, characters of a fallback font)
// keep it: drawn from the baseline, each of those differs somewhere.
TEST(textobjects, textsinextentdrawasthelayoutdoes) {
  // Three families in three sizes plus one font in points make ten fonts. Tying bold to 15 px and
  // italic to 8 px covers the styles without more combinations.
  std::vector<QFont> fonts;
  for (const char* family : {"Arial", "Times New Roman", "Courier New"})
    for (const int pixels : {8, 11, 15}) {
      QFont font(QString::fromLatin1(family));
      font.setPixelSize(pixels);
      font.setBold(pixels == 15);
      font.setItalic(pixels == 8);
      fonts.push_back(font);
    }
  QFont points(QStringLiteral("Arial"));
  points.setPointSizeF(9.5);
  fonts.push_back(points);
  // These probe where two ways of drawing could drift apart: kerning pairs (AV, Ta), possible
  // ligatures (fi, ffi), spaces at either end, an empty text, a no-break space and accented Latin
  // letters.
  const QString plain[] = {QStringLiteral("1"),
                           QStringLiteral("row 99999"),
                           QStringLiteral("Homo sapiens"),
                           QStringLiteral("AV Ta fi ffi"),
                           QStringLiteral("  lead"),
                           QStringLiteral("trail  "),
                           QString(),
                           QString::fromUtf8("\u00c5ngstr\u00f6m \u00df \u00e7\u00a0x"),
                           QString::fromUtf8("\u0100\u0150\u01c4 \u0219")};
  const QString laidout[] = {QStringLiteral("two\nlines"), QStringLiteral("a\tb"),
                             QString::fromUtf8("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
                             QString::fromUtf8("\u6f22\u5b57 mix")};
  // Draws one text on a fresh white image, either through Qt's layout or through drawtextinextent.
  // Both ways share the box, the hints and the pen, so a differing pixel can only come from the
  // drawing itself.
  auto draw = [](const QFont& font, const QString& text, QPointF at, bool reference) {
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(font);
    canvas.setPen(QColor(0, 0, 255));
    const QSizeF size = textextent(canvas, text);
    const QRectF box(at, size);
    // The box is one line high, so a text of two lines sticks out of it; TextDontClip keeps that
    // part in the picture.
    if (reference)
      canvas.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    else
      drawtextinextent(canvas, box, text);
    // Finishes painting before the image is handed out, so the painter no longer holds it.
    canvas.end();
    return image;
  };
  // One place on whole pixels and three with fractions, since rounding of the position shows up
  // only in the latter.
  const QPointF places[] = {{5, 10}, {12.3, 20.71}, {40.5, 8.25}, {7.875, 33.4}};
  // Collected over all fonts and places, because a text need not differ in each combination; one
  // difference is enough.
  std::vector<bool> differs(std::size(laidout), false);
  for (const QFont& font : fonts)
    for (const QPointF& at : places) {
      SCOPED_TRACE(font.toString().toStdString());
      for (const QString& text : plain)
        EXPECT_EQ(draw(font, text, at, false), draw(font, text, at, true)) << text.toStdString();
      for (std::size_t k = 0; k < std::size(laidout); ++k) {
        const QString& text = laidout[k];
        EXPECT_EQ(draw(font, text, at, false), draw(font, text, at, true)) << text.toStdString();
        QImage frombaseline(160, 60, QImage::Format_ARGB32_Premultiplied);
        frombaseline.fill(Qt::white);
        QPainter canvas(&frombaseline);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        canvas.setFont(font);
        canvas.setPen(QColor(0, 0, 255));
        // With a point, drawText takes y as the baseline, while the box starts at the top of the
        // line. Adding the ascent converts one into the other: a box at y 10 has its baseline at
        // 10 + ascent.
        canvas.drawText(QPointF(at.x(), at.y() + QFontMetricsF(font, &frombaseline).ascent()), text);
        canvas.end();
        if (frombaseline != draw(font, text, at, true)) differs[k] = true;
      }
    }
  // Shows that the special texts really need the layout. If one of them matched from the baseline
  // everywhere, its comparison above would not tell the two ways apart.
  for (std::size_t k = 0; k < std::size(laidout); ++k)
    EXPECT_TRUE(differs[k]) << laidout[k].toStdString();
}

}  // namespace test_grtext
