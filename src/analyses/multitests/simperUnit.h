// Multivariate > Tests > "SIMPER": the average dissimilarity between two groups of rows, or between
// all groups pooled, broken down into the contributions of the single taxa (columns), listed by
// decreasing contribution with their percentages and group means.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

// The summed contributions of each taxon i (contrib[1..n]) to the measure over the pairs of rows
// compared: rows of different groups once each when pooled, else a row of group g with one of h.
// measure is the distCombo entry. Large tables are summed in runs of rows on all cores, each run as
// the one loop sums it and the runs added in their order, the same on any number of cores; step
// hears the rows done (and may end the work by throwing).
struct Tsimperpairs {
  const TarrayDD* x = nullptr;
  const TarrayI* group = nullptr;
  int m = 0, n = 0, measure = 0, g = 0, h = 0;
  bool pooled = false;
};
TarrayD simpercontributions(const Tsimperpairs& p, const std::function<void(double done, double total)>& step = {});

class TsimperForm : public QWidget {
  Q_OBJECT
public:
  explicit TsimperForm(QWidget* owner);
  ~TsimperForm() override;

  void execute();
  void compute();
  // The table and the overall dissimilarity from the summed contributions of a run.
  void showcontributions(TarrayD contrib, double W, bool pooled, int g, int h);
  double meanabund(int i, int group) const;

  TmyarrayP arr;
  int m = 0, n = 0, ngroup = 0;
  int measure = 0;  // the distCombo entry of the computation
  TarrayI groupns;

  QWidget* Layout1;
  QComboBox *groupCombo1, *groupCombo2, *distCombo;
  QCheckBox* poolCheck;
  QPushButton* recomputeButton;
  QLabel* deltaLabel;
  Tresultgrid* simperGrid;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1 = nullptr;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
