/*
 * Builds and fills the square tables that compare groups two by two. Group names occupy row 0 and
 * column 0, so group i has grid index i and the result matrices use the same 1-based numbering. A
 * table is first sized and labelled with its names, then filled from a Tpairwise structure
 * according to the display item chosen, or written directly for Tukey results. Significant cells
 * are recognised by their background colour.
 */
#include "analyses/common/pairwisegrids.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/resultgrid.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

QString four(double x) { return QString::fromStdString(formatg(x, 4, 2)); }

}  // namespace

Tresultgrid* addgridpage(QTabWidget* tabs, const QString& name, const QString& caption,
                         std::initializer_list<QWidget*> above) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  for (QWidget* w : above) {
    // The new page becomes the parent, so these widgets are placed above the grid and deleted with
    // the page.
    w->setParent(page);
    layout->addWidget(w);
  }
  auto* grid = new Tresultgrid(page);
  grid->setObjectName(name);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(grid, 1);
  tabs->addTab(page, caption);
  return grid;
}

void setpairwiseheaders(Tresultgrid& grid, const QStringList& names) {
  const auto k = static_cast<int>(names.size());
  Tresultupdate bracket(grid);
  grid.setsize(k + 1, k + 1);
  grid.clearcells();
  grid.setfixedrows(1);
  grid.setfixedcols(1);
  for (int i = 1; i <= k; ++i) {
    grid.Cells(i, 0) = names[i - 1];
    grid.Cells(0, i) = names[i - 1];
  }
}

void Tpairwise::setsize(int k) {
  // Pairs start as undefined with p = 1, so a pair that the analysis never fills shows the
  // undefined text and cannot appear significant.
  p = TarrayDD(k + 1, k + 1, 1.0);
  bonfP = TarrayDD(k + 1, k + 1, 1.0);
  stat = TarrayDD(k + 1, k + 1, 0.0);
  seqsig = Tarray2<bool>(k + 1, k + 1, false);
  defined = Tarray2<bool>(k + 1, k + 1, false);
}

QComboBox* addpairwisecombo(QWidget* parent, const QString& name, const QString& statistic) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // The positions are the item values that fillpairwisegrid switches on; the statistic must stay
  // last, as it is the default case there.
  combo->addItems({QStringLiteral("Raw p values, uncorrected significance"),
                   QStringLiteral("Raw p values, sequential Bonferroni significance"),
                   QStringLiteral("Bonferroni corrected p values"), statistic});
  combo->setCurrentIndex(0);
  return combo;
}

void fillpairwisegrid(Tresultgrid& grid, int k, int item, const Tpairwise& r, int statdigits,
                      const QString& undefined, int pdigits) {
  auto digits = [](double x, int d) { return QString::fromStdString(formatg(x, d, 2)); };
  Tresultupdate bracket(grid);
  // Backgrounds are reset first because switching items changes which cells are significant, and
  // undefined cells leave the next loop before any colour is set.
  for (int c = 1; c <= k; ++c)
    for (int row = 1; row <= k; ++row)
      grid.setbackground(c, row, white);
  for (int c = 1; c <= k; ++c)
    for (int row = 1; row <= k; ++row) {
      // The diagonal compares a group with itself, so its text is left as it was.
      if (c == row) continue;
      if (!r.defined.at(row, c)) {
        grid.Cells(c, row) = undefined;
        continue;
      }
      // The grid takes column before row and the matrices row before column. Grid cell (3, 1)
      // reads element (1, 3), so both triangles must be filled and may hold different values.
      const double p = r.p.at(row, c), bonf = r.bonfP.at(row, c);
      bool significant = false;
      switch (item) {
      case 0:
        grid.Cells(c, row) = digits(p, pdigits);
        significant = p < 0.05;
        break;
      case 1:
        grid.Cells(c, row) = digits(p, pdigits);
        // Sequential Bonferroni has no single threshold, so the decision comes from the analysis
        // while the p shown stays uncorrected.
        significant = r.seqsig.at(row, c);
        break;
      case 2:
        grid.Cells(c, row) = digits(bonf, pdigits);
        significant = bonf < 0.05;
        break;
      default:
        // A statistic is never highlighted, and NaN leaves the cell blank. A statdigits of 0 asks
        // for 15 digits instead of rounding to a few.
        if (std::isnan(r.stat.at(row, c)))
          grid.Cells(c, row) = QString();
        else
          grid.Cells(c, row) = statdigits == 0 ? QString::fromStdString(formatg(r.stat.at(row, c), 15, 2))
                                             : digits(r.stat.at(row, c), statdigits);
      }
      if (significant) grid.setbackground(c, row, antiquewhite);
    }
}

// i is the column and j the row, so a Q with i < j lies below the diagonal, where writetukeyp does
// not overwrite it.
void writetukeyq(Tresultgrid& grid, int i, int j, double Q) { grid.Cells(i, j) = four(Q); }

void writetukeyp(Tresultgrid& grid, int k, const TarrayDD& p) {
  Tresultupdate bracket(grid);
  for (int c = 1; c <= k; ++c)
    for (int row = 1; row < c; ++row) {
      // White comes first to clear the highlight of an earlier result.
      grid.setbackground(c, row, white);
      grid.Cells(c, row) = four(p.at(row, c));
      if (p.at(row, c) < 0.05) grid.setbackground(c, row, antiquewhite);
    }
}

}  // namespace lumo
