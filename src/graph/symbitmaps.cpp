/*
 * Gives checked access, by slots counted from 1, to one table of pictures, made at the first call
 * and shared by all callers.
 */
#include "graph/symbitmaps.h"

#include "numlib/arrays.h"

namespace lumo {

QImage& Tsymbitmaps::operator[](int slot) {
  if (slot < 1 || slot > count) throw rangeerror();
  return images_[slot - 1];
}

const QImage& Tsymbitmaps::operator[](int slot) const {
  if (slot < 1 || slot > count) throw rangeerror();
  return images_[slot - 1];
}

void Tsymbitmaps::clear() { images_.fill(QImage()); }

Tsymbitmaps& symbitmaps() {
  static Tsymbitmaps table;
  return table;
}

}  // namespace lumo
