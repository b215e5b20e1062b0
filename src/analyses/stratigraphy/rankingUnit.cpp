/*
 * Builds the ranking and scaling window and carries a selection through it: execute takes a copy
 * of the data, goButtonClick filters its columns and runs the calculation in a pool task, and
 * showresults fills two tables and four graphs. The task works on a record of its own, whose
 * contents move into the form only when the run has completed. The flag computed guards these
 * results: it falls when a new copy comes and rises before the first drawing. A position of the
 * sequence leads through rank or ircode to an accepted event, and from there through eventindices
 * to a column of the copy.
 */
#include "analyses/stratigraphy/rankingUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"

namespace lumo {

namespace {
namespace rankingunit {
constexpr int graphwidth = 424, graphheight = 370;
}  // namespace rankingunit
// Both ends of the curve are among these points, so it is drawn in 49 steps.
constexpr int curvepoints = 50;

QString fourdigits(double x) { return formatnumber(x, 4); }

// The coefficients count from 1, as fitquad gives them; a[3] is 0 where it settled for a line or a
// mean.
double quadratic(const TarrayD& a, double x) { return a[1] + a[2] * x + a[3] * x * x; }

// The range stays 1 to 1 until execute knows how many rows and columns the copy has.
QSpinBox* namedspin(const char* name) {
  auto* spin = withname(new QSpinBox, name);
  spin->setRange(1, 1);
  spin->setValue(1);
  return spin;
}

}  // namespace

// Widgets are made first, then the graphs get their fixed settings, and the signals are connected
// last, so the initial values set on the way trigger no drawing.
TrankingForm::TrankingForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("rankingForm"), QStringLiteral("Ranking-scaling"), 660, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* control = new QWidget;
  auto* cl = new QGridLayout(control);
  int row = 0;
  // Caption and box share a row: row goes up only when the second of the two is placed.
  auto numberrow = [&](const char* caption, const char* name, double min, double max, double value) {
    cl->addWidget(new QLabel(QLatin1String(caption), control), row, 0);
    auto* box = withname(new Tnumberbox(min, max, value, control), name);
    cl->addWidget(box, row++, 1);
    return box;
  };
  wellthreshNumber = numberrow("Well threshold", "wellthreshNumber", 1, 2147483647.0, 1);
  pairthreshNumber = numberrow("Pair threshold", "pairthreshNumber", 1, 1000, 1);
  scalethreshNumber = numberrow("Scaling threshold", "scalethreshNumber", 1, 1000, 1);
  tolNumber = numberrow("Tolerance", "tolNumber", 0, 1000, 0);
  goButton = withname(new QPushButton(QStringLiteral("Compute"), control), "goButton");
  goButton->setAutoDefault(false);
  cl->addWidget(goButton, row++, 0);
  auto counter = [&](const char* caption, const char* name) {
    cl->addWidget(new QLabel(QLatin1String(caption), control), row, 0);
    auto* label = withname(new QLabel(QStringLiteral("0"), control), name);
    cl->addWidget(label, row++, 1);
    return label;
  };
  Label8 = counter("Ranking iterations:", "Label8");
  Label10 = counter("Number of cycles:", "Label10");
  Label6 = counter("Scaling iterations:", "Label6");
  progressBar = withname(new QProgressBar(control), "progressBar");
  progressBar->setRange(0, 100);
  progressBar->setTextVisible(false);
  progressBar->hide();
  cl->addWidget(progressBar, row++, 0, 1, 2);
  // The task keeps processing up to date, and execute reads that flag to leave a run in progress
  // alone.
  task_ = std::make_unique<Tpooltask>(this, processing, progressBar);
  cl->addWidget(task_->addstopbutton(), row++, 0, 1, 2);
  cl->setRowStretch(row, 1);
  cl->setColumnStretch(2, 1);
  TabControl1->addTab(control, QStringLiteral("Control"));

