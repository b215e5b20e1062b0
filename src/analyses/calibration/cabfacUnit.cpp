/*
 * Fits a transfer function from taxon abundances to an environmental variable and shows it in a
 * window. Rows are scaled to unit length, the eigenvectors of their cross-product are
 * varimax-rotated, and the variable is regressed on a second-degree polynomial of the factor
 * loadings. The window's execute, compute and reconstruct build a request for start, which works
 * in a background task on a private copy and puts the results into the window at the hand-over.
 * Eigenvectors are kept in base_, so a new factor count repeats just the rotation and fit, and a
 * new cross-validation neither.
 */
#include "analyses/calibration/cabfacUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "analyses/calibration/cabfacfile.h"
#include "analyses/calibration/calibshared.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/question3.h"

namespace lumo {

namespace {

// Eigenvalues below this floor are not kept as factors.
constexpr double eigenfloor = 0.0001;
constexpr int maxfactors = 10;

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

}  // namespace

// Divides each row by its Euclidean length: (3, 4) becomes (0.6, 0.8). A row of zeros would be
// divided by 0 and turn to NaN, which is why execute refuses such rows beforehand.
void cabfacscalerows(TarrayDD& a, int M, int N) {
  for (int i = 1; i <= M; ++i) {
    double s = 0;
    for (int j = 1; j <= N; ++j)
      s += a[i][j] * a[i][j];
    const double r = std::sqrt(s);
    for (int j = 1; j <= N; ++j)
      a[i][j] /= r;
  }
}

// Eigenanalysis of the N x N cross-product of the scaled rows, not centred on the taxon means.
// Needs m.M, m.N and m.abund set, and leaves lambda, Fpca, eigtotal and eigensretain for
// cabfacrotate and the summary.
void cabfaceigen(Tcabfacmodel& m, bool quiet, const std::function<void(int rows)>& onrows) {
  const int N = m.N;
  TarrayDD S(N + 1, N + 1);
  // Told every so many rows that a row of N^2 / 2 products takes about a million products between.
  const int every = std::max(1, 2000000 / std::max(1, N * N));
  for (int i = 1; i <= m.M; ++i) {
    // With 50 taxa every is 2000000 / 2500 = 800 rows; from 1415 taxa on it is 1, so onrows hears
    // of each row. A run can be ended by a throw from here.
    if (onrows && i % every == 0) onrows(i);
    const double* a = m.abund[i];
    for (int p = 1; p <= N; ++p)
      for (int q = p; q <= N; ++q)
        S[p][q] += a[p] * a[q];
  }
  // The sums above filled the half with q >= p; the other half is mirrored from it.
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q < p; ++q)
      S[p][q] = S[q][p];
  m.Fpca = TarrayDD(N + 1, N + 1);
  std::int32_t iter = 0;
  eigensymmetric(S, N, m.lambda, m.Fpca, iter, quiet);
  sorteigen(m.lambda, m.Fpca, N);
  // As the rows have unit length, the diagonal of S adds up to the number of rows, and so does
  // this total apart from rounding: with 20 rows an eigenvalue of 18 is 90% of it.
  m.eigtotal = 0;
  for (int j = 1; j <= N; ++j)
    m.eigtotal += m.lambda[j];
  // Counts from the largest down and stops at the first value under the floor, so it relies on the
  // sorting above. Eigenvalues 5, 0.3 and 0.00005 retain 2. The limit of N comes first in the test
  // and keeps the index inside lambda.
  m.eigensretain = 0;
  while (m.eigensretain < std::min(N, maxfactors) && m.lambda[m.eigensretain + 1] >= eigenfloor)
    ++m.eigensretain;
}

// Rotates the first k eigenvectors, where k must not exceed N. Reads abund and Fpca, which stay as
// they are, so the same eigenanalysis can be rotated again with another k; writes factorsn, USS
// (taxa by factors) and F (samples by factors).
void cabfacrotate(Tcabfacmodel& m, int k) {
  const int M = m.M, N = m.N;
  m.factorsn = k;
  // The rotation is found on the samples' loadings and carried to the taxa's coefficients, so that
  // new samples get rotated loadings from their taxa alone.
  TarrayDD L(M + 1, k + 1);
  for (int i = 1; i <= M; ++i)
    for (int c = 1; c <= k; ++c) {
      double s = 0;
      for (int j = 1; j <= N; ++j)
        s += m.abund[i][j] * m.Fpca[j][c];
      L[i][c] = s;
    }
  TarrayDD T;
  TarrayD h;
  varimaxrotate(k, M, L, T, h);
  m.USS = TarrayDD(N + 1, k + 1);
  for (int j = 1; j <= N; ++j)
    for (int c = 1; c <= k; ++c) {
      double s = 0;
      for (int d = 1; d <= k; ++d)
        s += m.Fpca[j][d] * T[d][c];
      m.USS[j][c] = s;
    }
  // The loadings are computed anew from USS, the same path a left-out sample takes in
  // cabfacfoldfit, so fitted and predicted samples are on one footing.
  m.F = TarrayDD(M + 1, k + 1);
  for (int i = 1; i <= M; ++i)
    for (int c = 1; c <= k; ++c) {
      double s = 0;
      for (int j = 1; j <= N; ++j)
        s += m.abund[i][j] * m.USS[j][c];
      m.F[i][c] = s;
    }
}

