// Model > "Logarithmic spiral": a logarithmic or Archimedean spiral fitted about a centre that the
// window finds itself to points given in order along it, with the points, the centre and the
// spiral in a graph and the parameters in a report.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Treportview;

// The complete points of a selection, in order, as a fit reads them.
struct Tspiralpoints {
  int N = 0;
  TarrayD x, y;
  TarrayI rows;  // the block row of each
};

class TlogspiralForm : public QWidget {
  Q_OBJECT
public:
  explicit TlogspiralForm(QWidget* owner);
  ~TlogspiralForm() override;

  void execute();
  // Starts the fit of the newest points taken with the spiral type checked as a background run,
  // replacing one under way; its hand-over shows the points and the fit.
  void compute();
  void columnsplot();
  void setlabels();

  void logRadioButtonChange(bool checked);
  void archimedesRadioButtonChange(bool checked);
  void labelsCheckChange();
  void extraCheckChange();

  TmyarrayP arr;
  bool computed = false;
  // The points of the fit shown, and the selection they come from.
  int N = 0;
  TarrayD vecx, vecy;
  TarrayI rows;  // the block row of each complete point
  int spirtype = 1;
  double afit = 0, bfit = 0, xfit = 0, yfit = 0, rms = 0, th_min = 0, th_max = 0;
  bool processing = false;
  std::shared_ptr<const Tspiralpoints> shownpoints;  // the points of the fit shown
  // A selection taken whose fit has not ended yet, and its points; the fit shown stays meanwhile.
  TmyarrayP nextarr;
  std::shared_ptr<const Tspiralpoints> nextpoints;

  QTabWidget* TabControl1;
  QGroupBox* GroupBox1;
  QRadioButton *logRadioButton, *archimedesRadioButton;
  QCheckBox *labelsCheck, *extraCheck;
  QLabel* wLabel;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Treportview* stat_HTMLText;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;

private:
  void typechange(bool checked);
  // A refused selection: the run under way and the points waiting for it are dropped.
  void dropnext();
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
