// Univariate > "ANOVA etc. (several samples)" > "One-way ANCOVA": analysis of covariance with one
// covariate, each group given as an (x, y) pair of adjacent columns. Tests the group means of y
// adjusted to a common covariate value under a common slope, and the equality of the groups' slopes.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
struct grcontext;
class Tgraphbox;
class Treportview;
class Tresultgrid;

class TancovaForm : public QWidget {
  Q_OBJECT
public:
  explicit TancovaForm(QWidget* owner);
  ~TancovaForm() override;

  void execute();
  // The analysis, the report and the plot; sets err when the data cannot be analysed.
  void columnsplot();
  void filltable();
  void copyButtonClick();
  void labelsCheckChange();

  TcolumnsP columns;
  int N2 = 0;    // number of groups
  int err = 0;   // the data could not be analysed
  TarrayDD arr;  // rows 1..largest nall; x of group g in column 2g - 1, y in column 2g
  TarrayI Nall, Nnonmiss;
  // Position in the copy's row lists of group g's first value: its first row less the block's.
  TarrayI rowoffset;
  TarrayD slopes;
  double bwg = 0;  // pooled within-group slope

  grcontext* grc = nullptr;  // owned by PaintBox1
  QTabWidget* TabControl1;
  QWidget* Layout1;
  Treportview* ancova_HTMLText;
  Tgraphbox* PaintBox1;
  QCheckBox* labelsCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  bool guardedplot();
};

}  // namespace lumo
