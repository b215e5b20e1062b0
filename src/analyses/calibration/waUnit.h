// Multivariate > Calibration > "Weighted average (WA)": taxon optima and tolerances as abundance-
// weighted means and standard deviations of the environmental variable over the modern samples,
// estimates as abundance-weighted means of the optima (optionally down-weighting wide tolerances),
// deshrunk to the mean and spread of the observed values, with leave-one-out cross-validation. The
// fits run as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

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
  // With tolerance weighting, the measured tolerance a taxon of tolerance 0 is weighted as (the
  // narrowest); 0 for the other taxa, and for all without tolerance weighting.
  TarrayD standin;
  TarrayD xpal;  // estimates of the downcore samples [1..npal]; missing for a sample without taxa
};

// Fits on the modern rows 1..nmod of a (column 1 the environmental value, columns 2..ntax + 1 the
// taxa). crossval 0 fits on all of them and fills fit, the downcore rows nmod + 1..nmod + npal
// included; crossval i fits without modern row i, leaves fit alone and returns that row's estimate
// (missing when it cannot be made).
double computewa(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, bool tolweighted,
                 Twafit& fit);

// The sums over the modern rows 1..nmod of a (read as computewa reads it) from which the fit without
// any one of them follows by taking that sample's share out: its optima and tolerances in O(taxa),
// its deshrinking in one pass over the other samples. a must outlive it; once made it is only read,
// so that estimates of several samples may be made at the same time.
class Twaleaveout {
public:
  Twaleaveout(const TarrayDD& a, int nmod, int ntax);
  // The estimate of modern row i by the model fitted without it, as computewa gives it to rounding.
  double estimate(int i, bool tolweighted) const;

private:
  const TarrayDD* a_;
  int nmod_, ntax_;
  double centre_ = 0;  // the mean observed value, from which the sums below take the deviations
  // By taxon: its abundances, times the deviations and times their squares, summed over the samples;
  // the samples where it is met (abundance not 0); and the lowest and highest observed value among
  // them, with the sample of each and the next value of the others.
  TarrayD C_, S_, Q_, lo_, lonext_, hi_, hinext_;
  std::vector<int> met_, loat_, hiat_;
  TarrayD total_;  // by sample, its abundances summed
  int emptyrows_ = 0;
};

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
