/*
 * Checks colour and symbol lookups against fixed expected values, with no drawing involved.
 * Gradient colours depend on the scheme, range and inversion flag held in a graph context, so that
 * test changes one context between calls. The palette test passes the same array from scheme to
 * scheme, and its later checks rely on what the previous call left there. Symbol codes are turned
 * into names and back, and codes or names outside the table are tried as well.
 */
#include <gtest/gtest.h>

#include "graph/grcolors.h"
#include "graph/grpalette.h"
#include "graph/symbolnames.h"

using namespace lumo;

namespace test_grpalette {

// Packs an opaque colour as alpha, red, green, blue from the top byte down: rgb(0, 191, 255) is
// 0xFF00BFFF. Channels must be 0..255, since nothing is masked and a larger value would spill into
// the channel above.
constexpr Talphacolor rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<Talphacolor>(r) << 16 | static_cast<Talphacolor>(g) << 8 |
         static_cast<Talphacolor>(b);
}

// Each channel by the gradient formulas worked by hand, truncated; the value range is 0..1, so
// the value is e itself (values chosen exact in binary where a formula lands on a whole number).
TEST(gradientcolor, sixgradients) {
  // Inverted rows expect the colour of the opposite end, so scheme 5 at 0 inverted equals scheme 5
  // at 1. Schemes 6 and -1 lie outside the known ones and give black.
  struct {
    int scheme;
    double value;
    bool invert;
    Talphacolor expected;
  } const cases[] = {
      {0, 0, false, rgb(0, 0, 255)},
      {0, 1.0 / 3, false, rgb(0, 255, 255)},
      {0, 2.0 / 3, false, rgb(255, 255, 0)},
      {0, 1, false, rgb(255, 0, 0)},
      {0, 0.25, false, rgb(0, 191, 255)},  // trunc(767.7 / 4) = 191
      {1, 0, false, rgb(255, 255, 255)},
      {1, 1, false, rgb(0, 0, 0)},
      {1, 0, true, rgb(0, 0, 0)},
      {1, 1, true, rgb(255, 255, 255)},
      {1, 0.5, false, rgb(127, 127, 127)},  // trunc(127.95)
      {2, 0, false, rgb(0, 0, 50)},
      {2, 0.25, false, rgb(159, 0, 50)},  // trunc(159.9375)
      {2, 0.5, false, rgb(255, 63, 50)},
      {2, 0.875, false, rgb(255, 255, 126)},  // trunc(76.875 + 50)
      {3, 0, false, rgb(155, 0, 0)},
      {3, 0.25, false, rgb(205, 0, 0)},
      {3, 0.75, false, rgb(255, 127, 0)},  // trunc(127.95)
      {4, 0, false, rgb(127, 0, 0)},
      {4, 0.375, false, rgb(255, 127, 127)},
      {4, 0.5, false, rgb(255, 255, 255)},
      {4, 0.625, false, rgb(127, 127, 255)},
      {4, 1, false, rgb(0, 0, 127)},
      {5, 0, false, rgb(68, 1, 84)},     // 0.267004, 0.004874, 0.329415
      {5, 1, false, rgb(253, 231, 36)},  // 0.993248, 0.906157, 0.143936
      {5, 0, true, rgb(253, 231, 36)},
      {6, 0.5, false, rgb(0, 0, 0)},
      {-1, 0.5, false, rgb(0, 0, 0)},
  };
  grcontext grc;
  grc.colorscalemin = 0;
  grc.colorscalemax = 1;
  for (const auto& c : cases) {
    grc.colorscheme = c.scheme;
    grc.invertgradient = c.invert;
    EXPECT_EQ(gradientcolor(&grc, c.value), c.expected)
        << "scheme " << c.scheme << " value " << c.value << (c.invert ? " inverted" : "");
    // A missing value is opaque white whatever the scheme or inversion, even for schemes 6 and -1,
    // where a number gives black.
    EXPECT_EQ(gradientcolor(&grc, missingvalue), 0xFFFFFFFFu) << "scheme " << c.scheme;
  }
  // An empty range colours every value as the middle of the gradient.
  grc.invertgradient = false;
  grc.colorscalemin = grc.colorscalemax = 3;
  grc.colorscheme = 0;
  // Halfway between cyan at 1/3 and yellow at 2/3, 127.5 is truncated to 127. Clamping -100 to the
  // low end would give blue instead.
  EXPECT_EQ(gradientcolor(&grc, -100), rgb(127, 255, 127));
  grc.colorscheme = 4;
  EXPECT_EQ(gradientcolor(&grc, 100), rgb(255, 255, 255));
}

