/*
 * Clusters the rows of a private copy of the selection by density and plots their k-distances, in
 * a window with a table tab and a graph tab. execute() takes the copy and fills in suggested
 * parameters from its size and its largest distance. compute() then prepares the distances on the
 * window's thread, hands them to a background task, and a completion step moves the results into
 * the labels, the table and the graph. Copy, row count and displayed results must belong together,
 * so a running task is stopped before the copy is replaced.
 */
#include "analyses/clustering/dbscanUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analyses/clustering/silhouette.h"
#include "analyses/common/distancerows.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/classifiers.h"
#include "numlib/distances.h"

namespace lumo {

namespace {

constexpr Talphacolor lineblue = 0xFF0000FF;

}  // namespace

TdbscanForm::TdbscanForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("dbscanForm"), QStringLiteral("DBSCAN clustering"), 526, 400);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* maintab = new QWidget;
  dbscanGrid = withname(new Tresultgrid(maintab), "dbscanGrid");
  dbscanGrid->setdefaultcolwidth(150);
  dbscanGrid->setsize(2, 1);
  auto* panel = new QWidget(maintab);
  auto* pl = new QVBoxLayout(panel);
  pl->addWidget(new QLabel(QStringLiteral("MinPts:"), panel));
  minptsNumber = withname(new QSpinBox(panel), "minptsNumber");
  minptsNumber->setKeyboardTracking(false);
  // A placeholder range: execute() widens it once the number of rows is known.
  minptsNumber->setRange(3, 3);
  pl->addWidget(minptsNumber);
  pl->addWidget(new QLabel(QStringLiteral("Epsilon:"), panel));
  // Any positive value is kept as typed: no range or rounding of a spin box.
  epsilonNumberBox = withname(new Tnumberbox(0, 1e300, 0, panel), "epsilonNumberBox");
  pl->addWidget(epsilonNumberBox);
  pl->addWidget(new QLabel(QStringLiteral("Similarity index"), panel));
  corrCombo = withname(new QComboBox(panel), "corrCombo");
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  corrCombo->setMaxVisibleItems(24);
  pl->addWidget(corrCombo);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), panel), "computeButton");
  computeButton->setAutoDefault(false);
  pl->addWidget(computeButton);
  pl->addWidget(new QLabel(QStringLiteral("Clusters:"), panel));
  clustersLabel = withname(new QLabel(QStringLiteral("-"), panel), "clustersLabel");
  pl->addWidget(clustersLabel);
  pl->addWidget(new QLabel(QStringLiteral("Noise pts:"), panel));
  noiseLabel = withname(new QLabel(QStringLiteral("-"), panel), "noiseLabel");
  pl->addWidget(noiseLabel);
  pl->addStretch(1);
  auto* ml = new QHBoxLayout(maintab);
  ml->addWidget(dbscanGrid, 1);
  ml->addWidget(panel);
  TabControl1->addTab(maintab, QStringLiteral("Dbscan"));

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Kdist graph"), {},
                          graphsetButton);
  // The graph's bitmap starts at 368 x 334; later it follows the paint box.
  PaintBox1->resize(368, 334);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("dbscan.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  // The task is given the progress bar, so the bottom panel must have made it by now.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  // Connected after the combo is filled, since adding its first entry already changes the current
  // index.
  connect(corrCombo, &QComboBox::currentIndexChanged, this, &TdbscanForm::corrComboChange);
  connect(computeButton, &QPushButton::clicked, this, &TdbscanForm::computeButtonClick);
}

// The graph's callback captures this window, so it is cleared before the window goes; it exists
// only once columnsplot() has run. The copy goes back through the main form, if there still is
// one.
TdbscanForm::~TdbscanForm() {
  if (graphmade_) PaintBox1->graph()->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TdbscanForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  // A run on the copy being replaced ends first; its results belong to the rows it had.
  if (task_->running()) task_->stop();
  // A refused selection leaves the window with the copy it has, so "Compute" still clusters it.
  if (!main->replacearray(arr, false)) return;
  m = arr->numrows;
  n = arr->numcolumns;
  {
    // The box's minimum of 3 stands also when there are fewer rows.
    const QSignalBlocker blocker(minptsNumber);
    minptsNumber->setRange(3, std::max(m, 3));
  }
  // Twice the columns, but at most a quarter of the rows, rounded down: 100 rows of 4 columns give
  // 8, 20 rows give 5. With 10 rows the field becomes 2 while the box holds its minimum of 3;
  // compute() reads the box, not the field.
  minPts = 2 * n;
  if (m / 4 < minPts) minPts = m / 4;
  minptsNumber->setValue(minPts);
  epsilonNumberBox->setvalue(0.1 * maxdist());
  show();
  bringtofront(this);
}

