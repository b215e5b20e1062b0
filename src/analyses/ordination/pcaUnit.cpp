/*
 * Runs a principal components analysis on the selected rows and columns and shows it in tables and
 * plots. recompute checks the options on the window's side and copies what is needed into a shared
 * Tpcarun; analyse then works on that object alone inside a task, and showrun moves its results
 * into the window's fields when it has completed. From there the plots and tables derive scores
 * and loadings on demand from arr, V and d, which must therefore come from one and the same run.
 * Rows, columns and components count from 1, and the supplementary variables are the leading
 * columns of the selection.
 */
#include "analyses/ordination/pcaUnit.h"

#include "analyses/ordination/pca3dview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grspanlines.h"
#include "graph/grtext.h"
#include "graph/view3d.h"
#include "numlib/descriptivestats.h"
#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/lapack.h"
#include "numlib/linearsystems.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "numlib/pcacore.h"
#include "numlib/randomgenerators.h"
#include "numlib/svd.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

using platform::showerror;

namespace {

// The values equal the positions of the items in groupsCombo, whose index is taken over as the
// variant.
enum groupvariant { disregard = 0, withingroup = 1, betweengroup = 2 };

Tresultgrid* newgrid(QWidget* parent, const char* name) {
  auto* g = new Tresultgrid(parent);
  g->setObjectName(QLatin1String(name));
  g->setSelectionMode(QAbstractItemView::NoSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

namespace pcaunit {
QCheckBox* newcheck(QWidget* parent, const char* name, const char* caption, QLayout* layout) {
  auto* c = named(new QCheckBox(QLatin1String(caption), parent), name);
  layout->addWidget(c);
  return c;
}

// The singular values d and right vectors V of the n x p block X. Large blocks go to the library's
// blocked SVD (its QR step first for tall blocks), where progress hears the time gone and may end
// the wait by throwing; the values are the same to rounding, and the callers fix the vectors' signs
// by rules of their own. A failure sets err and adds its message to faults.
void singular(const TarrayDD& X, int n, int p, TarrayD& d, TarrayDD& V, std::int32_t& err, QStringList& faults,
              const std::function<void(double, double)>& progress) {
  // err is set on failure but not cleared here on success, so callers hand it in as 0 before they
  // test it.
  if (std::max(n, p) >= lapackorder && lapackallowed()) {
    if (!lapacksingular(X, n, p, d, V, progress)) {
      faults << QStringLiteral("SVD did not converge");
      err = 1;
    }
    return;
  }
  // X is const and may still be needed by the caller, so the decomposition gets a copy to work in.
  TarrayDD a = X;
  svdecompose(a, n, p, d, V, err, false, false);
}
}  // namespace pcaunit

// Mean of the known cells of column j over the rows that rows accepts; count their number.
template <class Rows>
double knownmean(const TarrayDD& a, int M, int j, Rows rows, int& count) {
  double s = 0;
  count = 0;
  for (int i = 1; i <= M; ++i)
    if (rows(i) && a[i][j] != missingvalue) {
      s += a[i][j];
      ++count;
    }
  // Known cells 2 and 4 beside a missing one give mean 3 and count 2. No known cell gives mean 0,
  // which just the count tells from a true zero mean.
  return count > 0 ? s / count : 0;
}

// Missing cells keep their marker, since subtracting the mean from it would turn it into an
// ordinary number that later tests could not recognise.
void centrecolumns(TarrayDD& a, int n, int p) {
  for (int j = 1; j <= p; ++j) {
    int c;
    const double m = knownmean(
        a, n, j, [](int) { return true; }, c);
    for (int i = 1; i <= n; ++i)
      if (a[i][j] != missingvalue) a[i][j] -= m;
  }
}

// Divides each centred column by its standard deviation (divisor count - 1); false at a column
// without spread.
bool standardisecolumns(TarrayDD& a, int n, int p) {
  // The squares are taken of the values as they stand, which is the spread about the mean just
  // because centrecolumns has run before.
  for (int j = 1; j <= p; ++j) {
    double ss = 0;
    int c = 0;
    for (int i = 1; i <= n; ++i)
      if (a[i][j] != missingvalue) {
        ss += a[i][j] * a[i][j];
        ++c;
      }
    const double sd = c > 1 ? std::sqrt(ss / (c - 1)) : 0;
    // Columns before this one have already been divided, so after false the array is half
    // standardised; the callers give it up.
    if (sd == 0) return false;
    for (int i = 1; i <= n; ++i)
      if (a[i][j] != missingvalue) a[i][j] /= sd;
  }
  return true;
}

}  // namespace

// Builds the tabs and leaves them empty until a run. copyButtonClick later finds the open tab by
// the parent of its plot, grid or report, so these widgets are created as direct children of their
// tab page.
TpcaForm::TpcaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("pcaForm"));
  setWindowTitle(QStringLiteral("Principal components analysis"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt then does not count this window among those that keep the application running.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(631, 470);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  auto* contentlayout = new QVBoxLayout(Layout1);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(TabControl1);

  // Summary: the eigenvalue table beside the options.
  auto* summarytab = new QWidget;
  summaryGrid = newgrid(summarytab, "summaryGrid");
  auto* options = named(new QWidget(summarytab), "optionPanel");
  // At least the design width, wider when a caption or a combo's longest item needs it.
  options->setMinimumWidth(170);
  options->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Matrix"), options));
  matrixCombo = named(new QComboBox(options), "matrixCombo");
  matrixCombo->addItems({QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
  ol->addWidget(matrixCombo);
  ol->addWidget(new QLabel(QStringLiteral("Groups"), options));
  groupsCombo = named(new QComboBox(options), "groupsCombo");
  groupsCombo->addItems(
      {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
  ol->addWidget(groupsCombo);
  ol->addWidget(new QLabel(QStringLiteral("Missing values"), options));
  missingCombo = named(new QComboBox(options), "missingCombo");
  missingCombo->addItems({QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation")});
  ol->addWidget(missingCombo);
  ol->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), options));
  bootNumber = named(new QSpinBox(options), "bootNumber");
  bootNumber->setRange(0, 999999);
  ol->addWidget(bootNumber);
  ol->addWidget(new QLabel(QStringLiteral("Suppl. vars:"), options));
  envirNumber = named(new QSpinBox(options), "envirNumber");
  // The box takes any whole number; recompute refuses those that leave no analysed column.
  envirNumber->setRange(-999999, 999999);
  ol->addWidget(envirNumber);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(recomputeButton);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(summaryGrid, 1);
  sl->addWidget(options);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  // Scatter plot options.
  auto* scattertab = new QWidget;
  auto* scl = new QHBoxLayout(scattertab);
  PaintBox1 = named(new Tgraphbox(this, scattertab), "PaintBox1");
  scl->addWidget(PaintBox1, 1);
  auto* scatteropts = new QWidget(scattertab);
  auto* sol = new QVBoxLayout(scatteropts);
  sol->addWidget(new QLabel(QStringLiteral("X axis:"), scatteropts));
  pc1Combo = named(new QComboBox(scatteropts), "pc1Combo");
  sol->addWidget(pc1Combo);
  sol->addWidget(new QLabel(QStringLiteral("Y axis:"), scatteropts));
  pc2Combo = named(new QComboBox(scatteropts), "pc2Combo");
  sol->addWidget(pc2Combo);
  ellipseCheck = pcaunit::newcheck(scatteropts, "ellipseCheck", "95% ellipses", sol);
  convexCheck = pcaunit::newcheck(scatteropts, "convexCheck", "Convex hulls", sol);
  mstCheck = pcaunit::newcheck(scatteropts, "mstCheck", "Min. spanning tree", sol);
  labelsCheck = pcaunit::newcheck(scatteropts, "labelsCheck", "Row labels", sol);
  biplotCheck = pcaunit::newcheck(scatteropts, "biplotCheck", "Biplot", sol);
  scaleCheck = pcaunit::newcheck(scatteropts, "scaleCheck", "Eigenvalue scale", sol);
  grouplabelsCheck = pcaunit::newcheck(scatteropts, "grouplabelsCheck", "Group labels", sol);
  triplotCheck = pcaunit::newcheck(scatteropts, "triplotCheck", "Triplot", sol);
  // Stays off until showrun takes over a run that has supplementary variables to draw.
  triplotCheck->setEnabled(false);
  graphsetButton = PaintBox1->makesettingsbutton(scatteropts);
  sol->addWidget(graphsetButton);
  sol->addStretch();
  scl->addWidget(scatteropts);
  TabControl1->addTab(scattertab, QStringLiteral("Scatter plot"));

  auto* scorestab = new QWidget;
  TMSFMXGrid1 = newgrid(scorestab, "TMSFMXGrid1");
  (new QVBoxLayout(scorestab))->addWidget(TMSFMXGrid1);
  TabControl1->addTab(scorestab, QStringLiteral("Scores"));

  auto* loadplottab = new QWidget;
  auto* lpl = new QHBoxLayout(loadplottab);
  PaintBox2 = named(new Tgraphbox(this, loadplottab), "PaintBox2");
  lpl->addWidget(PaintBox2, 1);
  auto* loadopts = new QWidget(loadplottab);
  auto* lol = new QVBoxLayout(loadopts);
  auto* values = named(new QGroupBox(QStringLiteral("Values"), loadopts), "valuesGroup");
  auto* vl = new QVBoxLayout(values);
  coeffRadio = named(new QRadioButton(QStringLiteral("Coefficients"), values), "coeffRadio");
  corrRadio = named(new QRadioButton(QStringLiteral("Correlations"), values), "corrRadio");
  coeffRadio->setChecked(true);
  vl->addWidget(coeffRadio);
  vl->addWidget(corrRadio);
  lol->addWidget(values);
  lol->addWidget(new QLabel(QStringLiteral("Component"), loadopts));
  compoCombo = named(new QComboBox(loadopts), "compoCombo");
  lol->addWidget(compoCombo);
  graphsetButton2 = named(PaintBox2->makesettingsbutton(loadopts), "graphsetButton2");
  lol->addWidget(graphsetButton2);
  lol->addStretch();
  lpl->addWidget(loadopts);
  TabControl1->addTab(loadplottab, QStringLiteral("Loadings plot"));

  auto* loadtab = new QWidget;
  TMSFMXGrid2 = newgrid(loadtab, "TMSFMXGrid2");
  (new QVBoxLayout(loadtab))->addWidget(TMSFMXGrid2);
  TabControl1->addTab(loadtab, QStringLiteral("Loadings"));

  auto* screetab = new QWidget;
  auto* srl = new QHBoxLayout(screetab);
  PaintBox3 = named(new Tgraphbox(this, screetab), "PaintBox3");
  srl->addWidget(PaintBox3, 1);
  auto* screeopts = new QWidget(screetab);
  auto* srol = new QVBoxLayout(screeopts);
  brstickCheck = pcaunit::newcheck(screeopts, "brstickCheck", "Broken stick", srol);
  brstickCheck->setChecked(true);
  graphsetButton3 = named(PaintBox3->makesettingsbutton(screeopts), "graphsetButton3");
  srol->addWidget(graphsetButton3);
  srol->addStretch();
  srl->addWidget(screeopts);
  TabControl1->addTab(screetab, QStringLiteral("Scree plot"));

  auto* spheretab = new QWidget;
  sphericityHTMLText = named(new Treportview(spheretab), "sphericityHTMLText");
  (new QVBoxLayout(spheretab))->addWidget(sphericityHTMLText);
  TabControl1->addTab(spheretab, QStringLiteral("Sphericity"));
  scatter3d = new Tpca3dview;
  TabControl1->addTab(scatter3d, QStringLiteral("3D scatter"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pca.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(Layout1, 1);
  main->addWidget(bottomPanel);

  grc1 = PaintBox1->graph();
  grc1->axes = true;
  grc1->centerAx = true;
  grc1->frame = false;
  grc2 = PaintBox2->graph();
  grc2->centerAx = true;
  grc3 = PaintBox3->graph();
  grc3->axes = true;
  grc3->xlabeltext = QStringLiteral("Component");
  grc3->ylabeltext = QStringLiteral("Eigenvalue %");
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  // The signals are connected after the presets above, such as the checked broken stick, so that
  // building the window starts no drawing.
  connect(recomputeButton, &QPushButton::clicked, this, &TpcaForm::recomputeButtonClick);
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot1(); });
  for (QCheckBox* c :
       {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck, grouplabelsCheck, triplotCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot1(); });
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(false); });
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
  connect(scaleCheck, &QCheckBox::toggled, this, &TpcaForm::scaleCheckChange);
  // The two radio buttons exclude each other, so the signal of one reports each change of the
  // choice; connecting both would draw twice.
  connect(coeffRadio, &QRadioButton::toggled, this, &TpcaForm::coeffRadioChange);
}

TpcaForm::~TpcaForm() {
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

bool TpcaForm::correlation() const { return matrixCombo->currentIndex() == 1; }

// Fetches the selection, refuses sizes the analysis cannot take, and starts the first run. A
// refusal gives the array back and hides the window.
void TpcaForm::execute() {
  err = 0;
  if (!mainForm()->replacearray(orgarr, false)) return;
  M = orgarr->numrows;
  N = orgarr->numcolumns;
  auto fail = [this](const char* message) {
    if (message) showerror(QLatin1String(message));
    mainForm()->freearray(orgarr);
    hide();
  };
  if (M < 2 || N < 2) return fail("At least 2 rows and 2 columns required");
  if (N > 10000) return fail("PCA handles maximum 10,000 columns");
  // Counted over the whole selection, supplementary columns included, because their number is a
  // setting that may differ from run to run.
  nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (orgarr->arr[i][j] == missingvalue) ++nmiss;
  missingCombo->setEnabled(nmiss > 0);
  groupsCombo->setEnabled(orgarr->numgroups1 > 1);
  // The window shows its run; a failure of the run the command starts leaves nothing worth showing.
  firstrun_ = true;
  show();
  recompute();
}

void TpcaForm::recomputeButtonClick() { recompute(); }

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tpcarun {
  TarrayDD data;  // the selection's cells
  TarrayI groups;
  TarrayDD arr, V, envcorr;
  TarrayD d;
  int numcomp = 0;
  double determinant = 1, KMO = 0;
  TarrayD booteiglo, booteighi;
  TarrayDD bootloadlo, bootloadhi;
  QStringList faults;  // shown in order when the run has ended
  bool complete = false;
};

// Checks everything that can be refused at once, while messages may still be shown and names
// looked up, then hands plain copies to the task. Results already on show stay untouched until the
// new run has completed.
void TpcaForm::recompute() {
  if (!orgarr) return;
  // Holds until showrun clears it at its end, so a run that is refused, fails or is stopped leaves
  // it set.
  stopped_ = true;
  const int e = envirNumber->value();
  // At least two analysed columns must remain: of 6 columns at most 4 may be supplementary.
  if (e < 0 || e > N - 2) {
    showerror(QStringLiteral("Invalid number of supplementary variables"));
    return failedrun();
  }
  const int p = N - e;
  const int groupcount = orgarr->numgroups1;
  // With a single group the choice in the combo is ignored, since neither variant has groups to
  // work with.
  const int variant = groupcount > 1 ? groupsCombo->currentIndex() : disregard;
  const TarrayI& groups = orgarr->group1nums;
  // Neither imputation can fill a column without a single known value, nor a group mean be formed
  // from no values.
  for (int j = 1; j <= p; ++j) {
    // Analysed variable j stands in column j + e of the array, but names count from 0: with e = 2
    // the first analysed variable is column 3 and name 2.
    const QString name = orgarr->colnames.value(j + e - 1);
    int c;
    knownmean(
        orgarr->arr, M, j + e, [](int) { return true; }, c);
    if (c == 0) {
      showerror(QStringLiteral("No values for variable ") + name);
      return failedrun();
    }
    if (variant != disregard)
      for (int g = 1; g <= groupcount; ++g) {
        knownmean(
            orgarr->arr, M, j + e, [&](int i) { return groups[i] == g; }, c);
        if (c == 0) {
          showerror(QStringLiteral("No values for variable ") + name + QStringLiteral(" in group ") +
                    orgarr->group1names.value(g - 1));
          return failedrun();
        }
      }
  }
  // The number asked for is kept beside B, which the next check may set to 0, because the summary
  // table still reserves its bootstrap columns when one was asked for.
  const int asked = bootNumber->value();
  int B = asked;
  if (B > 0 && variant != disregard) {
    showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
    B = 0;
    bootNumber->setValue(0);
  }
  const bool corr = correlation(), iterative = nmiss > 0 && missingCombo->currentIndex() != 0;
  // Copied to locals so that the task's function can capture values and not the window.
  const int m = M, ng = groupcount, missing = nmiss;
  // Shared by the task's function and the completion handler, so the object lives until the last
  // of them is done with it.
  auto run = std::make_shared<Tpcarun>();
  run->data = orgarr->arr;
  run->groups = groups;
  task_->start(
      {},
      [run, m, p, e, ng, variant, corr, iterative, missing, B](Ttaskcontrol& control) {
        control.progress(0);
        analyse(*run, m, p, e, ng, variant, corr, iterative, missing, B, control);
      },
      [this, run, e, B, asked](bool completed) {
        // A stopped run changes no table or plot; those of the run before stay.
        if (!completed) return;
        // Faults are shown even for a complete run, since a supplementary variable without
        // variance adds a message but does not end the analysis.
        for (const QString& fault : run->faults)
          showerror(fault);
        if (!run->complete) return failedrun();
        showrun(*run, e, B, asked != 0);
      });
}

// After an earlier success the other tables and plots keep that run's results, and just the
// sphericity text is replaced.
void TpcaForm::failedrun() {
  err = 1;
  sphericityHTMLText->settext(QStringLiteral("Sphericity tests failed<br>"));
  // A first run that fails leaves nothing worth showing.
  if (!firstrun_) return;
  mainForm()->freearray(orgarr);
  hide();
}

// Goes from the cells to eigenvalues, coefficients, supplementary correlations and bootstrap
// bounds, all left in run. Faults are collected as text because messages belong to the window.
// complete is set on the last line, so each early return marks the run as failed without further
// steps.
void TpcaForm::analyse(Tpcarun& run, int M, int p, int envn, int ng, int variant, bool correlation,
                       bool iterative, int nmiss, int bootn, Ttaskcontrol& control) {
  const TarrayI& groups = run.groups;
  TarrayDD& arr = run.arr;
  // The analysed columns move to 1 to p; the supplementary ones are read later from run.data,
  // where they keep columns 1 to envn.
  arr = TarrayDD(M + 1, p + 1);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= p; ++j)
      arr[i][j] = run.data[i][j + envn];
  TarrayD& d = run.d;
  TarrayDD& V = run.V;
  d = TarrayD(p + 1);
  V = TarrayDD(p + 1, p + 1);
  std::int32_t err = 0;
  if (nmiss > 0) {
    if (!iterative)
      meansubstitute(arr, [&control](std::ptrdiff_t) { control.step(0, 1); });
    else {
      iteratemissing(arr, M, p, correlation, d, V, err);
      if (correlation) err = 0;
    }
  }
  // The share of the progress bar is fixed by stage: 0.1 after imputation, 0.2 after the
  // correlations, 0.3 after the decomposition, 0.4 after the supplementary variables, and the rest
  // for the bootstrap.
  control.step(0.1, 1);
  // Taken after imputation but before centring: each replicate draws from these rows and has to
  // find its own means and deviations.
  TarrayDD arr_bootfrom;
  if (bootn > 0) arr_bootfrom = arr;

  TarrayDD W, G;
  if (variant == withingroup) {
    // Each value becomes its distance from its group's mean: 1 and 3 in one group, 10 and 14 in
    // another, turn into -1, 1, -2 and 2, so the difference between the groups is gone.
    W = arr;
    for (int g = 1; g <= ng; ++g)
      for (int j = 1; j <= p; ++j) {
        int c;
        const double m = knownmean(
            W, M, j, [&](int i) { return groups[i] == g; }, c);
        for (int i = 1; i <= M; ++i)
          if (groups[i] == g && W[i][j] != missingvalue) W[i][j] -= m;
      }
    // The group means leave a column mean of zero but for rounding and for rows outside groups 1
    // to ng; this removes the remainder.
    centrecolumns(W, M, p);
  } else if (variant == betweengroup) {
    // The group means themselves become the rows, so the decomposition sees ng observations.
    // recompute has made sure that no mean is formed from no values.
    G.setlength(ng + 1, p + 1);
    for (int g = 1; g <= ng; ++g)
      for (int j = 1; j <= p; ++j) {
        int c;
        G[g][j] = knownmean(
            arr, M, j, [&](int i) { return groups[i] == g; }, c);
      }
    centrecolumns(G, ng, p);
  }
  // Done for each variant, because scores are the rows of arr projected on V even when V was found
  // from W or G.
  centrecolumns(arr, M, p);
  if (correlation) {
    bool ok = standardisecolumns(arr, M, p);
    // W and G are standardised by their own deviations, so that the matrix decomposed is a true
    // correlation matrix of X.
    if (ok && variant == withingroup) ok = standardisecolumns(W, M, p);
    if (ok && variant == betweengroup) ok = standardisecolumns(G, ng, p);
    if (!ok) {
      run.faults << QStringLiteral("Zero variance in column");
      return;
    }
  }

  const TarrayDD& X = variant == betweengroup ? G : variant == withingroup ? W : arr;
  // The number of rows follows the matrix decomposed, which sets both the divisor n - 1 and the
  // number of components.
  const int n = variant == betweengroup ? ng : M;
  TarrayDD R;
  run.KMO = correlationkmo(X, n, p, correlation, R);
  control.step(0.2, 1);

  pcaunit::singular(X, n, p, d, V, err, run.faults,
                    [&control](double done, double total) { control.step(0.2 + 0.1 * done / total, 1); });
  if (err) return;
  control.step(0.3, 1);
  // A singular value s of the centred matrix gives the variance s * s / (n - 1): 6 with 10 rows
  // gives 36 / 9 = 4.
  for (int k = 1; k <= p; ++k)
    d[k] = d[k] * d[k] / (n - 1);
  sorteigen(d, V, p);
  // Centring takes one dimension from the rows, so 5 rows of 8 variables have at most 4 components
  // with variance.
  const int numcomp = run.numcomp = std::min(p, n - 1);

  double sum = 0;
  for (int k = 1; k <= numcomp; ++k)
    sum += std::fabs(d[k]);
  if (sum == 0) {
    run.faults << QStringLiteral("Total variance is zero");
    return;
  }
  // The product runs over all p eigenvalues. For a covariance matrix each is first divided by the
  // total, which makes the result independent of the unit: 3 and 1 give 0.75 * 0.25 = 0.1875.
  for (int k = 1; k <= p; ++k)
    run.determinant *= correlation ? d[k] : d[k] / sum;

  // The sign of a singular vector is arbitrary, so each column is turned until its coefficients do
  // not sum below zero: (-0.8, 0.6) sums to -0.2 and becomes (0.8, -0.6). This must precede the
  // scores below and the bootstrap, which both refer to V.
  for (int k = 1; k <= p; ++k) {
    double s = 0;
    for (int i = 1; i <= p; ++i)
      s += V[i][k];
    if (s < 0)
      for (int i = 1; i <= p; ++i)
        V[i][k] = -V[i][k];
  }

  if (envn > 0) {
    // Unscaled scores suffice here, since dividing by the root of an eigenvalue would not change a
    // correlation.
    TarrayDD S(M + 1, numcomp + 1);
    for (int i = 1; i <= M; ++i) {
      if (i % 256 == 0) control.step(0.3 + 0.1 * i / M, 1);
      for (int k = 1; k <= numcomp; ++k) {
        double s = 0;
        for (int j = 1; j <= p; ++j)
          if (arr[i][j] != missingvalue) s += arr[i][j] * V[j][k];
        S[i][k] = s;
      }
    }
    run.envcorr.setlength(envn + 1, numcomp + 1);
    for (int u = 1; u <= envn; ++u)
      for (int k = 1; k <= numcomp; ++k) {
        bool zero = false;
        // The supplementary cells come raw from run.data, so they may be missing; correlationof
        // leaves out such rows.
        run.envcorr[u][k] = correlationof(run.data, S, M, u, k, zero);
        if (zero) run.faults << QStringLiteral("Zero variance");
      }
  }
  control.step(0.4, 1);
  // The bootstrap comes last because it needs the final V and numcomp, and its failure fails the
  // whole run.
  if (bootn > 0 && !bootstrap(run, arr_bootfrom, M, p, bootn, correlation, control)) return;
  run.complete = true;
}

// Takes over a completed run. The fields are replaced before anything is drawn, since score,
// loadingvalue and the plots combine arr, V, d, envn and numcomp and would mix two runs otherwise.
void TpcaForm::showrun(Tpcarun& run, int e, int B, bool bootcolumns) {
  err = 0;
  envn = e;
  bootn = B;
  ng = orgarr->numgroups1;
  arr = std::move(run.arr);
  V = std::move(run.V);
  d = std::move(run.d);
  envcorr = std::move(run.envcorr);
  numcomp = run.numcomp;
  // Without a bootstrap the bounds of an earlier run stay in their arrays, so readers must test
  // bootn first.
  if (bootn > 0) {
    booteiglo = std::move(run.booteiglo);
    booteighi = std::move(run.booteighi);
    bootloadlo = std::move(run.bootloadlo);
    bootloadhi = std::move(run.bootloadhi);
  }
  // The tree belongs to the rows analysed.
  treeedges.clear();
  treebuilt = false;
  if (envn > 0)
    triplotCheck->setEnabled(true);
  else {
    triplotCheck->setChecked(false);
    triplotCheck->setEnabled(false);
  }
  {
    // Clearing and refilling changes the current index, and each change would redraw a plot from
    // half-filled lists.
    const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(compoCombo);
    pc1Combo->clear();
    pc2Combo->clear();
    compoCombo->clear();
    // Components with practically no variance are not offered for plotting, though the tables
    // still list them up to numcomp.
    for (int k = 1; k <= numcomp && d[k] >= 1e-30; ++k)
      for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo})
        c->addItem(QStringLiteral("PC ") + QString::number(k));
  }
  double sum = 0;
  for (int k = 1; k <= numcomp; ++k)
    sum += std::fabs(d[k]);

  summaryGrid->beginupdate();
  summaryGrid->clearcells();
  // The bootstrap's columns stand whenever one was asked for, empty when it could not run.
  summaryGrid->setsize(bootcolumns ? 5 : 3, numcomp + 1);
  summaryGrid->setfixedrows(1);
  summaryGrid->Cells(0, 0) = QStringLiteral("PC");
  summaryGrid->Cells(1, 0) = QStringLiteral("Eigenvalue");
  summaryGrid->Cells(2, 0) = QStringLiteral("% variance");
  for (int k = 1; k <= numcomp; ++k) {
    summaryGrid->Cells(0, k) = QString::number(k);
    summaryGrid->Cells(1, k) = formatnumber(d[k], 6);
    summaryGrid->Cells(2, k) = formatnumber(100 * d[k] / sum, 5);
  }
  if (bootn > 0) {
    summaryGrid->Cells(3, 0) = QStringLiteral("Eig 2.5%");
    summaryGrid->Cells(4, 0) = QStringLiteral("Eig 97.5%");
    for (int k = 1; k <= numcomp; ++k) {
      summaryGrid->Cells(3, k) = formatnumber(booteiglo[k], 5);
      summaryGrid->Cells(4, k) = formatnumber(booteighi[k], 5);
    }
  }
  summaryGrid->endupdate();

  if (pc1Combo->count() > 0) {
    pc1Combo->setCurrentIndex(0);
    pc2Combo->setCurrentIndex(pc2Combo->count() > 1 ? 1 : 0);
    compoCombo->setCurrentIndex(0);
  }
  // Drawn explicitly because a refilled combo already stands at its first item, so setting index 0
  // above sends no signal.
  columnsplot1();
  columnsplot2(true);
  columnsplot3();
  fillscoretable();
  sphericitytests(run.determinant, run.KMO);
  // The scene is rebuilt only for sizes it can show; otherwise the tab keeps what it had.
  if (numcomp > 2 && M < 1000 && analysed() < 1000) columnsplot3d();
  // From here on the window has results worth keeping, and a later failure no longer hides it.
  stopped_ = false;
  firstrun_ = false;
}

// A coefficient, or the correlation of analysed variable i with component k.
double TpcaForm::loadingvalue(int i, int k, bool coefficients) const {
  if (coefficients) return V[i][k];
  // arr is complete after imputation, so the mean and variance are formed without a test for
  // missing cells.
  double mean = 0, var = 0;
  for (int r = 1; r <= M; ++r)
    mean += arr[r][i];
  mean /= M;
  for (int r = 1; r <= M; ++r)
    var += (arr[r][i] - mean) * (arr[r][i] - mean);
  var /= M - 1;
  if (var == 0) return 0;
  // The correlation is the coefficient times the root of eigenvalue over variance, with the sign
  // put back afterwards because squaring loses it. A coefficient of -0.6, eigenvalue 4 and
  // variance 2.25 give the root of 0.64, so -0.8.
  const double value = std::sqrt(V[i][k] * V[i][k] * d[k] / var);
  return V[i][k] < 0 ? -value : value;
}

// Projects the centred row i on component k. Scaled, the sum is divided by the root of the
// eigenvalue: 3 with eigenvalue 4 becomes 1.5. An eigenvalue of zero gives 0 and no division.
double TpcaForm::score(int i, int k, bool scaled) const {
  double s = 0;
  for (int j = 1; j <= analysed(); ++j)
    if (arr[i][j] != missingvalue) s += arr[i][j] * V[j][k];
  if (scaled) s *= d[k] > 0 ? 1 / std::sqrt(d[k]) : 0;
  return s;
}

void TpcaForm::fillscoretable() {
  if (!orgarr || numcomp < 1) return;
  const bool scaled = scaleCheck->isChecked();
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  // Up to millions of scores: each is computed as it comes into view or is copied.
  TMSFMXGrid1->setcellsource(numcomp + 1, M + 1, [this, scaled](int c, int r) -> QString {
    if (r == 0) return c == 0 ? QString() : QStringLiteral("PC ") + QString::number(c);
    if (c == 0) return orgarr->rownames.value(r - 1);
    return formatnumber(score(r, c, scaled), 5);
  });
}

void TpcaForm::filloadtable() {
  if (!orgarr || numcomp < 1) return;
  const int p = analysed();
  const bool coefficients = coeffRadio->isChecked();
  TMSFMXGrid2->beginupdate();
  TMSFMXGrid2->clearcells();
  // The N rows below the heading hold the envn supplementary variables first and the analysed ones
  // after them, in sheet order: with N = 6 and envn = 2, analysed variable 1 stands in row 3.
  TMSFMXGrid2->setsize(numcomp + 1, N + 1);
  TMSFMXGrid2->setfixedrows(1);
  TMSFMXGrid2->setfixedcols(1);
  for (int k = 1; k <= numcomp; ++k)
    TMSFMXGrid2->Cells(k, 0) = QStringLiteral("PC ") + QString::number(k);
  for (int r = 1; r <= N; ++r)
    TMSFMXGrid2->Cells(0, r) = orgarr->colnames.value(r - 1);
  for (int u = 1; u <= envn; ++u)
    for (int k = 1; k <= numcomp; ++k) {
      // These are correlations whichever value the radio buttons choose, since a supplementary
      // variable has no coefficients; the background sets them apart.
      TMSFMXGrid2->Cells(k, u) = formatnumber(envcorr[u][k], 5);
      TMSFMXGrid2->setbackground(k, u, antiquewhite);
    }
  for (int i = 1; i <= p; ++i) {
    for (int k = 1; k <= numcomp; ++k) {
      TMSFMXGrid2->Cells(k, envn + i) = formatnumber(loadingvalue(i, k, coefficients), 5);
      TMSFMXGrid2->setbackground(k, envn + i, white);
    }
  }
  TMSFMXGrid2->endupdate();
}

// Adds a message box to correlationof, so it belongs on the window's side; analyse calls
// correlationof itself and collects the fault.
double TpcaForm::corrvec(const TarrayDD& u, const TarrayDD& v, int M, int un, int vn) {
  bool zero = false;
  const double r = correlationof(u, v, M, un, vn, zero);
  if (zero) showerror(QStringLiteral("Zero variance"));
  return r;
}

// Uses the rows in which both cells are known, for the sums and the deviations alike. zero is set
// when either side lacks spread or fewer than two rows remain, and is not cleared otherwise, so
// callers pass it as false.
double TpcaForm::correlationof(const TarrayDD& u, const TarrayDD& v, int M, int un, int vn, bool& zero) {
  double su = 0, sv = 0, suv = 0;
  int c = 0;
  for (int j = 1; j <= M; ++j)
    if (u[j][un] != missingvalue && v[j][vn] != missingvalue) {
      su += u[j][un];
      sv += v[j][vn];
      suv += u[j][un] * v[j][vn];
      ++c;
    }
  double ssu = 0, ssv = 0;
  if (c > 1) {
    const double mu = su / c, mv = sv / c;
    for (int j = 1; j <= M; ++j)
      if (u[j][un] != missingvalue && v[j][vn] != missingvalue) {
        ssu += (u[j][un] - mu) * (u[j][un] - mu);
        ssv += (v[j][vn] - mv) * (v[j][vn] - mv);
      }
  }
  if (ssu == 0 || ssv == 0) {
    zero = true;
    return 0;
  }
  // For 1, 2, 3 against 2, 4, 6 the sums are 6, 12 and 28, so the covariance is (84 - 72) / 6 = 2,
  // and over the deviations 1 and 2 the result is 1. The cast keeps c * (c - 1) from overflowing
  // an int, which it would at 50000 rows.
  const double cov = (c * suv - su * sv) / (static_cast<double>(c) * (c - 1));
  return cov / (std::sqrt(ssu / (c - 1)) * std::sqrt(ssv / (c - 1)));
}

const std::vector<Tspanedge>& TpcaForm::spanningtree() {
  // The tree is built when a plot first wants it and kept across redraws; showrun drops it when
  // the rows change.
  if (treebuilt) return treeedges;
  // The Euclidean distance of the analysed rows as the distance routine gives it, each pair once
  // and none kept.
  const int p = analysed();
  const TarrayDD& a = arr;
  densespanningtree(
      M,
      [&](int i, int j) {
        double s = 0;
        int c = 0;
        for (int k = 1; k <= p; ++k)
          if (a[i][k] != missingvalue && a[j][k] != missingvalue) {
            s += (a[i][k] - a[j][k]) * (a[i][k] - a[j][k]);
            ++c;
          }
        // Missing cells shorten the sum, so it is scaled up to p variables: with p = 4, three
        // shared cells and a sum of 3 the distance is the root of 4 * 3 / 3, which is 2. Rows
        // without a shared cell are infinitely far apart.
        return c == 0 ? std::numeric_limits<double>::infinity() : std::sqrt(double(p) * s / c);
      },
      treeedges);
  treebuilt = true;
  return treeedges;
}


// Fills R with the correlations of the columns of x and returns the sampling adequacy, which is 0
// for a covariance analysis or when the inverse cannot be used. x must have no missing cells, as
// none are looked for.
double TpcaForm::correlationkmo(const TarrayDD& x, int n, int p, bool correlation, TarrayDD& R) {
  R = TarrayDD(p + 1, p + 1);
  std::vector<double> m(p + 1, 0.0);
  for (int j = 1; j <= p; ++j) {
    for (int i = 1; i <= n; ++i)
      m[j] += x[i][j];
    m[j] /= n;
  }
  // The centred columns side by side, so that every sum walks memory in order; each sum still adds
  // its rows in ascending order, and a column's sum of squares is the same whatever its partner.
  std::vector<double> c(static_cast<std::size_t>(n) * p);
  for (int r = 1; r <= n; ++r)
    for (int j = 1; j <= p; ++j)
      c[static_cast<std::size_t>(j - 1) * n + (r - 1)] = x[r][j] - m[j];
  auto column = [&](int j) { return c.data() + static_cast<std::size_t>(j - 1) * n; };
  std::vector<double> ss(p + 1, 0.0);
  // A loop of its own, finished before the pairs start, since each pair reads the sums of both its
  // columns.
  parallelfor(p, [&](std::int64_t q) {
    const double* a = column(static_cast<int>(q) + 1);
    double s = 0;
    for (int r = 0; r < n; ++r)
      s += a[r] * a[r];
    ss[q + 1] = s;
  });
  // Each index writes just its own row up to the diagonal, so the threads share no element; the
  // upper half is mirrored afterwards.
  parallelfor(p, [&](std::int64_t q) {
    const int i = static_cast<int>(q) + 1;
    const double* a = column(i);
    R[i][i] = 1;
    for (int j = 1; j < i; ++j) {
      const double* b = column(j);
      double sxy = 0;
      for (int r = 0; r < n; ++r)
        sxy += a[r] * b[r];
      // The tiny addend makes the correlation with a constant column 0 instead of a division by
      // zero.
      R[i][j] = sxy / (std::sqrt(ss[i] * ss[j]) + 1e-20);
    }
  });
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j < i; ++j)
      R[j][i] = R[i][j];
  if (!correlation) return 0;
  // Gauss works in place and turns the copy into the inverse; the one-column right-hand side is
  // there because the routine asks for one.
  TarrayDD inv = R, dummy(p + 1, 2);
  std::int32_t e = 0;
  Gauss(inv, p, dummy, 1, e, true);
  if (e) return 0;
  double sr = 0, sp = 0;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j)
      if (i != j) {
        const double a = inv[i][i] * inv[j][j];
        if (a <= 0) return 0;
        // The partial correlation of i and j given the other variables, read off the inverse. With
        // two variables correlated 0.5 the inverse holds 1.333 and -0.667, the partial is again
        // 0.5, and the measure is 0.25 / (0.25 + 0.25) = 0.5.
        const double partial = -inv[i][j] / std::sqrt(a);
        sr += R[i][j] * R[i][j];
        sp += partial * partial;
      }
  return sr + sp > 0 ? sr / (sr + sp) : 0;
}