TEST(grayvalue, meanofchannels) {
  EXPECT_EQ(grayvalue(0xFF102030), 0xFF202020u);
  EXPECT_EQ(grayvalue(0x00FFFFFF), 0xFFFFFFFFu);  // alpha ignored, result opaque
  EXPECT_EQ(grayvalue(0xFF0000FF), 0xFF555555u);
  EXPECT_EQ(grayvalue(0x80000101), 0xFF000000u);  // 2 / 3 rounds down
}

TEST(makepalette, schemes) {
  TarrayCol c;
  makepalette(c, 1, paletteblueyellow);
  // Table entries are scaled by 255 and truncated: 0.566949 * 255 = 144.57 gives 144.
  EXPECT_EQ(c[0], rgb(32, 144, 140));    // row 128: 0.127568, 0.566949, 0.550556
  makepalette(c, 4, paletteblueyellow);  // rows 31, 95, 159, 223
  EXPECT_EQ(c[0], rgb(71, 43, 122));
  EXPECT_EQ(c[1], rgb(44, 113, 142));
  EXPECT_EQ(c[2], rgb(39, 173, 128));
  EXPECT_EQ(c[3], rgb(170, 219, 50));

  makepalette(c, 4, palettegrays);
  // The subtracted part is truncated, not the difference: 200 - trunc(150 * 1 / 4) = 200 - 37 =
  // 163, where truncating 162.5 would give 162.
  const int grays[] = {200, 163, 125, 88};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(c[i], rgb(grays[i], grays[i], grays[i])) << i;

  // This palette has eight colours, so entry 8 starts over at the first.
  makepalette(c, 10, palettepastels);
  EXPECT_EQ(c[0], 0xFF1B9E77u);
  EXPECT_EQ(c[7], 0xFF666666u);
  EXPECT_EQ(c[8], c[0]);
  EXPECT_EQ(c[9], c[1]);

  // With 24 colours here, 25 entries are needed to see the wrap.
  makepalette(c, 25, paletteprimaries);
  EXPECT_EQ(c[0], 0xFF0000FFu);
  EXPECT_EQ(c[20], 0xFF000000u);
  EXPECT_EQ(c[23], 0xFFD2B48Cu);
  EXPECT_EQ(c[24], c[0]);

  // An unknown scheme leaves the array as it is.
  const TarrayCol before = c;
  makepalette(c, 25, 4);
  makepalette(c, 25, -1);
  ASSERT_EQ(c.length(), before.length());
  for (std::ptrdiff_t i = 0; i < c.length(); ++i)
    EXPECT_EQ(c[i], before[i]);

  // A short array is lengthened rather than overrun.
  TarrayCol shortarray(2);
  makepalette(shortarray, 5, palettegrays);
  // Stops the test before entry 4 is read from an array that is too short; a longer one is
  // accepted.
  ASSERT_GE(shortarray.length(), 5);
  EXPECT_EQ(shortarray[4], rgb(80, 80, 80));  // 200 - trunc(150 * 4 / 5)
}

TEST(symbolnames, codesandnames) {
  const char* names[] = {"Dot",         "Plus",        "Square",        "X",           "Triangle", "O",
                         "Diamond",     "Dash",        "Bar",           "Fill square", "Star",     "Oval",
                         "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond"};
  for (int code = 0; code < 16; ++code) {
    // The placeholder matches no expected name, so a code that leaves the string alone fails.
    QString name = QStringLiteral("unchanged");
    symbolname(code, name);
    EXPECT_EQ(name, QLatin1String(names[code]));
    EXPECT_EQ(symbolcode(name), code);
  }
  // The nearest codes outside 0..15 leave the caller's string untouched.
  for (int code : {16, -1}) {
    QString name = QStringLiteral("Star");
    symbolname(code, name);
    EXPECT_EQ(name, "Star");
  }
  // Unknown names return 0, which is also the code of "Dot", so the result alone can't tell a
  // match from a miss. "star" shows the case rule better than "dot" does, because "Star" is 10.
  EXPECT_EQ(symbolcode("dot"), 0);
  EXPECT_EQ(symbolcode("Image 1"), 0);
  EXPECT_EQ(symbolcode("star"), 0);  // case-sensitive
  EXPECT_EQ(symbolcode(""), 0);
}

}  // namespace test_grpalette
