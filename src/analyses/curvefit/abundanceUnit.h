// Model > "Abundance distribution": each selected column is one sample of taxon abundances, fitted by
// the geometric series, the log series, the broken stick (abundance by rank) or the truncated
// log-normal (taxa per octave), shown with the data in a graph, with the parameters and a chi-square
// test of fit, and as a table of observed and model values.
#pragma once

#include <QWidget>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TabundanceForm : public QWidget {
  Q_OBJECT
public:
  explicit TabundanceForm(QWidget* owner);
  ~TabundanceForm() override;

  // Takes the selection; a column with fewer than two positive values leaves the window hidden.
  void execute();
  // Graph, labels and table of every sample under the current options, from the kept copy.
  void columnsplot();
  void modelComboChange();
  void logCheckChange();

  void geometric(int indx);
  void logseries(int indx);
  void brokenstick(int indx);
  void lognormal(int indx);

  // From this many ranks a sample's model segments, and its dots when several samples are drawn,
  // are added as one set each.
  static constexpr int setranks = 20000;

  TcolumnsP columns;
  // The sample in hand: ranks, positive values in descending order, their log10, and the value
  // number (1..nall) in its column each came from.
  TarrayD vec1, vec2, vec2log;
  TarrayI vecrow;
  TarrayCol colrs;  // 0-based, one per sample, with several columns

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox *modelCombo, *sampleCombo;
  QCheckBox* logCheck;
  QLabel *Label5, *Label6, *Label7, *Label8;
  QPushButton* graphsetButton;
  Tresultgrid* abundGrid;
  Tbottompanel* bottomPanel;

private:
  int samplecount() const { return static_cast<int>(columns ? columns->columnlist.size() : 0); }
  bool drawn(int indx) const;
  bool reported(int indx) const;
  Talphacolor colour(int indx) const;
  // Curve, points, table and test of a rank model with expected abundances E[1..S]; a, b the
  // geometric series' log-linear fit when geometric.
  void rankoutput(int indx, const TarrayD& E, int knstrn, int expdigits, bool geometric, double a = 0,
                  double b = 0);
  // The chi-square test of the classes with an expected value of at least 2 into Label7 and Label8.
  void reporttest(const TarrayD& observed, const TarrayD& expected, int n, int knstrn, int expdigits);
  // The three table columns of one sample, kept as numbers: the table makes its texts as they come
  // into view or are copied (10^5 taxa x 100 samples are 3 x 10^7 cells).
  struct Tsampletable {
    bool filled = false;  // a model that failed leaves its sample's columns empty
    QString headers[3];
    int classes = 0;         // rows 1 .. classes hold the sample's classes, numbered from 1
    TarrayD observed, model;  // one-based; model empty where the model has no values
  };
  void maketablesource();
  std::vector<Tsampletable> tables_;  // one per sample, in selection order
  int tablerows_ = 0;
  int drawnsize_ = 0;  // largest S among the drawn samples
};

}  // namespace lumo
