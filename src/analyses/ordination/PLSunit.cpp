/*
 * Correlates two blocks of columns measured on the same rows through the singular value
 * decomposition of their cross-covariance matrix. A run starts in execute(), which takes the
 * selection, splits its columns at p1 and checks the sizes, and then passes to compute(), which
 * hands the arithmetic to a pool task. The task fills a Tplsrun of its own, and showrun() moves
 * that into the window's arrays, from which both plots and both larger grids are drawn. Arrays are
 * 1-based throughout, while name lists and combo indices are 0-based. The computed flag gates
 * redraws from the controls, so it must be true only while the arrays match the selection.
 */
#include "analyses/ordination/PLSunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "analyses/ordination/constrainedparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/twoblockpls.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor barcolor = 0xFF00FFFF;

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// The item index matters: columnsplot() reads index 1 as block 2 and anything else as block 1.
QComboBox* blockcombo(const char* name, int selected) {
  auto* c = withname(new QComboBox, name);
  c->addItems({QStringLiteral("Block 1"), QStringLiteral("Block 2")});
  c->setCurrentIndex(selected);
  return c;
}

}  // namespace

// The pages are built before the bottom panel, and the panel before the task, because the task
// takes the panel's progress bar. The signals are connected last, so that setting initial values
// above triggers no redraw.
TplsForm::TplsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("plsForm"), QStringLiteral("Two-block Partial Least Squares"), 640,
                     470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  summaryGrid = addgridtab(TabControl1, QStringLiteral("summaryGrid"), QStringLiteral("Summary"));
  auto* summaryside = new QWidget;
  auto* ss = new QVBoxLayout(summaryside);
  ss->addWidget(new QLabel(QStringLiteral("Matrix")));
  matrixCombo = withname(new QComboBox, "matrixCombo");
  matrixCombo->addItems({QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
  ss->addWidget(matrixCombo);
  ss->addWidget(new QLabel(QStringLiteral("Squared covar %:")));
  sqcovarLabel = withname(new QLabel, "sqcovarLabel");
  ss->addWidget(sqcovarLabel);
  ss->addWidget(new QLabel(QStringLiteral("Permutation N:")));
  permutEdit = withname(new QLineEdit(QStringLiteral("99")), "permutEdit");
  ss->addWidget(permutEdit);
  recomputeButton = withname(new QPushButton(QStringLiteral("Recompute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ss->addWidget(recomputeButton);
  ss->addStretch();
  auto* summarylayout = new QHBoxLayout;
  QWidget* summarypage = summaryGrid->parentWidget();
  // A QWidget keeps the layout it has and refuses a second one, so the old layout must go before
  // the new one is set. Deleting a layout does not delete its widgets; the grid stays a child of
  // the page and is added again below.
  delete summarypage->layout();
  summarypage->setLayout(summarylayout);
  summarylayout->addWidget(summaryGrid, 1);
  summarylayout->addWidget(summaryside);

  xblockCombo = blockcombo("xblockCombo", 0);
  xaxisCombo = withname(new QComboBox, "xaxisCombo");
  yblockCombo = blockcombo("yblockCombo", 1);
  yaxisCombo = withname(new QComboBox, "yaxisCombo");
  ellipseCheck = namedcheckbox("ellipseCheck", "95% ellipses");
  convexCheck = namedcheckbox("convexCheck", "Convex hulls");
  mstCheck = namedcheckbox("mstCheck", "Min. spanning tree");
  labelsCheck = namedcheckbox("labelsCheck", "Row labels");
  biplotCheck = namedcheckbox("biplotCheck", "Biplot");
  biplotCheck->setEnabled(false);
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
      {new QLabel(QStringLiteral("X axis:")), xblockCombo, xaxisCombo, new QLabel(QStringLiteral("Y axis:")),
       yblockCombo, yaxisCombo, ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck},
      graphsetButton);
  PaintBox1->setMinimumSize(381, 346);
  grc = PaintBox1->graph();
  grc->axes = true;

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));

  auto* block = withname(new QGroupBox(QStringLiteral("Block")), "blockGroup");
  auto* bl = new QVBoxLayout(block);
  block1Radio = withname(new QRadioButton(QStringLiteral("1")), "block1Radio");
  block2Radio = withname(new QRadioButton(QStringLiteral("2")), "block2Radio");
  block1Radio->setChecked(true);
  bl->addWidget(block1Radio);
  bl->addWidget(block2Radio);
  axisCombo = withname(new QComboBox, "axisCombo");
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Loadings plot"),
                          {block, new QLabel(QStringLiteral("Axis:")), axisCombo}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  PaintBox2->setMinimumSize(381, 346);
  grc2 = PaintBox2->graph();
  grc2->axes = true;
  grc2->centerAx = true;

  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Loadings"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pls.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  connect(recomputeButton, &QPushButton::clicked, this, &TplsForm::recomputeButtonClick);
  // The combos and boxes can change before there are scores, when columnsplot() would index empty
  // arrays.
  auto replot = [this] {
    if (computed) columnsplot();
  };
  for (QComboBox* c : {xblockCombo, xaxisCombo, yblockCombo, yaxisCombo})
    connect(c, &QComboBox::currentIndexChanged, this, replot);
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck})
    connect(c, &QCheckBox::toggled, this, replot);
  for (QRadioButton* r : {block1Radio, block2Radio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the block toggles both radio buttons, one off and one on. Acting on the one
      // turned on gives a single redraw.
      if (on && computed) columnsplot2();
    });
  connect(axisCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) columnsplot2();
  });
}