// Writes the report from numbers found during the run, but takes the matrix type from the combo
// and M and numcomp from the window, so it is called after those have been set.
void TpcaForm::sphericitytests(double determinant, double KMO) {
  const bool corr = correlation();
  const int q = numcomp;
  const QString ind = QStringLiteral("<ind x=\"150\">");
  QString t = QStringLiteral("<b>Bartletts\u00B4s sphericity test</b><br><br>");
  if (!corr)
    t += QStringLiteral(
        "Warning: Bartlett\u00B4s test on the var-covar matrix is unconventional, see the Lumo manual<br>");
  t += QStringLiteral("<b>Determinant:</b>") + ind + formatnumber(determinant, 5) + QStringLiteral("<br>");
  // The logarithm below needs a positive determinant; one eigenvalue of zero, as with more
  // variables than rows, is enough to make it zero.
  if (determinant <= 0)
    t += QStringLiteral("<i>Non-positive determinant, could not compute Bartlett\u00B4s test</i><br><br>");
  else {
    double chi2, df;
    if (corr) {
      // With 50 rows, q = 4 and determinant 0.5 the factor is 49 - 13 / 6 = 46.83, which gives
      // chi2 = 32.46 on 4 * 3 / 2 = 6 degrees of freedom.
      chi2 = -((M - 1) - (2.0 * q + 5) / 6) * std::log(determinant);
      df = q * (q - 1) / 2.0;
    } else {
      chi2 = -(M - (2.0 * q + 1 + 2.0 / q) / 6) * std::log(determinant);
      df = (q + 2) * (q - 1) / 2.0;
    }
    // Uncorrelated variables have determinant 1, which rounding may lift slightly above 1 and so
    // make chi2 negative.
    if (chi2 < 0) chi2 = 0;
    // GAMMQ at half the degrees of freedom and half of chi2 is the upper tail of the chi-square
    // distribution.
    const double P = GAMMQ(df / 2, chi2 / 2);
    t += QStringLiteral("<b><i>chi2</i>:</b>") + ind + formatnumber(chi2, 5) + QStringLiteral("<br>");
    t += QStringLiteral("<b><i>df</i>:</b>") + ind + formatnumber(df, 5) + QStringLiteral("<br>");
    t += QStringLiteral("<b><i>p</i> (spherical):</b>") + ind + formatnumber(P, 5) +
         QStringLiteral("<br><br>");
  }
  t += QStringLiteral("<b>Kaiser-Meyer-Olkin measure</b><br><br>");
  if (corr) {
    // Each limit belongs to the better class: exactly 0.5 is mediocre, 0.7 good and 0.8 excellent.
    const char* rating = KMO < 0.5   ? "unacceptable"
                         : KMO < 0.7 ? "mediocre"
                         : KMO < 0.8 ? "good"
                                     : "excellent";
    t += QStringLiteral("<b><i>KMO</i>:</b>") + ind + formatnumber(KMO, 5) + QStringLiteral(" (\"") +
         QLatin1String(rating) + QStringLiteral("\")<br><br>");
  } else
    t += QStringLiteral("KMO on the var-covar matrix is not supported<br>");
  sphericityHTMLText->settext(t);
}

