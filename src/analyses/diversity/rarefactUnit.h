// Diversity > "Individual rarefaction": for every sample column of counts (taxa in rows), the
// richness expected in random subsamples of n individuals with its conditional and unconditional
// standard deviations, and the expected exp(H) and 1/D of such subsamples, as curves (or one value
// per sample at the smallest common n) and as a table.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;
struct grcontext;

class TrarefactForm : public QWidget {
  Q_OBJECT
public:
  explicit TrarefactForm(QWidget* owner);
  ~TrarefactForm() override;

  // Takes a copy of the selection and computes from it; fewer than three taxa leave the window
  // hidden.
  void execute();
  // Every sample of next as a background task that a new compute replaces; the hand-over makes
  // next the window's table and draws the plot and the table.
  void compute(std::shared_ptr<const Tmyarray> next);
  void columnsplot();
  void fillgrid();
  void indexComboChange();
  void oneNCheckChange();
  void copyButtonClick();

  std::shared_ptr<const Tmyarray> arr;  // shown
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
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  // The figure of the chosen index in step row r of sample i, and its standard deviation for the
  // confidence setting.
  double value(int r, int i) const;
  double deviation(int r, int i) const;

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
