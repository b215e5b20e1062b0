// Model > "Change-point": the positions at which all selected columns change level together, found
// by a reversible-jump sampler once "Compute" is pressed, shown as how often each position is a
// change point, as one variable's averaged segment model over its data, or as the trace of the
// log-likelihood, in a graph and a table.
#pragma once

#include <QWidget>
#include <memory>

#include "graph/grcontext.h"
#include "numlib/changepoint.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TchangepointForm : public QWidget {
  Q_OBJECT
public:
  explicit TchangepointForm(QWidget* owner);
  ~TchangepointForm() override;

  // Takes the selection with its missing values filled in; nothing is computed before "Compute".
  void execute();
  void compute();
  void columnsplot();
  void filltable();

  TmyarrayP arr;
  int R = 0, C = 0;
  Tchangepoints res;
  bool processing = false, computed = false;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QSpinBox *npointsNumber, *nsimNumber;
  QPushButton *computeButton, *graphsetButton;
  QRadioButton *cpRadio, *modelRadio, *historyRadio;
  QComboBox* varComboBox;
  QCheckBox* flipCheck;
  QLabel* nLabel;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