void TpcaForm::matchcomponents(TarrayD& w, TarrayDD& vb, const TarrayDD& v, int p) {
  // The qualification is needed: unqualified, the name would find this member and call itself
  // without end.
  lumo::matchcomponents(w, vb, v, p);
}

// Repeats the analysis on B samples of M rows drawn with replacement and takes percentile bounds
// from the sorted replicates. False means that a replicate could not be analysed, and then the
// whole run fails.
bool TpcaForm::bootstrap(Tpcarun& run, const TarrayDD& arr_bootfrom, int M, int p, int B, bool correlation,
                         Ttaskcontrol& control) {
  const TarrayDD& V = run.V;
  const int numcomp = run.numcomp;
  run.booteiglo.setlength(p + 1);
  run.booteighi.setlength(p + 1);
  run.bootloadlo.setlength(p + 1, p + 1);
  run.bootloadhi.setlength(p + 1, p + 1);
  // Replicate b of component k at E[k][b], of coefficient (i, k) at L[(i - 1) p + k][b]; position 0
  // of each list stays 0.
  std::vector<TarrayD> E(p + 1, TarrayD(B + 1)), L(p * p + 1, TarrayD(B + 1));
  TarrayDD Y(M + 1, p + 1), Vb(p + 1, p + 1);
  TarrayD w(p + 1);
  for (int b = 1; b <= B; ++b) {
    control.step(0.4 + 0.6 * (b - 1) / B, 1);
    for (int i = 1; i <= M; ++i) {
      const int r = 1 + secondrandomint(M);
      for (int j = 1; j <= p; ++j)
        Y[i][j] = arr_bootfrom[r][j];
    }
    // A replicate has its own means and deviations. A column that varies in the data may still be
    // constant in a draw, which ends the bootstrap with a fault.
    centrecolumns(Y, M, p);
    if (correlation && !standardisecolumns(Y, M, p)) {
      run.faults << QStringLiteral("Zero variance in column in bootstrap replicate");
      return false;
    }
    std::int32_t e = 0;
    pcaunit::singular(Y, M, p, w, Vb, e, run.faults, [&control, b, B](double done, double total) {
      control.step(0.4 + 0.6 * (b - 1 + done / total) / B, 1);
    });
    if (e) return false;
    for (int k = 1; k <= p; ++k)
      w[k] = w[k] * w[k] / (M - 1);
    sorteigen(w, Vb, p);
    // Components of close eigenvalues can change places or sign between replicates, so they are
    // matched to those of V before they are filed under k; otherwise one list would mix different
    // axes.
    matchcomponents(w, Vb, V, p);
    double s = 0;
    for (int k = 1; k <= numcomp; ++k)
      s += std::fabs(w[k]);
    if (s == 0) {
      run.faults << QStringLiteral("Total variance is zero in bootstrap replicate");
      return false;
    }
    for (int k = 1; k <= p; ++k) {
      // Kept as a percentage of the replicate's own total, the measure that the scree plot uses
      // for its bars.
      E[k][b] = 100 * w[k] / s;
      for (int i = 1; i <= p; ++i)
        L[(i - 1) * p + k][b] = Vb[i][k];
    }
  }
  // For 1000 replicates lo is 26 and hi 975, so the 950 values between the bounds, both included,
  // are 95% of them.
  const int lo = static_cast<int>(0.025 * B) + 1, hi = static_cast<int>(0.975 * B);
  for (int k = 1; k <= numcomp; ++k) {
    sortvector(B, E[k]);
    run.booteiglo[k] = E[k][lo];
    run.booteighi[k] = E[k][hi];
    for (int i = 1; i <= p; ++i) {
      TarrayD& l = L[(i - 1) * p + k];
      sortvector(B, l);
      run.bootloadlo[i][k] = l[lo];
      run.bootloadhi[i][k] = l[hi];
    }
  }
  return true;
}