// The copy belongs to the main form's bookkeeping and is given back through it, provided the main
// form still exists when this window goes.
TplsForm::~TplsForm() {
  if (arrorg && mainForm()) mainForm()->freearray(arrorg);
}

// Takes a new selection, checks it and starts a run. The flag is cleared first, so that no control
// redraws from old scores while the sizes and the copy are being replaced.
void TplsForm::execute() {
  computed = false;
  if (!mainForm()->replacearray(arrorg, false)) return;
  // Common way out once the copy has been taken: it must be given back and the window hidden. An
  // empty message means a silent exit, as when the user supplies no count.
  auto refuse = [this](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    mainForm()->freearray(arrorg);
    hide();
  };
  int count = 0;
  if (!askleadingcount(QStringLiteral("Partial Least Squares"), QStringLiteral("Variables in first block:"),
                       count))
    return refuse({});
  p1 = count;
  N = arrorg->numcolumns;
  p2 = N - p1;
  M = arrorg->numrows;
  // With N = 5, p1 = 3 leaves p2 = 2 and passes, while p1 = 4 leaves p2 = 1 and is refused. The
  // row minimum also keeps the divisor m - 1 in compute() above zero.
  if (M < 4 || N < 4 || p1 < 2 || p2 < 2)
    return refuse(QStringLiteral("At least 4 rows and 2+2 columns required"));
  // The result is a 1-based column, with 0 for none, hence j - 1 into the 0-based name list.
  if (const int j = firstemptycolumn(arrorg->arr, M, N))
    return refuse(QStringLiteral("No values for variable ") + arrorg->colnames.value(j - 1));
  // A p1 x p2 matrix has at most min(p1, p2) singular values, so blocks of 3 and 5 variables give
  // 3 axes.
  pmin = std::min(p1, p2);
  {
    // Clearing and refilling a combo changes its index several times; the blockers keep those
    // signals from reaching the redraw handlers.
    const QSignalBlocker bx(xaxisCombo), by(yaxisCombo), ba(axisCombo);
    for (QComboBox* c : {xaxisCombo, yaxisCombo, axisCombo})
      c->clear();
    // The choice for plotting stops at six axes, while the grids show all pmin of them: with pmin
    // = 9 the combos end at 6 and the grids at 9.
    for (int k = 1; k <= std::min(pmin, 6); ++k) {
      xaxisCombo->addItem(QStringLiteral("Axis ") + QString::number(k));
      yaxisCombo->addItem(QStringLiteral("Axis ") + QString::number(k));
      axisCombo->addItem(QString::number(k));
    }
    for (QComboBox* c : {xaxisCombo, yaxisCombo, axisCombo})
      c->setCurrentIndex(0);
  }
  clearresults();
  compute();
  show();
}

void TplsForm::clearresults() {
  for (Tresultgrid* g : {summaryGrid, TMSFMXGrid1, TMSFMXGrid2}) {
    g->clearcells();
    g->setsize(0, 0);
  }
  sqcovarLabel->clear();
  for (Tgraphbox* box : {PaintBox1, PaintBox2}) {
    cleargraph(box->graph());
    box->replot();
  }
}

