// Model > "Sum-of-sinusoids": an offset plus one to eight sinusoidal partials of given or searched
// periods fitted to the pairs of two selected columns, with amplitudes, phases and fit statistics
// beside the graph of data and curve (or the spectrum of the partials), and a table of residuals.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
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
class Tresultgrid;

class TsinusoidalForm : public QWidget {
  Q_OBJECT
public:
  explicit TsinusoidalForm(QWidget* owner);
  ~TsinusoidalForm() override;

  void execute();
  // Fits the kept pairs with the options of the moment (searching the periods first when "Fit
  // periods" is checked); the labels, graph and table change only when the fit succeeds.
  void compute();
  void enablepartials();
  void fillgrid();
  void columnsplot(bool autorescale);
  // Finds the period of partial harm, the partials 1..numharms - 1 other than it at pers.
  void search(int harm);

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
  // The fit of the mapped pairs with the model of the moment into a; false when it failed.
  bool svdfit();
  void svdfailed();
  void mapabscissa();
  void restoreabscissa();
  void letevents();

  // The model of the last successful computation, which the graph and the table show.
  struct Tshownmodel {
    bool valid = false;
    Tsinusoidphase phase = Tsinusoidphase::free;
    int K = 0;
    Tperiods pers{};
    TarrayD a;
  } shown_;
  TarrayD keptx_;             // x while vec1 holds the mapped abscissa
  bool mapped_ = false;
  Tsinusoidstats stats_;
  bool svdreported_ = false;  // "SVD did not converge" already shown in this computation
  Tsinusoidphase fitphase_ = Tsinusoidphase::free;  // the phase of the computation under way
};

}  // namespace lumo
