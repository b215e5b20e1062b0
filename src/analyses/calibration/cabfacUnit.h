// Multivariate > Ordination > "Factor analysis (CABFAC)": Q-mode factor analysis of samples by taxa.
// Each sample is scaled to unit length, the taxa cross-product matrix is decomposed, the leading
// factors are rotated by varimax; with an environmental variable in the first column a full
// quadratic of the rotated loadings is fitted as a transfer function, judged by cross-validation and
// saved as a transfer-function file that "Reconstruction from CABFAC" applies to new samples. The
// eigenanalysis, the rotation with its fit and the cross-validation run as a background task that can
// be stopped.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// The model of one set of samples: from the scaled rows to the rotated loadings and the fit.
struct Tcabfacmodel {
  int M = 0, N = 0;
  TarrayDD abund;  // [1..M][1..N] each row scaled to unit length
  TarrayD lambda;  // [1..N] eigenvalues, descending
  TarrayDD Fpca;   // [1..N][1..N] their unit eigenvectors as columns
  double eigtotal = 0;
  int eigensretain = 0;  // leading eigenvalues of at least 0.0001, at most 10
  int factorsn = 0;
  TarrayDD USS;  // [1..N][1..factorsn] rotated score coefficients
  TarrayDD F;    // [1..M][1..factorsn] rotated loadings
  TarrayD b;     // [1..c] intercept and the coefficients of the terms; empty without a fit
};

// Divides each of the rows 1..M of a by the root of its sum of squares over columns 1..N.
void cabfacscalerows(TarrayDD& a, int M, int N);
// The eigenanalysis of the cross-product of m.abund; fills lambda, Fpca, eigtotal, eigensretain.
// onrows, when given, is told now and then how many rows of the cross-product have been summed.
void cabfaceigen(Tcabfacmodel& m, bool quiet, const std::function<void(int rows)>& onrows = {});
// Varimax on the first k unrotated loadings; fills factorsn, USS and F. k must not exceed
// eigensretain.
void cabfacrotate(Tcabfacmodel& m, int k);
// The number of coefficients of the quadratic in k factors: intercept, squares, products, linear.
int cabfaccoefficients(int k);
// The terms of loadings f[1..k] into t[1..c - 1]: squares, products (1,2), (1,3) .. (k-1,k), linear.
void cabfacterms(const double* f, int k, double* t);
// b[1] + the sum of b[t + 1] x term t.
double cabfacpredict(const TarrayD& b, const double* f, int k);
// Least squares of env[1..M] on the quadratic of m.F. False, with b left empty, when there are
// fewer samples than coefficients. fitted[1..M] gets the fitted values.
bool cabfacfit(Tcabfacmodel& m, const TarrayD& env, TarrayD& fitted, bool quiet);

// Fold bounds 1..K + 1: trunc((f - 1) (n / K) + 1), the last n + 1.
TarrayI cabfacfoldbounds(int n, int K);
// The permutation 1..n by exchanges from the shared generator, r = n down to 3.
TarrayI cabfacpermutation(int n);
// The rows train of raw (the environmental value in column 1, the N taxa in columns 2..N + 1) as the
// samples 1.. of m, scaled to unit length, and their values in y.
void cabfactraining(const TarrayDD& raw, int N, const std::vector<int>& train, Tcabfacmodel& m, TarrayD& y);
// The predictions of the test samples from the model fitted to the training samples alone, with k
// factors; raw holds the environmental value in column 1 and the N taxa in columns 2..N + 1. Too
// few training samples, or fewer retained eigenvalues than k, predict the missing value.
void cabfacfoldfit(const TarrayDD& raw, int N, int k, const std::vector<int>& train,
                   const std::vector<int>& test, TarrayD& recon,
                   const std::function<void(int rows)>& onrows = {});
// The reconstructed values by choice: 1 leave one out, 2 10-fold, 3 5-fold, 4 2-fold. The
// permutation is drawn for every choice, then the folds are fitted on all cores. onstep, when given,
// is told the rows of training data summed so far of the total, from any of those threads.
TarrayD cabfaccrossvalidate(const TarrayDD& raw, int M, int N, int k, int choice,
                            const Tstepfunction& onstep = {});

class TcabfacForm : public QWidget {
  Q_OBJECT
public:
  explicit TcabfacForm(QWidget* owner);
  ~TcabfacForm() override;

  void execute();
  // Starts the run of a checked copy of a selection, its first column the environmental variable
  // with withenv, replacing one that goes.
  void open(std::shared_ptr<const Tmyarray> selection, bool withenv);
  // Starts a run of the rotation and fit of the number of factors chosen, replacing one that goes.
  void compute();
  void fillfactors();
  void fillscores();
  void fillenv();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void factorsSpinChange();
  void saveButtonClick();
  void copyButtonClick();

  // The copy of the selection the results shown come from, which the runs share.
  std::shared_ptr<const Tmyarray> arr;
  int M = 0, N = 0;
  bool hasenv = false;
  Tcabfacmodel model;
  TarrayD env, Yhatct;
  TarrayDD A;     // USS times the root of N
  TarrayD recon;  // the values of the reconstruction plot: Yhatct or those of the cross-validation
  bool computed = false;

  QTabWidget* TabControl1;
  Tresultgrid *summaryGrid, *factorsGrid, *scoresGrid, *reconGrid;
  QSpinBox* factorsSpin;
  QPushButton* saveButton;
  Tgraphbox *PaintBox1, *PaintBox2, *PaintBox3;
  QComboBox *pc1Combo, *pc2Combo, *compoCombo, *crossvalCombo;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck;
  QCheckBox *reconellipseCheck, *reconvexCheck, *reconlabelsCheck, *recongroupCheck;
  QLabel *r2Label, *rmsepLabel;
  QPushButton *graphsetButton1, *graphsetButton2, *graphsetButton3;
  QWidget* Layout1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1;  // of the run, in the bottom panel
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets

  // The model of a selection up to its eigenvectors, from which a run goes on.
  struct Tbase {
    std::shared_ptr<const Tmyarray> arr;
    bool hasenv = false;
    TarrayD env;
    Tcabfacmodel model;
  };

private:
  // What a run computes: the eigenanalysis of a new selection (with input), the rotation and fit of
  // k factors (k 0: the default of the eigenvalues; refit false: the window's model as it is) and
  // the values of the cross-validation choice.
  struct Trequest {
    std::shared_ptr<const Tbase> input;
    bool refit = false;
    int k = 0, choice = 0;
  };
  // Starts a run of r, replacing one that goes; a run of new data keeps the factor count disabled.
  void start(const Trequest& r);
  // A run of the cross-validation chosen now, or, when one goes, that run with this choice.
  void reconstruct();
  void enablerecon(bool on);
  // The hand-over's tables, choices and plots of the model of factorsn factors.
  void showfit(bool fitted);
  std::shared_ptr<const Tbase> base_;  // of the results shown
  Trequest running_;                   // of the run started last
  bool started3_ = false;
};

}  // namespace lumo
