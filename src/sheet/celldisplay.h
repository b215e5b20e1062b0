// What the spreadsheet shows: names in the header row and column, numbers with a chosen count of
// decimals, and the fill of the "Binary" view. The stored texts never change by display.
#pragma once

#include <QString>
#include <optional>

class QFontMetrics;

#include "numlib/arrays.h"

namespace lumo {

class Tgridmodel;

// "Decimals:" at "-": texts are shown as stored.
inline constexpr int shownasstored = -1;

// The text shown for grid cell (c, r): row names in the header column, column names in the header
// row, data cells of columns that are neither "Group" nor "String" with `decimals` decimals when they
// read as numbers, every other cell its own text.
QString MainGridGetCellData(const Tgridmodel& grid, int c, int r, int decimals);

// A number text (either decimal separator) in fixed notation with `decimals` decimals (0 to 4), at most
// 15 significant digits and the program's separator; nullopt for a text that is no number.
std::optional<QString> fixeddecimaltext(const QString& text, int decimals);

// A number text as it fits a cell room pixels wide in the font of metrics: the text itself when it
// fits, else the value with as many significant digits as fit (scientific notation where the
// general format uses it), at least one; nullopt for a text that is no number.
std::optional<QString> fittednumbertext(const QString& text, const QFontMetrics& metrics, int room);

// The "Binary" view's fill of a data cell: white for the value 0, black for any other number; none
// for a text that is no number in the program's format and for the missing value.
std::optional<Talphacolor> binaryfill(const QString& text);

}  // namespace lumo
