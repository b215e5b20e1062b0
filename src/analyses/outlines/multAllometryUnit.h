// Geometry > "Multivariate allometry": the allometric coefficients of a set of measurements (the first
// principal component of their logarithms over its mean loading) with bootstrap limits, as a plot and
// a table, and the share of the variance on that component.
#pragma once

#include <QWidget>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TmultAllometryForm : public QWidget {
  Q_OBJECT
public:
  explicit TmultAllometryForm(QWidget* owner);
  ~TmultAllometryForm() override;

  void execute();
  // The coefficients and their limits; false, with the message shown, when a decomposition fails or
  // the mean loading is 0.
  bool compute();
  void columnsplot();
  void filltable();

  static constexpr int replicates = 1999;

  TmyarrayP arr;  // the copy of the selection, its values logged
  int M = 0, N = 0;
  TarrayD coeffs, perc5, perc95;
  grcontextP grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLabel* varLabel;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