  rankingGrid = addgridtab(TabControl1, QStringLiteral("rankingGrid"), QStringLiteral("Ranking"));
  scalingGrid = addgridtab(TabControl1, QStringLiteral("scalingGrid"), QStringLiteral("Scaling"));
  for (Tresultgrid* g : {rankingGrid, scalingGrid})
    g->setSelectionMode(QAbstractItemView::NoSelection);

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Event distrib."),
                          {}, graphsetButton1);
  wellSpin = namedspin("wellSpin");
  wellLabel = withname(new QLabel, "wellLabel");
  rankdepthCheck = namedcheckbox("rankdepthCheck", "Ranked depths");
  scaledoptseqCheck = namedcheckbox("scaledoptseqCheck", "Scaled opt.seq.");
  LOCCheck = namedcheckbox("LOCCheck", "Line of corr.");
  labelCheck = namedcheckbox("labelCheck", "Event labels");
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Scattergrams"),
                          {new QLabel(QStringLiteral("Well")), wellSpin, wellLabel, rankdepthCheck,
                           scaledoptseqCheck, LOCCheck, labelCheck},
                          graphsetButton2);
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Dendrogram"), {},
                          graphsetButton3);
  varianceSpin = namedspin("varianceSpin");
  eventLabel = withname(new QLabel, "eventLabel");
  rankdepthvarCheck = namedcheckbox("rankdepthvarCheck", "Ranked depths");
  scaledoptseqvarCheck = namedcheckbox("scaledoptseqvarCheck", "Scaled opt.seq.");
  PaintBox4 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox4"), QStringLiteral("Variance"),
                          {new QLabel(QStringLiteral("Event")), varianceSpin, eventLabel, rankdepthvarCheck,
                           scaledoptseqvarCheck},
                          graphsetButton4);
  // The four button pointers are filled in by the addgraphtab calls above, so they can be gathered
  // only from here on.
  const char* settingsnames[] = {"graphsetButton1", "graphsetButton2", "graphsetButton3", "graphsetButton4"};
  QPushButton* settings[] = {graphsetButton1, graphsetButton2, graphsetButton3, graphsetButton4};
  Tgraphbox* boxes[] = {PaintBox1, PaintBox2, PaintBox3, PaintBox4};
  for (int i = 0; i < 4; ++i) {
    settings[i]->setObjectName(QLatin1String(settingsnames[i]));
    boxes[i]->setMinimumSize(rankingunit::graphwidth, rankingunit::graphheight);
  }

  PaintBox1->graph()->axes = true;
  grcontextP g2 = PaintBox2->graph();
  g2->axes = true;
  g2->xlabeltext = QStringLiteral("Optimal sequence");
  g2->ylabeltext = QStringLiteral("Depth in well");
  grcontextP g3 = PaintBox3->graph();
  g3->axes = true;
  g3->xlabeltext = QStringLiteral("Interevent distance");
  grcontextP g4 = PaintBox4->graph();
  g4->axes = true;
  g4->centerAx = true;
  g4->xlabels = true;
  g4->ylabeltext = QStringLiteral("Deviation from LOC");

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("rasc.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  bottomPanel->copyhandler = [this] {
    copyshownresult(Layout1, {PaintBox1, PaintBox2, PaintBox3, PaintBox4});
  };
  placecontent(this, Layout1, bottomPanel);

  // Wraps a drawing method so that it runs under runguarded with the floating point check off. The
  // same wrapper serves as a graph's callback and as a slot, where Qt drops the signal's argument.
  auto guarded = [this](void (TrankingForm::*plot)()) {
    return [this, plot] { runguarded([this, plot] { (this->*plot)(); }, {}, fpcheck::off); };
  };
  // The preferences window redraws through the graph's own builder.
  PaintBox1->graph()->plotcallback = [this, g = guarded(&TrankingForm::plotevdistrib)] {
    // The drawing reads arr without a test of its own; computed is set only by a run, and a run
    // starts only with a copy.
    if (computed) g();
  };
  // No test of computed is needed here: the method returns without a copy, and wellpoints yields
  // no points while there are no results.
  PaintBox2->graph()->plotcallback = guarded(&TrankingForm::plotscatter);
  PaintBox3->graph()->plotcallback = [this, g = guarded(&TrankingForm::plotdendro)] {
    // Without a run scaling.qdar is empty while N may already be the column count of the copy, so
    // drawing would read past its end.
    if (computed) g();
  };
  PaintBox4->graph()->plotcallback = guarded(&TrankingForm::plotvariance);

  connect(goButton, &QPushButton::clicked, this, &TrankingForm::goButtonClick);
  connect(wellSpin, &QSpinBox::valueChanged, this, guarded(&TrankingForm::plotscatter));
  for (QCheckBox* c : {rankdepthCheck, scaledoptseqCheck, LOCCheck, labelCheck})
    connect(c, &QCheckBox::toggled, this, guarded(&TrankingForm::plotscatter));
  connect(varianceSpin, &QSpinBox::valueChanged, this, guarded(&TrankingForm::plotvariance));
  for (QCheckBox* c : {rankdepthvarCheck, scaledoptseqvarCheck})
    connect(c, &QCheckBox::toggled, this, guarded(&TrankingForm::plotvariance));
}

