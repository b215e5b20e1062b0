// Multivariate > Classifiers > "K-nearest neighbors": each row of unknown group goes to the group of
// a weighted vote of its k nearest rows of known group, on the distances of any of the
// distance indices, with the leave-one-out rate of the training rows. It computes when it opens and
// on "Recompute".
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "analyses/classifiers/classifierparts.h"
#include "numlib/classifiers.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lumo {

class Tpooltask;

class TknnForm : public QWidget {
  Q_OBJECT
public:
  explicit TknnForm(QWidget* owner);
  ~TknnForm() override;

  // Takes and checks a new copy of the selection, computes and shows the window; a refused copy
  // leaves the window as it was.
  void execute();
  // Distances, the assigned groups and the leave-one-out rate; the table and the rate stay as they
  // were when the distances fail. The classification runs as a background task.
  void compute();
  void computeButtonClick() { compute(); }
  knnweighting weighting() const;

  TmyarrayP arr;
  std::int32_t m = 0, n = 0, misscnt = 0;

  Tclassifierframe frame;
  QWidget* Layout1;
  Tresultgrid* knnGrid;
  QLabel* jackLabel;
  QSpinBox* kSpin;
  QPushButton* computeButton;
  QComboBox* corrCombo;
  QRadioButton *noneRadio, *dudaniRadio, *gouRadio, *inverseRadio;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
