#include <gtest/gtest.h>

#include <QFile>

#include "fileio/filetext.h"
#include "numlib/codepage.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_filetext {

const QString orsted = QString::fromUtf8("\xC3\x98rsted caf\xC3\xA9");  // Ørsted café
const QString lodz = QString::fromUtf8(
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA");                                                                     // Łódź
const QString omega = QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1");  // Ωμέγα

TEST(filetext, decoding) {
  struct testcase {
    const char* what;
    QByteArray bytes;
    QString expected;
  };
  for (const testcase& t : {
           testcase{"UTF-8 without a mark",
                    "\xC3\x98rsted caf\xC3\xA9,\xC5\x81\xC3\xB3"
                    "d\xC5\xBA",
                    orsted + ',' + lodz},
           testcase{"UTF-8 with a mark", "\xEF\xBB\xBF\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", omega},
           testcase{"Windows-1252", "caf\xE9 \x80 \x9F",
                    QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8")},
           // One byte that cannot be UTF-8 makes the whole file the code page, the UTF-8-looking pair too.
           testcase{"mixed", "\xC3\xA9 \xE9", QString::fromUtf8("\xC3\x83\xC2\xA9 \xC3\xA9")},
           testcase{"UTF-16 LE",
                    QByteArray("\xFF\xFE"
                               "A\0\xA9\x03",
                               6),
                    QString::fromUtf8("A\xCE\xA9")},
           testcase{"UTF-16 BE", QByteArray("\xFE\xFF\0A\x03\xA9", 6), QString::fromUtf8("A\xCE\xA9")},
           testcase{"ASCII", "a\tb\r\n", "a\tb\r\n"},
       })
    EXPECT_EQ(decodetext(t.bytes), t.expected) << t.what;
}

TEST(filetext, encoding) {
  // Text the code page holds keeps its one byte per character, every character of the code page.
  QString all;
  QByteArray bytes;
  for (int b = 1; b < 256; ++b) {
    all += QChar(static_cast<char16_t>(cp1252tounicode(static_cast<unsigned char>(b))));
    bytes += static_cast<char>(b);
  }
  EXPECT_EQ(encodetext(all), bytes);
  EXPECT_EQ(encodetext(QString()), QByteArray());

  // One character outside it makes the whole text UTF-8 behind a mark, and it reads back unchanged.
  for (const QString& text : {lodz, omega, orsted + '\t' + lodz, QString::fromUtf8("x \xF0\x9F\x98\x80 y"),
                              QString::fromUtf8("\xE2\x82\xAC \xE4\xB8\x80")}) {
    const QByteArray encoded = encodetext(text);
    EXPECT_TRUE(encoded.startsWith("\xEF\xBB\xBF")) << text.toStdString();
    EXPECT_EQ(encoded.mid(3), text.toUtf8());
    EXPECT_EQ(decodetext(encoded), text);
  }
  EXPECT_EQ(decodetext(encodetext(orsted)), orsted);
  EXPECT_EQ(encodetext(orsted), QByteArray("\xD8rsted caf\xE9"));
}

TEST(filetext, filehead) {
  QTemporaryDir dir;
  const QString plain = test::writefile(dir.filePath("a"), "xread\n3 2\n");
  const QString marked = test::writefile(dir.filePath("b"), "\xEF\xBB\xBFxread\n3 2\n");
  EXPECT_EQ(filehead(plain, 5), "xread");
  EXPECT_EQ(filehead(marked, 5), "xread");
  EXPECT_EQ(filehead(dir.filePath("none"), 5), QByteArray());
}

class savefailure : public test::sheetfiletest {};

// Running as root a folder without write permission still takes files: a path under a regular file
// cannot be made by anyone.
TEST_F(savefailure, messageandnofile) {
  const QString blocker = file("x", "blocker");
  const QString target = blocker + "/out.txt";
  EXPECT_EQ(savetextfile(target, QStringLiteral("text")), 1);
  const std::vector<QString> shown = wb.messages().texts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith("Error: ")) << shown[0].toStdString();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(bytes(blocker), "x");

  // A file that is there is replaced whole.
  const QString kept = file("old text", "kept.txt");
  EXPECT_EQ(savetextfile(kept, lodz), 0);
  EXPECT_EQ(decodetext(bytes(kept)), lodz);
}

}  // namespace test_filetext