// The task goes first, while processing, the bar and the other members it works with still exist.
TrankingForm::~TrankingForm() {
  task_.reset();
  // The callbacks hold this form, and the graph boxes as child widgets are destroyed only after
  // this body, so they must not be left able to call back.
  for (Tgraphbox* b : {PaintBox1, PaintBox2, PaintBox3, PaintBox4})
    b->graph()->plotcallback = nullptr;
  // The copy goes back to the main form, which may itself be gone already at shutdown.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TrankingForm::execute() {
  // A run in progress keeps its copy and its tables: the command only brings its window up.
  if (processing) {
    show();
    bringtofront(this);
    return;
  }
  // Without a new copy the command ends here, and the window, its results and the spin ranges stay
  // as they were.
  if (!mainForm()->replacearray(arr, false)) return;
  // These are provisional: N counts all columns here, and a completed run replaces it by the
  // number of accepted events.
  M = arr->numrows;
  N = arr->numcolumns;
  // The results of earlier data name columns this copy may not have.
  clearresults();
  // A changed range can change the value and so redraw at once. This has to follow the clearing,
  // so that the redraw finds computed false and uses no old sequence on the new copy.
  wellSpin->setRange(1, M);
  varianceSpin->setRange(1, arr->numcolumns);
  show();
  bringtofront(this);
}

// Lowers computed before anything else, so that a drawing asked for from here on finds no results,
// then empties the scaling, the counters, both tables and all four graphs.
void TrankingForm::clearresults() {
  computed = false;
  scaling = Tscaling();
  for (QLabel* l : {Label8, Label10, Label6})
    l->setText(QStringLiteral("0"));
  for (Tresultgrid* g : {rankingGrid, scalingGrid}) {
    Tresultupdate bracket(*g);
    g->clearcells();
    g->setsize(0, 0);
  }
  for (Tgraphbox* b : {PaintBox1, PaintBox2, PaintBox3, PaintBox4}) {
    cleargraph(b->graph());
    b->replot();
  }
}