// k squares, k (k - 1) / 2 products of pairs, k linear terms and the constant: 6 for k = 2, 15 for
// k = 4. The sum k * k + 3 * k is even for any k, so the halving is exact.
int cabfaccoefficients(int k) { return (k * k + 3 * k) / 2 + 1; }

// Writes t[1] up to t[cabfaccoefficients(k) - 1], the constant being left to the caller. For k = 2
// the order is f1 f1, f2 f2, f1 f2, f1, f2. cabfacfit and cabfacpredict both build their terms
// here, which keeps each coefficient with its own term.
void cabfacterms(const double* f, int k, double* t) {
  int n = 0;
  for (int c = 1; c <= k; ++c)
    t[++n] = f[c] * f[c];
  for (int c = 1; c < k; ++c)
    for (int d = c + 1; d <= k; ++d)
      t[++n] = f[c] * f[d];
  for (int c = 1; c <= k; ++c)
    t[++n] = f[c];
}

// b must come from a fit with the same k, since the positions of the coefficients depend on it.
double cabfacpredict(const TarrayD& b, const double* f, int k) {
  const int c = cabfaccoefficients(k);
  TarrayD t(c);
  cabfacterms(f, k, t.data());
  // b[1] is the constant, so the term t[j] belongs to b[j + 1].
  double y = b[1];
  for (int j = 1; j < c; ++j)
    y += b[j + 1] * t[j];
  return y;
}

// Least squares of env on the polynomial terms of the loadings. Needs a rotated model. Returns
// false with m.b empty and fitted full of missing values when there are fewer samples than
// coefficients; the window reads an empty b as having no transfer function.
bool cabfacfit(Tcabfacmodel& m, const TarrayD& env, TarrayD& fitted, bool quiet) {
  const int M = m.M, k = m.factorsn, c = cabfaccoefficients(k);
  m.b = TarrayD();
  fitted = TarrayD(M + 1, missingvalue);
  // Four factors need at least 15 samples: with fewer, X'X is singular.
  if (M < c) return false;
  TarrayDD X(M + 1, c + 1);
  for (int i = 1; i <= M; ++i) {
    X[i][1] = 1;
    // Shifted by one, so that the terms 1..c - 1 land in columns 2..c, behind the constant's
    // column.
    cabfacterms(m.F[i], k, X[i] + 1);
  }
  TarrayDD XtX(c + 1, c + 1);
  for (int p = 1; p <= c; ++p)
    for (int q = p; q <= c; ++q) {
      double s = 0;
      for (int i = 1; i <= M; ++i)
        s += X[i][p] * X[i][q];
      XtX[p][q] = XtX[q][p] = s;
    }
  // The one right-hand side is all zeros because no solution is wanted: Gauss is called for the
  // inverse it leaves in XtX, which the product below uses.
  TarrayDD zero(c + 1, 2);
  std::int32_t err = 0;
  Gauss(XtX, c, zero, 1, err, quiet);
  // b = (X'X)^-1 X' env, summed in the order of the samples.
  TarrayD Xty(c + 1);
  for (int q = 1; q <= c; ++q)
    for (int i = 1; i <= M; ++i)
      Xty[q] += X[i][q] * env[i];
  m.b = TarrayD(c + 1);
  for (int p = 1; p <= c; ++p) {
    double s = 0;
    for (int q = 1; q <= c; ++q)
      s += XtX[p][q] * Xty[q];
    m.b[p] = s;
  }
  for (int i = 1; i <= M; ++i)
    fitted[i] = cabfacpredict(m.b, m.F[i], k);
  return true;
}

// Fold f holds the places bound[f] up to but not including bound[f + 1]. Seven samples in 3 folds
// give the bounds 1, 3, 5, 8, so folds of 2, 2 and 3. With fewer samples than folds some are
// empty: 3 samples in 5 folds give 1, 1, 2, 2, 3, 4.
TarrayI cabfacfoldbounds(int n, int K) {
  TarrayI bound(K + 2);
  for (int f = 1; f <= K; ++f)
    bound[f] = static_cast<std::int32_t>(std::trunc((f - 1) * (static_cast<double>(n) / K) + 1));
  bound[K + 1] = n + 1;
  return bound;
}

TarrayI cabfacpermutation(int n) {
  TarrayI perm(n + 1);
  for (int i = 1; i <= n; ++i)
    perm[i] = i;
  for (int r = n; r >= 3; --r) {
    const int j = static_cast<int>(uniformrandom() * r) + 1;
    std::swap(perm[j], perm[r]);
  }
  return perm;
}

// Builds a model from the listed rows of raw, where column 1 is the environmental variable and the
// taxa start at column 2. The row numbers in train count from 1, though the vector itself starts
// at 0. The model's row i is then the i-th listed sample, not row i of raw.
void cabfactraining(const TarrayDD& raw, int N, const std::vector<int>& train, Tcabfacmodel& m, TarrayD& y) {
  const int n = static_cast<int>(train.size());
  m.M = n;
  m.N = N;
  m.abund = TarrayDD(n + 1, N + 1);
  y = TarrayD(n + 1);
  for (int i = 1; i <= n; ++i) {
    const double* row = raw[train[static_cast<std::size_t>(i - 1)]];
    y[i] = row[1];
    for (int j = 1; j <= N; ++j)
      m.abund[i][j] = row[j + 1];
  }
  cabfacscalerows(m.abund, n, N);
}

