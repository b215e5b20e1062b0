// Multivariate > Calibration > "Modern Analog Technique": the environmental value of each downcore
// sample as the mean of the values of its most similar modern samples (its analogues), chosen by
// number, by a dissimilarity threshold and optionally by a jump in dissimilarity, equally or
// inversely weighted; the same with each modern sample left out in turn for cross-validation. Two
// further tabs show the histogram of the dissimilarities among the modern samples and a
// semivariogram of the environmental variable against dissimilarity, with a fitted model. The
// dissimilarities and the reconstructions run as a background task that can be stopped.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "analyses/calibration/calibshared.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// The dissimilarities of one measure on a copy of the selection, which a window and its runs share
// and never change: the taxon proportions [sample][taxon] and observed values they come from, the
// modern pairs and the downcore samples against the modern ones, the dissimilarities of the pairs of
// modern samples that have one in ascending order, and the default threshold, their tenth
// percentile.
struct Tmatdistances {
  Tcalibcopy data;
  int measure = 0;
  TarrayDD modernarr, palarr;
  TarrayD env;
  TarrayDD moddist, crossdist;
  TarrayD moddist_vec;
  int ndist = 0;
  double threshold = 0;
};
// Computes d from data with the measure of that position in the window's list; onstep is told the
// share done (0..1) now and then.
void matdistances(Tmatdistances& d, const Tcalibcopy& data, int measure,
                  const std::function<void(double done)>& onstep = {});

// How the analogues of a target are chosen and weighted: weighting 0 equal, 1 inverse dissimilarity,
// 2 inverse rank; at most nretain within dist_threshold, ended by a jump of jump_threshold percent
// with jumpmethod.
struct Tmatoptions {
  int weighting = 0;
  bool jumpmethod = false;
  int nretain = 5;
  double dist_threshold = 0, jump_threshold = 0;
};
// The estimate of each target p = 1..Mpal (row p of dist) from the Mmod modern samples (the
// columns), whose values are modenv; with leaveout the closest candidate, the target itself, is not
// used. ontarget, when given, is told before each target.
void matrecon(const Tmatoptions& o, const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod,
              int Mpal, bool leaveout, const std::function<void(int p)>& ontarget = {});

class TmatForm : public QWidget {
  Q_OBJECT
public:
  explicit TmatForm(QWidget* owner);
  ~TmatForm() override;

  void execute();
  // Reads the options and starts a run of every result from the dissimilarities of input, which it
  // computes first when they are not yet of input and the measure chosen; a box that cannot be read
  // ends it with the results as they were. The run replaces one that goes.
  void compute();
  void plot();

  void calcbins();
  double semimodel(double x, int model) const;
  // The basis of the least-squares fit of nugget and scale: 1 and the shape of the model chosen in
  // "Model:" at the current range.
  void func(double x, TarrayD& p) const;
  void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, TarrayDD& u, TarrayDD& v,
              TarrayD& w, double& chisq, double& r2, double& F);
  void semiplot();
  void plotdistances();

  void corrComboChange();
  void optimButtonClick();
  void nuggetEditChange();
  void rangeEditChange();
  void scaleEditChange();
  void binsEditChange();
  void copyButtonClick();

  // The copy of the selection the next run reads.
  Tcalibcopy input;
  // The dissimilarities of the measure last computed: those the next run uses when they are of
  // input.
  std::shared_ptr<const Tmatdistances> distances;
  // The results shown, the copy they come from and its observed values.
  Tcalibcopy shown;
  TarrayD env;
  int nretain = 5;
  double dist_threshold = 0, jump_threshold = 0;
  TarrayD modreconenv, palreconenv;

  int pairsN = 0;
  TarrayD dvec, svec;  // dissimilarity and semivariance of each pair of modern samples
  int numbins = 10;
  TarrayD bindvec, binsvec;  // mean dissimilarity and semivariance of each bin
  double maxxsemi = 0;
  int semivarmodel = 0;
  double nugget = 0, range = 0, scale = 0;

  QTabWidget* TabControl1;
  Tcalibplot plotview;
  QComboBox *weightCombo, *corrCombo;
  QLineEdit *distEdit, *NanaEdit, *jumpEdit;
  QCheckBox* jumpCheck;
  QPushButton* computeButton;
  QLabel *r2Label, *rmsepLabel;
  Tgraphbox *PaintBox2, *PaintBox3;
  QComboBox* modelCombo;
  QLineEdit *nuggetEdit, *rangeEdit, *scaleEdit, *binsEdit;
  QPushButton* optimButton;
  QLabel* r2matLabel;
  QRadioButton *semiRadio, *countRadio;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QWidget* Layout1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;  // of the run, in the bottom panel
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

private:
  // What a run computes: new dissimilarities (with newdistances), the default threshold written to
  // its box (with defaultthreshold; else options' threshold) and the results (with results).
  struct Trequest {
    bool newdistances = false, defaultthreshold = false, results = false;
    Tmatoptions options;
  };
  void start(const Trequest& request);
  // The boxes of compute, all but the threshold without threshold; false, with the message, when
  // one cannot be read.
  bool readoptions(Tmatoptions& o, bool threshold);
  Trequest running_;  // of the run started last
  // The results of a run just handed over: the semivariogram's defaults, RMSEP, the graphs and the
  // tables.
  void showresults();
  // The semivariogram drawn again after a change of its options, a fault ending only the drawing.
  void redrawsemi();
  bool started2_ = false, started3_ = false;
  // Whether "Dist. thresh.:" holds a value the user typed; else the runs use the default threshold
  // unrounded.
  bool thresholdtyped_ = false;
};

}  // namespace lumo
