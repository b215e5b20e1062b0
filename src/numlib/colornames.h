// Colour names of the platform and the "#AARRGGBB" form, as row colours are written in the
// spreadsheet and the data file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// A name (letter case ignored) or "#" followed by up to eight hexadecimal digits; nullopt when the
// text names no colour.
std::optional<Talphacolor> colorfromtext(std::string_view text);
// The canonical name of a colour, if it has one.
std::optional<std::string> colorname(Talphacolor color);
// "#AARRGGBB".
std::string colortohex(Talphacolor color);
// The name when there is one, else the "#AARRGGBB" form.
std::string colortotext(Talphacolor color);
// Every opaque colour that has a name, each once under its canonical name, in the table's order.
std::vector<std::string> namedcolorlist();

}  // namespace lumo
