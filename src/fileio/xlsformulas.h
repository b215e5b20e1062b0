// The values a workbook stores with its formula cells. An Excel 97 workbook keeps each formula's last
// result next to the formula (a number, a text, a Boolean or an error); the reading library passes
// over formula cells, so their results are read here from the workbook stream of the compound file.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

namespace lumo {

// A formula's stored result.
struct Tformularesult {
  enum class kind { number, text, boolean, error } type = kind::number;
  double number = 0;  // the number, or 1 and 0 for true and false
  QString text;
};

// The key of a cell of the first sheet: row (from 0) times 65536 plus column (from 0).
inline std::uint32_t formulacell(unsigned row, unsigned col) { return row * 65536u + col; }

// The results of the formula cells of the workbook's first sheet. Empty for a file that is no
// readable Excel 97 workbook or holds no formulas: the cells then stay as the library read them.
QHash<std::uint32_t, Tformularesult> readformularesults(const QString& fname);

}  // namespace lumo
