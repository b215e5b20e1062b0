#include <gtest/gtest.h>

#include <QFile>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <set>

#include "graph/grttfont.h"

using namespace lumo;

namespace test_grttfont {

QByteArray liberationsans() {
  for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"}) {
    QFile f(QString::fromLatin1(dir) + QStringLiteral("/LiberationSans-Regular.ttf"));
    if (f.open(QIODevice::ReadOnly)) return f.readAll();
  }
  return {};
}

// FreeType, through Qt, reads the same font: its character map, advances and outlines are the
// independent account our reader and subset must agree with.
TEST(ttfont, agreeswithfreetype) {
  const QByteArray file = liberationsans();
  if (file.isEmpty()) GTEST_SKIP() << "Liberation Sans is not installed";
  Tttfont font;
  ASSERT_TRUE(font.readfile(file));
  const int upem = font.unitsperem();
  const QRawFont raw(file, upem, QFont::PreferNoHinting);
  ASSERT_TRUE(raw.isValid());
  EXPECT_EQ(font.glyphcount(), raw.fontTable("maxp").size() >= 6
                                   ? (static_cast<unsigned char>(raw.fontTable("maxp")[4]) << 8 |
                                      static_cast<unsigned char>(raw.fontTable("maxp")[5]))
                                   : -1);
  const QString text = QString::fromUtf8("AaÅé Łódź Ωμέγα Ørsted Жж 0.5E+06 ‰ €") + QChar(0xE000);
  const QList<quint32> expected = raw.glyphIndexesForString(text);
  const QList<uint> codes = text.toUcs4();
  ASSERT_EQ(codes.size(), expected.size());
  std::set<std::uint16_t> used;
  for (int i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(font.glyph(codes[i]), expected[i]) << "U+" << std::hex << codes[i];
    used.insert(font.glyph(codes[i]));
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(QList<quint32>{expected[i]});
    EXPECT_EQ(font.advance(font.glyph(codes[i])), std::lround(adv[0].x() * 1000.0 / upem));
  }

  // The subset draws every glyph kept exactly as the full font does, composites with their
  // components; a glyph left out draws nothing; the ids stay.
  const QByteArray sub = font.subset(used);
  EXPECT_LT(sub.size(), file.size() / 4);
  const QRawFont subraw(sub, upem, QFont::PreferNoHinting);
  ASSERT_TRUE(subraw.isValid());
  for (std::uint16_t gid : used) {
    const QPainterPath a = raw.pathForGlyph(gid), b = subraw.pathForGlyph(gid);
    EXPECT_EQ(a.elementCount(), b.elementCount()) << gid;
    EXPECT_EQ(a.boundingRect(), b.boundingRect()) << gid;
  }
  const std::uint16_t left = font.glyph(U'B');
  ASSERT_LT(left, *used.rbegin());
  EXPECT_FALSE(raw.pathForGlyph(left).isEmpty());
  EXPECT_TRUE(subraw.pathForGlyph(left).isEmpty());

  // The subset reads back through our own reader, with its metrics.
  Tttfont again;
  ASSERT_TRUE(again.readfile(sub));
  EXPECT_EQ(again.glyphcount(), *used.rbegin() + 1);
  for (std::uint16_t gid : used)
    EXPECT_EQ(again.advance(gid), font.advance(gid));
}

// A cut or scrambled file is refused or read within its bounds; no read runs past the data.
TEST(ttfont, damagedfiles) {
  const QByteArray file = liberationsans();
  if (file.isEmpty()) GTEST_SKIP() << "Liberation Sans is not installed";
  EXPECT_FALSE(Tttfont().readfile({}));
  EXPECT_FALSE(Tttfont().readfile("true"));
  for (qsizetype cut : {qsizetype(12), qsizetype(100), qsizetype(400), file.size() / 2, file.size() - 1000}) {
    Tttfont font;
    if (font.readfile(file.left(cut))) font.subset({font.glyph(U'A'), font.glyph(U'é')});
  }
  // Bytes overwritten through the tables: the reader may accept the file, never read outside it.
  for (qsizetype step : {qsizetype(97), qsizetype(1009), qsizetype(7919)}) {
    QByteArray bad = file;
    for (qsizetype i = 400; i < bad.size(); i += step)
      bad[i] = static_cast<char>(0xFF);
    Tttfont font;
    if (font.readfile(bad)) {
      std::set<std::uint16_t> all;
      for (char32_t c = 32; c < 400; ++c)
        all.insert(font.glyph(c));
      font.subset(all);
    }
  }
  // A table missing: no font.
  Tttfont font;
  EXPECT_FALSE(font.read(
      [&](const char* tag) { return QByteArray(tag) == "glyf" ? QByteArray() : QByteArray(64, '\0'); }));
}

}  // namespace test_grttfont