// The result is assigned as the last step inside the guard, so a refused index or a failure before
// it leaves the initial 0, and the callers then propose an epsilon of 0.
double TdbscanForm::maxdist() {
  double largest = 0;
  runguarded(
      [&] {
        const std::unique_ptr<Tdistancerows> d =
            groupdistancerows(*arr, corrCombo->currentIndex(), this, cmat);
        if (!d) return;
        largest = largestdistance(*d);
      },
      {}, fpcheck::off);
  return largest;
}

// Distances of another index have another scale, so epsilon is proposed anew and a typed value is
// overwritten. The clusters shown stay those of the last run.
void TdbscanForm::corrComboChange() {
  if (!arr) return;
  epsilonNumberBox->setvalue(0.1 * maxdist());
}

namespace dbscanunit {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct Trun {
  // Data and storage are declared before rows, which is built from them: members are destroyed in
  // reverse order, so rows goes first.
  Tmyarray data;
  TarrayDD storage;
  std::unique_ptr<Tdistancerows> rows;
  TarrayI labels;
  TarrayD kdist;
  std::int32_t clusters = 0;
};

}  // namespace dbscanunit

void TdbscanForm::compute() {
  if (!arr) return;
  auto run = std::make_shared<dbscanunit::Trun>();
  runguarded(
      [this, run] {
        run->data = *arr;
        // The matrix, if the index needs one, goes into the run's own storage and not into cmat,
        // which maxdist() may refill when another index is chosen during the run.
        run->rows = groupdistancerows(run->data, corrCombo->currentIndex(), this, run->storage);
        if (!run->rows) return;
        // Both parameters are read before the task starts and captured by value, so edits made
        // during the run do not affect it.
        const double eps = epsilonNumberBox->value();
        const std::int32_t minpts = minptsNumber->value();
        task_->start(
            {computeButton},
            [run, eps, minpts](Ttaskcontrol& control) {
              // One bar: the clustering to 60 %, the k-distances the rest.
              run->clusters = dbscan(*run->rows, eps, minpts, run->labels,
                                     [&](double done, double total) { control.step(0.6 * done / total, 1); });
              // Uses the same minpts as the clustering, so the graph fits the clusters shown.
              // Halfway through this part the bar is at 0.6 + 0.4 * 0.5 = 0.8.
              run->kdist = kdistances(*run->rows, minpts, [&](double done, double total) {
                control.step(0.6 + 0.4 * done / total, 1);
              });
            },
            [this, run](bool completed) {
              if (!completed) return;
              c = run->clusters;
              // Labels are counted from element 1 to m, with -1 marking noise; element 0 is no
              // row. The field m still fits these labels because execute() stops a run before
              // changing it.
              const auto noise = std::count(run->labels.data() + 1, run->labels.data() + m + 1, -1);
              clustersLabel->setText(QString::number(c));
              noiseLabel->setText(QString::number(noise));
              fillgrid(run->labels);
              // Must come before columnsplot(), which draws from this field.
              kdistvec = std::move(run->kdist);
              columnsplot();
            });
      },
      {}, fpcheck::off);
}

void TdbscanForm::fillgrid(const TarrayI& labels) { fillclustergrid(*dbscanGrid, arr->rownames, labels, m); }

// Also serves as the graph's own plot callback, so it draws from kdistvec, which outlasts the run.
// Axes, captions and callback are set on the first call; later calls clear the graph first, so
// that the old curve does not remain beside the new one.
void TdbscanForm::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  if (!graphmade_) {
    grc->axes = true;
    grc->xlabeltext = QStringLiteral("K-distance rank");
    grc->ylabeltext = QStringLiteral("K-distance");
    grc->plotcallback = [this] { columnsplot(); };
    graphmade_ = true;
  } else {
    cleargraph(grc);
  }
  addlineseries(grc, kdistvec, 1, lineblue, Tstrokedash::solid, false);
  autoscale(grc, false, false);
  PaintBox1->replot();
}

}  // namespace lumo