// Checks the input and copies it into a shared record on the calling side, hands the record to the
// task, and takes the results over when the task reports that it completed. Both functions given
// to the task share ownership of the record, so it lives as long as either needs it.
void TrankingForm::goButtonClick() {
  if (!arr) return;
  // What the run reads is taken here: the thresholds, and the levels of the events seen in enough
  // wells, the wells from the bottom row up.
  struct Trun {
    int M = 0, N = 0, kc = 1, mc1 = 1, mc2 = 1;
    double tol = 0;
    TarrayDD events, s, s2;
    TarrayI eventindices;
    TarrayD Ai, rank;
    TarrayII irange;
    Tscaling scaling;
    bool hayended = false;
    int exchanges = 0, cycles = 0, passes = 0;
  };
  auto run = std::make_shared<Trun>();
  // Thresholds are whole numbers of wells: an entry of 2.7 counts as 2. The limits of the boxes
  // keep the values within int.
  run->kc = static_cast<int>(std::trunc(wellthreshNumber->value()));
  run->mc1 = static_cast<int>(std::trunc(pairthreshNumber->value()));
  run->mc2 = static_cast<int>(std::trunc(scalethreshNumber->value()));
  run->tol = tolNumber->value();
  const int wells = run->M = arr->numrows;
  // Accepted columns keep their order in the copy. With a well threshold of 3, a column observed
  // in 2 wells is left out and later columns move up, which is why eventindices is needed to get
  // back to the column.
  std::vector<int> accepted;
  for (int c = 1; c <= arr->numcolumns; ++c) {
    int seen = 0;
    for (int r = 1; r <= wells; ++r)
      if (observedlevel(arr->arr.at(r, c))) ++seen;
    if (seen >= run->kc) accepted.push_back(c);
  }
  const int taken = run->N = static_cast<int>(accepted.size());
  // One extra row and column, because index 0 stays unused throughout.
  run->events = TarrayDD(wells + 1, taken + 1);
  run->eventindices = TarrayI(taken + 1);
  run->irange = TarrayII(taken + 1, 3);
  for (int e = 1; e <= taken; ++e) {
    run->eventindices[e] = accepted[e - 1];
    for (int w = 1; w <= wells; ++w) {
      // With 5 wells, w = 1 reads row 5 and w = 5 reads row 1. The pair counts are sums over the
      // wells, so this order does not affect them; the graphs read arr directly, in its own row
      // order.
      const double v = arr->arr.at(wells + 1 - w, accepted[e - 1]);
      // A level not observed becomes 0, which the pair counts must turn down again through the
      // same observedlevel.
      run->events[w][e] = observedlevel(v) ? v : 0;
    }
  }
  // The first function computes and touches only the record; the second updates the form. The
  // Compute button is handed over with them.
  task_->start(
      {goButton},
      [run](Ttaskcontrol& control) {
        // The bar's share of each stage: the two counts of the pairs over the wells, the ranking by
        // exchanges, and the scaling passes.
        auto stage = [&control](double from, double to) {
          // Maps a stage's own share from 0 to 1 onto its part of the bar: half of the ranking,
          // between 0.3 and 0.6, shows as 0.45.
          return [&control, from, to](double done) { control.step(from + (to - from) * done, 1); };
        };
        Trun& r = *run;
        control.guarded([&] {
          // The order of the calls is fixed: presort needs the pair counts, haymethod refines its
          // order, the ranges are read from the settled matrix, and the second count arranges s by
          // the final rank, as scalesequence expects.
          compute_s(r.events, r.N, r.mc1, r.s, stage(0, 0.3));
          presort(r.s, r.N, r.Ai, r.rank, r.s2);
          Thaystate hay;
          r.hayended = haymethod(r.s2, r.rank, r.N, r.tol, hay, stage(0.3, 0.6)) == Thayend::normal;
          r.exchanges = hay.exchanges;
          // IA starts at 1 and moves on by 2 for each broken cycle, so 7 means 3 cycles.
          r.cycles = (hay.IA - 1) / 2;
          computeranges(r.s2, r.N, r.irange);
          // This overwrites s: from here it is indexed by position in the ranking and no longer by
          // accepted event.
          compute_s_again(r.events, r.N, r.mc2, r.rank, r.s, stage(0.6, 0.9));
          r.passes = scalesequence(r.s, r.N, r.rank, r.scaling, stage(0.9, 1));
        });
      },
      [this, run](bool completed) {
        // A run that was stopped or failed leaves the members, tables and graphs of the previous
        // results untouched.
        if (!completed) return;
        Trun& r = *run;
        // The thresholds and sizes are taken over with the arrays, since N must match them in
        // every loop that follows.
        kc = r.kc;
        mc1 = r.mc1;
        mc2 = r.mc2;
        tol = r.tol;
        M = r.M;
        N = r.N;
        events = std::move(r.events);
        eventindices = std::move(r.eventindices);
        s = std::move(r.s);
        s2 = std::move(r.s2);
        Ai = std::move(r.Ai);
        rank = std::move(r.rank);
        irange = std::move(r.irange);
        scaling = std::move(r.scaling);
        // The two counts are shown only for a ranking that settled, not for one that met a limit.
        if (r.hayended) {
          Label8->setText(QString::number(r.exchanges));
          Label10->setText(QString::number(r.cycles));
        }
        Label6->setText(QString::number(r.passes));
        // Must come before the drawing, because wellpoints gives no points while computed is
        // false.
        computed = true;
        runguarded([this] { showresults(); }, {}, fpcheck::off);
      });
}