// Refits the whole chain, eigenanalysis included, on the training samples and predicts the test
// samples from it, so that no test sample has a part in its own prediction.
void cabfacfoldfit(const TarrayDD& raw, int N, int k, const std::vector<int>& train,
                   const std::vector<int>& test, TarrayD& recon,
                   const std::function<void(int rows)>& onrows) {
  // Set first, so that an early return below leaves these samples marked as not predicted.
  for (int s : test)
    recon[s] = missingvalue;
  const int n = static_cast<int>(train.size());
  if (n < cabfaccoefficients(k)) return;
  Tcabfacmodel m;
  TarrayD y;
  cabfactraining(raw, N, train, m, y);
  cabfaceigen(m, false, onrows);
  // The training samples alone may retain fewer factors than the full data did; the fold is then
  // given up rather than fitted with another k.
  if (m.eigensretain < k) return;
  cabfacrotate(m, k);
  TarrayD fitted;
  if (!cabfacfit(m, y, fitted, false)) return;
  TarrayD row(N + 1), g(k + 1);
  for (int s : test) {
    double ss = 0;
    for (int j = 1; j <= N; ++j) {
      row[j] = raw[s][j + 1];
      ss += row[j] * row[j];
    }
    // The test sample is scaled to unit length like the training rows; USS would otherwise give
    // loadings on another scale than the fit was made on.
    const double r = std::sqrt(ss);
    for (int c = 1; c <= k; ++c) {
      double v = 0;
      for (int j = 1; j <= N; ++j)
        v += row[j] / r * m.USS[j][c];
      g[c] = v;
    }
    recon[s] = cabfacpredict(m.b, g.data(), k);
  }
}

// Returns one prediction per sample, with the missing value where the fold could not be fitted.
// raw must hold the environmental variable in column 1. Each sample is in the test set of exactly
// one fold.
TarrayD cabfaccrossvalidate(const TarrayDD& raw, int M, int N, int k, int choice,
                            const Tstepfunction& onstep) {
  const int n = M;
  // Choice 1 leaves one out, so there are as many folds as samples; any choice but 1, 2 or 3 means
  // 2 folds.
  const int K = choice == 1 ? n : choice == 2 ? 10 : choice == 3 ? 5 : 2;
  // Drawn once, ahead of the folds, so that they divide up one and the same order.
  const TarrayI perm = cabfacpermutation(n);
  const TarrayI bound = cabfacfoldbounds(n, K);
  TarrayD recon(n + 1, missingvalue);
  // Each fold writes only the values of its own test samples, so the folds are independent.
  const double total = static_cast<double>(K) * n;
  std::atomic<std::int64_t> summed{0};
  // Folds may run at the same time: recon is written at separate places, and the progress goes
  // through the atomic sum. onstep must therefore bear calls from several threads.
  parallelfor(K, [&](std::int64_t piece) {
    const int f = static_cast<int>(piece) + 1;
    std::vector<int> train, test;
    if (choice == 1) {
      test.push_back(f);
      for (int i = 1; i <= n; ++i)
        if (i != f) train.push_back(i);
    } else {
      // Indexed by sample number, hence one longer than n.
      std::vector<bool> intest(static_cast<std::size_t>(n) + 1, false);
      for (int r = bound[f]; r < bound[f + 1]; ++r) {
        test.push_back(perm[r]);
        intest[static_cast<std::size_t>(perm[r])] = true;
      }
      for (int r = 1; r <= n; ++r)
        if (!intest[static_cast<std::size_t>(perm[r])]) train.push_back(perm[r]);
    }
    if (onstep) onstep(static_cast<double>(summed.load()), total);
    // An empty fold still counts its n rows, or the progress would end short of the total.
    if (test.empty()) {
      summed += n;
      return;
    }
    int told = 0;
    cabfacfoldfit(raw, N, k, train, test, recon, [&](int rows) {
      if (!onstep) return;
      // rows counts from the start of the fold, so just the rows since the last report are added:
      // reports at 200 and 400 add 200 twice.
      onstep(static_cast<double>(summed += rows - told), total);
      told = rows;
    });
    // Tops the fold up to n however many rows were reported, even when it was given up early; K
    // folds thus add up to total.
    summed += n - told;
  });
  return recon;
}

namespace {

QCheckBox* check(const char* name, const char* caption) { return namedcheckbox(name, caption); }

QComboBox* combo(const char* name) { return withname(new QComboBox, name); }

QWidget* captioned(const QString& caption, QWidget* control) {
  return optioncolumn({new QLabel(caption), control});
}

}  // namespace

