// The order the spreadsheet's sort commands put two cell texts in.
#pragma once

#include <QString>

namespace lumo {

// -1, 0 or 1: by value when both texts read as numbers the way cells are read (so "a" and "A" are 1,
// the nucleotide code), else the stored texts code unit by code unit, letter case counting. The order
// is not transitive across numbers and words (2 < 10 < "1a" < 2), so a sort using it must be one that
// stays safe with any comparison. Empty cells are the sort's business: they go after all others.
int MainGridCustomCompare(const QString& a, const QString& b);

// The same comparison in two steps, for sorts that read each text once: what a text reads as, and
// the comparison of two texts with what they read as.
struct Tsortkey {
  bool number = false;
  double value = 0;
};
Tsortkey readsortkey(const QString& text);
inline int comparesortkeys(const QString& a, const Tsortkey& ka, const QString& b, const Tsortkey& kb) {
  if (ka.number && kb.number) return ka.value < kb.value ? -1 : (ka.value > kb.value ? 1 : 0);
  const int order = QString::compare(a, b, Qt::CaseSensitive);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace lumo
