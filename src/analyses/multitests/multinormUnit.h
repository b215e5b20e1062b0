// Multivariate > Tests > "Multivariate normality": Mardia's multivariate skewness and kurtosis and
// the Doornik-Hansen omnibus test, on the data or on their deviations from the group means.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QCheckBox;

namespace lumo {

class Tbottompanel;
class Treportview;

class TmultinormForm : public QWidget {
  Q_OBJECT
public:
  explicit TmultinormForm(QWidget* owner);
  ~TmultinormForm() override;

  void execute();
  void compute();
  void groupCheckChange();

  TmyarrayP arr;
  int M = 0, N = 0;
  int err = 0;
  bool computed = false;

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  QCheckBox* groupCheck;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
