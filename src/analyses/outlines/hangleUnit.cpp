/*
 * Takes a copy of the selected outlines, turns each row into Fourier coefficients on a pool
 * thread, and shows them as a table and as one redrawn outline. execute checks and packs the copy,
 * then compute starts the run, whose hand-over stores the results, fills the table and draws. The
 * copy, the packed rows and their counts describe one selection and are replaced together. The
 * computed flag is false from a new selection until its run completes, and drawshape does nothing
 * in that time. A changed option starts the whole run again, while a changed shape or number of
 * modes just redraws.
 */
#include "analyses/outlines/hangleUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "analyses/outlines/efaparts.h"
#include "analyses/outlines/efatabs.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/hangle.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace hangleunit {
QString num6(double x) { return QString::fromStdString(formatgeneral(x, 6, 2, decimalseparator())); }
}  // namespace hangleunit

// These settings belong to the graph object, so they must be applied again whenever the graph is
// renewed, as execute does. The callback keeps a plain pointer to the window.
void setupshapegraph(grcontextP grc, ThangleForm* w) {
  grc->axes = false;
  grc->filledpoly = true;
  grc->plotcallback = [w] { w->drawshape(); };
}

}  // namespace

// Known values move left in their order, which keeps x/y pairs together when a point lacks both.
// With ten columns and the third and fourth missing, columns 5 to 10 move to 3 to 8 and the count
// is 8, four points. The arrays are filled from index 1, and the outputs are meaningful only when
// the returned message is empty.
QString hanglepack(const Tmyarray& copy, TarrayDD& arr, TarrayI& counts) {
  const int M = copy.numrows, N = copy.numcolumns;
  if (N < 8) return QStringLiteral("At least 8 columns required (four x/y pairs)");
  arr = TarrayDD(M + 1, N + 1);
  counts = TarrayI(M + 1);
  for (int r = 1; r <= M; ++r) {
    int n = 0;
    for (int j = 1; j <= N; ++j)
      if (!ismissing(copy.arr[r][j])) arr[r][++n] = copy.arr[r][j];
    counts[r] = n;
    const QString name = copy.rownames.value(r - 1);
    // Points left out whole shorten an outline; one coordinate left out breaks the pairs.
    if (n % 2 != 0 && n < N)
      return QStringLiteral("Row %1: a missing value leaves a point without its x or y").arg(name);
    // With at least eight columns selected, this is reached only through missing values: eight
    // columns with one point missing leave n = 6.
    if (n < 8) return QStringLiteral("At least 8 columns required (four x/y pairs), row") + name;
    // An odd count below N has already returned, so this catches a complete row in a selection
    // with an odd number of columns.
    if (n % 2 != 0) return QStringLiteral("Even number of columns required (x/y pairs), row") + name;
  }
  return {};
}