void TplsForm::recomputeButtonClick() { compute(); }

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Tplsrun {
  TarrayDD a;  // the selection, then centred (and scaled)
  // Standard deviations with divisor m - 1, taken before any scaling; showrun() needs them for the
  // covariance percentage.
  TarrayD sd;
  TarrayDD r12, f1, f2, scores;
  // Singular values, and one p value per axis that is filled just when tested is true.
  TarrayD d, p;
  bool decomposed = false, tested = false;
};

// Reads the settings, then starts a task of two parts: the first computes into run, the second
// takes the finished run into the window. A permutation count of zero or less is accepted and
// skips the test.
void TplsForm::compute() {
  // Nothing to work on once a later run was refused and gave the copy back.
  if (!arrorg) return;
  int P = 0;
  if (!platform::readinteger(permutEdit->text(), P)) return;
  const bool correlation = matrixCombo->currentIndex() == 1;

  // Everything is built aside, so that a run that fails or is stopped leaves the shown results and
  // what their redraws read as they were.
  auto run = std::make_shared<Tplsrun>();
  run->a = arrorg->arr;
  // The sizes and settings are captured by value, so the work does not read members that the
  // window may change meanwhile.
  task_->start(
      {},
      [run, m = M, n = N, p1 = p1, p2 = p2, pmin = pmin, P, correlation](Ttaskcontrol& control) {
        TarrayDD& a = run->a;
        // Must come before the means are taken, since the centring and everything after it read
        // the substituted values.
        meansubstitute(a, [&control](std::ptrdiff_t) { control.step(0, 1); });
        TarrayD& sd = run->sd;
        sd = TarrayD(n + 1);
        for (int j = 1; j <= n; ++j) {
          // Centres the column and takes its standard deviation from the same pass. The values 2,
          // 4, 4, 6 have mean 4 and squared deviations summing to 8, so sd = sqrt(8 / 3), about
          // 1.63.
          double mean = 0;
          for (int i = 1; i <= m; ++i)
            mean += a[i][j];
          mean /= m;
          double ss = 0;
          for (int i = 1; i <= m; ++i) {
            a[i][j] -= mean;
            ss += a[i][j] * a[i][j];
          }
          sd[j] = std::sqrt(ss / (m - 1));
        }
        // Dividing centred columns by their standard deviations turns the covariances below into
        // correlations. A constant column would divide by zero, so it ends the run with a message.
        if (correlation)
          for (int j = 1; j <= n; ++j) {
            if (sd[j] == 0) throw std::runtime_error("Zero variance in column");
            for (int i = 1; i <= m; ++i)
              a[i][j] /= sd[j];
          }
        // The covariance routine takes a row order; this one pairs each row with itself, which
        // gives the unpermuted matrix.
        TarrayI identity(m + 1);
        for (int k = 1; k <= m; ++k)
          identity[k] = k;
        plscovar(a, m, p1, p2, identity, run->r12);
        // Values whose squares overflow leave no covariances to decompose: the floating-point
        // message, and the shown results stay.
        for (int i = 1; i <= p1; ++i)
          for (int j = 1; j <= p2; ++j)
            if (!std::isfinite(run->r12[i][j]))
              throw std::runtime_error(std::isnan(run->r12[i][j]) ? "Invalid floating point operation"
                                                                  : "Floating point overflow");
        run->decomposed = plsdecompose(run->r12, p1, p2, run->f1, run->d, run->f2, false);
        if (!run->decomposed) return;
        // The sum of squared singular values equals the sum of squared entries of r12, so it is
        // the total squared covariance that the axes share out.
        double S = 0;
        for (int k = 1; k <= pmin; ++k)
          S += run->d[k] * run->d[k];
        // Without any covariance the shares are undefined, and so is a test of them.
        run->tested = P > 0 && S > 0;
        if (run->tested)
          plspermutationtest(a, m, p1, p2, run->d, P, run->p,
                             [&control, P](int round) { control.step(round - 1, P); });
        // Both blocks share one matrix. With pmin = 3, columns 1 to 3 hold the block-1 scores and
        // 4 to 6 those of block 2.
        run->scores = TarrayDD(m + 1, 2 * pmin + 1);
        for (int r = 1; r <= m; ++r)
          for (int k = 1; k <= pmin; ++k) {
            // A score is the row's centred values weighted by the axis's loadings. Block 2 starts
            // at column p1 + 1 of a but at row 1 of f2, hence the offset.
            double s1 = 0, s2 = 0;
            for (int i = 1; i <= p1; ++i)
              s1 += a[r][i] * run->f1[i][k];
            for (int j = 1; j <= p2; ++j)
              s2 += a[r][p1 + j] * run->f2[j][k];
            run->scores[r][k] = s1;
            run->scores[r][pmin + k] = s2;
          }
      },
      [this, run, correlation](bool completed) {
        // A run that did not complete returns before it touches any member, which is what keeps
        // the shown results valid.
        if (!completed) return;
        // Without a decomposition there is nothing to plot, so the matrices are dropped and the
        // flag stops the controls from redrawing.
        if (!run->decomposed) {
          R12 = TarrayDD();
          F1 = TarrayDD();
          F2 = TarrayDD();
          computed = false;
          return;
        }
        showrun(*run, correlation);
      });
}

