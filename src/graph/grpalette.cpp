#include "graph/grpalette.h"

#include <cmath>

namespace lumo {

namespace {

constexpr std::array<Talphacolor, 8> pastels = {0xFF1B9E77, 0xFFD95F02, 0xFF7570B3, 0xFFE7298A,
                                                0xFF66A61E, 0xFFE6AB02, 0xFFA6761D, 0xFF666666};

constexpr std::array<Talphacolor, 24> primaries = {
    0xFF0000FF,  // blue
    0xFFFF0000,  // red
    0xFFA9A9A9,  // dark grey
    0xFF008000,  // green
    0xFF00FFFF,  // cyan
    0xFF800080,  // purple
    0xFF00FF00,  // lime
    0xFF808000,  // olive
    0xFF800000,  // maroon
    0xFFFF00FF,  // magenta
    0xFF000080,  // navy
    0xFF008080,  // teal
    0xFFFFFF00,  // yellow
    0xFF808080,  // grey
    0xFF87CEEB,  // sky blue
    0xFFC0C0C0,  // silver
    0xFFFFA500,  // orange
    0xFFA52A2A,  // brown
    0xFFFFC0CB,  // pink
    0xFF20B2AA,  // light sea green
    0xFF000000,  // black
    0xFF8B0000,  // dark red
    0xFF006400,  // dark green
    0xFFD2B48C,  // tan
};

Talphacolor opaquergb(int r, int g, int b) {
  return 0xFF000000u | static_cast<Talphacolor>(r) << 16 | static_cast<Talphacolor>(g) << 8 |
         static_cast<Talphacolor>(b);
}

// A table row as a colour, each channel truncated (never rounded).
Talphacolor tablecolor(std::size_t row) {
  const auto& c = gradienttable[row];
  return opaquergb(static_cast<int>(255 * c[0]), static_cast<int>(255 * c[1]), static_cast<int>(255 * c[2]));
}

}  // namespace

void makepalette(TarrayCol& colours, int n, std::int32_t scheme) {
  if (scheme < paletteblueyellow || scheme > palettegrays || n <= 0) return;
  if (colours.length() < n) colours.setlength(n);
  for (int i = 0; i < n; ++i) {
    Talphacolor c = 0;
    switch (scheme) {
    case paletteblueyellow:
      c = tablecolor(n == 1 ? 128 : static_cast<std::size_t>((i + 0.5) * 255 / n));
      break;
    case palettepastels:
      c = pastels[i % pastels.size()];
      break;
    case paletteprimaries:
      c = primaries[i % primaries.size()];
      break;
    default: {  // palettegrays
      const int g = 200 - static_cast<int>(std::trunc(150.0 * i / n));
      c = opaquergb(g, g, g);
    }
    }
    colours[i] = c;
  }
}

Talphacolor grayvalue(Talphacolor color) {
  const int g = static_cast<int>(((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF)) / 3;
  return opaquergb(g, g, g);
}

}  // namespace lumo
