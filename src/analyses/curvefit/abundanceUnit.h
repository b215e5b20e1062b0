// Model > "Abundance distribution": each selected column is one sample of taxon abundances, fitted by
// the geometric series, the log series, the broken stick (abundance by rank) or the truncated
// log-normal (taxa per octave), shown with the data in a graph, with the parameters and a chi-square
// test of fit, and as a table of observed and model values.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TabundanceForm : public QWidget {
  Q_OBJECT
public:
  explicit TabundanceForm(QWidget* owner);
  ~TabundanceForm() override;

  // Takes the selection; a column with fewer than two positive values leaves the window hidden.
  void execute();
  // Fits every sample under the current options, from the kept copy, as a background task that
  // replaces a run still going; graph, labels and table show its results when it ends.
  void columnsplot();
  void modelComboChange();
  void logCheckChange();

  // From this many ranks a sample's model segments, and its dots when several samples are drawn,
  // are added as one set each.
  static constexpr int setranks = 20000;

  std::shared_ptr<const Tcolumns> columns;
  TarrayCol colrs;  // 0-based, one per sample, with several columns

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QComboBox *modelCombo, *sampleCombo;
  QCheckBox* logCheck;
  QLabel *Label5, *Label6, *Label7, *Label8;
  QPushButton* graphsetButton;
  Tresultgrid* abundGrid;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;
  bool processing = false;

private:
  struct Trun;        // one run of the fits: its options and what it gives
  struct Tsamplefit;  // the fit of one sample in a run
  int samplecount() const { return static_cast<int>(columns ? columns->columnlist.size() : 0); }
  Talphacolor colour(int indx) const;
  // What a run gave for one sample: its three table columns, kept as numbers (the table makes its
  // texts as they come into view or are copied: 10^5 taxa x 100 samples are 3 x 10^7 cells), and
  // what the graph draws of it.
  struct Tsampletable {
    bool filled = false;  // a model that failed leaves its sample's columns empty and draws nothing
    QString headers[3];
    int classes = 0;          // rows 1 .. classes hold the sample's classes, numbered from 1
    TarrayD observed, model;  // one-based, as plotted; model empty where the model has no values
    bool drawn = false;       // under the run's sample choice
    bool octaves = false;     // the log-normal: observed are the bars, curve the fitted heights
    TarrayD curve;            // at x = 1, 1.5, .., 16; empty when nothing was fitted
    bool straight = false;    // the geometric series on the log scale: one line a + b r, r = 1..S
    double a = 0, b = 0;
    // With one column: the symbol, name and colour of the row each rank's value stands on.
    QStringList symbols, names;
    TarrayCol colors;
    // A large sample's segments and dots as the sets take them, made with the fit; used up by the
    // first drawing.
    std::vector<double> linex, liney, dotx, doty;
  };
  void adopt(Trun& run);
  // Graph of the samples shown, from their kept results.
  void drawsamples();
  void drawsample(int indx, Tsampletable& t);
  void maketablesource();
  std::vector<Tsampletable> tables_;  // one per sample of the shown run, in selection order
  QStringList shownnames_;            // the sample names of the shown run
  int shownchosen_ = 0;               // and its "Sample" choice
  int shownmodel_ = 0;
  QString xtitle_, ytitle_;           // the axis titles its model routines set, if any
  int tablerows_ = 0;
  int drawnsize_ = 0;  // largest S among the drawn samples
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
