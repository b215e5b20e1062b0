// The column types of the spreadsheet's type row and the header icons that show them.
#pragma once

#include <QPixmap>
#include <QString>
#include <array>

namespace lumo {

// In the order the type editor lists them; "-" is numeric, the default.
const std::array<QString, 6>& columntypes();
bool iscolumntype(const QString& s);

// "g_blue", "o_blue", "n_blue", "b_blue", "s_blue": the icons of "Group", "Ordinal", "Nominal",
// "Binary" and "String".
const std::array<QString, 5>& typeiconnames();
// The icon name for a type text: "g_blue", "o_blue", "n_blue", "b_blue" or "s_blue"; empty for "-"
// and for any text that is not a type.
QString typeiconname(const QString& typetext);
// The 16 x 16 icon of that name (a blue square with the type's white initial); null for any other name.
QPixmap typeicon(const QString& name);

}  // namespace lumo
