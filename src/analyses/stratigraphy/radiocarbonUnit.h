// Stratigraphy > "Radiocarbon calibration": radiocarbon ages with their 1-sigma errors turned into
// calendar ages against the atmospheric or the marine curve (with a local reservoir offset): the
// mode, median and a 95 % range of every sample as a table, and the probability curves of all
// samples one below the other.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "numlib/parallelfor.h"
#include "numlib/radiocarbon.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QProgressBar;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;
struct grcontext;

class TradiocarbonForm : public QWidget {
  Q_OBJECT
public:
  explicit TradiocarbonForm(QWidget* owner);
  ~TradiocarbonForm() override;

  // Anything but two columns leaves the window hidden.
  void execute();
  // The whole calculation from the options as they stand, on a pool thread; the grid and the plot
  // at the hand-over. A run started while one goes on replaces it.
  void recompute();
  // Every row's calibration (rows 1..n of ages and sigmas; none where either is the missing value),
  // on any thread; step gets the rows done and may end the run by throwing.
  static std::vector<std::optional<radiocarbon::Tcalibration>> calibrateall(
      const Tcurve& curve, const TarrayD& ages, const TarrayD& sigmas, double R, double sR,
      radiocarbon::Tcalformat format, const Tstepfunction& step);
  void intcal20RadioChange();
  // The edit's value; 0 when empty or a lone "-"; 2147483647 (after its message) when no number.
  double get_deltaR();
  double get_sigma_deltaR();

  // Runs on the pool thread before each calibration; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TmyarrayP arr;
  bool processing = false;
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
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void showcalibrations(std::vector<std::optional<radiocarbon::Tcalibration>>& all, bool marine,
                        radiocarbon::Tcalformat format, bool levelset, const TarrayD& ages,
                        const QStringList& rownames, const TarrayCol& rowcolors);

  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
