// Diversity > "Diversity permutation test": the diversity figures of two samples of counts (taxa in
// rows) and, for each, the probability of a difference at least as large when the pooled
// individuals are allocated at random between the two samples.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TdivcompareForm : public QWidget {
  Q_OBJECT
public:
  explicit TdivcompareForm(QWidget* owner);
  ~TdivcompareForm() override;

  // Takes the two selected columns, shows the window and computes; nothing while permutations run.
  void execute();
  // The observed figures, then the permutations; nothing while permutations run.
  void compute();

  TmyarrayP arr;
  bool processing = false;

  Tresultgrid* divpermGrid;
  QCheckBox* unbiasCheck;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