// Redraws the scatter plot and sets a new cell source, because the old one holds the former state
// of the box.
void TpcaForm::scaleCheckChange() {
  columnsplot1();
  fillscoretable();
}

void TpcaForm::coeffRadioChange() { columnsplot2(true); }

void TpcaForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  QWidget* tab = TabControl1->currentWidget();
  // Tabs are recognised by direct parentage; a container put between a tab page and its plot or
  // grid would make the copy do nothing.
  for (Tgraphbox* box : {PaintBox1, PaintBox2, PaintBox3})
    if (box->parentWidget() == tab) {
      clipboard->setImage(box->graph()->bitmap);
      return;
    }
  QString text;
  if (tab == TMSFMXGrid1->parentWidget())
    text = gridtotext(*TMSFMXGrid1);
  else if (tab == TMSFMXGrid2->parentWidget())
    text = gridtotext(*TMSFMXGrid2);
  else if (tab == sphericityHTMLText->parentWidget())
    text = sphericityHTMLText->plaintext();
  else if (tab == summaryGrid->parentWidget())
    text = gridtotext(*summaryGrid);
  else if (tab == scatter3d) {
    scatter3d->Viewport3D1->copytoclipboard();
    return;
  } else
    return;
  clipboard->setText(text);
}

void TpcaForm::columnsplot3d() {
  // The input points to the window's own V, d and row colours without copying them, which suffices
  // as the scene is built within the call.
  Tpca3dinput in;
  in.M = M;
  in.p = analysed();
  // Unscaled on purpose: the view applies the eigenvalue scale itself from in.scaled, and scaled
  // scores would be divided twice.
  in.score = [this](int i, int k) { return score(i, k, false); };
  in.V = &V;
  in.d = &d;
  in.scaled = scaleCheck->isChecked();
  in.colours = &orgarr->rowcolors;
  in.symbols = orgarr->rowsymbols;
  for (int j = 1; j <= analysed(); ++j)
    in.names << orgarr->colnames.value(envn + j - 1);
  scatter3d->columnsplot3d(in);
}

