// Multivariate > Tests > "SIMPER": the average dissimilarity between two groups of rows, or between
// all groups pooled, broken down into the contributions of the single taxa (columns), listed by
// decreasing contribution with their percentages and group means.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TsimperForm : public QWidget {
  Q_OBJECT
public:
  explicit TsimperForm(QWidget* owner);
  ~TsimperForm() override;

  void execute();
  void compute();
  // The contribution of taxon i to the measure between rows j and k.
  double simpdissim(int j, int k, int i) const;
  double meanabund(int i, int group) const;

  TmyarrayP arr;
  int m = 0, n = 0, ngroup = 0;
  int measure = 0;  // the distCombo entry of the computation
  TarrayI groupns;
  TarrayD rowsums, rowsqrsums;

  QWidget* Layout1;
  QComboBox *groupCombo1, *groupCombo2, *distCombo;
  QCheckBox* poolCheck;
  QPushButton* recomputeButton;
  QLabel* deltaLabel;
  Tresultgrid* simperGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
