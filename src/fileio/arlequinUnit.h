// Arlequin project files of population genetics: one row per individual or haplotype, its sample in
// a group column, one allele per locus and cell.
#pragma once

#include <QString>

#include "sheet/gridmodel.h"

namespace lumo {

// The key of line s: up to the first blank, "=" or tab, or the whole line. next receives the position
// (from 1) of the character that ended it, the length of s plus 1 for the whole line.
QString arltoken(const QString& s, int& next);
// The value of line s from position n (from 1): up to a "#" comment, blanks removed at both ends and
// then a leading "=" with the blanks after it. Empty when n lies beyond the end of s.
QString endline(const QString& s, int n);
// The first nine characters of the first line are "[Profile]".
bool isarlequinFile(const QString& fname);
// Reads the file into the fresh spreadsheet: 0 on success, 2 on a file it does not read. A count
// that does not convert throws conversionerror.
int readarlequinFile(const QString& fname, Tgridmodel& grid);

}  // namespace lumo
