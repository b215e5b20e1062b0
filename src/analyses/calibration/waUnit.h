// Multivariate > Calibration > "Weighted average (WA)": taxon optima and tolerances as abundance-
// weighted means and standard deviations of the environmental variable over the modern samples,
// estimates as abundance-weighted means of the optima (optionally down-weighting wide tolerances),
// deshrunk to the mean and spread of the observed values, with leave-one-out cross-validation. The
// fits run as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <memory>

#include "analyses/calibration/calibshared.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;

namespace lumo {

// The results of one weighted-averaging fit.
struct Twafit {
  TarrayD x;     // observed values of the modern samples [1..nmod]
  TarrayD xhat;  // their estimates by the model fitted to all of them
  TarrayD uhat;  // taxon optima [1..ntax]; missing for a taxon absent from every training sample
  TarrayD that;  // taxon tolerances
  TarrayD xpal;  // estimates of the downcore samples [1..npal]; missing for a sample without taxa
};

// Fits on the modern rows 1..nmod of a (column 1 the environmental value, columns 2..ntax + 1 the
// taxa). crossval 0 fits on all of them and fills fit, the downcore rows nmod + 1..nmod + npal
// included; crossval i fits without modern row i, leaves fit alone and returns that row's estimate
// (missing when it cannot be made).
double computewa(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, bool tolweighted,
                 Twafit& fit);

class TwaForm : public QWidget {
  Q_OBJECT
public:
  explicit TwaForm(QWidget* owner);
  ~TwaForm() override;

  void execute();
  // Starts the fits from input, replacing a run that goes; their hand-over fills the tables, the
  // labels and the plot.
  void compute();
  void filloptima();
  void plot_x_vs_xhat();
  void tolwCheckChange();
  void copyButtonClick();

  // The copy of the selection the next run fits, and its counts.
  Tcalibcopy input;
  // The results shown and the copy they were fitted from.
  Twafit fit;
  TarrayD crossval;
  Tcalibcopy shown;

  QCheckBox* tolwCheck;
  // The tabs, the plot with its labels, the tables, the bottom panel and its bar.
  Tweightedwindow view;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