// Moves the large arrays out of the run instead of copying them, so run must not be used for them
// afterwards; sd and p stay in it and are read by reference here. The plots and grids come last
// because they read the moved members.
void TplsForm::showrun(Tplsrun& run, bool correlation) {
  arr = std::move(run.a);
  R12 = std::move(run.r12);
  F1 = std::move(run.f1);
  F2 = std::move(run.f2);
  D = std::move(run.d);
  scores = std::move(run.scores);
  // An empty matrix tells columnsplot() to take the distances anew. A kept one would still have
  // the right size after a change from covariance to correlation, and the tree would follow the
  // old data.
  distmat = TarrayDD();
  const TarrayD& sd = run.sd;
  const bool tested = run.tested;
  const TarrayD& p = run.p;
  double S = 0;
  for (int k = 1; k <= pmin; ++k)
    S += D[k] * D[k];
  {
    Tresultupdate update(*summaryGrid);
    summaryGrid->clearcells();
    // The p column exists just when the test was made. Row 0 is the header, so axis k is in row k.
    summaryGrid->setsize(tested ? 4 : 3, pmin + 1);
    summaryGrid->setfixedrows(1);
    const char* header[] = {"Axis", "Sing.val.", "% covar", "Perm.p"};
    for (int c = 0; c < (tested ? 4 : 3); ++c)
      summaryGrid->Cells(c, 0) = QLatin1String(header[c]);
    for (int k = 1; k <= pmin; ++k) {
      summaryGrid->Cells(0, k) = QString::number(k);
      summaryGrid->Cells(1, k) = num(D[k], 5);
      // Singular values 3 and 1 give S = 10, so the first axis holds 90 % of the squared
      // covariance and the second 10 %.
      summaryGrid->Cells(2, k) = num(shareof(100 * D[k] * D[k], S), 5);
      if (tested) summaryGrid->Cells(3, k) = num(p[k], 5);
    }
  }
  // A covariance cannot exceed the product of its two standard deviations, so T is the largest
  // total that S could reach. For correlations each such product is 1 and the bound is p1 * p2: S
  // = 1.5 with blocks of 2 and 3 variables gives 25 %.
  double T = 0;
  if (!correlation)
    for (int i = 1; i <= p1; ++i)
      for (int j = 1; j <= p2; ++j)
        T += sd[i] * sd[i] * sd[p1 + j] * sd[p1 + j];
  sqcovarLabel->setText(num(correlation ? 100 * S / (p1 * p2) : shareof(100 * S, T), 5));

  // From here the controls may redraw, as all the arrays their handlers read are in place.
  computed = true;
  columnsplot();
  columnsplot2();
  fillscores();
  filloadings();
}

void TplsForm::fillscores() {
  // The source is called later, on demand. It holds its own row names and axis count, so it does
  // not depend on arrorg, but it reads scores through this window.
  Tresultgrid* g = TMSFMXGrid1;
  // Up to millions of scores: each is formatted as it comes into view or is copied.
  g->setcellsource(2 * pmin + 1, M + 1, [this, names = arrorg->rownames, k = pmin](int c, int r) -> QString {
    if (r == 0) {
      if (c == 0) return QString();
      // With pmin = 3, column 5 is headed "B2:Axis 2".
      return (c <= k ? QStringLiteral("B1:Axis ") : QStringLiteral("B2:Axis ")) +
             QString::number(c <= k ? c : c - k);
    }
    if (c == 0) return names.value(r - 1);
    return num(scores[r][c], 5);
  });
  g->setfixedrows(1);
  g->setfixedcols(1);
  g->setcolwidth(0, 100);
}