// Builds the tabs, the bottom panel and the task, and connects the signals last, so that filling
// the controls here starts no run. The order of the tabs matters to enablerecon, which addresses
// two of them by position.
TcabfacForm::TcabfacForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("cabfacForm"), QStringLiteral("CABFAC factor analysis"), 597, 409);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* summarytab = new QWidget;
  auto* sl = new QHBoxLayout(summarytab);
  summaryGrid = withname(new Tresultgrid(summarytab), "summaryGrid");
  sl->addWidget(summaryGrid, 1);
  factorsSpin = withname(new QSpinBox, "factorsSpin");
  // A provisional range: the hand-over of a new selection replaces it by the number of factors
  // retained.
  factorsSpin->setRange(2, 25);
  saveButton = withname(new QPushButton(QStringLiteral("Save transfer function")), "saveButton");
  auto* side = optioncolumn({new QLabel(QStringLiteral("Varimax factors:")), factorsSpin, saveButton});
  sl->addWidget(side, 0, Qt::AlignTop);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pc1Combo = combo("pc1Combo");
  pc2Combo = combo("pc2Combo");
  ellipseCheck = check("ellipseCheck", "95% ellipses");
  convexCheck = check("convexCheck", "Convex hulls");
  mstCheck = check("mstCheck", "Min. spanning tree");
  labelsCheck = check("labelsCheck", "Row labels");
  grouplabelsCheck = check("grouplabelsCheck", "Group labels");
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
      {captioned(QStringLiteral("X axis:"), pc1Combo), captioned(QStringLiteral("Y axis:"), pc2Combo),
       ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck},
      graphsetButton1);
  graphsetButton1->setObjectName(QStringLiteral("graphsetButton1"));
  factorsGrid = addgridtab(TabControl1, QStringLiteral("factorsGrid"), QStringLiteral("Factors"));
  compoCombo = combo("compoCombo");
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Score plot"),
                          {captioned(QStringLiteral("Component"), compoCombo)}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  scoresGrid = addgridtab(TabControl1, QStringLiteral("scoresGrid"), QStringLiteral("Scores"));
  crossvalCombo = combo("crossvalCombo");
  // The position in this list is the choice that start and cabfaccrossvalidate take: 0 is no
  // cross-validation, 4 is 2-fold.
  crossvalCombo->addItems({"None", "Leave one out", "10-fold", "5-fold", "2-fold"});
  crossvalCombo->setCurrentIndex(0);
  reconellipseCheck = check("reconellipseCheck", "95% ellipses");
  reconvexCheck = check("reconvexCheck", "Convex hulls");
  reconlabelsCheck = check("reconlabelsCheck", "Row labels");
  recongroupCheck = check("recongroupCheck", "Group labels");
  PaintBox3 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Reconstruction plot"),
                  {captioned(QStringLiteral("Cross validation:"), crossvalCombo), reconellipseCheck,
                   reconvexCheck, reconlabelsCheck, recongroupCheck,
                   resultrow(QStringLiteral("R2:"), QStringLiteral("r2Label"), r2Label),
                   resultrow(QStringLiteral("RMSE:"), QStringLiteral("rmsepLabel"), rmsepLabel)},
                  graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  reconGrid = addgridtab(TabControl1, QStringLiteral("reconGrid"), QStringLiteral("Reconstruction"));
  // The size the three bitmaps start at.
  for (Tgraphbox* b : {PaintBox1, PaintBox2, PaintBox3})
    b->setMinimumSize(437, 343);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("cabfac.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grcontextP g1 = PaintBox1->graph();
  g1->axes = true;
  g1->centerAx = true;
  g1->frame = false;
  grcontextP g2 = PaintBox2->graph();
  g2->axes = true;
  g2->centerAx = true;
  g2->ylabeltext = QStringLiteral("Score");

  connect(factorsSpin, &QSpinBox::valueChanged, this, &TcabfacForm::factorsSpinChange);
  connect(saveButton, &QPushButton::clicked, this, &TcabfacForm::saveButtonClick);
  // A redraw that fails ends with the guard's message, never out of the event loop.
  auto redraw = [this](void (TcabfacForm::*plot)()) {
    return [this, plot] {
      if (computed) runguarded([this, plot] { (this->*plot)(); }, {}, fpcheck::off);
    };
  };
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, redraw(&TcabfacForm::columnsplot1));
  connect(compoCombo, &QComboBox::currentIndexChanged, this, redraw(&TcabfacForm::columnsplot2));
  // Every redraw of the reconstruction plot cross-validates anew.
  connect(crossvalCombo, &QComboBox::currentIndexChanged, this, &TcabfacForm::reconstruct);
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, redraw(&TcabfacForm::columnsplot1));
  for (QCheckBox* c : {reconellipseCheck, reconvexCheck, reconlabelsCheck, recongroupCheck})
    connect(c, &QCheckBox::toggled, this, &TcabfacForm::reconstruct);
}

// The task goes before the members its hand-over writes to, whatever order they are declared in.
TcabfacForm::~TcabfacForm() { task_.reset(); }

void TcabfacForm::enablerecon(bool on) {
  // An environmental variable is not enough for saving: with too few samples for the fit, b is
  // empty.
  saveButton->setEnabled(on && !model.b.empty());
  // 5 and 6 are the Reconstruction plot and Reconstruction tabs, counted from 0 in the order the
  // constructor adds them.
  TabControl1->setTabEnabled(5, on);
  TabControl1->setTabEnabled(6, on);
}

