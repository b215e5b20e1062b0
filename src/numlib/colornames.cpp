/*
 * Translates between 32-bit colours and text through one constant table, searched from the top in
 * both directions. Reading accepts every name in the table, while writing and listing use only the
 * names that preferred lets through, so that a value has one written name. colortotext falls back
 * on the hexadecimal form when there is no name, and colorfromtext reads either form back to the
 * same value. A new entry that repeats a value needs its own rule in preferred, or both names are
 * listed.
 */
#include "numlib/colornames.h"

#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {

// value holds alpha in the top byte, then red, green and blue, so an entry starting with 0xFF is
// opaque.
struct namedcolor {
  const char* name;
  Talphacolor value;
};

// The SVG colour names with the platform's few additions of its own. Where two names share a value,
// the one written back is listed as preferred below (Aqua, Fuchsia and the Gray spellings).
// clang-format off
constexpr namedcolor table[] = {
    {"AliceBlue", 0xFFF0F8FF},
    {"AntiqueWhite", 0xFFFAEBD7},
    {"Aqua", 0xFF00FFFF},
    {"Aquamarine", 0xFF7FFFD4},
    {"Azure", 0xFFF0FFFF},
    {"Beige", 0xFFF5F5DC},
    {"Bisque", 0xFFFFE4C4},
    {"Black", 0xFF000000},
    {"BlanchedAlmond", 0xFFFFEBCD},
    {"Blue", 0xFF0000FF},
    {"BlueViolet", 0xFF8A2BE2},
    {"Brown", 0xFFA52A2A},
    {"BurlyWood", 0xFFDEB887},
    {"CadetBlue", 0xFF5F9EA0},
    {"Chartreuse", 0xFF7FFF00},
    {"Chocolate", 0xFFD2691E},
    {"Coral", 0xFFFF7F50},
    {"CornflowerBlue", 0xFF6495ED},
    {"Cornsilk", 0xFFFFF8DC},
    {"Crimson", 0xFFDC143C},
    {"Cyan", 0xFF00FFFF},
    {"DarkBlue", 0xFF00008B},
    {"DarkCyan", 0xFF008B8B},
    {"DarkGoldenrod", 0xFFB8860B},
    {"DarkGray", 0xFFA9A9A9},
    {"DarkGreen", 0xFF006400},
    {"DarkGrey", 0xFFA9A9A9},
    {"DarkKhaki", 0xFFBDB76B},
    {"DarkMagenta", 0xFF8B008B},
    {"DarkOliveGreen", 0xFF556B2F},
    {"DarkOrange", 0xFFFF8C00},
    {"DarkOrchid", 0xFF9932CC},
    {"DarkRed", 0xFF8B0000},
    {"DarkSalmon", 0xFFE9967A},
    {"DarkSeaGreen", 0xFF8FBC8F},
    {"DarkSlateBlue", 0xFF483D8B},
    {"DarkSlateGray", 0xFF2F4F4F},
    {"DarkSlateGrey", 0xFF2F4F4F},
    {"DarkTurquoise", 0xFF00CED1},
    {"DarkViolet", 0xFF9400D3},
    {"DeepPink", 0xFFFF1493},
    {"DeepSkyBlue", 0xFF00BFFF},
    {"DimGray", 0xFF696969},
    {"DimGrey", 0xFF696969},
    {"DodgerBlue", 0xFF1E90FF},
    {"FireBrick", 0xFFB22222},
    {"FloralWhite", 0xFFFFFAF0},
    {"ForestGreen", 0xFF228B22},
    {"Fuchsia", 0xFFFF00FF},
    {"Gainsboro", 0xFFDCDCDC},
    {"GhostWhite", 0xFFF8F8FF},
    {"Gold", 0xFFFFD700},
    {"Goldenrod", 0xFFDAA520},
    {"Gray", 0xFF808080},
    {"Green", 0xFF008000},
    {"GreenYellow", 0xFFADFF2F},
    {"Grey", 0xFF808080},
    {"Honeydew", 0xFFF0FFF0},
    {"HotPink", 0xFFFF69B4},
    {"IndianRed", 0xFFCD5C5C},
    {"Indigo", 0xFF4B0082},
    {"Ivory", 0xFFFFFFF0},
    {"Khaki", 0xFFF0E68C},
    {"Lavender", 0xFFE6E6FA},
    {"LavenderBlush", 0xFFFFF0F5},
    {"LawnGreen", 0xFF7CFC00},
    {"LemonChiffon", 0xFFFFFACD},
    {"LightBlue", 0xFFADD8E6},
    {"LightCoral", 0xFFF08080},
    {"LightCyan", 0xFFE0FFFF},
    {"LightGoldenrodYellow", 0xFFFAFAD2},
    {"LightGray", 0xFFD3D3D3},
    {"LightGreen", 0xFF90EE90},
    {"LightGrey", 0xFFD3D3D3},
    {"LightPink", 0xFFFFB6C1},
    {"LightSalmon", 0xFFFFA07A},
    {"LightSeaGreen", 0xFF20B2AA},
    {"LightSkyBlue", 0xFF87CEFA},
    {"LightSlateGray", 0xFF778899},
    {"LightSlateGrey", 0xFF778899},
    {"LightSteelBlue", 0xFFB0C4DE},
    {"LightYellow", 0xFFFFFFE0},
    {"Lime", 0xFF00FF00},
    {"LimeGreen", 0xFF32CD32},
    {"Linen", 0xFFFAF0E6},
    {"Magenta", 0xFFFF00FF},
    {"Maroon", 0xFF800000},
    {"MediumAquamarine", 0xFF66CDAA},
    {"MediumBlue", 0xFF0000CD},
    {"MediumOrchid", 0xFFBA55D3},
    {"MediumPurple", 0xFF9370DB},
    {"MediumSeaGreen", 0xFF3CB371},
    {"MediumSlateBlue", 0xFF7B68EE},
    {"MediumSpringGreen", 0xFF00FA9A},
    {"MediumTurquoise", 0xFF48D1CC},
    {"MediumVioletRed", 0xFFC71585},
    {"MidnightBlue", 0xFF191970},
    {"MintCream", 0xFFF5FFFA},
    {"MistyRose", 0xFFFFE4E1},
    {"Moccasin", 0xFFFFE4B5},
    {"NavajoWhite", 0xFFFFDEAD},
    {"Navy", 0xFF000080},
    {"OldLace", 0xFFFDF5E6},
    {"Olive", 0xFF808000},
    {"OliveDrab", 0xFF6B8E23},
    {"Orange", 0xFFFFA500},
    {"OrangeRed", 0xFFFF4500},
    {"Orchid", 0xFFDA70D6},
    {"PaleGoldenrod", 0xFFEEE8AA},
    {"PaleGreen", 0xFF98FB98},
    {"PaleTurquoise", 0xFFAFEEEE},
    {"PaleVioletRed", 0xFFDB7093},
    {"PapayaWhip", 0xFFFFEFD5},
    {"PeachPuff", 0xFFFFDAB9},
    {"Peru", 0xFFCD853F},
    {"Pink", 0xFFFFC0CB},
    {"Plum", 0xFFDDA0DD},
    {"PowderBlue", 0xFFB0E0E6},
    {"Purple", 0xFF800080},
    {"Red", 0xFFFF0000},
    {"RosyBrown", 0xFFBC8F8F},
    {"RoyalBlue", 0xFF4169E1},
    {"SaddleBrown", 0xFF8B4513},
    {"Salmon", 0xFFFA8072},
    {"SandyBrown", 0xFFF4A460},
    {"SeaGreen", 0xFF2E8B57},
    {"Seashell", 0xFFFFF5EE},
    {"Sienna", 0xFFA0522D},
    {"Silver", 0xFFC0C0C0},
    {"SkyBlue", 0xFF87CEEB},
    {"SlateBlue", 0xFF6A5ACD},
    {"SlateGray", 0xFF708090},
    {"SlateGrey", 0xFF708090},
    {"Snow", 0xFFFFFAFA},
    {"SpringGreen", 0xFF00FF7F},
    {"SteelBlue", 0xFF4682B4},
    {"Tan", 0xFFD2B48C},
    {"Teal", 0xFF008080},
    {"Thistle", 0xFFD8BFD8},
    {"Tomato", 0xFFFF6347},
    {"Turquoise", 0xFF40E0D0},
    {"Violet", 0xFFEE82EE},
    {"Wheat", 0xFFF5DEB3},
    {"White", 0xFFFFFFFF},
    {"WhiteSmoke", 0xFFF5F5F5},
    {"Yellow", 0xFFFFFF00},
    {"YellowGreen", 0xFF9ACD32},
    {"MoneyGreen", 0xFFC0DCC0},
    {"LegacySkyBlue", 0xFFA6CAF0},
    {"Cream", 0xFFFFFBF0},
    {"MedGray", 0xFFA0A0A4},
    {"Null", 0x00000000}
};
// clang-format on