void TplsForm::filloadings() {
  Tresultgrid* g = TMSFMXGrid2;
  Tresultupdate update(*g);
  g->clearcells();
  g->setsize(pmin + 1, p1 + p2 + 1);
  g->setfixedrows(1);
  g->setfixedcols(1);
  g->setcolwidth(0, 100);
  for (int k = 1; k <= pmin; ++k)
    g->Cells(k, 0) = QStringLiteral("Axis ") + QString::number(k);
  for (int v = 1; v <= p1 + p2; ++v) {
    // Variables keep their order in the selection, block 1 first. With p1 = 3, row 4 is the first
    // variable of block 2 and reads F2[1].
    g->Cells(0, v) = arrorg->colnames.value(v - 1);
    for (int k = 1; k <= pmin; ++k)
      g->Cells(k, v) = num(v <= p1 ? F1[v][k] : F2[v - p1][k], 4);
  }
}

void TplsForm::columnsplot() {
  cleargraph(grc);
  setscale(grc);
  // Turns a block and an axis choice into a column of scores: with pmin = 3, block 2 and the
  // second axis give 3 + 1 + 1 = 5. An empty combo has index -1, which is taken as the first axis.
  auto column = [this](QComboBox* block, QComboBox* axis) {
    return (block->currentIndex() == 1 ? pmin : 0) + std::max(0, axis->currentIndex()) + 1;
  };
  const int cx = column(xblockCombo, xaxisCombo), cy = column(yblockCombo, yaxisCombo);
  TarrayD x(M + 1), y(M + 1);
  for (int r = 1; r <= M; ++r) {
    x[r] = scores[r][cx];
    y[r] = scores[r][cy];
  }
  addpoints(grc, x, y, 1, arrorg->rowsymbols, arrorg->rownames, arrorg->rowcolors, false);
  addgroupkey(grc, arrorg->group1nums, arrorg->group1names, arrorg->rowsymbols, arrorg->rowcolors);
  if (mstCheck->isChecked()) {
    // The tree is that of the full data, not of the plot plane.
    if (distmat.length() != M + 1) {
      // Made on the first draw that needs it and then kept for later redraws. The distances come
      // from arr, the centred data, which is also scaled when correlations were chosen.
      distmat = TarrayDD(M + 1, M + 1);
      std::int32_t err = 0;
      euclideandist(arr, distmat, M, N, err);
    }
    addspanningtree(grc, x, y, M, distmat, true, false);
  }
  addlabels(grc, x, y, black, arrorg->rownames, labelsCheck->isChecked(), false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arrorg->group1nums, arrorg->rowcolors, false);
  if (convexCheck->isChecked())
    addgrouphulls(grc, x, y, arrorg->group1nums, arrorg->numgroups1, arrorg->rowcolors, false);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Draws one bar per variable of the chosen block for one axis. The offset skips the names of block
// 1: with p1 = 3, the first bar of block 2 takes colnames index 3.
void TplsForm::columnsplot2() {
  cleargraph(grc2);
  setscale(grc2);
  const bool first = block1Radio->isChecked();
  const int count = first ? p1 : p2, offset = first ? 0 : p1;
  const int k = std::max(0, axisCombo->currentIndex()) + 1;
  TarrayD values(count + 1);
  for (int i = 1; i <= count; ++i)
    values[i] = first ? F1[i][k] : F2[i][k];
  grc2->xlabels = true;
  // The context may hold no list yet; an existing one is emptied and reused, so labels of the
  // other block do not linger.
  if (!grc2->xlabelstringlist) grc2->xlabelstringlist = std::make_unique<QStringList>();
  grc2->xlabelstringlist->clear();
  for (int i = 1; i <= count; ++i)
    grc2->xlabelstringlist->append(arrorg->colnames.value(offset + i - 1));
  grc2->M = count;
  addbarseries(grc2, values, 1.0, 1, 1, TarrayCol(count + 1, barcolor), false);
  autoscale(grc2, true, true);
  // Set after the automatic scaling so that these limits stand. Bars sit at 1 to count, which
  // leaves one unit free at either end.
  grc2->xscalestart = 0;
  grc2->xscaleend = count + 1;
  PaintBox2->replot();
}

void TplsForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1, PaintBox2}); }

}  // namespace lumo
