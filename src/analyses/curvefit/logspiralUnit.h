// Model > "Logarithmic spiral": a logarithmic or Archimedean spiral fitted about a centre that the
// window finds itself to points given in order along it, with the points, the centre and the
// spiral in a graph and the parameters in a report.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Treportview;

class TlogspiralForm : public QWidget {
  Q_OBJECT
public:
  explicit TlogspiralForm(QWidget* owner);
  ~TlogspiralForm() override;

  void execute();
  // The fit of the kept points with the spiral type checked.
  void compute();
  void columnsplot();
  void setlabels();

  void logRadioButtonChange(bool checked);
  void archimedesRadioButtonChange(bool checked);
  void labelsCheckChange();
  void extraCheckChange();

  TmyarrayP arr;
  bool computed = false;
  int N = 0;
  TarrayD vecx, vecy;
  TarrayI rows;  // the block row of each complete point
  int spirtype = 1;
  double afit = 0, bfit = 0, xfit = 0, yfit = 0, rms = 0, th_min = 0, th_max = 0;

  QTabWidget* TabControl1;
  QGroupBox* GroupBox1;
  QRadioButton *logRadioButton, *archimedesRadioButton;
  QCheckBox *labelsCheck, *extraCheck;
  QLabel* wLabel;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Treportview* stat_HTMLText;
  Tbottompanel* bottomPanel;

private:
  void typechange(bool checked);
};

}  // namespace lumo
