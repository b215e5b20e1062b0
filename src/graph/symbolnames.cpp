#include "graph/symbolnames.h"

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

bool isplotsymbolname(const QString& s) {
  for (const QString& name : plotsymbolnames())
    if (name == s) return true;
  return false;
}

void symbolname(int code, QString& name) {
  if (code >= 0 && code < symbolcodecount) name = plotsymbolnames()[code];
}

int symbolcode(const QString& name) {
  for (int code = 0; code < symbolcodecount; ++code)
    if (plotsymbolnames()[code] == name) return code;
  return 0;
}

}  // namespace lumo
