// Multivariate > Calibration > "Modern Analog Technique": the environmental value of each downcore
// sample as the mean of the values of its most similar modern samples (its analogues), chosen by
// number, by a dissimilarity threshold and optionally by a jump in dissimilarity, equally or
// inversely weighted; the same with each modern sample left out in turn for cross-validation. Two
// further tabs show the histogram of the dissimilarities among the modern samples and a
// semivariogram of the environmental variable against dissimilarity, with a fitted model.
#pragma once

#include <QWidget>

#include "analyses/calibration/calibshared.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;

class TmatForm : public QWidget {
  Q_OBJECT
public:
  explicit TmatForm(QWidget* owner);
  ~TmatForm() override;

  void execute();
  // The dissimilarities with the measure chosen, among the modern samples and from each downcore
  // sample to them, and the default threshold.
  void newdistance();
  void compute_threshold();
  // The estimate of each target p = 1..Mpal (row p of dist) from the Mmod modern samples (the
  // columns), whose values are modenv; with leaveout the closest candidate, the target itself, is
  // not used.
  void recon(const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod, int Mpal, bool leaveout);
  // Reads the options and recomputes every result; a box that cannot be read ends it with the
  // results as they were.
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

  TmyarrayP arr;
  int ntax = 0, nmod = 0, npal = 0;
  TarrayDD modernarr, palarr;  // taxon proportions [sample][taxon]
  TarrayD env;                 // observed values of the modern samples
  TarrayDD moddist, crossdist;
  TarrayD moddist_vec;  // the dissimilarities of the pairs of modern samples, ascending
  int ndist = 0;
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

private:
  // The semivariogram drawn again after a change of its options, a fault ending only the drawing.
  void redrawsemi();
  bool started2_ = false, started3_ = false;
};

}  // namespace lumo
