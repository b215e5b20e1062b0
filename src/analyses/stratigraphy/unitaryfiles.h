// The small tab-separated files of the unitary associations window's two input tables (hard taxon
// superpositions, hard marker beds): one line per table row from row 1, each cell followed by a TAB,
// "." for an empty cell, CR LF line ends, in the program's code page.
#pragma once

#include <QByteArray>

namespace lumo {

class Tresultgrid;

// Reads the file's bytes into grid from row 1, column 0: tokens are runs of characters other than
// space, TAB, CR and LF; the first columns tokens of a line go to columns 0.., a token starting
// with "." empties its cell. A line ends at CR, LF or CR LF; the grid grows to hold the rows read,
// and rows beyond them keep their content.
void readgridfile(Tresultgrid& grid, const QByteArray& bytes, int columns);
// Rows 1 to the last whose column 0 or 1 holds a text, columns 0..columns - 1.
QByteArray writegridfile(const Tresultgrid& grid, int columns);

}  // namespace lumo
