// Model > "Mixture analysis": one column of values split into K groups of one distribution family
// by maximum likelihood, with the log likelihood and the corrected Akaike criterion of the best of
// ten random starts, a histogram of the values with each group's fitted curve, the groups'
// parameters and the most likely group of every value.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/mixturefit.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TmixtureForm : public QWidget {
  Q_OBJECT
public:
  explicit TmixtureForm(QWidget* owner);
  ~TmixtureForm() override;

  void execute();
  // Starts the fit with the current model and group count from the kept values as a background
  // task, which fills the labels and the tables and replots. Values that do not suit the model
  // leave the last result as it was. False when no fit was started.
  bool compute();
  void fillgrid();
  // The histogram and the group curves; the graph's replot.
  void columnsplot();

  void modelComboChange();
  void groupSpinChange();
  void binsSpinChange();
  void startEditChange();
  void endEditChange();
  void kdeCheckChange();
  void flipCheckChange();

  TcolumnsP columns;
  int sample_size = 0;
  TarrayD vec, vecorg;
  QStringList valuenames;  // the row name of value r of vecorg at r - 1
  int numbins = 1;
  double startbin = missingvalue, endbin = missingvalue;
  int groups = 0;
  Tmixturefit fit;  // pk, mk, sk, failed
  bool processing = false;

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox* modelCombo;
  QSpinBox *groupSpin, *binsSpin;
  QLineEdit *startEdit, *endEdit;
  QCheckBox *kdeCheck, *flipCheck;
  QLabel *lhoodLabel, *akaLabel;
  QPushButton* graphsetButton;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

private:
  Tmixturemodel model() const;
  void plot();
  // The values of the last successful run of the command are in hand.
  bool active() const { return sample_size > 0; }
};

}  // namespace lumo
