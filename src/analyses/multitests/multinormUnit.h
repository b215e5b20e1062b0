// Multivariate > Tests > "Multivariate normality": Mardia's multivariate skewness and kurtosis and
// the Doornik-Hansen omnibus test, on the data or on their deviations from the group means.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/multinormality.h"
#include "sheet/selectioncopy.h"

class QCheckBox;

class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

class TmultinormForm : public QWidget {
  Q_OBJECT
public:
  explicit TmultinormForm(QWidget* owner);
  ~TmultinormForm() override;

  void execute();
  // The tests as a background task that Stop ends; a change of "Within-groups" starts a run that
  // replaces the current one. The report and the messages when it is complete.
  void compute();
  void groupCheckChange();
  // The report of a complete run, or the message that says why there is none (err stays 1).
  void report(const Tmultinormresult& t);

  TmyarrayP arr;
  int M = 0, N = 0;
  int err = 0;
  bool computed = false;
  bool processing = false;
  QProgressBar* TMSFMXProgressBar1;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  QCheckBox* groupCheck;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
