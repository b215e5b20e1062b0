/*
 * Computes a principal coordinates analysis in a pool task and shows it as an eigenvalue table, a
 * scatter plot and a score table. execute() takes the selection and calls recompute(), which
 * gathers the inputs into a shared run object, lets the task fill it, and passes a complete run to
 * shownew() on ending. shownew() is the one place where carr, d and v are replaced; columnsplot()
 * and fillscores() only read them, so axis, overlay and scaling changes need no new computation.
 * Arrays are indexed from 1 and sized one larger than their count, while name lists and combo
 * boxes count from 0.
 */
#include "analyses/ordination/pcoUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/eigenprogress.h"
#include "numlib/numtext.h"
#include "numlib/pcoord.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

namespace pcounit {
QString num(double x) { return QString::fromStdString(formatg(x, 5)); }
}  // namespace pcounit

namespace pcounit {
QCheckBox* newcheck(const char* name, const char* caption) {
  return named(new QCheckBox(QLatin1String(caption)), name);
}
}  // namespace pcounit

}  // namespace

TpcoForm::TpcoForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("pcoForm"), QStringLiteral("Principal coordinates analysis"), 541,
                     409);
  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Summary: the eigenvalues beside the choice of index and exponent.
  auto* summarytab = new QWidget;
  summaryGrid = named(new Tresultgrid(summarytab), "summaryGrid");
  auto* options = new QWidget(summarytab);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index"), options));
  corrCombo = named(new QComboBox(options), "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(24);
  ol->addWidget(corrCombo);
  ol->addWidget(new QLabel(QStringLiteral("Transformation exponent"), options));
  exponentCombo = named(new QComboBox(options), "exponentCombo");
  exponentCombo->addItems(
      {QStringLiteral("c=1"), QStringLiteral("c=2"), QStringLiteral("c=4"), QStringLiteral("c=6")});
  // The second entry, c=2, is preselected. Neither this list nor the index list has a signal
  // connected, so a new choice takes effect only at the next recompute().
  exponentCombo->setCurrentIndex(1);
  ol->addWidget(exponentCombo);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(recomputeButton);
  ol->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(summaryGrid, 1);
  sl->addWidget(options);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pc1Combo = named(new QComboBox, "pc1Combo");
  pc2Combo = named(new QComboBox, "pc2Combo");
  ellipseCheck = pcounit::newcheck("ellipseCheck", "95% ellipses");
  convexCheck = pcounit::newcheck("convexCheck", "Convex hulls");
  mstCheck = pcounit::newcheck("mstCheck", "Min. spanning tree");
  labelsCheck = pcounit::newcheck("labelsCheck", "Row labels");
  grouplabelsCheck = pcounit::newcheck("grouplabelsCheck", "Group labels");
  scaleCheck = pcounit::newcheck("scaleCheck", "Eigenvalue scale");
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                  {new QLabel(QStringLiteral("X axis:")), pc1Combo, new QLabel(QStringLiteral("Y axis:")),
                   pc2Combo, ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, scaleCheck},
                  graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Scores"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("pco.html"));
  // A busy indicator: a bar that only says the computation is running.
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  AniIndicator1->setRange(0, 0);
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->centerAx = true;
  grc->frame = false;
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(recomputeButton, &QPushButton::clicked, this, &TpcoForm::recomputeButtonClick);
  // Filling or clearing these lists also emits currentIndexChanged, which is why shownew() blocks
  // their signals while it rebuilds them.
  for (QComboBox* c : {pc1Combo, pc2Combo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  // scaleCheck is left out of this loop because it changes the score table as well as the plot,
  // and so has a slot of its own.
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(scaleCheck, &QCheckBox::toggled, this, &TpcoForm::scaleCheckChange);
}

TpcoForm::~TpcoForm() {
  // The main form may already be gone when the window is destroyed, so it is tested before the
  // array is handed back to it.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TpcoForm::execute() {
  // A running task ends in shownew(), which reads M, N and arr; they must not be exchanged for
  // another selection in the meantime.
  if (processing) return;
  if (!mainForm()->replacearray(arr, false)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  if (M < 2 || N < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and 2 columns required"));
    // The window may still be open from an earlier analysis, so it is hidden once its array has
    // been given up.
    mainForm()->freearray(arr);
    hide();
    return;
  }
  processing = false;
  show();
  recompute();
}

namespace {

// What one computation reads and makes, held by the task so that nothing of the window is touched
// from it. The new results are built apart and take the place of the old ones only when complete,
// so that a redraw meanwhile, or a run that ends early, shows the previous analysis.
struct pcocomputation {
  TarrayDD X;
  QStringList types;
  bool asked = false;  // the distances were taken on the window's thread
  TarrayDD carr, v;
  TarrayD d;
  bool complete = false;
};

}  // namespace

void TpcoForm::recompute() {
  if (!arr) return;
  static const int exponents[] = {1, 2, 4, 6};
  // The position in the list picks the exponent: position 2, "c=4", gives 4. A list without a
  // current entry reports -1, which is taken as position 0 and gives c=1.
  const int c = exponents[std::max(0, exponentCombo->currentIndex())];
  const int index = corrCombo->currentIndex();
  // Local copies let the task's function capture the sizes by value instead of reaching into the
  // window for M and N.
  const int m = M, n = N;
  auto run = std::make_shared<pcocomputation>();
  run->X = arr->arr;
  run->types = arr->datatypes;
  // Distances run between rows, so the table is square in M; the extra slot is there because
  // indices start at 1.
  run->carr.setlength(M + 1, M + 1);
  runguarded(
      [&] {
        // "Mixed" asks its user for its indices, so its distances are taken here; every other
        // index is computed by the task.
        if (distancelabels().at(static_cast<std::size_t>(index)) == "Mixed") {
          // When this fails nothing is started, and the analysis on show stays as it was.
          if (!distancebyindex(index, run->X, M, N, run->types, this, run->carr)) return;
          run->asked = true;
        }
        task_->start(
            {},
            [run, index, c, m, n](Ttaskcontrol& control) {
              // One bar: the distances to 20 %, the decomposition the rest.
              {
                // The braces end this reporter's life before the decomposition begins to report.
                // With 50 of 100 distances done it calls step(10, 100), a tenth of the bar.
                const Tdistanceprogress scope(
                    [&control](double done, double total) { control.step(0.2 * done, total); });
                // Returning here leaves complete false, so the ending function below shows
                // nothing.
                if (!run->asked && !distancebyindex(index, run->X, m, n, run->types, nullptr, run->carr)) return;
              }
              // Distances that overflow leave nothing to decompose.
              for (int i = 1; i <= m; ++i)
                for (int j = 1; j <= m; ++j)
                  if (!std::isfinite(run->carr[i][j]))
                    throw std::domain_error(std::isnan(run->carr[i][j]) ? "Invalid floating point operation"
                                                                        : "Floating point overflow");
              TarrayDD A = centreddistances(run->carr, m, c);
              // Progress goes on from the 20 % where the distances end: halfway through the
              // decomposition, 0.2 + 0.8 * 0.5 puts the bar at 60 %.
              pcoeigen(A, m, run->d, run->v, nullptr,
                       [&control](double done, double total) { control.step(0.2 + 0.8 * done / total, 1); });
              // If all eigenvalues are zero, the rows do not differ under this index and there are
              // no axes. The run then stays incomplete, which also keeps shownew() from dividing
              // by a zero sum.
              double S = 0;
              for (int i = 1; i <= m; ++i)
                S += std::fabs(run->d[i]);
              run->complete = S != 0;
            },
            [this, run](bool completed) {
              // Two conditions count here: the task ran to its end, and the computation reached
              // its last line with something to show. The arrays are moved, so the run must not be
              // read afterwards.
              if (completed && run->complete) shownew(std::move(run->carr), std::move(run->d), std::move(run->v));
            });
      },
      {}, fpcheck::off);
}

void TpcoForm::shownew(TarrayDD newcarr, TarrayD newd, TarrayDD newv) {
  carr = std::move(newcarr);
  d = std::move(newd);
  v = std::move(newv);

  // Some distance indices give negative eigenvalues, so percentages are taken of the sum of
  // absolute values. Eigenvalues 6, 3 and -1 give S = 10 and show as 60, 30 and -10 percent.
  double S = 0;
  for (int i = 1; i <= M; ++i)
    S += std::fabs(d[i]);
  // There are M eigenvalues, but the table stops at the smaller of M and N: 10 rows by 4 columns
  // list 4 axes. S still covers all M, so the listed percentages need not add up to 100.
  const int K = std::min(M, N);
  summaryGrid->beginupdate();
  summaryGrid->clearcells();
  summaryGrid->setsize(3, K + 1);
  summaryGrid->setfixedrows(1);
  summaryGrid->Cells(0, 0) = QStringLiteral("Axis");
  summaryGrid->Cells(1, 0) = QStringLiteral("Eigenvalue");
  summaryGrid->Cells(2, 0) = QStringLiteral("Percent");
  for (int i = 1; i <= K; ++i) {
    summaryGrid->Cells(0, i) = QString::number(i);
    summaryGrid->Cells(1, i) = pcounit::num(d[i]);
    summaryGrid->Cells(2, i) = pcounit::num(100 * d[i] / S);
  }
  summaryGrid->endupdate();

  {
    // Without the blockers every clear, added item and index change would redraw the plot from
    // half-filled lists. They end with this block, and the plot is then drawn once below.
    const QSignalBlocker b1(pc1Combo), b2(pc2Combo);
    pc1Combo->clear();
    pc2Combo->clear();
    // Eigenvalues come in descending order, so the loop can stop at the first one that is
    // practically zero or negative. Every axis on offer therefore has a positive eigenvalue, which
    // the square roots in columnsplot() depend on.
    for (int i = 1; i <= K && d[i] >= 1e-30; ++i)
      for (QComboBox* combo : {pc1Combo, pc2Combo})
        combo->addItem(QStringLiteral("Coord ") + QString::number(i));
    pc1Combo->setCurrentIndex(0);
    // With a single usable axis both lists show that axis, since there is no second entry to
    // select.
    pc2Combo->setCurrentIndex(pc2Combo->count() > 1 ? 1 : 0);
  }
  columnsplot();
  fillscores();
}

void TpcoForm::fillscores() {
  // Eigenvalues occupy 1 to M, so a shorter array means there is no result for this selection yet.
  if (!arr || d.length() <= M) return;
  // The axis lists hold one entry for each usable axis, so their count is also the number of score
  // columns.
  const int K = pc2Combo->count();
  const bool scaled = scaleCheck->isChecked();
  TMSFMXGrid1->beginupdate();
  TMSFMXGrid1->clearcells();
  TMSFMXGrid1->setsize(K + 1, M + 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  for (int k = 1; k <= K; ++k)
    TMSFMXGrid1->Cells(k, 0) = QStringLiteral("Coord ") + QString::number(k);
  for (int i = 1; i <= M; ++i) {
    TMSFMXGrid1->Cells(0, i) = arr->rownames.value(i - 1);
    for (int k = 1; k <= K; ++k) {
      double x = v[i][k];
      // Scaling multiplies a coordinate by the square root of its eigenvalue: 0.5 on an axis with
      // eigenvalue 4 becomes 1. Below 1e-6 the table shows 0 instead.
      if (scaled) x = d[k] >= 1e-6 ? x * std::sqrt(d[k]) : 0;
      TMSFMXGrid1->Cells(k, i) = pcounit::num(x);
    }
  }
  TMSFMXGrid1->endupdate();
}

void TpcoForm::columnsplot() {
  if (!arr || d.length() <= M) return;
  // The graph is emptied before the test for axes, so a result without usable axes leaves a blank
  // plot and not the previous points.
  cleargraph(grc);
  setscale(grc);
  if (pc1Combo->count() == 0) {
    PaintBox1->replot();
    return;
  }
  // The lists start at axis 1 and have no gaps, so position 0 is axis 1 and the position plus one
  // indexes d and the columns of v.
  const int px = std::max(0, pc1Combo->currentIndex()) + 1, py = std::max(0, pc2Combo->currentIndex()) + 1;
  grc->xlabeltext = QStringLiteral("Coordinate ") + QString::number(px);
  grc->ylabeltext = QStringLiteral("Coordinate ") + QString::number(py);
  // The plot scales by the square root of any eigenvalue the axis lists offer.
  const bool scaled = scaleCheck->isChecked();
  const double fx = scaled ? std::sqrt(d[px]) : 1, fy = scaled ? std::sqrt(d[py]) : 1;
  TarrayD x(M + 1), y(M + 1);
  for (int i = 1; i <= M; ++i) {
    x[i] = v[i][px] * fx;
    y[i] = v[i][py] * fy;
  }
  addpoints(grc, x, y, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
  addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
  addlabels(grc, x, y, blue, arr->rownames, labelsCheck->isChecked(), false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
  if (convexCheck->isChecked())
    addgrouphulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, arr->group1nums, arr->group1names, false);
  // The tree of the distances themselves, not of the plotted positions.
  if (mstCheck->isChecked()) addspanningtree(grc, x, y, M, carr, true, false);
  // Ranges are fitted last, once the points and the chosen overlays are in the graph.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Scaling is applied when results are shown and not when they are computed, so redrawing the plot
// and refilling the table is enough.
void TpcoForm::scaleCheckChange() {
  columnsplot();
  fillscores();
}

void TpcoForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  QWidget* tab = TabControl1->currentWidget();
  // Tabs are recognised by the page that directly holds the plot or the grid, not by their
  // position; anything else is taken to be the summary. Putting another widget between page and
  // content would break this match.
  if (tab == PaintBox1->parentWidget())
    PaintBox1->copybitmap();
  else if (tab == TMSFMXGrid1->parentWidget())
    clipboard->setText(gridtotext(*TMSFMXGrid1));
  else
    clipboard->setText(gridtotext(*summaryGrid));
}

}  // namespace lumo
