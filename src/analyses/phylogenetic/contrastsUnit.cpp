/*
 * Fills a grid with the standardized contrasts of each selected column along one tree. execute
 * takes a copy of the selection, which the window keeps until the next accepted one or its own
 * end, and a change of the spin computes again from that copy. The tree is fetched from the
 * collection for each table and not kept, so a change in the collection shows at the next
 * computation.
 */
#include "analyses/phylogenetic/contrastsUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>
#include <vector>

#include "analyses/phylogenetic/collectiontree.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/phylocontrasts.h"
#include "platform/dialogs.h"

namespace lumo {

TcontrastsForm::TcontrastsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("contrastsForm"),
                     QStringLiteral("Phylogenetically Independent Contrasts"), 460, 400);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* layout = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Tree no.:"), Layout1));
  treeSpin = withname(new QSpinBox(Layout1), "treeSpin");
  treeSpin->setMinimum(1);
  treeSpin->setMaximum(1);
  treeSpin->setValue(1);
  top->addWidget(treeSpin);
  top->addStretch(1);
  layout->addLayout(top);
  outGrid = withname(new Tresultgrid(Layout1), "outGrid");
  outGrid->setsize(1, 1);
  outGrid->setfixedrows(1);
  outGrid->setfixedcols(0);
  outGrid->setdefaultcolwidth(90);
  layout->addWidget(outGrid, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("contrasts.html"));
  placecontent(this, Layout1, bottomPanel);
  connect(treeSpin, &QSpinBox::valueChanged, this, &TcontrastsForm::treeSpinChange);
}

TcontrastsForm::~TcontrastsForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TcontrastsForm::execute() {
  TmyarrayP copy;
  if (!takecollectioncopy(copy)) return;
  TmainForm* m = mainForm();
  // The old copy is released only once the new one is accepted: a refusal has returned above with
  // arr untouched.
  m->freearray(arr);
  arr = std::move(copy);
  // The reset sends no signal, so the table is filled once, by the call below, even when the spin
  // goes from tree 3 back to 1.
  resetspin(treeSpin);
  compute();
  show();
  bringtofront(this);
}

void TcontrastsForm::compute() {
  if (!arr) return;
  const treeT* tree = spintree(treeSpin);
  if (!tree) return;
  runguarded([&] { filltable(*tree); }, {}, fpcheck::off);
}

void TcontrastsForm::filltable(const treeT& tree) {
  // Checked before the table is touched, so that a refused tree leaves the one shown.
  if (!treetaxaareselectedrows(tree, arr->numrows)) return;
  Tresultgrid& grid = *outGrid;
  Tresultupdate bracket(grid);
  // A tree smaller than the last one leaves no contrasts of that one below its own.
  grid.clearcells();
  // Row 0 holds the column names, which leaves numrows - 1 rows for contrasts, as many as a fully
  // bifurcating tree with numrows leaves has: 5 taxa give 4 contrasts in a grid of 5 rows.
  grid.setsize(arr->numcolumns, arr->numrows);
  std::vector<double> contrasts;
  for (int c = 1; c <= arr->numcolumns; ++c) {
    grid.setcell(c - 1, 0, arr->colnames.value(c - 1));
    auto value = [&](std::int32_t taxon) {
      if (taxon < 1 || taxon > arr->numrows)
        throw std::runtime_error(QStringLiteral("Taxon %1 of the tree lies beyond the %2 selected rows")
                                     .arg(taxon)
                                     .arg(arr->numrows)
                                     .toStdString());
      return arr->arr[taxon][c];
    };
    // A column with a missing value at a leaf has no contrasts: the code is no value to take part.
    if (!independentcontrasts(tree, value, contrasts)) {
      // Looks for the first missing row of the column to name it in the warning. The scan ends at
      // numrows at the latest, so r stays a valid row.
      int r = 1;
      while (r < arr->numrows && !ismissing(arr->arr[r][c]))
        ++r;
      const QString row = arr->rownames.value(r - 1).trimmed();
      platform::showwarning(
          QStringLiteral("Column \"%1\", row %2: a missing value leaves the column without contrasts")
              .arg(arr->colnames.value(c - 1), row.isEmpty() ? QString::number(r) : row));
      // The column keeps its name with empty cells below, and the remaining columns are still
      // computed.
      continue;
    }
    for (std::size_t i = 0; i < contrasts.size(); ++i)
      grid.setcell(c - 1, static_cast<int>(i) + 1, formatnumber(contrasts[i], 5));
  }
}

}  // namespace lumo
