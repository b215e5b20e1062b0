// The names of the plot symbols, shared by the spreadsheet's symbol column, the graph engine and the
// data files. The first sixteen are in the order of the symbol codes; names compare exactly.
#pragma once

#include <QString>
#include <array>

namespace lumo {

inline constexpr int plotsymbolcount = 25;
const std::array<QString, plotsymbolcount>& plotsymbolnames();
bool isplotsymbolname(const QString& s);

}  // namespace lumo
