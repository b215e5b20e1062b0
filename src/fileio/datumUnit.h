// Stratigraphic datum files: for each section its levels and each taxon's first and last level,
// read as a presence matrix of one row per level; and the dictionary of taxon names beside them.
#pragma once

#include <QString>
#include <vector>

#include "fileio/exchangeread.h"
#include "sheet/gridmodel.h"

namespace lumo {

// The next token, "EOF" at the end of the text. Blanks, tabs, line ends, ",", "-", ":", ";" and "}"
// separate tokens, and "{" begins a comment that runs to the next "}".
QString BgToken(Ttextcursor& f);
// The first token, in capitals, is DATUM.
bool isbgdatumFile(const QString& fname);
// Reads the datum file into the fresh spreadsheet: 0 on success, 2 on a file it does not read. A
// level that does not convert throws conversionerror.
int ReadBgDatumFile(const QString& fname, Tgridmodel& grid);
// Reads the dictionary beside the datum file fname (its extension ".dct") into codes and names,
// entry k in element k - 1, and returns the number of entries; 0 without a message when there is
// no such file.
int readbgdictionary(const QString& fname, std::vector<QString>& codes, std::vector<QString>& names);

}  // namespace lumo
