// Univariate > "Combine errors": repeated measurements of one quantity, each with its standard
// deviation, combined into the inverse-variance weighted mean and its standard error, beside a
// histogram of the values overlaid with the sum of the measurements' normal densities.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumo {

class Tbottompanel;
struct grcontext;
class Tgraphbox;

class TcombineErrorsForm : public QWidget {
  Q_OBJECT
public:
  explicit TcombineErrorsForm(QWidget* owner);
  ~TcombineErrorsForm() override;

  void execute();
  // The histogram, the curve and the two results, from the kept values and the options.
  void columnsplot();

  void binsSpinChange();
  void startEditChange();
  void endEditChange();
  void flipCheckChange();

  TmyarrayP arr;
  TarrayD vec1, vec2;  // values and standard deviations of the complete rows
  int numbins = 0;
  double startbin = missingvalue, endbin = missingvalue;  // missingvalue: the data's own limit

  grcontext* grc = nullptr;  // owned by PaintBox1, new for every run
  Tgraphbox* PaintBox1;
  QSpinBox* binsSpin;
  QLineEdit *startEdit, *endEdit;
  QCheckBox* flipCheck;
  QLabel *meanLabel, *stdLabel;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void freshgraph();
  // Takes an edit's text as a new limit when the user has changed it and it is a number.
  bool takelimit(QLineEdit* edit, bool& edited, double& limit);
  bool startedited_ = false, endedited_ = false;
};

}  // namespace lumo
