// Multivariate > Classifiers > "Naive Bayes": each row of unknown group goes to the group of the
// Gaussian naive Bayes rule fitted to the rows of known group, with the leave-one-out rate of the
// training rows. It has no options and computes when it opens.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/classifiers/classifierparts.h"

class QLabel;

namespace lumo {

class TnaivebayesForm : public QWidget {
  Q_OBJECT
public:
  explicit TnaivebayesForm(QWidget* owner);
  ~TnaivebayesForm() override;

  // Takes and checks a new copy of the selection, computes and shows the window; a refused copy
  // leaves the window as it was.
  void execute();
  void compute();

  TmyarrayP arr;
  std::int32_t m = 0, n = 0, misscnt = 0;

  Tclassifierframe frame;
  QWidget* Layout1;
  Tresultgrid* knnGrid;
  QLabel* jackLabel;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
