/*
 * Checks that colour texts parse to 32-bit values with alpha in the top byte, and that values are
 * written back as a name or as "#" and eight hex digits.
 */
#include <gtest/gtest.h>

#include "numlib/colornames.h"

using namespace lumo;

TEST(colornames, hexform) {
  EXPECT_EQ(colorfromtext("#FF0000FF"), 0xFF0000FFu);
  EXPECT_EQ(colortohex(0xFF0000FF), "#FF0000FF");
  EXPECT_EQ(colorfromtext("#80fafad2"), 0x80FAFAD2u);
  // Same red, green and blue as LightGoldenrodYellow below, so only the alpha of 80 rules out the
  // name.
  EXPECT_EQ(colortotext(0x80FAFAD2), "#80FAFAD2");  // no name for a translucent colour
  EXPECT_FALSE(colorfromtext("#GG000000"));
  // Ten digits are rejected, not cut to eight.
  EXPECT_FALSE(colorfromtext("#FF00000000"));
  EXPECT_FALSE(colorfromtext("#"));
}

TEST(colornames, names) {
  EXPECT_EQ(colorfromtext("Black"), 0xFF000000u);
  EXPECT_EQ(colortotext(0xFF000000), "Black");
  EXPECT_EQ(colorfromtext("skyblue"), 0xFF87CEEBu);
  EXPECT_EQ(colortotext(0xFF87CEEB), "SkyBlue");
  EXPECT_EQ(colorfromtext("LIGHTGOLDENRODYELLOW"), 0xFFFAFAD2u);
  EXPECT_FALSE(colorfromtext("Blak"));
  EXPECT_FALSE(colorfromtext(""));
  // Shared values are written with one name.
  EXPECT_EQ(colorfromtext("Cyan"), colorfromtext("Aqua"));
  EXPECT_EQ(colortotext(0xFF00FFFF), "Aqua");
  EXPECT_EQ(colortotext(0xFFFF00FF), "Fuchsia");
  EXPECT_EQ(colortotext(0xFF808080), "Gray");
  EXPECT_EQ(colortotext(0xFF2F4F4F), "DarkSlateGray");
  // The "grey" spelling is accepted as input, but the value is written back as "Gray".
  EXPECT_EQ(colortotext(*colorfromtext("lightgrey")), "LightGray");
}