void TpcaForm::columnsplot1() {
  if (pc1Combo->count() == 0 || pc2Combo->count() == 0 || !orgarr) return;
  cleargraph(grc1);
  setscale(grc1);
  // The combo items start at component 1, so the index is raised by one.
  const int kx = std::max(0, pc1Combo->currentIndex()) + 1, ky = std::max(0, pc2Combo->currentIndex()) + 1;
  grc1->xlabeltext = QStringLiteral("Component ") + QString::number(kx);
  grc1->ylabeltext = QStringLiteral("Component ") + QString::number(ky);
  double fx = 1, fy = 1;
  if (scaleCheck->isChecked()) {
    fx = d[kx] > 0 ? 1 / std::sqrt(d[kx]) : 0;
    fy = d[ky] > 0 ? 1 / std::sqrt(d[ky]) : 0;
  }
  TarrayD x(M + 1), y(M + 1);
  for (int i = 1; i <= M; ++i) {
    x[i] = score(i, kx, false) * fx;
    y[i] = score(i, ky, false) * fy;
  }
  addpoints(grc1, x, y, 1, orgarr->rowsymbols, orgarr->rownames, orgarr->rowcolors, false);
  addgroupkey(grc1, orgarr->group1nums, orgarr->group1names, orgarr->rowsymbols, orgarr->rowcolors);
  double ylo = y[1], yhi = y[1];
  for (int i = 2; i <= M; ++i) {
    ylo = std::min(ylo, y[i]);
    yhi = std::max(yhi, y[i]);
  }
  // One factor serves both axes, so that arrows keep their direction: scores spanning 10 on the Y
  // axis draw a coefficient of 0.5 with length 3.5.
  const double u = 0.7 * (yhi - ylo);
  if (biplotCheck->isChecked())
    for (int i = 1; i <= analysed(); ++i) {
      const double ex = u * fx * V[i][kx], ey = u * fy * V[i][ky];
      addline(grc1, 0, 0, ex, ey, 1, green, Tstrokedash::solid, -1);
      addtext(grc1, ex, ey, 1, green, orgarr->colnames.value(i + envn - 1), true);
    }
  if (triplotCheck->isChecked() && envn > 0)
    for (int j = 1; j <= envn; ++j) {
      // No eigenvalue factor here, since correlations do not depend on how the scores are scaled.
      const double ex = u * envcorr[j][kx], ey = u * envcorr[j][ky];
      addline(grc1, 0, 0, ex, ey, 1, blue, Tstrokedash::solid, -1);
      addtext(grc1, ex, ey, 1, blue, orgarr->colnames.value(j - 1), true);
    }
  addlabels(grc1, x, y, blue, orgarr->rownames, labelsCheck->isChecked(), false);
  if (convexCheck->isChecked())
    addgrouphulls(grc1, x, y, orgarr->group1nums, orgarr->numgroups1, orgarr->rowcolors, false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc1, x, y, orgarr->group1nums, orgarr->rowcolors, false);
  // The edges come from distances over all analysed variables, not from the two components shown,
  // so the tree may look longer than needed in the plot.
  if (mstCheck->isChecked()) addspanningtree(grc1, x, y, spanningtree(), false);
  if (grouplabelsCheck->isChecked())
    addgrouplabels(grc1, x, y, orgarr->group1nums, orgarr->group1names, false);
  // Comes after everything has been added, so that the scale can take in arrows and ellipses as
  // well as points.
  autoscale(grc1, true, true);
  PaintBox1->replot();
}