// Both spin boxes run over the whole copy, not over the N accepted events, so an event under the
// well threshold can still be chosen; its graph then has no bars.
void TrankingForm::showresults() {
  wellSpin->setMaximum(arr->numrows);
  varianceSpin->setMaximum(arr->numcolumns);
  fillranking();
  fillscaling();
  plotevdistrib();
  plotscatter();
  plotdendro();
  plotvariance();
}

// Position 1 stands in the bottom row: with N = 5 it goes to row 5, and position 5 goes to row 1
// under the headers.
void TrankingForm::fillranking() {
  Tresultgrid& grid = *rankingGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(3, N + 1);
  grid.setfixedrows(1);
  grid.setcolwidth(0, 60);
  grid.setcolwidth(1, 120);
  grid.setcolwidth(2, 200);
  grid.Cells(0, 0) = QStringLiteral("Position");
  grid.Cells(1, 0) = QStringLiteral("Range");
  grid.Cells(2, 0) = QStringLiteral("Event");
  for (int p = 1; p <= N; ++p) {
    const int r = N + 1 - p;
    grid.Cells(0, r) = QString::number(p);
    // The bounds are made relative to the position and exclude the two limiting events. For p = 5
    // with limits 2 and 6 this gives -2 and 0, shown as "-2-0"; with limits 4 and 6 both are 0 and
    // the cell stays blank.
    grid.Cells(1, r) = rangetext(irange[p][1] - p + 1, irange[p][2] - p - 1);
    // Two steps lead to the name: rank gives the accepted event, eventindices its column. Columns
    // count from 1 and colnames from 0.
    grid.Cells(2, r) = arr->colnames.at(eventindices.at(static_cast<int>(rank[p])) - 1);
  }
}

// Each row describes the gap from its position to the next one up, so the figures in row p belong
// to the pair p and p + 1.
void TrankingForm::fillscaling() {
  Tresultgrid& grid = *scalingGrid;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(7, N + 1);
  grid.setfixedrows(1);
  grid.setcolwidth(0, 60);
  grid.setcolwidth(1, 170);
  const char* headers[] = {"Position", "Event", "Distance", "Cum. Dist.", "Sample size", "Weight", "Stdev"};
  for (int c = 0; c < 7; ++c)
    grid.Cells(c, 0) = QLatin1String(headers[c]);
  const Tscaling& sc = scaling;
  for (int p = 1; p <= N; ++p) {
    const int r = N + 1 - p;
    grid.Cells(0, r) = QString::number(p);
    grid.Cells(1, r) = arr->colnames.at(eventindices.at(sc.ircode[p]) - 1);
    // The last position has no successor and shows only its number and event.
    if (p == N) continue;
    // qdar is cumulative, so the single distance is the difference of two neighbours.
    grid.Cells(2, r) = fourdigits(sc.qdar[p + 1] - sc.qdar[p]);
    grid.Cells(3, r) = fourdigits(sc.qdar[p + 1]);
    grid.Cells(4, r) = QString::number(sc.ssize[p]);
    grid.Cells(5, r) = fourdigits(sc.wgt[p]);
    grid.Cells(6, r) = fourdigits(sc.st[p]);
  }
}

