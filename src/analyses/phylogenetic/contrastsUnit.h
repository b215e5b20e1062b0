// Multivariate > Phylogenetic > "Phyl. indep. contrasts": for every selected column, the
// standardized independent contrasts of its values along one tree of the collection, the rows of the
// selection being the taxa (the leaf of taxon k reads row k).
#pragma once

#include <QWidget>

#include "numlib/trees.h"
#include "sheet/selectioncopy.h"

class QSpinBox;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TcontrastsForm : public QWidget {
  Q_OBJECT
public:
  explicit TcontrastsForm(QWidget* owner);
  ~TcontrastsForm() override;

  // Takes the selection; a refused one (or an empty collection) leaves the window as it was.
  void execute();
  // The table from the kept copy and the tree the spin names, read anew from the collection.
  void compute();
  void treeSpinChange() { compute(); }

  TmyarrayP arr;

  QWidget* Layout1;
  QSpinBox* treeSpin;
  Tresultgrid* outGrid;
  Tbottompanel* bottomPanel;

private:
  void filltable(const treeT& tree);
};

}  // namespace lumo
