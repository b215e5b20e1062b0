// Model > "Nonlinear fit": one of ten model curves fitted by least squares to the pairs of two
// selected columns, with its parameters, the corrected Akaike criterion, R², the graph of the data
// and the curve, and optionally bootstrap intervals of the parameters and a band about the curve.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/curvefit.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
struct grcontext;

class TnonlinearForm : public QWidget {
  Q_OBJECT
public:
  explicit TnonlinearForm(QWidget* owner);
  ~TnonlinearForm() override;

  void execute();
  // Fits the checked model to the stored pairs and shows the fit; the previous fit stays when the
  // data do not suit the model.
  // A bootstrap running for the last fit is stopped: it would not belong to this one.
  void compute();
  // The bootstrap of the fit shown, on a pool thread; its limits and band at the hand-over.
  void bootstrap();
  void columnsplot();
  // The curve of the fit shown.
  double funcs(int eq, double a, double b, double c, double d, double x) const;
  // The graph title of the fit shown.
  QString equationtitle() const;

  void RadioButtonChange(int index, bool checked);
  void zeroCheckChange();
  void confCheckChange();
  void labelsCheckChange();
  void copyButtonClick();

  // The bootstrap's sizes; a test lowers the attempt limit to reach the exhausted path.
  int bootreplicates = 1999;
  int bootattempts = 9999;
  // Runs on the pool thread before each bootstrap; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  Tcolumn *col1 = nullptr, *col2 = nullptr;
  TarrayD vec1, vec2;
  int N = 0;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  std::int32_t err = 0;
  double a = 0, b = 0, c = 0, d = 0;
  double alo = 0, ahi = 0, blo = 0, bhi = 0, clo = 0, chi = 0, dlo = 0, dhi = 0;
  TarrayD conflo, confhi;
  bool processing = false;
  grcontext* grc = nullptr;

  QGroupBox* GroupBox1;
  QRadioButton* RadioButton[curvemodelcount];  // RadioButton1 .. RadioButton10
  QCheckBox *zeroCheck, *confCheck, *labelsCheck;
  QLabel *Label1, *Label2, *Label3, *Label5, *Label4, *Label6;
  QLabel *aLabel, *bLabel, *cLabel, *dLabel, *aconfLabel, *bconfLabel, *cconfLabel, *dconfLabel;
  QLabel *aicLabel, *R2Label;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  int checkedmodel() const;
  void showbootstrap(Tcurvebootstrap& out, bool ok, int eq, bool zero);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  bool fitted_ = false;              // a fit is shown
  int fiteq_ = 0;                    // its model
  bool fitzero_ = false;             // and whether it was fitted without the constant
  bool banded_ = false;              // conflo and confhi belong to it
};

}  // namespace lumo
