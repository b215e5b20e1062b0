/*
 * Reads each sort key from a copy passed through changecommas, so words are still compared by
 * their stored texts.
 */
#include "sheet/sortcompare.h"

#include "sheet/selectioncopy.h"

namespace lumo {

Tsortkey readsortkey(const QString& text) {
  Tsortkey key;
  QString normal = text;
  changecommas(normal);
  key.number = cellnumber(normal, key.value);
  return key;
}

int MainGridCustomCompare(const QString& a, const QString& b) {
  return comparesortkeys(a, readsortkey(a), b, readsortkey(b));
}

}  // namespace lumo