// Takes the selection, asks whether column 1 is environmental, checks the data and hands it to
// open. A refused or cancelled selection is given back through freearray; an accepted one is
// passed on and not freed here.
void TcabfacForm::execute() {
  TmyarrayP copy;
  if (!mainForm()->getarray(copy, false)) return;
  const platform::answer3 a = platform::askyesnocancel(
      QStringLiteral("Does first column contain environmental data?"), platform::answer3::no);
  auto refuse = [&](const QString& text) {
    if (!text.isEmpty()) platform::showerror(text);
    mainForm()->freearray(copy);
  };
  if (a == platform::answer3::cancel) return refuse({});
  const bool withenv = a == platform::answer3::yes;
  // With an environmental column the taxa start at column 2: 6 columns hold 5 taxa.
  const int rows = copy->numrows, first = withenv ? 2 : 1, taxa = copy->numcolumns - first + 1;
  if (rows < 2 || taxa < 2) return refuse(QStringLiteral("At least 2 rows and 2 columns required"));
  const TarrayDD& raw = copy->arr;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= copy->numcolumns; ++j)
      if (ismissing(raw[i][j])) return refuse(QStringLiteral("Missing values not supported"));
  for (int i = 1; i <= rows; ++i) {
    double s = 0;
    // Absolute values, so that a row such as 1 and -1 is not taken for empty. The environmental
    // column is left out, as it takes no part in the scaling.
    for (int j = first; j <= copy->numcolumns; ++j)
      s += std::abs(raw[i][j]);
    if (s == 0)
      return refuse(QStringLiteral("Row ") + copy->rownames.value(i - 1) +
                    QStringLiteral(" has sum zero - please remove"));
  }

  open(std::move(copy), withenv);
  show();
}

// Packs the selection into a request for a complete run: eigenanalysis, rotation, fit and the
// chosen cross-validation.
void TcabfacForm::open(std::shared_ptr<const Tmyarray> selection, bool withenv) {
  // The window's results stay those of the previous selection until the run's hand-over.
  const TarrayDD& raw = selection->arr;
  const int rows = selection->numrows;
  auto input = std::make_shared<Tbase>();
  input->hasenv = withenv;
  input->env = TarrayD(rows + 1);
  if (withenv)
    for (int i = 1; i <= rows; ++i)
      input->env[i] = raw[i][1];
  input->model.M = rows;
  input->model.N = selection->numcolumns - (withenv ? 1 : 0);
  input->arr = std::move(selection);
  Trequest r;
  r.input = std::move(input);
  r.refit = true;
  r.choice = crossvalCombo->currentIndex();
  start(r);
}