ThangleForm::ThangleForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("hangleForm"), QStringLiteral("Hangle Fourier shape analysis"), 541,
                     409);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  TabItemCoeff = withname(new QWidget, "TabItemCoeff");
  coeffGrid = withname(new Tresultgrid(TabItemCoeff), "coeffGrid");
  coeffGrid->setdefaultcolwidth(80);
  coeffGrid->setSelectionMode(QAbstractItemView::NoSelection);
  startCombo = withname(new QComboBox, "startCombo");
  startCombo->addItems({QStringLiteral("None"), QStringLiteral("2nd harmonic"),
                        QStringLiteral("3rd harmonic"), QStringLiteral("4th harmonic"),
                        QStringLiteral("Match all (Hmatch)"), QStringLiteral("Match all (Htree)")});
  // compute casts the index of this list to Thanglestart, so the items must stay in the order of
  // that enumeration.
  startCombo->setCurrentIndex(static_cast<int>(Thanglestart::hmatch));
  smoothCombo = withname(new QComboBox, "smoothCombo");
  // compute reads the number from the item text and not from its index, so each entry must be a
  // plain integer. Index 2 selects 5.
  smoothCombo->addItems({"0", "1", "5", "10", "20", "30"});
  smoothCombo->setCurrentIndex(2);
  auto* options = new QWidget(TabItemCoeff);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(captionedrow(QStringLiteral("Starting point normal.:"), startCombo));
  ol->addWidget(captionedrow(QStringLiteral("Smooth at least N times:"), smoothCombo));
  ol->addStretch();
  auto* cl = new QHBoxLayout(TabItemCoeff);
  cl->addWidget(coeffGrid, 1);
  cl->addWidget(options);
  TabControl1->addTab(TabItemCoeff, QStringLiteral("Coefficients"));

  shapeCombo = withname(new QComboBox, "shapeCombo");
  modeSpin = withname(new QSpinBox, "modeSpin");
  // The upper limit is NCOEFF - 2, the last coefficient index that drawshape fills: 25 - 2 = 23.
  // The two must change together.
  modeSpin->setRange(1, 23);
  modeSpin->setValue(5);
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Shapes"),
      {captionedrow(QStringLiteral("Shape:"), shapeCombo), captionedrow(QStringLiteral("Modes:"), modeSpin)},
      graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  TabItemShapes = TabControl1->widget(1);
  TabItemShapes->setObjectName(QStringLiteral("TabItemShapes"));
  PaintBox1->setMinimumSize(381, 346);
  TabControl1->setCurrentIndex(0);

  // Copy takes the table on "Coefficients" and finds nothing to take on "Shapes".
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("hangle.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  // Equal minimum and maximum make Qt show a moving busy bar instead of a percentage.
  AniIndicator1->setRange(0, 0);
  placecontent(this, Layout1, bottomPanel);
  setupshapegraph(PaintBox1->graph(), this);

  // Connected after the defaults are set, so building the window starts no run and draws nothing.
  connect(startCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::startComboChange);
  connect(smoothCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::smoothComboChange);
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::shapeComboChange);
  connect(modeSpin, &QSpinBox::valueChanged, this, &ThangleForm::modeSpinChange);
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

// The task goes first, because its hand-over writes to members of this window. The copy is handed
// back only while there is a main window to take it.
ThangleForm::~ThangleForm() {
  task_.reset();
  if (arr2 && mainForm()) mainForm()->freearray(arr2);
}

// Used by execute when no usable selection is left. The run is stopped before its results are
// emptied, and clearing the computed flag makes later changes of shape or modes draw nothing.
void ThangleForm::release() {
  task_->stop();
  if (arr2) mainForm()->freearray(arr2);
  arr = TarrayDD();
  Nsthisrow = TarrayI();
  outcoeffsre = outcoeffsim = TarrayDD();
  Marr = Narr = 0;
  computed = false;
  coeffGrid->clearcells();
  coeffGrid->setsize(0, 0);
  {
    const QSignalBlocker quiet(shapeCombo);
    shapeCombo->clear();
  }
  cleargraph(PaintBox1->graph());
  PaintBox1->replot();
  hide();
}

// The new copy stays local until hanglepack accepts it. A refused selection does not leave the old
// results on screen: release empties and hides the window.
void ThangleForm::execute() {
  // A run under way reads its own copy; the run this one starts replaces it.
  TmainForm* m = mainForm();
  TmyarrayP copy;
  if (!m->replacearray(copy, false)) return release();
  TarrayDD packed;
  TarrayI counts;
  if (const QString problem = hanglepack(*copy, packed, counts); !problem.isEmpty()) {
    platform::showerror(problem);
    m->freearray(copy);
    return release();
  }
  if (arr2) m->freearray(arr2);
  arr2 = std::move(copy);
  Marr = arr2->numrows;
  Narr = arr2->numcolumns;
  arr = std::move(packed);
  Nsthisrow = std::move(counts);
  // Until the new run ends, the old coefficients may have fewer rows than the new list of shapes.
  // This flag keeps drawshape from reading them.
  computed = false;
  setupshapegraph(PaintBox1->renewgraph(), this);
  {
    // Clearing and refilling the list changes its index, which would otherwise call drawshape for
    // each change.
    const QSignalBlocker quiet(shapeCombo);
    shapeCombo->clear();
    shapeCombo->addItems(arr2->rownames.mid(0, Marr));
    shapeCombo->setCurrentIndex(0);
  }
  show();
  bringtofront(this);
  compute();
}

