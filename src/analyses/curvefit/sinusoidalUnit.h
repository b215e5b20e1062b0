// Model > "Sum-of-sinusoids": an offset plus one to eight sinusoidal partials of given or searched
// periods fitted to the pairs of two selected columns, with amplitudes, phases and fit statistics
// beside the graph of data and curve (or the spectrum of the partials), and a table of residuals.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "numlib/sinusoidfit.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// One computation of the window: its pairs and options, then the periods searched and the fit.
struct Tsinusoidrun {
  TarrayD x, y;  // the pairs, x as given
  int n = 0;
  double minx = 0, maxx = 0;
  Tsinusoidphase phase = Tsinusoidphase::free;
  int K = 1;
  bool searching = false;
  Tperiods pers{};  // the periods fitted: those given, or found when searching
  TarrayD a;
  // y is fitted in units of 2^yexponent, near its largest value: a and the curve are in y's units,
  // stats.chisq in the fit's (times 2^(2 yexponent) in y's, which a double may not hold).
  int yexponent = 0;
  Tsinusoidstats stats;
  bool fitted = false;
  bool svdfailed = false;  // some decomposition of the search or the fit did not converge
  int err = 0;             // 1 when the fit, or the search of the last partial, had a failed decomposition
};

class TsinusoidalForm : public QWidget {
  Q_OBJECT
public:
  explicit TsinusoidalForm(QWidget* owner);
  ~TsinusoidalForm() override;

  void execute();
  // Fits the kept pairs with the options of the moment (searching the periods first when "Fit
  // periods" is checked) on a pool thread; the labels, graph and table change at the hand-over,
  // only when the fit succeeded. A computation started while one runs replaces it. False when the
  // options were refused and nothing started.
  bool compute();
  // The search (partials 1..K in turn, each with the ones before it) and the fit of run, on any
  // thread; step gets the search's fits done of all and may end the run by throwing.
  static void fitrun(Tsinusoidrun& run, const Tstepfunction& step);
  void enablepartials();
  void fillgrid();
  void columnsplot(bool autorescale);

  bool processing = false;
  TcolumnsP columns;
  Tcolumn *col1 = nullptr, *col2 = nullptr;
  int n = 0;
  TarrayD vec1, vec2;
  double minx = 0, maxx = 0;
  int numharms = 1;
  Tperiods pers{};
  TarrayD a;
  std::int32_t err = 0;
  // Runs on the pool thread before each computation; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  QTabWidget* TabControl1;
  QComboBox *plotCombo, *phaseCombo, *nCombo;
  QCheckBox* periodCheck;
  QPushButton *Button1, *graphsetButton;
  QLabel* numberLabel[maxpartials + 1];  // element 0 unused, as for the rows below
  QLabel* ampLabel[maxpartials + 1];     // a1Label .. a8Label
  QLabel* phaseLabel[maxpartials + 1];   // p1Label .. p8Label
  QLineEdit* Edit[maxpartials + 1];      // Edit1 .. Edit8
  QLabel *constLabel, *chi2Label, *akaikeLabel, *r2Label, *pLabel;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  Tsinusoidphase phase() const;
  void handover(const Tsinusoidrun& run);

  // The model of the last successful computation, which the graph and the table show.
  struct Tshownmodel {
    bool valid = false;
    Tsinusoidphase phase = Tsinusoidphase::free;
    int K = 0;
    Tperiods pers{};
    TarrayD a;
  } shown_;
  Tsinusoidstats stats_;
  int yexponent_ = 0;
  bool opening_ = false;     // the computation under way is the first of a selection
  bool wasvisible_ = false;  // the window was shown before that selection was taken
  std::unique_ptr<Tpooltask> task_;
};

}  // namespace lumo