bool preferred(const char* name) {
  // Turns down one of each pair of names with the same value: Cyan gives way to Aqua, Magenta to
  // Fuchsia, DarkGrey to DarkGray. The search for Grey is case-sensitive and relies on the
  // spelling used in the table.
  std::string_view n = name;
  return n != "Cyan" && n != "Magenta" && n.find("Grey") == std::string_view::npos;
}

// Folds ASCII letters only, whatever the locale, which is enough because the table's names are
// plain ASCII.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameletters(std::string_view a, std::string_view b) {
  // Without this test a shorter text would match as a prefix, and a longer one would read past the
  // end of b.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<Talphacolor> colorfromtext(std::string_view text) {
  // A leading # settles the form: such text is not looked up as a name, so one bad digit gives
  // nullopt.
  if (!text.empty() && text[0] == '#') {
    std::string_view hex = text.substr(1);
    // Eight digits of four bits fill 32 bits; a ninth would push the first one out.
    if (hex.empty() || hex.size() > 8) return std::nullopt;
    Talphacolor v = 0;
    for (char c : hex) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return std::nullopt;
      // Each digit shifts the earlier ones up by four bits, so a short text fills the low end:
      // "#FF" gives 0x000000FF, blue with alpha 0.
      v = (v << 4) | static_cast<Talphacolor>(d);
    }
    return v;
  }
  // The whole text must match, so a surrounding space makes the lookup fail, and an empty text
  // matches no entry.
  for (const auto& c : table)
    if (sameletters(text, c.name)) return c.value;
  return std::nullopt;
}

std::optional<std::string> colorname(Talphacolor color) {
  // The alpha byte takes part in the comparison: 0xFFFF0000 gives Red, but 0x80FF0000 has no name.
  // The one entry that is not opaque is Null, for 0x00000000.
  for (const auto& c : table)
    if (c.value == color && preferred(c.name)) return std::string(c.name);
  return std::nullopt;
}

std::string colortohex(Talphacolor color) {
  char buf[16];
  // Leading zeros are written, so that a colour with alpha 0 still shows all eight digits. With
  // the # and the final zero the text needs 10 of the 16 characters.
  std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(color));
  return buf;
}

std::string colortotext(Talphacolor color) {
  if (auto n = colorname(color)) return *n;
  return colortohex(color);
}

std::vector<std::string> namedcolorlist() {
  std::vector<std::string> names;
  // The test of the top byte drops Null, whose alpha is 0. Names that preferred turns down are
  // missing here but can still be read.
  for (const auto& c : table)
    if ((c.value >> 24) == 0xFF && preferred(c.name)) names.emplace_back(c.name);
  return names;
}

}  // namespace lumo
