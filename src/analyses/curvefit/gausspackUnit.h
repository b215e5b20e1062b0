// Model > "Species packing (Gaussian)": the first selected column is an environmental gradient,
// every further column the abundances of one taxon along it. Each taxon gets a Gaussian response
// curve fitted by least squares, with its optimum, tolerance, maximum and R^2 in a table, and the
// curves drawn together or one taxon with its data.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TspeciespackForm : public QWidget {
  Q_OBJECT
public:
  explicit TspeciespackForm(QWidget* owner);
  ~TspeciespackForm() override;

  void execute();
  // Fits the curve of every taxon.
  void compute();
  // The graph from the fitted curves and the options; the graph's replot.
  void columnsplot();
  void filltable();
  void flipCheckChange();
  void taxaComboChange();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayD tvec;
  double minx = 0, maxx = 0;
  TarrayD avec, bvec, cvec, r2vec;
  bool computed = false;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox* taxaCombo;
  QCheckBox* flipCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void plot();
  bool titled_ = false;  // the axis titles are set on the first plot
};

}  // namespace lumo
