// Diversity > "Diversity permutation test": the diversity figures of two samples of counts (taxa in
// rows) and, for each, the probability of a difference at least as large when the pooled
// individuals are allocated at random between the two samples.
#pragma once

#include <QWidget>
#include <memory>

#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

class TdivcompareForm : public QWidget {
  Q_OBJECT
public:
  explicit TdivcompareForm(QWidget* owner);
  ~TdivcompareForm() override;

  // Takes the two selected columns, shows the window and computes.
  void execute();
  // The observed figures, then the permutations, as a background task that a new compute (the
  // Unbiased box) replaces.
  void compute();

  TmyarrayP arr;
  bool processing = false;

  Tresultgrid* divpermGrid;
  QCheckBox* unbiasCheck;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  template <class Run>
  void fillgrid(const Run& run, const QString (&names)[2]);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
