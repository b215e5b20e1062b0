// Stratigraphy > "Radiocarbon calibration": radiocarbon ages with their 1-sigma errors turned into
// calendar ages against the atmospheric or the marine curve (with a local reservoir offset): the
// mode, median and a 95 % range of every sample as a table, and the probability curves of all
// samples one below the other.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TradiocarbonForm : public QWidget {
  Q_OBJECT
public:
  explicit TradiocarbonForm(QWidget* owner);
  ~TradiocarbonForm() override;

  // Anything but two columns leaves the window hidden.
  void execute();
  // The whole calculation from the options as they stand: grid and plot.
  void recompute();
  void intcal20RadioChange();
  // The edit's value; 0 when empty or a lone "-"; 2147483647 (after its message) when no number.
  double get_deltaR();
  double get_sigma_deltaR();

  TmyarrayP arr;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  QRadioButton *intcal20Radio, *marinecal20Radio;
  QRadioButton *bp1950Radio, *bp2kRadio, *bceRadio;
  QRadioButton *percentileRadio, *levelsetRadio;
  QLineEdit *deltaREdit, *sigma_deltaREdit;
  QPushButton* computeButton;
  QLabel* refText;
  Tresultgrid* TMSFMXGrid1;
  Tgraphbox* PaintBox1;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
