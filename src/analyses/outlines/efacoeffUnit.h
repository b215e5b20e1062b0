// Geometry > Outlines (2D) > Elliptic Fourier > "EFA coefficients": the elliptic Fourier coefficients
// of 30 harmonics of every outline of the selection, normalised for size and, on request, for
// rotation and start point, and any one outline rebuilt from its first harmonics.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/outlines/efaparts.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TefacoeffForm : public QWidget {
  Q_OBJECT
public:
  static constexpr int harmonics = 30;

  explicit TefacoeffForm(QWidget* owner);
  ~TefacoeffForm() override;

  void execute();
  void drawshape();
  void rotCheckChange();

  TmyarrayP arr;
  std::int32_t err = 0;
  int M = 0, N2 = 0;
  // The constant terms of the outline computed last: every drawing starts from them.
  double ea0 = 0, ec0 = 0;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* coeffGrid;
  QCheckBox* rotCheck;
  QComboBox* shapeCombo;
  QSpinBox* modesSpin;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  // Every outline into the table with the current rotation setting; false at the first that fails.
  bool filltable();
};

}  // namespace lumo
