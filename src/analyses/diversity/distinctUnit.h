// Diversity > "Taxonomic distinctness": the taxonomic diversity and distinctness of every sample
// column of abundances, its taxa placed in a hierarchy by the Group columns of the selection, with
// 95 % limits from random subsamples of the pooled individuals of all samples.
#pragma once

#include <QWidget>

namespace lumo {

class Tbottompanel;
class Tresultgrid;
struct Tmyarray;

class TdistinctForm : public QWidget {
  Q_OBJECT
public:
  explicit TdistinctForm(QWidget* owner);

  // Takes a copy of the selection, fills the table from it and lets it go; a refused selection leaves
  // the window hidden.
  void execute();
  void compute(const Tmyarray& arr);

  Tresultgrid* distinctGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