// Runs what the request asks for. With input the eigenanalysis is done anew, with refit the
// rotation and fit, and the cross-validation goes by choice. The first function is the background
// work and touches only run; the second is the hand-over, where the window's members change.
void TcabfacForm::start(const Trequest& request) {
  struct Trun {
    Trequest request;
    std::shared_ptr<const Tbase> base;
    Tcabfacmodel model;  // from the rotation on
    TarrayD fitted, recon;
    bool fitted_ok = false, rotated = true;
  };
  auto run = std::make_shared<Trun>();
  run->request = request;
  // A share of the window's base: the run keeps it alive even when base_ is replaced meanwhile.
  run->base = request.input ? nullptr : base_;
  if (!request.input && !base_) return;
  // Without a refit the cross-validation still needs the factor count and the knowledge that a fit
  // exists, so both come from the present results.
  if (!request.refit) {
    run->model = model;
    run->fitted = Yhatct;
    run->fitted_ok = !model.b.empty();
  }
  // Remembered so that compute and reconstruct, when called during a run, can add their change to
  // it instead of losing its new selection or refit.
  running_ = request;
  std::initializer_list<QWidget*> disabled = {factorsSpin};
  task_->start(
      request.input ? disabled : std::initializer_list<QWidget*>{},
      [run](Ttaskcontrol& control) {
        const Trequest& r = run->request;
        const Tbase* in = r.input ? r.input.get() : run->base.get();
        const int M = in->model.M, N = in->model.N;
        // The share of each part in rows of N x N products: the cross-product, the rotation and the
        // fit about as long, and each fold of a cross-validation about as long as the cross-product.
        const int K = r.choice == 1 ? M : r.choice == 2 ? 10 : r.choice == 3 ? 5 : r.choice == 4 ? 2 : 0;
        // Example: a new selection of 50 rows with 10-fold cross-validation has 50 + 50 + 500 =
        // 600 steps.
        const double eigen = r.input ? M : 0, fit = r.refit ? M : 0, folds = static_cast<double>(K) * M;
        const double total = eigen + fit + folds;
        control.step(0, total);
        if (r.input) {
          // A copy, since the same input may be run again from running_ and must stay without
          // results.
          auto base = std::make_shared<Tbase>(*r.input);
          Tcabfacmodel& m = base->model;
          const TarrayDD& raw = base->arr->arr;
          const int first = base->hasenv ? 2 : 1;
          m.abund = TarrayDD(M + 1, N + 1);
          for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= N; ++j)
              m.abund[i][j] = raw[i][j + first - 1];
          cabfacscalerows(m.abund, M, N);
          control.guarded([&] { cabfaceigen(m, false, [&](int rows) { control.step(rows, total); }); });
          run->base = base;
        }
        const Tbase& base = *run->base;
        if (r.refit) {
          run->model = base.model;
          Tcabfacmodel& m = run->model;
          // At least 1, so that a rotation is possible even when no eigenvalue reaches the floor.
          const int retained = std::max(1, m.eigensretain);
          // Without a requested count, up to 4 factors are taken. A request above what is retained
          // is cut on the next line: 6 asked with 4 retained gives 4, which cabfacrotate stores in
          // factorsn.
          m.factorsn = r.k > 0 ? r.k : std::min(4, retained);
          const int k = std::min(m.factorsn, retained);
          control.step(eigen, total);
          // guarded returns a text that is empty when the step went through.
          run->rotated = control.guarded([&] { cabfacrotate(m, k); }).isEmpty();
          if (run->rotated && base.hasenv)
            control.guarded([&] { run->fitted_ok = cabfacfit(m, base.env, run->fitted, false); });
        }
        control.step(eigen + fit, total);
        // recon stays empty here, and columnsplot3 then draws nothing.
        if (!run->rotated || !base.hasenv || !run->fitted_ok) return;
        if (r.choice <= 0) {
          run->recon = run->fitted;
          return;
        }
        control.guarded([&] {
          // The fold progress starts at 0 and is shifted behind the parts already done. If the
          // cross-validation is broken off by a throw, this assignment does not happen and recon
          // stays empty.
          run->recon =
              cabfaccrossvalidate(base.arr->arr, M, N, run->model.factorsn, r.choice,
                                  [&](double done, double) { control.step(eigen + fit + done, total); });
        });
      },
      [this, run](bool completed) {
        // A rotation that failed has shown its fault and leaves the results as they were.
        if (!completed || !run->rotated) return;
        const Trequest& r = run->request;
        if (r.input) {
          base_ = run->base;
          arr = base_->arr;
          hasenv = base_->hasenv;
          env = base_->env;
          M = base_->model.M;
          N = base_->model.N;
          const int retained = std::max(1, base_->model.eigensretain);
          // Setting the range and value would otherwise call factorsSpinChange and start another
          // run.
          const QSignalBlocker block(factorsSpin);
          // The range runs from 2 to the retained number, for instance 2 to 3 when 3 are retained;
          // a single retained factor leaves 1 as the one choice.
          factorsSpin->setMinimum(retained == 1 ? 1 : 2);
          factorsSpin->setMaximum(retained);
          factorsSpin->setValue(run->model.factorsn);
        }
        // Without a refit the model and fit shown are still valid, so just the reconstruction plot
        // is redrawn below.
        if (r.refit) {
          model = std::move(run->model);
          Yhatct = std::move(run->fitted);
        }
        recon = std::move(run->recon);
        if (r.refit)
          showfit(run->fitted_ok);
        else
          runguarded([this] { columnsplot3(); }, {}, fpcheck::off);
      });
}

// Answers a change of the cross-validation or of the plot's options. During a run it starts from
// the running request, so a pending selection or factor count is kept.
void TcabfacForm::reconstruct() {
  if (!computed && !task_->running()) return;
  Trequest r = task_->running() ? running_ : Trequest{};
  r.choice = crossvalCombo->currentIndex();
  // Without a cross-validation the plot shows the fit at once.
  if (!task_->running() && r.choice <= 0) {
    recon = Yhatct;
    runguarded([this] { columnsplot3(); }, {}, fpcheck::off);
    return;
  }
  start(r);
}

// Shows a new model on all tabs; fitted tells whether a transfer function exists. The steps build
// on each other: A and the factor lists must be ready before the plots and score grid that read
// them.
void TcabfacForm::showfit(bool fitted) {
  runguarded(
      [this, fitted] {
        const int k = model.factorsn;
        Tresultgrid& s = *summaryGrid;
        s.beginupdate();
        s.clearcells();
        s.setsize(3, model.eigensretain + 1);
        s.setfixedrows(1);
        s.Cells(0, 0) = QStringLiteral("PC");
        s.Cells(1, 0) = QStringLiteral("Eigenvalue");
        s.Cells(2, 0) = QStringLiteral("% variance");
        for (int r = 1; r <= model.eigensretain; ++r) {
          s.Cells(0, r) = QString::number(r);
          s.Cells(1, r) = num(model.lambda[r], 5);
          s.Cells(2, r) = QString::fromStdString(
              formatfixed(100 * model.lambda[r] / model.eigtotal, 2, decimalseparator()));
        }
        s.endupdate();
        for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
          // Refilling a list changes its index, which would redraw from A before it is computed.
          const QSignalBlocker block(c);
          c->clear();
          // When no eigenvalue reaches the floor the lists stay empty, and the two factor plots
          // return on that.
          for (int f = 1; f <= k && model.lambda[f] >= eigenfloor; ++f)
            c->addItem(QStringLiteral("Fac ") + QString::number(f));
          // The Y axis starts at the second factor where there is one, so the scatter plot opens
          // with factor 1 against 2.
          c->setCurrentIndex(c == pc2Combo && c->count() > 1 ? 1 : 0);
        }
        A = TarrayDD(N + 1, k + 1);
        // Makes the scores independent of the number of taxa: a factor spread evenly over 25 taxa
        // has coefficients of 0.2 and scores of 0.2 * 5 = 1.
        const double rootN = std::sqrt(static_cast<double>(N));
        for (int j = 1; j <= N; ++j)
          for (int c = 1; c <= k; ++c)
            A[j][c] = model.USS[j][c] * rootN;
        if (hasenv && !fitted)
          platform::showerror(QStringLiteral("Too few samples for this number of factors"));
        // From here on the controls react; set ahead of the plots so that it holds even if one of
        // them fails.
        computed = true;
        columnsplot1();
        columnsplot2();
        fillfactors();
        fillscores();
        enablerecon(hasenv);
        reconGrid->clearcells();
        reconGrid->setsize(4, 0);
        if (fitted) {
          columnsplot3();
          fillenv();
        } else {
          // Removes the points an earlier fit may have left; the grid was emptied above.
          cleargraph(PaintBox3->graph());
          PaintBox3->replot();
        }
      },
      {}, fpcheck::off);
}

