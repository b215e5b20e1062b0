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

TEST(codepage, wellformedutf8) {
  struct testcase {
    std::string bytes;
    bool valid;
  };
  for (const testcase& t : {
           testcase{"", true},
           testcase{"plain ASCII\r\n", true},
           testcase{"\xC3\x98rsted caf\xC3\xA9", true},  // Ørsted café
           testcase{"\xC5\x81\xC3\xB3"
                    "d\xC5\xBA",
                    true},                                              // Łódź
           testcase{"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", true},  // Ωμέγα
           testcase{"\xF0\x9F\x98\x80", true},                          // U+1F600, four bytes
           testcase{"\xF4\x8F\xBF\xBF", true},                          // U+10FFFF, the last
           testcase{"caf\xE9", false},                                  // Windows-1252
           testcase{"\xE9t\xE9", false},
           testcase{"\xC3", false},  // cut short at the end
           testcase{"\xC3"
                    "a",
                    false},                          // lead byte without continuation
           testcase{"\xA9", false},                  // a continuation alone
           testcase{"\xC0\xAF", false},              // overlong "/"
           testcase{"\xE0\x80\xAF", false},          // overlong, three bytes
           testcase{"\xF0\x80\x80\xAF", false},      // overlong, four bytes
           testcase{"\xED\xA0\x80", false},          // a surrogate
           testcase{"\xF4\x90\x80\x80", false},      // past U+10FFFF
           testcase{"\xF8\x88\x80\x80\x80", false},  // five-byte form
           testcase{"\xFF", false},
       })
    EXPECT_EQ(isvalidutf8(t.bytes), t.valid) << t.bytes;
}

TEST(codepage, utf8checkedinpieces) {
  // A character split between two pieces is one character; the verdict waits for the end.
  const std::string text =
      "a\xC3\x98"
      "b\xE2\x82\xAC"
      "c\xF0\x9F\x98\x80";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Tutf8check check;
    check.feed(std::string_view(text).substr(0, cut));
    EXPECT_FALSE(check.failed()) << cut;
    check.feed(std::string_view(text).substr(cut));
    EXPECT_TRUE(check.valid()) << cut;
  }
  Tutf8check cutshort;
  cutshort.feed("ab\xE2\x82");
  EXPECT_FALSE(cutshort.failed());
  EXPECT_FALSE(cutshort.valid());
  Tutf8check bad;
  bad.feed("\xE9");
  bad.feed("ok");
  EXPECT_TRUE(bad.failed());
  EXPECT_FALSE(bad.valid());
}