// Counts the events in each well over all columns of the copy, whatever the thresholds. After
// sorting, the x axis is the place of a well in the descending order, not its row.
void TrankingForm::plotevdistrib() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->xlabeltext = QStringLiteral("Wells");
  grc->ylabeltext = QStringLiteral("Events");
  setscale(grc);
  const int rows = arr->numrows;
  TarrayD counts(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= arr->numcolumns; ++c)
      if (observedlevel(arr->arr.at(r, c))) counts[r] -= 1;
  }
  sortvector(rows, counts);  // negated, so the largest count comes first
  for (int r = 1; r <= rows; ++r)
    counts[r] = -counts[r];
  addlineseries(grc, counts, 1, red, Tstrokedash::solid, false);
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// The points come in the order of the sequence, so x never decreases; fitquad and the curve in
// plotscatter rely on x[1] and x[n] being the ends.
int TrankingForm::wellpoints(int w, bool scaled, bool ranked, TarrayD& x, TarrayD& y, TarrayI& cols) const {
  std::vector<double> xs, ys;
  std::vector<int> cs;
  const int n0 = computed ? N : 0;
  for (int p = 1; p <= n0; ++p) {
    // ircode holds the sequence after scaling, in numbers of accepted events, and not the order
    // from the ranking alone.
    const int c = eventindices.at(scaling.ircode[p]);
    const double v = arr->arr.at(w, c);
    if (!observedlevel(v)) continue;
    xs.push_back(scaled ? scaling.qdar[p] : p);
    ys.push_back(v);
    cs.push_back(c);
  }
  const int n = static_cast<int>(xs.size());
  // The arrays hold exactly n points after the unused index 0, because stdev and mean are given no
  // count.
  x = TarrayD(n + 1);
  y = TarrayD(n + 1);
  cols = TarrayI(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = xs[i - 1];
    y[i] = ys[i - 1];
    cols[i] = cs[i - 1];
  }
  // Each point takes the rank of its own level, so points at one cumulative distance keep theirs.
  if (ranked) y = denseranks(y, n);
  return n;
}

// Runs on every change of the well or a check box, also before the first run; the graph is then
// cleared and has no points.
void TrankingForm::plotscatter() {
  if (!arr) return;
  grcontextP grc = PaintBox2->graph();
  const int w = wellSpin->value();
  wellLabel->setText(arr->rownames.value(w - 1));
  cleargraph(grc);
  setscale(grc);
  TarrayD x, y;
  TarrayI cols;
  const int n = wellpoints(w, scaledoptseqCheck->isChecked(), rankdepthCheck->isChecked(), x, y, cols);
  adddots(grc, x, y, blue, false);
  for (int i = 1; i <= n; ++i)
    addtext(grc, x[i], y[i], 1, blue, arr->colnames.at(cols[i] - 1), labelCheck->isChecked());
  // At least one point is required, since x[1] and x[n] are read for the ends of the curve.
  if (LOCCheck->isChecked() && n > 0) {
    TarrayD a;
    fitquad(x, y, a, n);
    TarrayD residuals(n + 1);
    for (int i = 1; i <= n; ++i)
      residuals[i] = y[i] - quadratic(a, x[i]);
    const double sd = stdev(residuals);
    TarrayD cx(curvepoints + 1), cy(curvepoints + 1), upper(curvepoints + 1), lower(curvepoints + 1);
    for (int i = 1; i <= curvepoints; ++i) {
      // i = 1 gives x[1] and i = 50 gives x[n]. The 1.0 makes the division a floating one; in
      // whole numbers all steps but the last would be 0.
      cx[i] = x[1] + (i - 1.0) / (curvepoints - 1) * (x[n] - x[1]);
      cy[i] = quadratic(a, cx[i]);
      // The outer curves lie two standard deviations of the residuals above and below the fit.
      upper[i] = cy[i] + 2 * sd;
      lower[i] = cy[i] - 2 * sd;
    }
    addpolyline(grc, cx, cy, 1, red, Tstrokedash::solid, false, -1);
    addpolyline(grc, cx, upper, 1, blue, Tstrokedash::solid, false, -1);
    addpolyline(grc, cx, lower, 1, blue, Tstrokedash::solid, false, -1);
  }
  autoscale(grc, true, true);
  // Added after autoscale, which sets this end from the data.
  grc->xscaleend += 1;
  PaintBox2->replot();
}

