// The pairwise tables of the several-sample windows: the grid of a pairwise test shown as raw p
// with uncorrected or sequential Bonferroni significance, Bonferroni-corrected p, or the test's
// statistic; and Tukey's grid, Q below the diagonal and p above it. Significant cells are antique
// white, the others white.
#pragma once

#include <QString>
#include <QStringList>

#include "numlib/arrays.h"

#include <initializer_list>

class QComboBox;
class QTabWidget;
class QWidget;

namespace lumo {

class Tresultgrid;

// A page of tabs holding its caption or choice controls above a result grid of that objectName,
// without selection.
Tresultgrid* addgridpage(QTabWidget* tabs, const QString& name, const QString& caption,
                         std::initializer_list<QWidget*> above);

// k + 1 rows and columns, the sample names in row 0 and column 0 (name i at (i, 0) and (0, i)).
void setpairwiseheaders(Tresultgrid& grid, const QStringList& names);

// The results of a test for every pair of samples, [1..k][1..k], both cells of a pair alike. A pair
// without defined results (a sample without values) reads "N/A" in every display and stays white.
struct Tpairwise {
  TarrayDD p, bonfP, stat;
  Tarray2<bool> seqsig, defined;
  void setsize(int k);
};

// The display choices of a pairwise grid, statistic the caption of the last ("Mann-Whitney U").
QComboBox* addpairwisecombo(QWidget* parent, const QString& name, const QString& statistic);
// Writes the k x k pairwise area for display item (the combo's index): every cell white first,
// the diagonal left empty. statdigits 0 writes the statistic in full precision, p values take
// pdigits significant digits. An undefined pair reads undefined; a defined pair whose statistic is
// NaN has an empty statistic cell.
void fillpairwisegrid(Tresultgrid& grid, int k, int item, const Tpairwise& r, int statdigits,
                      const QString& undefined = QStringLiteral("N/A"), int pdigits = 4);

// Tukey's Q of the pair i < j into column i, row j, below the diagonal.
void writetukeyq(Tresultgrid& grid, int i, int j, double Q);
// The p of every pair into the cells above the diagonal (row < column), reset to white first, the
// p below 0.05 antique white.
void writetukeyp(Tresultgrid& grid, int k, const TarrayDD& p);

}  // namespace lumo
