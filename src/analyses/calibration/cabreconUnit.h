// Multivariate > Calibration > "Reconstruction from CABFAC": the environmental value of each
// selected sample from a saved transfer-function file, the taxa in the training data's order. The
// reading of the file and the reconstruction run as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <memory>

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

class TcabreconForm : public QWidget {
  Q_OBJECT
public:
  explicit TcabreconForm(QWidget* owner);
  ~TcabreconForm() override;

  void execute();

  Tresultgrid* stringGrid1;
  QWidget* Layout1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;  // of the run, in the bottom panel
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