// Joins neighbours in the order of growing gaps. For cumulative distances 0, 0.5 and 0.7, position
// 3 first joins 2 at 0.2, then 2 joins 1 at 0.5. An entry of live turns 0 once its position has
// been joined to the one before.
void TrankingForm::plotdendro() {
  grcontextP grc = PaintBox3->graph();
  cleargraph(grc);
  setscale(grc);
  const TarrayD& qdar = scaling.qdar;
  std::vector<int> live(N + 1);
  for (int p = 1; p <= N; ++p)
    live[p] = p;
  double last = 0;
  for (int joined = 1; joined < N; ++joined) {
    // The smallest gap to a position still standing on its own joins it to the cluster above.
    double d = 99;
    int k = 0, j = 0;
    // Among equal gaps the strict comparison takes the lowest position.
    for (int p = 1; p < N; ++p)
      if (live[p + 1] > 0 && qdar[p + 1] - qdar[p] < d) {
        d = qdar[p + 1] - qdar[p];
        k = p + 1;
        j = p;
        // Walks down to the position that stands for the cluster. It ends at 1 at the latest,
        // because k is at least 2 and live[1] is never cleared.
        while (live[j] == 0)
          --j;
      }
    if (k == 0) break;  // no gap left below the search's start value: nothing more to join
    live[k] = 0;
    addline(grc, 0, k, d, k, 1, blue, Tstrokedash::solid, -1);
    addline(grc, d, k, d, j, 1, blue, Tstrokedash::solid, -1);
    // Gaps are taken in ascending order, so the final value is the largest one joined, and the
    // texts are placed to its right.
    last = d;
  }
  autoscale(grc, false, false);
  for (int p = 1; p <= N; ++p) {
    addtext(grc, last + 0.4, p + 0.2, 0, black, arr->colnames.at(eventindices.at(scaling.ircode[p]) - 1),
            true);
    // The gap is written between the heights of the two positions it separates.
    if (p < N) addtext(grc, last + 0.05, p + 0.6, 0, black, fourdigits(qdar[p + 1] - qdar[p]), true);
  }
  // The limits are set by hand after autoscale to leave room for the texts, which start at 0.05
  // and 0.4 beyond the last join.
  grc->xscaleend = last + 0.8;
  grc->yscalestart = 0;
  grc->yscaleend = N + 1;
  PaintBox3->replot();
}

// Fits a separate curve to every well and shows how far the chosen event lies from it. A well with
// this event alone gives 0, since the curve is then the mean of one level.
void TrankingForm::plotvariance() {
  if (!arr) return;
  grcontextP grc = PaintBox4->graph();
  const int c = varianceSpin->value();
  eventLabel->setText(arr->colnames.value(c - 1));
  cleargraph(grc);
  const int rows = arr->numrows;
  grc->M = rows;
  grc->xlabelstringlist = std::make_unique<QStringList>(arr->rownames.mid(0, rows));
  setscale(grc);
  // Wells without the event keep the missing value, so they differ from wells where the deviation
  // is 0.
  TarrayD values(rows + 1, missingvalue);
  for (int w = 1; w <= rows; ++w) {
    TarrayD x, y;
    TarrayI cols;
    const int n =
        wellpoints(w, scaledoptseqvarCheck->isChecked(), rankdepthvarCheck->isChecked(), x, y, cols);
    int i = 0;
    // The accepted columns are distinct, so at most one point matches.
    for (int k = 1; k <= n; ++k)
      if (cols[k] == c) i = k;
    if (i == 0) continue;
    TarrayD a;
    fitquad(x, y, a, n);
    // Positive when the observed level, or its rank, is larger than the curve gives at that place.
    values[w] = y[i] - quadratic(a, x[i]);
  }
  addbarseries(grc, values, 1.0, 1, 1, TarrayCol(rows + 1, blue), false);
  autoscale(grc, false, true);
  // One unit is left free on either side of wells 1 to rows.
  grc->xscalestart = 0;
  grc->xscaleend = rows + 1;
  PaintBox4->replot();
}

}  // namespace lumo