void TcabfacForm::fillfactors() {
  const int k = model.factorsn;
  Tresultgrid& g = *factorsGrid;
  g.beginupdate();
  g.clearcells();
  g.setsize(k + 1, M + 1);
  g.setfixedrows(1);
  for (int c = 1; c <= k; ++c)
    g.Cells(c, 0) = QStringLiteral("Factor ") + QString::number(c);
  for (int i = 1; i <= M; ++i) {
    g.Cells(0, i) = arr->rownames.value(i - 1);
    for (int c = 1; c <= k; ++c)
      g.Cells(c, i) = num(model.F[i][c], 5);
  }
  g.endupdate();
}

void TcabfacForm::fillscores() {
  const int k = model.factorsn, first = hasenv ? 1 : 0;
  Tresultgrid& g = *scoresGrid;
  g.beginupdate();
  g.clearcells();
  g.setsize(k + 1, N + 1);
  g.setfixedrows(1);
  for (int c = 1; c <= k; ++c)
    g.Cells(c, 0) = QStringLiteral("Factor ") + QString::number(c);
  for (int j = 1; j <= N; ++j) {
    // colnames counts from 0 and includes the environmental column: with one, taxon 1 is colnames
    // 1.
    g.Cells(0, j) = arr->colnames.value(j - 1 + first);
    for (int c = 1; c <= k; ++c)
      g.Cells(c, j) = num(A[j][c], 5);
  }
  g.endupdate();
}

// Lists the fit itself, Yhatct, not the cross-validated recon; a cross-validation changes the plot
// and its statistics but not this table. A positive residual means the reconstruction is too high.
void TcabfacForm::fillenv() {
  Tresultgrid& g = *reconGrid;
  g.beginupdate();
  g.clearcells();
  g.setsize(4, M + 1);
  g.setfixedrows(1);
  g.Cells(1, 0) = arr->colnames.value(0);
  g.Cells(2, 0) = QStringLiteral("Reconstructed");
  g.Cells(3, 0) = QStringLiteral("Residual");
  for (int i = 1; i <= M; ++i) {
    g.Cells(0, i) = arr->rownames.value(i - 1);
    g.Cells(1, i) = num(env[i], 5);
    g.Cells(2, i) = num(Yhatct[i], 5);
    g.Cells(3, i) = num(Yhatct[i] - env[i], 5);
  }
  g.endupdate();
}

