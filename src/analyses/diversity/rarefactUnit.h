// Diversity > "Individual rarefaction": for every sample column of counts (taxa in rows), the
// richness expected in random subsamples of n individuals with its conditional and unconditional
// standard deviations, and the expected exp(H) and 1/D of such subsamples, as curves (or one value
// per sample at the smallest common n) and as a table.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TrarefactForm : public QWidget {
  Q_OBJECT
public:
  explicit TrarefactForm(QWidget* owner);
  ~TrarefactForm() override;

  // Takes a copy of the selection; fewer than three taxa leave the window hidden.
  void execute();
  // Every sample from the kept copy, then the plot and the table.
  void compute();
  void columnsplot();
  void fillgrid();
  void indexComboChange();
  void oneNCheckChange();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, countsn = 0;
  bool computed = false;
  // [step row][sample]; row 0 and column 0 unused (zeros).
  TarrayDD rfv, sdv, sdvopen, hrfv, drfv;
  TarrayI nv, veclens;
  int smallestindx = 0;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox *sampleCombo, *indexCombo, *confCombo, *gridCombo;
  QCheckBox *oneNCheck, *CheckBox1;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  // The figure of the chosen index in step row r of sample i, and its standard deviation for the
  // confidence setting.
  double value(int r, int i) const;
  double deviation(int r, int i) const;
};

}  // namespace lumo
