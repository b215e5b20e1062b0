// Multivariate > Calibration > "Reconstruction from CABFAC": the environmental value of each
// selected sample from a saved transfer-function file, the taxa in the training data's order.
#pragma once

#include <QWidget>

namespace lumo {

class Tbottompanel;
class Tresultgrid;

class TcabreconForm : public QWidget {
  Q_OBJECT
public:
  explicit TcabreconForm(QWidget* owner);

  void execute();

  Tresultgrid* stringGrid1;
  QWidget* Layout1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