// loadtable is false when just the component changes, because the table lists all components and
// stays as it is.
void TpcaForm::columnsplot2(bool loadtable) {
  if (compoCombo->count() == 0 || !orgarr) return;
  cleargraph(grc2);
  setscale(grc2);
  const int p = analysed(), k = std::max(0, compoCombo->currentIndex()) + 1;
  const bool coefficients = coeffRadio->isChecked();
  TarrayD values(p + 1);
  for (int i = 1; i <= p; ++i)
    values[i] = loadingvalue(i, k, coefficients);
  grc2->xlabels = true;
  if (!grc2->xlabelstringlist) grc2->xlabelstringlist = std::make_unique<QStringList>();
  grc2->xlabelstringlist->clear();
  for (int i = 1; i <= p; ++i)
    grc2->xlabelstringlist->append(orgarr->colnames.value(i + envn - 1));
  grc2->M = p;
  addbarseries(grc2, values, 1, 1, 1, TarrayCol(p + 1, 0xFF00FFFF), false);
  // The bounds were found for coefficients, so they are not drawn over correlations.
  if (bootn > 0 && coefficients && bootloadlo.length() > p)
    for (int i = 1; i <= p; ++i)
      addvertbarline(grc2, bootloadlo[i][k], bootloadhi[i][k], i, 1, opaqueblack, Tstrokedash::solid);
  autoscale(grc2, true, true);
  // Set after autoscale, which would otherwise replace it; the bars stand at 1 to p and get one
  // unit of room on either side.
  grc2->xscalestart = 0;
  grc2->xscaleend = p + 1;
  grc2->ylabeltext = coefficients ? QStringLiteral("Loading") : QStringLiteral("Correlation");
  PaintBox2->replot();
  if (loadtable) filloadtable();
}

