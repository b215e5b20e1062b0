// Model > "Species packing (Gaussian)": the first selected column is an environmental gradient,
// every further column the abundances of one taxon along it. Each taxon gets a Gaussian response
// curve fitted by least squares, with its optimum, tolerance, maximum and R^2 in a table, and the
// curves drawn together or one taxon with its data.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TspeciespackForm : public QWidget {
  Q_OBJECT
public:
  explicit TspeciespackForm(QWidget* owner);
  ~TspeciespackForm() override;

  // Takes a copy of the selection and fits it; fewer than two columns leave the window hidden.
  void execute();
  // Fits the curve of every taxon of next as a background task that a new compute replaces; the
  // hand-over makes next the window's table and draws the curves.
  void compute(std::shared_ptr<const Tmyarray> next);
  // The graph from the fitted curves and the options; the graph's replot.
  void columnsplot();
  void filltable();
  void flipCheckChange();
  void taxaComboChange();

  std::shared_ptr<const Tmyarray> arr;  // shown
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
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  void plot();
  bool titled_ = false;              // the axis titles are set on the first plot
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
