#include <gtest/gtest.h>

#include "numlib/codepage.h"

using namespace lumo;

TEST(codepage, euroandunmappable) {
  EXPECT_EQ(cp1252tounicode(0x80), U'\u20AC');
  EXPECT_EQ(unicodetocp1252(U'\u20AC'), 0x80);
  EXPECT_EQ(unicodetocp1252(U'\u4E2D'), -1);
  EXPECT_EQ(utf8tocp1252("a\xE4\xB8\xAD"
                         "b"),
            "a?b");                                         // U+4E2D
  EXPECT_EQ(utf8tocp1252("\xE2\x82\xAC"), "\x80");          // the euro sign
  EXPECT_EQ(cp1252toutf8("\x9F\xE9"), "\xC5\xB8\xC3\xA9");  // Y diaeresis, e acute
  EXPECT_EQ(utf8tocp1252("\xC3"), "?");                     // truncated sequence
}

TEST(codepage, everybyteroundtrips) {
  const unsigned char unassigned[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  EXPECT_EQ(utf8tocp1252(cp1252toutf8(all)), all);
  for (int b = 0; b < 256; ++b) {
    bool isunassigned = false;
    for (unsigned char u : unassigned)
      isunassigned |= (u == b);
    char32_t c = cp1252tounicode(static_cast<unsigned char>(b));
    EXPECT_EQ(unicodetocp1252(c), b);
    if (b >= 0x80 && b <= 0x9F && !isunassigned) {
      EXPECT_GT(c, 0xFFu) << b;  // a real character
    }
  }
}
