// The order the spreadsheet's sort commands put two cell texts in.
#pragma once

#include <QString>

namespace lumo {

// -1, 0 or 1: by value when both texts read as numbers the way cells are read (so "a" and "A" are 1,
// the nucleotide code), else the stored texts code unit by code unit, letter case counting. The order
// is not transitive across numbers and words (2 < 10 < "1a" < 2), so a sort using it must be one that
// stays safe with any comparison. Empty cells are the sort's business: they go after all others.
int MainGridCustomCompare(const QString& a, const QString& b);

}  // namespace lumo
