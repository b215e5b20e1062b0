/*
 * Turns plot symbol names into places and codes and back, by linear search or index in one fixed
 * list whose order is the numbering: moving a name changes its code.
 */
#include "graph/symbolnames.h"

#include <algorithm>

namespace lumo {

const std::array<QString, plotsymbolcount>& plotsymbolnames() {
  static const std::array<QString, plotsymbolcount> names = {
      QStringLiteral("Dot"),           QStringLiteral("Plus"),
      QStringLiteral("Square"),        QStringLiteral("X"),
      QStringLiteral("Triangle"),      QStringLiteral("O"),
      QStringLiteral("Diamond"),       QStringLiteral("Dash"),
      QStringLiteral("Bar"),           QStringLiteral("Fill square"),
      QStringLiteral("Star"),          QStringLiteral("Oval"),
      QStringLiteral("Fill triang"),   QStringLiteral("Inv. triang"),
      QStringLiteral("Fill inv. tri"), QStringLiteral("Fill diamond"),
      QStringLiteral("Label text"),    QStringLiteral("Image 1"),
      QStringLiteral("Image 2"),       QStringLiteral("Image 3"),
      QStringLiteral("Image 4"),       QStringLiteral("Image 5"),
      QStringLiteral("Image 6"),       QStringLiteral("Image 7"),
      QStringLiteral("Image 8")};
  return names;
}

int plotsymbolindex(const QString& s) {
  for (int k = 0; k < plotsymbolcount; ++k)
    if (plotsymbolnames()[k] == s) return k;
  return -1;
}

bool isplotsymbolname(const QString& s) { return plotsymbolindex(s) >= 0; }

void symbolname(int code, QString& name) {
  // The bound is symbolcodecount, not the list's length: code 16 would otherwise give "Label
  // text".
  if (code >= 0 && code < symbolcodecount) name = plotsymbolnames()[code];
}

int symbolcode(const QString& name) {
  const int k = plotsymbolindex(name);
  // An unknown name has k = -1, which max lifts to 0; "Star" keeps its 10, while "Label text", at
  // 16, fails the test and gives 0.
  return k < symbolcodecount ? std::max(k, 0) : 0;
}

}  // namespace lumo