// The options are read here, on the window's thread, and passed by value. The worker reads the
// copied outlines and writes re and im in the shared run; the window's own members are touched in
// the hand-over alone.
void ThangleForm::compute() {
  // A change of the options while a run goes on starts a run that replaces it.
  if (!arr2) return;
  const int NADJ = smoothCombo->currentText().toInt();
  const auto start = static_cast<Thanglestart>(std::max(0, startCombo->currentIndex()));
  struct Trun {
    TarrayDD outlines;  // the work's own: a new selection replaces the window's
    TarrayI counts;
    std::vector<std::string> names;
    TarrayDD re, im;
  };
  auto run = std::make_shared<Trun>();
  run->outlines = arr;
  run->counts = Nsthisrow;
  run->names.reserve(Marr);
  for (int r = 0; r < Marr; ++r)
    run->names.push_back(arr2->rownames.value(r).toStdString());
  const int rows = Marr;
  task_->start(
      {},
      [run, rows, NADJ, start](Ttaskcontrol& control) {
        control.step(0, 1);
        control.guarded([&] {
          hanglecoefficients(run->outlines, run->counts, rows, run->names, NADJ, start, run->re, run->im,
                             [&control](double done, double total) { control.step(done, total); });
        });
      },
      [this, run](bool completed) {
        // A run that did not complete leaves the table, the coefficients and the computed flag as
        // they were.
        if (!completed) return;
        NCOEFF = 25;
        outcoeffsre = std::move(run->re);
        outcoeffsim = std::move(run->im);
        filltable();
        // Must be set before drawshape, which returns at once while it is false.
        computed = true;
        drawshape();
      });
}

// Coefficient index q belongs to harmonic q + 1, and each harmonic takes a cosine and a sine
// column after the name column. With NCOEFF = 25 there are 2 * 25 - 3 = 47 columns: harmonic 2
// fills columns 1 and 2, harmonic 24 fills 45 and 46.
void ThangleForm::filltable() {
  coeffGrid->beginupdate();
  coeffGrid->clearcells();
  coeffGrid->setsize(2 * NCOEFF - 3, Marr + 1);
  coeffGrid->setfixedrows(1);
  coeffGrid->setfixedcols(1);
  for (int n = 2; n <= NCOEFF - 1; ++n) {
    coeffGrid->Cells(2 * n - 3, 0) = QStringLiteral("cos ") + QString::number(n);
    coeffGrid->Cells(2 * n - 2, 0) = QStringLiteral("sin ") + QString::number(n);
  }
  for (int r = 1; r <= Marr; ++r) {
    coeffGrid->Cells(0, r) = arr2->rownames.value(r - 1);
    for (int q = 1; q <= NCOEFF - 2; ++q) {
      coeffGrid->Cells(2 * q - 1, r) = hangleunit::num6(outcoeffsre[r][q]);
      coeffGrid->Cells(2 * q, r) = hangleunit::num6(outcoeffsim[r][q]);
    }
  }
  coeffGrid->endupdate();
}

void ThangleForm::drawshape() {
  if (!computed || Marr < 1) return;
  grcontextP grc = PaintBox1->graph();
  // The list counts from 0 and the coefficient rows from 1, hence s + 1 below. With nothing
  // selected the index is -1, and the first shape is taken.
  const int s = std::max(0, shapeCombo->currentIndex());
  const int m = modeSpin->value();
  grc->title = QStringLiteral("Shape ") + QString::number(s + 1);
  TarrayD re(NCOEFF - 1), im(NCOEFF - 1);
  for (int q = 1; q <= NCOEFF - 2; ++q) {
    re[q] = outcoeffsre[s + 1][q];
    im[q] = outcoeffsim[s + 1][q];
  }
  TarrayD X, Y;
  int steps = 0;
  // Without an outline the graph is emptied, so the previous shape does not stay on screen as if
  // it were this one.
  if (!hangleshape(re, im, m, X, Y, steps)) {
    cleargraph(grc);
    PaintBox1->replot();
    return;
  }
  // Element 0 of X and Y is unused, so the number of points is one less than the length and the
  // copies start at element 1.
  const int points = static_cast<int>(X.length()) - 1;
  drawoutlinepolygon(grc, std::vector<double>(X.data() + 1, X.data() + points + 1),
                     std::vector<double>(Y.data() + 1, Y.data() + points + 1));
  PaintBox1->replot();
}

}  // namespace lumo
