// Multivariate > Calibration > "WA-PLS": weighted-averaging partial least squares. Components are
// built by weighted averaging between samples and taxa from the centred environmental values and
// then from the residuals, each made uncorrelated with the earlier ones; the centred values are
// regressed, weighted by the sample totals, on the components, and the coefficients give one value
// per taxon whose abundance-weighted mean is a sample's estimate. Leave-one-out cross-validation.
// The fits run as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "analyses/calibration/calibshared.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QSpinBox;

namespace lumo {

// The results of one WA-PLS fit.
struct Twaplsfit {
  TarrayD x;             // observed values of the modern samples [1..nmod]
  TarrayD xhat;          // their estimates by the model fitted to all of them
  TarrayD uhat;          // taxon coefficients [1..ntax], the weighted mean of the observed values included
  TarrayD xpal;          // estimates of the downcore samples [1..npal]; missing for a sample without taxa
  TarrayDD allu;         // taxon scores of every component [1..components][1..ntax]
  TarrayDD allr;         // sample scores of every component [1..components][1..training samples]
  TarrayD beta;          // intercept and one coefficient per component of the last regression
  double temp_bias = 0;  // the weighted mean of the observed values
  int components = 0;    // components fitted; fewer than asked when a regression could not be solved
};

// Fits ncomp components on the modern rows 1..nmod of a (column 1 the environmental value, columns
// 2..ntax + 1 the taxa). crossval 0 fits on all of them and fills fit, the downcore rows
// nmod + 1..nmod + npal included; crossval i fits without modern row i, leaves fit alone and returns
// that row's estimate, missing when the fit fails. oncomponent, when given, is told before each
// component how many are done: where a caller shows progress or ends the fit by throwing.
double computepls(const TarrayDD& a, int nmod, int npal, int ntax, int crossval, int ncomp, Twaplsfit& fit,
                  const std::function<void(int done)>& oncomponent = {});

// The sample and taxon totals over the modern rows 1..nmod of a (read as computepls reads it), from
// which those of the fit without any one of them follow by taking out its share, and the fit reads
// the other rows where they are, without a copy. a must outlive it; once made it is only read, so
// that estimates of several samples may be made at the same time.
class Twaplsleaveout {
public:
  Twaplsleaveout(const TarrayDD& a, int nmod, int ntax);
  // The estimate of modern row i by the ncomp components fitted without it, as computepls gives it
  // to rounding.
  double estimate(int i, int ncomp, const std::function<void(int done)>& oncomponent = {}) const;

private:
  const TarrayDD* a_;
  int nmod_, ntax_;
  TarrayD R_, C_;          // by sample and by taxon, the abundances summed
  double T_ = 0, eR_ = 0;  // the sample totals summed, and the observed values times them
  int emptyrows_ = 0;
};

class TwaPLSForm : public QWidget {
  Q_OBJECT
public:
  explicit TwaPLSForm(QWidget* owner);
  ~TwaPLSForm() override;

  void execute();
  // Starts the fits from input, replacing a run that goes; their hand-over fills the tables, the
  // labels and the plot.
  void compute();
  void filloptima();
  void plot_x_vs_xhat();
  void ncompSpinChange();
  void copyButtonClick();

  // The copy of the selection the next run fits, and its counts.
  Tcalibcopy input;
  // The results shown and the copy they were fitted from.
  Twaplsfit fit;
  TarrayD crossval;
  Tcalibcopy shown;

  QSpinBox* ncompSpin;
  // The tabs, the plot with its labels, the tables, the bottom panel and its bar.
  Tweightedwindow view;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