// Plots the samples by their rotated loadings on two factors. List positions count from 0 and
// factors from 1, hence the + 1.
void TcabfacForm::columnsplot1() {
  if (!arr || pc1Combo->count() == 0) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  const int a = pc1Combo->currentIndex() + 1, c = pc2Combo->currentIndex() + 1;
  grc->xlabeltext = QStringLiteral("Factor ") + QString::number(a);
  grc->ylabeltext = QStringLiteral("Factor ") + QString::number(c);
  TarrayD x(M + 1), y(M + 1);
  for (int i = 1; i <= M; ++i) {
    x[i] = model.F[i][a];
    y[i] = model.F[i][c];
  }
  addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
  addlabels(grc, x, y, blue, arr->rownames, labelsCheck->isChecked(), false);
  if (convexCheck->isChecked())
    addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
  if (mstCheck->isChecked()) addspanningtree(grc, x, y, M, TarrayDD(), false, false);
  if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TcabfacForm::columnsplot2() {
  if (!arr || compoCombo->count() == 0) return;
  grcontextP grc = PaintBox2->graph();
  cleargraph(grc);
  setscale(grc);
  const int c = compoCombo->currentIndex() + 1, first = hasenv ? 1 : 0;
  TarrayD values(N + 1);
  for (int j = 1; j <= N; ++j)
    values[j] = A[j][c];
  grc->xlabels = true;
  if (!grc->xlabelstringlist) grc->xlabelstringlist = std::make_unique<QStringList>();
  grc->xlabelstringlist->clear();
  for (int j = 1; j <= N; ++j)
    grc->xlabelstringlist->append(arr->colnames.value(j - 1 + first));
  grc->M = N;
  addbarseries(grc, values, 1, 1, 1, TarrayCol(N + 1, 0xFFD2B48C), false);
  autoscale(grc, true, true);
  // Replaces the x range autoscale chose by one that leaves a place free at both ends: 12 taxa
  // give 0 to 13. setscale has to follow for the new range to count.
  grc->xscalestart = 0;
  grc->xscaleend = N + 1;
  setscale(grc);
  PaintBox2->replot();
}

// Plots recon against the measured values and works out R2 and RMSE. recon is the fit or the
// cross-validated predictions, whichever the caller put there.
void TcabfacForm::columnsplot3() {
  if (!arr || !hasenv || model.b.empty()) return;
  // Also catches the empty recon of a run whose cross-validation did not finish.
  if (recon.length() <= M) return;
  grcontextP grc = PaintBox3->graph();
  if (!started3_) {
    grc->axes = true;
    grc->xlabeltext = arr->colnames.value(0);
    grc->ylabeltext = QStringLiteral("Reconstructed");
    started3_ = true;
  }
  cleargraph(grc);
  setscale(grc);
  // Samples whose fold could not be fitted are left out of the statistics and the plot.
  int n = 0;
  TarrayD x(M + 1), y(M + 1);
  QStringList symbols, names;
  TarrayCol colors(M + 1);
  TarrayI groups(M + 1);
  // Keeps the predicted samples close together in 1..n, with their symbols, names, colours and
  // groups moved along, since sample numbers no longer match the places.
  for (int i = 1; i <= M; ++i)
    if (!ismissing(recon[i])) {
      ++n;
      x[n] = env[i];
      y[n] = recon[i];
      symbols << arr->rowsymbols.value(i - 1);
      names << arr->rownames.value(i - 1);
      colors[n] = i < arr->rowcolors.length() ? arr->rowcolors[i] : Talphacolor{};
      groups[n] = i < arr->group1nums.length() ? arr->group1nums[i] : 0;
    }
  // Cut to the places filled, so that stdev and the plot helpers do not take in unused zeros.
  x.setlength(n + 1);
  y.setlength(n + 1);
  colors.setlength(n + 1);
  groups.setlength(n + 1);
  // Folds too small to fit predict nothing: with fewer than two predictions there is nothing to judge.
  if (n < 2) {
    r2Label->clear();
    rmsepLabel->clear();
    PaintBox3->replot();
    return;
  }
  const double sx = stdev(x);
  if (sx == 0) {
    platform::showerror(QStringLiteral("Zero variance on X"));
    return;
  }
  const double sy = stdev(y);
  if (sy == 0) {
    platform::showerror(QStringLiteral("Zero variance on Y"));
    return;
  }
  // Rounding can carry a perfect correlation slightly past 1, hence the clamp. R2 is this
  // correlation squared and does not see a bias: measured 1, 2, 3 against 2, 4, 6 gives R2 = 1 but
  // an RMSE of sqrt(14 / 3), about 2.16.
  const double r = std::clamp(covariance(x, y, n) / (sx * sy), -1.0, 1.0);
  r2Label->setText(num(r * r, 5));
  double ss = 0, lo = missingvalue, hi = -missingvalue;
  for (int i = 1; i <= n; ++i) {
    ss += (y[i] - x[i]) * (y[i] - x[i]);
    lo = std::min(lo, x[i]);
    hi = std::max(hi, x[i]);
  }
  rmsepLabel->setText(num(std::sqrt(ss / n), 4));
  // The line of equality: a point above it is reconstructed too high.
  addline(grc, lo, lo, hi, hi, 1, red, Tstrokedash::solid, -1);
  addpoints(grc, x, y, 1, symbols, names, colors, false);
  addlabels(grc, x, y, blue, names, reconlabelsCheck->isChecked(), false);
  if (reconvexCheck->isChecked()) addgrouphulls(grc, x, y, groups, arr->numgroups1, colors, false);
  if (reconellipseCheck->isChecked()) addgroupellipses(grc, x, y, groups, colors, false);
  if (recongroupCheck->isChecked()) addgrouplabels(grc, x, y, groups, arr->group1names, false);
  autoscale(grc, true, true);
  PaintBox3->replot();
}

void TcabfacForm::factorsSpinChange() { compute(); }

// Refits with the chosen number of factors. The eigenanalysis is reused unless the running request
// brings a new selection, which is then kept.
void TcabfacForm::compute() {
  if (!computed && !task_->running()) return;
  Trequest r = task_->running() ? running_ : Trequest{};
  r.refit = true;
  r.k = factorsSpin->value();
  r.choice = crossvalCombo->currentIndex();
  start(r);
}

void TcabfacForm::saveButtonClick() {
  if (!arr || !hasenv || model.b.empty()) return;
  const QString path = platform::getsavefilename(QStringLiteral("Save transfer function"), QString());
  // An empty path means that no file was chosen.
  if (path.isEmpty()) return;
  savetextfile(path, cabfacfiletext(model));
}

void TcabfacForm::copyButtonClick() {
  // One entry per tab, in the order the constructor adds them.
  copybytab(TabControl1, {summaryGrid, PaintBox1, factorsGrid, PaintBox2, scoresGrid, PaintBox3, reconGrid});
}

}  // namespace lumo
