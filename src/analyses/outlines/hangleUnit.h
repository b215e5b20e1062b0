// Geometry > Outlines (2D) > Hangle Fourier > "Hangle coefficients": the tangent-angle Fourier
// coefficients of frequencies 2 to 24 of every closed outline of the selection, with the start
// points normalised by one harmonic or matched across all outlines, and any one outline redrawn
// from its first coefficients.
#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tpooltask;

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

// The checks of a Hangle selection, with each row's known values packed to the left into arr
// (rows 1..numrows) and counted in counts: the message of the first check that fails, or empty.
QString hanglepack(const Tmyarray& copy, TarrayDD& arr, TarrayI& counts);

class ThangleForm : public QWidget {
  Q_OBJECT
public:
  explicit ThangleForm(QWidget* owner);
  ~ThangleForm() override;

  void execute();
  void compute();
  void drawshape();
  void startComboChange() { compute(); }
  void smoothComboChange() { compute(); }
  void shapeComboChange() { drawshape(); }
  void modeSpinChange() { drawshape(); }

  TmyarrayP arr2;
  int Marr = 0, Narr = 0;
  TarrayDD arr;
  TarrayI Nsthisrow;
  int NCOEFF = 25;
  TarrayDD outcoeffsre, outcoeffsim;
  bool processing = false;
  bool computed = false;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QWidget *TabItemCoeff, *TabItemShapes;
  Tresultgrid* coeffGrid;
  QComboBox *startCombo, *smoothCombo, *shapeCombo;
  QSpinBox* modeSpin;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;
  QProgressBar* AniIndicator1;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  void filltable();
  // The copy and everything computed from it given up, the window hidden.
  void release();
};

}  // namespace lumo
