// The names of the plot symbols, shared by the spreadsheet's symbol column, the graph engine and the
// data files. The first sixteen are in the order of the symbol codes; names compare exactly.
#pragma once

#include <QString>
#include <array>

namespace lumo {

inline constexpr int plotsymbolcount = 25;
const std::array<QString, plotsymbolcount>& plotsymbolnames();
bool isplotsymbolname(const QString& s);
// The place of a name in plotsymbolnames (exact match), -1 for any other name.
int plotsymbolindex(const QString& s);

// The row plot symbols with a code of their own: 0 "Dot" to 15 "Fill diamond".
inline constexpr int symbolcodecount = 16;
// Sets name to the symbol name of code 0 to 15; any other code leaves name unchanged.
void symbolname(int code, QString& name);
// The code of a symbol name (exact match); any other name, "Label text" and the images among
// them, gives 0 ("Dot").
int symbolcode(const QString& name);

}  // namespace lumo
