// Univariate > "Summary statistics": sixteen descriptive statistics of each selected column, or of
// each group of a single column, with bootstrap confidence limits of the estimates on request.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tnumberbox;
class Tpooltask;
class Tresultgrid;

class TunisummaryForm : public QWidget {
  Q_OBJECT
public:
  explicit TunisummaryForm(QWidget* owner);
  ~TunisummaryForm() override;

  // Takes the window's copy of the selection and shows the table.
  void execute();
  // Fills the table from the copy and the options, as a background task that a new compute replaces.
  void compute();

  // The mode of the ascending s[1..n]; the missing value when no single value is the most frequent.
  static double vec_mode(const TarrayD& s);
  // The acceleration of the bias-corrected and accelerated limits from the jackknife values s[1..n].
  static double bcavalue(const TarrayD& s);

  void Button1Click();
  void bootCheckChange();

  bool processing = false;                  // the table is being computed
  std::shared_ptr<const Tcolumns> columns;  // one table column per copy column

  QCheckBox* bootCheck;
  QComboBox* bootComb;
  Tnumberbox* bootnNumber;  // the number of replicates is its integer part
  QPushButton* Button1;
  Tresultgrid* univarGrid;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
