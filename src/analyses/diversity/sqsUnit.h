// Diversity > "Shareholder quorum subsampling": for every selected column of counts, the richness at
// a fixed coverage (the quorum) estimated by repeated random draws of individuals, beside the sample
// size, the observed richness and Good's u.
#pragma once

#include <QWidget>
#include <memory>

#include "sheet/selectioncopy.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

class TsqsForm : public QWidget {
  Q_OBJECT
public:
  explicit TsqsForm(QWidget* owner);
  ~TsqsForm() override;

  // Takes a copy of the selection and computes; the window is shown even when compute stopped.
  void execute();
  // The table from the kept copy with the options as they stand and new random draws, computed as
  // a background task that a new compute replaces.
  void compute();

  TcolumnsP columns;
  int ncols = 0;
  Tresultgrid* sqsGrid;
  QLineEdit *quotaEdit, *trialsEdit;
  QCheckBox *singletonCheck, *dominantCheck;
  QPushButton* computeButton;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  template <class Results>
  void filltable(const Results& results);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