void TpcaForm::columnsplot3() {
  if (!orgarr || numcomp < 1) return;
  cleargraph(grc3);
  setscale(grc3);
  const int n = numcomp;
  double s = 0;
  for (int k = 1; k <= n; ++k)
    s += std::fabs(d[k]);
  TarrayD x(n + 1), y(n + 1);
  for (int k = 1; k <= n; ++k) {
    x[k] = k;
    // In percent of the same total as in the summary table, so that the bootstrap bounds, also
    // percentages, fit the axis.
    y[k] = 100 * d[k] / s;
  }
  addlineseries(grc3, y, 1, blue, Tstrokedash::solid, false);
  adddots(grc3, x, y, blue, false);
  if (bootn > 0 && booteiglo.length() > n)
    for (int k = 1; k <= n; ++k)
      addvertbarline(grc3, booteiglo[k], booteighi[k], k, 1, opaqueblack, Tstrokedash::solid);
  if (brstickCheck->isChecked()) {
    addlineseries(grc3, brokenstick(n), 1, red, Tstrokedash::dashdot, false);
  }
  autoscale(grc3, true, true);
  grc3->xscalestart = 0;
  grc3->xscaleend = n + 1;
  // The axis runs from 0 to n + 1, which is n + 2 whole numbers: six for four components.
  if (n <= 18) grc3->mintick = n + 2;
  PaintBox3->replot();
}

}  // namespace lumo
