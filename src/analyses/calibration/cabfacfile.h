// The transfer-function file of a CABFAC model: the sizes, the eigenvectors, the scaled training
// rows and the coefficients of the quadratic, as lines ended by CR LF; written and read here alone.
#pragma once

#include <QString>
#include <functional>

#include "analyses/calibration/cabfacUnit.h"
#include "numlib/arrays.h"

namespace lumo {

// N, M, r, k; N lines of r eigenvector values and M lines of N scaled taxa, each value followed by
// a tab, in the program's number format; the coefficient count and one coefficient per line.
QString cabfacfiletext(const Tcabfacmodel& m);

// What a file holds: V [1..N][1..r], W [1..M][1..N], b [1..c].
struct Tcabfacfile {
  int N = 0, M = 0, r = 0, k = 0;
  TarrayDD V, W;
  TarrayD b;
};
enum class cabfacread { ok, unequal, invalid };
// Reads text for a selection of taxa columns; unequal when the file's taxa count differs, invalid
// when any size, count or value is out of place.
// onlines, when given, is told now and then how many lines have been read.
cabfacread readcabfacfile(const QString& text, int taxa, Tcabfacfile& f,
                          const std::function<void(int lines)>& onlines = {});

// The reconstruction of rows[1..n][1..N] (raw taxa) by the saved model; onrows, when given, is told
// now and then how many rows are done.
TarrayD cabfacreconstruct(const Tcabfacfile& f, const TarrayDD& rows, int n,
                          const std::function<void(int rows)>& onrows = {});

}  // namespace lumo
