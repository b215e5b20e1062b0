/*
 * Runs the window for straight-line fits of one or more x-y pairs, with its plots, reports,
 * residual table, slope comparison and predictions. execute takes a checked copy of the selected
 * columns; compute and runcompute read options and complete rows, then let a pool task call
 * regresspair for each pair on a separate Tlinmodrun. Once the task has completed, showrun moves
 * that run into the window's own result fields and refreshes the pages, which afterwards draw from
 * those fields and the current boxes. In the fields a is the intercept and b the slope, while the
 * reports label the slope a and the intercept b. Pairs and points count from 1, the columns in
 * columnlist from 0.
 */
#include "analyses/linear/linmodUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

constexpr int optionwidth = 160;
// Outlines the forecast band, to tell it from the blue confidence band and the green bootstrap
// band.
constexpr Talphacolor brown = 0xFFA52A2A;

// The 95 % half-width about the line at x0 (t the two-sided quantile) of the line itself or, with
// forecast, of a new observation: the line's uncertainty about the centroid, or about the origin for
// the line through it, and for a new observation the residual variance as well. sxx is the sum of
// squared deviations of x, sumsq the plain sum of squares.
double halfwidth(double t, double s2, int n, double x0, double meanx, double sxx, double sumsq, bool zero,
                 bool forecast) {
  // The 1 stands for the scatter of the new observation itself. With t = 2, s2 = 4, n = 25 and x0
  // at the mean, the line has a half-width of 0.8 and a new observation 4.08.
  const double own = forecast ? 1 : 0;
  if (zero) return t * std::sqrt(s2 * (own + x0 * x0 / sumsq));
  return t * std::sqrt(s2 * (own + 1.0 / n + (x0 - meanx) * (x0 - meanx) / sxx));
}

// count evenly spaced positions from a to b, 1-based.
TarrayD positions(double a, double b, int count) {
  // count must be at least 2, since the step divides by count - 1. From 0 to 10 with 11 positions
  // the step is 1, and both ends are included.
  TarrayD x(count + 1);
  for (int k = 0; k < count; ++k)
    x[k + 1] = a + k * (b - a) / (count - 1);
  return x;
}

namespace linmodunit {
// Shared by the reports, the slope and intercept labels and the residual table, so that a value
// reads the same on each of them.
QString g5(double x) { return formatnumber(x, 5); }

// Value k of a column; a column of texts holds no numbers.
double valueof(const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; }
}  // namespace linmodunit

// A page of a report above a bar with its pair list.
QWidget* reportpage(Treportview*& report, const char* name, QLabel*& label, const char* labelname,
                    QComboBox*& combo, const char* comboname) {
  // Report, label and list go back through the reference parameters, because execute later fills
  // the list and hides it with its label when there is one pair. The page has no parent until it
  // is added to the tabs.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  report = named(new Treportview(page), name);
  layout->addWidget(report, 1);
  auto* bar = new QHBoxLayout;
  label = named(new QLabel(QStringLiteral("x-y pair:"), page), labelname);
  combo = named(new QComboBox(page), comboname);
  bar->addWidget(label);
  bar->addWidget(combo);
  bar->addStretch(1);
  layout->addLayout(bar);
  return page;
}

// A page of a main control beside the column of its options.
QWidget* optionpage(QWidget* main, QWidget* options) {
  // Takes over both widgets whatever parent they were made with; the plot boxes, for one, are
  // first created on the window.
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  main->setParent(page);
  options->setParent(page);
  options->setFixedWidth(optionwidth);
  layout->addWidget(main, 1);
  layout->addWidget(options);
  return page;
}

// Names the method in report headings. The return after the switch is reached only by a value
// outside the enumeration.
const char* methodname(linmethod m) {
  switch (m) {
  case linmethod::ols:
    return "Ordinary Least Squares Regression";
  case linmethod::rma:
    return "RMA Regression";
  case linmethod::ma:
    return "MA regression";
  case linmethod::robust:
    return "Robust Regression";
  case linmethod::prais:
    return "Prais-Winsten Regression";
  }
  return "";
}

namespace linmodunit {
// The reports line up their columns with this; the ANOVA table, for example, puts its five at 90,
// 180, 250, 340 and 430.
QString stop(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }
}  // namespace linmodunit

// end is appended in both cases, so the markup that follows a value is the same whether or not the
// value exists.
QString available(double v, const char* end) {
  return (ismissing(v) ? QStringLiteral("Not available") : linmodunit::g5(v)) + QLatin1String(end);
}

}  // namespace

// Builds the pages, then the bottom panel, then connects the signals, and makes the task last.
// Initial states of buttons are set before anything is connected, so building the window starts no
// fit and draws no plot.
TlinmodForm::TlinmodForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmodForm"), QStringLiteral("Linear fit"), 606, 451);
  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // "Plot"
  auto* plotoptions = new QWidget;
  auto* po = new QVBoxLayout(plotoptions);
  GroupBox1 = named(new QGroupBox(QStringLiteral("Method"), plotoptions), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  OLSButton = named(new QRadioButton(QStringLiteral("Ordinary LS"), GroupBox1), "OLSButton");
  RMAButton = named(new QRadioButton(QStringLiteral("RMA"), GroupBox1), "RMAButton");
  MAButton = named(new QRadioButton(QStringLiteral("MA"), GroupBox1), "MAButton");
  RobustButton = named(new QRadioButton(QStringLiteral("Robust"), GroupBox1), "RobustButton");
  praisButton = named(new QRadioButton(QStringLiteral("Prais-Winsten"), GroupBox1), "praisButton");
  for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton})
    gl->addWidget(b);
  OLSButton->setChecked(true);
  po->addWidget(GroupBox1);
  zeroCheck = named(new QCheckBox(QStringLiteral("Zero intercept"), plotoptions), "zeroCheck");
  loglogCheck = named(new QCheckBox(QStringLiteral("Log-log"), plotoptions), "loglogCheck");
  confidenceCheck = named(new QCheckBox(QStringLiteral("95% regression"), plotoptions), "confidenceCheck");
  bootconfCheck = named(new QCheckBox(QStringLiteral("95% bootstrap"), plotoptions), "bootconfCheck");
  forecastCheck = named(new QCheckBox(QStringLiteral("95% forecast"), plotoptions), "forecastCheck");
  predictionsCheck = named(new QCheckBox(QStringLiteral("Predictions"), plotoptions), "predictionsCheck");
  // Stays off until showrun finds rows that have an x but no y.
  predictionsCheck->setEnabled(false);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), plotoptions), "labelsCheck");
  for (QWidget* w : {zeroCheck, loglogCheck, confidenceCheck, bootconfCheck, forecastCheck, predictionsCheck,
                     (QCheckBox*)labelsCheck})
    po->addWidget(w);
  Label3 = named(new QLabel(QStringLiteral("Slope:"), plotoptions), "Label3");
  slopeLabel = named(new QLabel(plotoptions), "slopeLabel");
  Label5 = named(new QLabel(QStringLiteral("Intercept:"), plotoptions), "Label5");
  intLabel = named(new QLabel(plotoptions), "intLabel");
  for (QLabel* l : {Label3, slopeLabel, Label5, intLabel})
    po->addWidget(l);
  // Made ahead of its page because the settings button, which belongs among the options, comes
  // from the box; optionpage gives the box its final parent.
  PaintBox1 = named(new Tgraphbox(this), "PaintBox1");
  graphsetButton = named(PaintBox1->makesettingsbutton(plotoptions), "graphsetButton");
  po->addWidget(graphsetButton);
  po->addStretch(1);
  // The order in which pages are added fixes the tab numbers that copyButtonClick switches on; a
  // page inserted here has to be inserted there too.
  TabControl1->addTab(optionpage(PaintBox1, plotoptions), QStringLiteral("Plot"));

  // "Statistics", "ANOVA"
  TabControl1->addTab(reportpage(stat_HTMLText, "stat_HTMLText", Label1, "Label1", pairCombo, "pairCombo"),
                      QStringLiteral("Statistics"));
  TabControl1->addTab(
      reportpage(anova_HTMLText, "anova_HTMLText", Label6, "Label6", pairComboANOVA, "pairComboANOVA"),
      QStringLiteral("ANOVA"));

  // "Residuals"
  auto* resoptions = new QWidget;
  auto* ro = new QVBoxLayout(resoptions);
  res_HTMLText = named(new Treportview(resoptions), "res_HTMLText");
  Label2 = named(new QLabel(QStringLiteral("x-y pair:"), resoptions), "Label2");
  pairCombo2 = named(new QComboBox(resoptions), "pairCombo2");
  ro->addWidget(res_HTMLText, 1);
  ro->addWidget(Label2);
  ro->addWidget(pairCombo2);
  TMSFMXGrid1 = named(new Tresultgrid, "TMSFMXGrid1");
  // The table is for reading; copying takes the whole of it, not a selection.
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  TabControl1->addTab(optionpage(TMSFMXGrid1, resoptions), QStringLiteral("Residuals"));

  // "Plot residuals"
  auto* rploptions = new QWidget;
  auto* rp = new QVBoxLayout(rploptions);
  Label4 = named(new QLabel(QStringLiteral("x-y pair:"), rploptions), "Label4");
  pairCombo3 = named(new QComboBox(rploptions), "pairCombo3");
  GroupBox2 = named(new QGroupBox(QStringLiteral("Plot type"), rploptions), "GroupBox2");
  auto* g2 = new QVBoxLayout(GroupBox2);
  res_scatRadio = named(new QRadioButton(QStringLiteral("Scatter plot"), GroupBox2), "res_scatRadio");
  res_histRadio = named(new QRadioButton(QStringLiteral("Histogram"), GroupBox2), "res_histRadio");
  g2->addWidget(res_scatRadio);
  g2->addWidget(res_histRadio);
  res_scatRadio->setChecked(true);
  normalCheck = named(new QCheckBox(QStringLiteral("Fit normal"), rploptions), "normalCheck");
  kernelCheck = named(new QCheckBox(QStringLiteral("Kernel density"), rploptions), "kernelCheck");
  labelsCheck2 = named(new QCheckBox(QStringLiteral("Labels"), rploptions), "labelsCheck2");
  for (QWidget* w : {(QWidget*)Label4, (QWidget*)pairCombo3, (QWidget*)GroupBox2, (QWidget*)normalCheck,
                     (QWidget*)kernelCheck, (QWidget*)labelsCheck2})
    rp->addWidget(w);
  PaintBox2 = named(new Tgraphbox(this), "PaintBox2");
  graphsetButton2 = named(PaintBox2->makesettingsbutton(rploptions), "graphsetButton2");
  rp->addWidget(graphsetButton2);
  rp->addStretch(1);
  TabControl1->addTab(optionpage(PaintBox2, rploptions), QStringLiteral("Plot residuals"));

  // "Compare regressions", "Prediction"
  compare_HTMLText =
      addreporttab(TabControl1, QStringLiteral("compare_HTMLText"), QStringLiteral("Compare regressions"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Prediction"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-bi.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grc = PaintBox1->graph();
  grc2 = PaintBox2->graph();
  // Gives each context a white image to hold before a plot has been drawn.
  for (grcontextP g : {grc, grc2}) {
    g->bitmap = QImage(394, 355, QImage::Format_ARGB32_Premultiplied);
    g->bitmap.fill(Qt::white);
  }
  grc->axes = true;
  grc->filledpoly = true;
  // The callback captures the window, so the destructor has to clear it. Floating-point checks are
  // off here as they are for the fit, since the fields may hold infinities or NaN.
  grc->plotcallback = [this] { runguarded([this] { columnsplot(); }, {}, fpcheck::off); };

  // A change of method toggles two buttons, the one left and the one chosen; methodChange acts on
  // the chosen one, so a single run starts.
  for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton})
    connect(b, &QRadioButton::toggled, this, &TlinmodForm::methodChange);
  // These boxes change what is drawn, not what is computed, and therefore lead to a redraw and no
  // new run.
  for (QCheckBox* c : {confidenceCheck, bootconfCheck, forecastCheck, labelsCheck})
    connect(c, &QCheckBox::toggled, this, &TlinmodForm::bandCheckChange);
  connect(predictionsCheck, &QCheckBox::toggled, this, &TlinmodForm::predictionsCheckChange);
  // The filter on checked keeps one click from drawing the plot twice.
  for (QRadioButton* b : {res_scatRadio, res_histRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) residualoptionChange();
    });
  for (QCheckBox* c : {normalCheck, kernelCheck, labelsCheck2})
    connect(c, &QCheckBox::toggled, this, &TlinmodForm::residualoptionChange);
  connect(pairCombo3, &QComboBox::currentIndexChanged, this, &TlinmodForm::residualoptionChange);
  connect(zeroCheck, &QCheckBox::toggled, this, &TlinmodForm::zeroCheckChange);
  connect(loglogCheck, &QCheckBox::toggled, this, &TlinmodForm::loglogCheckChange);
  // Each list refreshes its own page alone, so the pages can show different pairs.
  connect(pairCombo, &QComboBox::currentIndexChanged, this, [this] { fillstats(); });
  connect(pairComboANOVA, &QComboBox::currentIndexChanged, this, [this] { fillanova(); });
  connect(pairCombo2, &QComboBox::currentIndexChanged, this, [this] { fillresidualstats(); });

  // Needs the progress bar and comes after it for that reason.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

// The task goes first, because its completion callback uses this window and the columns freed
// below. mainForm() is tested since the main window may no longer be there.
TlinmodForm::~TlinmodForm() {
  task_.reset();
  grc->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Least squares is the answer whenever none of the other buttons is checked.
linmethod TlinmodForm::method() const {
  if (RMAButton->isChecked()) return linmethod::rma;
  if (MAButton->isChecked()) return linmethod::ma;
  if (RobustButton->isChecked()) return linmethod::robust;
  if (praisButton->isChecked()) return linmethod::prais;
  return linmethod::ols;
}

// An option of the fit changed while a run goes on starts a run that replaces it.
void TlinmodForm::methodChange(bool checked) {
  if (checked) compute();
}
// The plots draw from what the last finished run left.
void TlinmodForm::bandCheckChange() {
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}
void TlinmodForm::predictionsCheckChange() {
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}
void TlinmodForm::residualoptionChange() {
  runguarded([this] { columnsplot2(); }, {}, fpcheck::off);
}

// Zero intercept and log-log change the fitted numbers themselves, so both start a new run; before
// the first execute there are no columns and compute returns at once.
void TlinmodForm::zeroCheckChange() { compute(); }
void TlinmodForm::loglogCheckChange() { compute(); }

// Loads the selection and starts the run: copy the columns, check them, replace the old copy,
// refill the pair lists, clear the results, compute and show. A refusal at any check frees the new
// copy and returns.
void TlinmodForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // The new copy is checked before it replaces the one the window shows, so a refused run leaves
  // the earlier results and their data.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  const int ncols = static_cast<int>(copy->columnlist.size());
  if (ncols == 0) return refuse("No data selected");
  // One column is fitted against its row numbers; otherwise the columns alternate x, y, x, y, so
  // six of them make three pairs.
  if (ncols > 1 && ncols % 2 != 0) return refuse("Need either one or an even number of columns");
  const int nreg = ncols == 1 ? 1 : ncols / 2;
  QStringList entries;
  if (ncols == 1) {
    entries << copy->columnlist[0]->name;
  } else {
    for (int i = 0; i < nreg; ++i) {
      const Tcolumn &x = *copy->columnlist[2 * i], &y = *copy->columnlist[2 * i + 1];
      // Equal lengths are needed because row k of x is matched with row k of y later on.
      if (x.nall != y.nall) return refuse("x-y columns must have equal numbers of values");
      entries << x.name + "-" + y.name;
    }
  }
  m->freecolumns(columns);
  columns = std::move(copy);
  numreg = nreg;
  for (QComboBox* c : {pairCombo, pairComboANOVA, pairCombo2, pairCombo3}) {
    // Clearing and refilling a list changes its index, and the connected handlers would then read
    // results that belong to the previous columns.
    QSignalBlocker block(c);
    c->clear();
    c->addItems(entries);
  }
  // With a single pair there is nothing to choose, so the lists disappear and the slope and
  // intercept labels take their place on the plot page; with several pairs it is the other way
  // round.
  const bool one = numreg == 1;
  for (QWidget* w :
       {(QWidget*)pairCombo, (QWidget*)pairComboANOVA, (QWidget*)pairCombo2, (QWidget*)pairCombo3,
        (QWidget*)Label1, (QWidget*)Label6, (QWidget*)Label2, (QWidget*)Label4})
    w->setVisible(!one);
  for (QLabel* l : {Label3, Label5, slopeLabel, intLabel})
    l->setVisible(one);

  // Discards the results of the previous columns, whose number of pairs may differ. Until the new
  // run is through, a redraw finds arrays of the right length with no pair marked as fitted.
  sizefor(numreg);
  compute();
  show();
  bringtofront(this);
}

void TlinmodForm::compute() {
  // The options can be changed before any columns have been loaded.
  if (!columns) return;
  // Degenerate data give infinities and NaN that the reports show as they are; only a range error
  // ends the command.
  runguarded([this] { runcompute(); }, {}, fpcheck::off);
}

// Gives the arrays that hold one value per pair a fresh start with room for pairs 1 to numreg;
// element 0 is unused. The sums used to compare slopes, other than sumxyvec, are sized in
// runcompute.
void Tlinmodrun::sizefor(int numreg) {
  const int len = numreg + 1;
  n1vec = TarrayI(len);
  for (TarrayD* v :
       {&bvec,     &avec,     &sigbvec,   &sigavec,    &atvec,      &apvec,      &blovec,   &bhivec,
        &alovec,   &ahivec,   &rvec,      &tvec,       &pvec,       &ppermutvec, &rhovec,   &minxvec,
        &maxxvec,  &meanxvec, &meanyvec,  &sxvec,      &sxxvec,     &s2vec,      &sumxyvec, &regSSvec,
        &resSSvec, &SEEvec,   &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    *v = TarrayD(len);
  fitokvec = TarrayBool(len);
  bootokvec = TarrayBool(len);
  bootconflo = TarrayDD(len, bootbandpoints + 1);
  bootconfhi = TarrayDD(len, bootbandpoints + 1);
}

// Puts a pair into the state of not being fitted, so that an early return from regresspair leaves
// nothing half done. The residual diagnostics become missing and not 0, because 0 would be shown
// as a result.
void Tlinmodrun::resetpair(int i) {
  for (TarrayD* v :
       {&bvec,     &avec,  &sigbvec, &sigavec, &atvec,      &apvec,    &blovec,   &bhivec,  &alovec,
        &ahivec,   &rvec,  &tvec,    &pvec,    &ppermutvec, &rhovec,   &minxvec,  &maxxvec, &meanxvec,
        &meanyvec, &sxvec, &sxxvec,  &s2vec,   &sumxyvec,   &regSSvec, &resSSvec, &SEEvec})
    v->at(i) = 0;
  for (TarrayD* v : {&durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    v->at(i) = missingvalue;
  n1vec.at(i) = 0;
  fitokvec.at(i) = false;
  bootokvec.at(i) = false;
  for (int j = 1; j <= bootbandpoints; ++j) {
    bootconflo.at(i, j) = 0;
    bootconfhi.at(i, j) = 0;
  }
}

// Works in three stages: settle which boxes the method allows, gather the data from the columns,
// then hand both to the task. The worker gets its own copies and reads no widget, so the window
// can be used while it runs.
void TlinmodForm::runcompute() {
  const linmethod meth = method();
  const bool ols = meth == linmethod::ols, loglog = loglogCheck->isChecked(), zero = zeroCheck->isChecked();
  // The plots are drawn once the run is through, not for each box it changes.
  for (QCheckBox* c : {confidenceCheck, forecastCheck}) {
    QSignalBlocker block(c);
    // The bands built from t quantiles are offered for least squares only; leaving a box checked
    // would draw them around another method's line.
    if (!ols) c->setChecked(false);
    c->setEnabled(ols);
  }
  {
    QSignalBlocker block(bootconfCheck);
    // regresspair runs no bootstrap for this method, so there would be no band to draw.
    if (meth == linmethod::prais) bootconfCheck->setChecked(false);
    bootconfCheck->setEnabled(meth != linmethod::prais);
  }

  // The pairs' complete rows and the first pair's rows to predict, read here; the fits on a pool
  // thread.
  auto run = std::make_shared<Tlinmodrun>();
  // The run has arrays of its own; those of the window stay valid for redrawing until showrun
  // replaces them.
  run->sizefor(numreg);
  const int len = numreg + 1;
  // sizefor does not cover these, which hold the counts and sums that compareslopes needs.
  run->ni = TarrayI(len);
  for (TarrayD* v : {&run->s2xi, &run->s2yi, &run->sxyi, &run->sumx, &run->sumy, &run->sumxx, &run->sumyy})
    *v = TarrayD(len);
  run->pairx.assign(len, TarrayD());
  run->pairy.assign(len, TarrayD());
  // Indexed by pair from 1 like the result arrays, so element 0 stays empty.
  std::vector<TarrayD> xs(len), ys(len);
  std::vector<int> ns(len);
  const bool onecolumn = columns->columnlist.size() == 1;
  for (int i = 1; i <= numreg; ++i) {
    // Pair i has its x in column 2i - 2 and its y in column 2i - 1, counted from 0: pair 2 uses
    // columns 2 and 3. A lone column serves as y.
    const Tcolumn& ycol = *columns->columnlist[onecolumn ? 0 : 2 * i - 1];
    const Tcolumn* xcol = onecolumn ? nullptr : columns->columnlist[2 * i - 2].get();
    const int nall = ycol.nall;
    // Without an x column the row number stands in for x, and is never missing.
    auto xat = [&](int k) { return xcol ? linmodunit::valueof(*xcol, k) : static_cast<double>(k); };
    int n = 0;
    // Complete cases are counted before they are copied because the arrays must have exactly the
    // right length: mean and stdev are later called without a count.
    for (int k = 1; k <= nall; ++k)
      if (!ismissing(xat(k)) && !ismissing(linmodunit::valueof(ycol, k))) ++n;
    TarrayD x(n + 1), y(n + 1);
    for (int k = 1, j = 0; k <= nall; ++k)
      if (!ismissing(xat(k)) && !ismissing(linmodunit::valueof(ycol, k))) {
        ++j;
        x[j] = xat(k);
        y[j] = linmodunit::valueof(ycol, k);
      }
    // Predictions are made for the first pair alone, at the rows where x is present and y is
    // missing.
    if (i == 1) {
      int& numforecast = run->numforecast;
      numforecast = 0;
      for (int k = 1; k <= nall; ++k)
        if (!ismissing(xat(k)) && ismissing(linmodunit::valueof(ycol, k))) ++numforecast;
      for (TarrayD* v : {&run->forecastx, &run->forecasty, &run->forecastlo, &run->forecasthi})
        *v = TarrayD(numforecast + 1);
      run->forecastrow = TarrayI(numforecast + 1);
      for (int k = 1, j = 0; k <= nall; ++k)
        if (!ismissing(xat(k)) && ismissing(linmodunit::valueof(ycol, k))) {
          ++j;
          // The untransformed x is kept here; predictions and columnsplot take the logarithm
          // themselves and skip values that have none.
          run->forecastx[j] = xat(k);
          // The row within the column, from 1, which later leads to the row's name, symbol and
          // colour.
          run->forecastrow[j] = k;
        }
    }
    xs[static_cast<std::size_t>(i)] = std::move(x);
    ys[static_cast<std::size_t>(i)] = std::move(y);
    ns[static_cast<std::size_t>(i)] = n;
  }

  // The worker only collects its messages; showrun displays them after the run.
  auto messages = std::make_shared<QStringList>();
  task_->start(
      {},
      [run, messages, xs = std::move(xs), ys = std::move(ys), ns = std::move(ns), meth, zero, loglog,
       numreg = numreg, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        for (int i = 1; i <= numreg; ++i) {
          const auto k = static_cast<std::size_t>(i);
          // Each pair has the same share of the progress bar: with two pairs, step 100 of the
          // second reports pairsteps + 100 out of 2 * pairsteps.
          regresspair(*run, meth, zero, loglog, xs[k], ys[k], ns[k], i, *messages,
                      [&control, i, numreg](double done, double) {
                        control.step((i - 1) * double(pairsteps) + done, double(numreg) * pairsteps);
                      });
          const int n = ns[k];
          run->ni[i] = n;
          // Multiplying by n - 1 turns a variance back into a sum of squares, so that pairs pool
          // by size: a variance of 2.5 from 5 points adds 10.
          run->pooledxx += (n - 1) * run->s2xi[i];
          run->pooledyy += (n - 1) * run->s2yi[i];
          run->pooledxy += (n - 1) * run->sxyi[i];
        }
      },
      [this, run, messages, loglog](bool completed) {
        // A run that did not complete shows nothing, and the results of the last completed one
        // remain.
        if (completed) runguarded([&] { showrun(*run, *messages, loglog); }, {}, fpcheck::off);
      });
}

// Brings the window up to date with a completed run. The order matters: the results are moved in
// first, the predictions are computed before the plot that draws them, and the lists are set back
// to the first pair before the reports read them.
void TlinmodForm::showrun(Tlinmodrun& run, const QStringList& messages, bool loglog) {
  // Replaces the result part of the window in one assignment; run must not be read after this
  // line, apart from what has been moved into the window.
  static_cast<Tlinmodrun&>(*this) = std::move(run);
  for (const QString& m : messages)
    platform::showerror(m);
  const bool onecolumn = columns->columnlist.size() == 1;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate update1(grid);
  Tresultupdate update2(*TMSFMXGrid2);
  grid.clearcells();
  // Four columns for each pair and a heading row above the data.
  grid.setsize(4 * numreg, columns->numrows + 1);
  grid.setfixedrows(1);
  for (int i = 1; i <= numreg; ++i) {
    const int c = 4 * (i - 1);
    const QString log = loglog ? QStringLiteral("log10 ") : QString();
    if (onecolumn) {
      grid.Cells(c, 0) = log + "x";
      grid.Cells(c + 1, 0) = log + "y";
      grid.Cells(c + 2, 0) = QStringLiteral("Regr. y");
    } else {
      grid.Cells(c, 0) = log + columns->columnlist[2 * i - 2]->name;
      grid.Cells(c + 1, 0) = log + columns->columnlist[2 * i - 1]->name;
      grid.Cells(c + 2, 0) = QStringLiteral("Regress.");
    }
    grid.Cells(c + 3, 0) = QStringLiteral("Residual");
  }
  {
    QSignalBlocker block(predictionsCheck);
    // A box left checked with no rows to predict could not be unchecked by the user once it is
    // disabled.
    if (numforecast == 0) predictionsCheck->setChecked(false);
    predictionsCheck->setEnabled(numforecast > 0);
  }
  if (numreg == 1 && fitokvec[1]) {
    slopeLabel->setText(linmodunit::g5(bvec[1]));
    intLabel->setText(linmodunit::g5(avec[1]));
  }
  for (int i = 1; i <= numreg; ++i) {
    // A failed pair keeps its headings and empty columns, as its point arrays were not filled.
    if (!fitokvec[i]) continue;
    // Pair 2 begins at column 4 and fills columns 4 to 7.
    const int c = 4 * (i - 1), n = ni[i];
    // Row k is the k-th complete case and not the k-th row of the data, since cases with a missing
    // value were left out.
    for (int k = 1; k <= n && k < grid.rowcount(); ++k) {
      // pairx and pairy hold logarithms under log-log, so fit and residual are on the log scale as
      // well.
      const double fit = bvec[i] * pairx[i][k] + avec[i];
      grid.Cells(c, k) = linmodunit::g5(pairx[i][k]);
      grid.Cells(c + 1, k) = linmodunit::g5(pairy[i][k]);
      grid.Cells(c + 2, k) = linmodunit::g5(fit);
      grid.Cells(c + 3, k) = linmodunit::g5(pairy[i][k] - fit);
    }
  }

  predictions(pairx[1]);
  for (QComboBox* c : {pairCombo, pairComboANOVA, pairCombo2, pairCombo3}) {
    // The index is reset silently; the pages are filled by the direct calls below, which also work
    // when the index was 0 already and no signal would come.
    QSignalBlocker block(c);
    c->setCurrentIndex(0);
  }
  fillstats();
  fillanova();
  fillresidualstats();
  columnsplot();
  columnsplot2();
  compareslopes();
  TabControl1->update();
}

// The prediction limits of a new observation at x0, centred on the predicted y.
void TlinmodForm::predictions(const TarrayD& x1) {
  // Fills the prediction table for the first pair and stores the same values in forecasty,
  // forecastlo and forecasthi, from which columnsplot draws the points with their bars. x1 holds
  // the fitted x values, already on the log scale if that is in use.
  const bool loglog = loglogCheck->isChecked(), zero = zeroCheck->isChecked();
  Tresultgrid& g = *TMSFMXGrid2;
  g.clearcells();
  const QStringList heads = loglog ? QStringList{"",  "log10 x", "Pred. log10 y", "Low conf.", "High conf.",
                                                 "x", "Pred. y", "Low conf.",     "High conf."}
                                   : QStringList{"", "x", "Pred. y", "Low conf.", "High conf."};
  g.setsize(static_cast<int>(heads.size()), numforecast + 1);
  g.setfixedrows(1);
  for (int c = 0; c < heads.size(); ++c)
    g.Cells(c, 0) = heads[c];
  const Tcolumn& first = *columns->columnlist[0];
  // Row names count from the first row of the copied block, forecastrow from the first row of the
  // column. A column starting at row 3 in a block starting at row 1 has offset 2, so forecast row
  // 4 takes name 5.
  const int offset = first.firstrow - columns->firstrow;
  for (int k = 1; k <= numforecast; ++k) {
    const int row = offset + forecastrow[k] - 1;
    if (row >= 0 && row < columns->rownames.size()) g.Cells(0, k) = columns->rownames[row];
  }
  // The table keeps its headings and row names when the first pair has no line.
  if (!fitokvec[1]) return;
  const int n = n1vec[1];
  double t = 0;
  // A line through the origin spends one degree of freedom, one with an intercept two. The
  // absolute value makes the sign of the quantile irrelevant.
  tquantile(0.025, zero ? n - 1 : n - 2, t);
  t = std::fabs(t);
  double sumsq = 0, sxx = 0;
  for (int i = 1; i <= n; ++i) {
    // Both sums are formed because halfwidth uses the plain one for a line through the origin and
    // the one about the mean otherwise.
    sumsq += x1[i] * x1[i];
    sxx += (x1[i] - meanxvec[1]) * (x1[i] - meanxvec[1]);
  }
  const double s2 = s2vec[1];
  for (int k = 1; k <= numforecast; ++k) {
    // A logarithm of x <= 0 does not exist: the row keeps its name and no values.
    if (loglog && !(forecastx[k] > 0)) continue;
    const double x0 = loglog ? std::log10(forecastx[k]) : forecastx[k];
    const double pred = x0 * bvec[1] + avec[1];
    const double h = halfwidth(t, s2, n, x0, meanxvec[1], sxx, sumsq, zero, true);
    forecasty[k] = pred;
    forecastlo[k] = pred - h;
    forecasthi[k] = pred + h;
    if (loglog) {
      // The last four columns undo the logarithm, which makes the limits uneven: a prediction of 2
      // with half-width 0.3 becomes 100 with limits 50.1 and 199.5.
      const double v[8] = {x0,
                           pred,
                           pred - h,
                           pred + h,
                           forecastx[k],
                           std::pow(10, pred),
                           std::pow(10, pred - h),
                           std::pow(10, pred + h)};
      for (int c = 0; c < 8; ++c)
        g.Cells(c + 1, k) = formatnumber(v[c], 6);
    } else {
      g.Cells(1, k) = formatnumber(x0, 6);
      g.Cells(2, k) = formatnumber(pred, 15);
      g.Cells(3, k) = formatnumber(pred - h, 15);
      g.Cells(4, k) = formatnumber(pred + h, 15);
    }
  }
}

// Computes all statistics of pair i and stores them in f, on the pool thread; it touches no widget
// and leaves its texts in messages. The steps are transform, moments, correlation, fit, bootstrap,
// diagnostics and permutation test. fitokvec is set at the very end, so any earlier return leaves
// the pair marked as not fitted.
void TlinmodForm::regresspair(Tlinmodrun& f, linmethod meth, bool zero, bool loglog, const TarrayD& vec1,
                              const TarrayD& vec2, int n, int i, QStringList& messages,
                              const Tstepfunction& step) {
  f.resetpair(i);
  int& error = f.error;
  error = 0;
  TarrayD x(n + 1), y(n + 1);
  for (int k = 1; k <= n; ++k) {
    // One value without a logarithm is enough to give up the pair; dropping the case silently
    // would change the sample.
    if (loglog && (vec1[k] <= 0 || vec2[k] <= 0)) {
      messages << QStringLiteral("Cannot logplot zero or negative values");
      error = 1;
      return;
    }
    x[k] = loglog ? std::log10(vec1[k]) : vec1[k];
    y[k] = loglog ? std::log10(vec2[k]) : vec2[k];
  }
  double minx = 2147483647.0, maxx = -2147483647.0, sxx = 0, syy = 0, sxy = 0, sx1 = 0, sy1 = 0;
  for (int k = 1; k <= n; ++k) {
    minx = std::min(minx, x[k]);
    maxx = std::max(maxx, x[k]);
    sx1 += x[k];
    sy1 += y[k];
    sxx += x[k] * x[k];
    syy += y[k] * y[k];
    sxy += x[k] * y[k];
  }
  f.minxvec[i] = minx;
  f.maxxvec[i] = maxx;
  f.n1vec[i] = n;
  f.meanxvec[i] = mean(x);
  f.meanyvec[i] = mean(y);
  const double sx = stdev(x), sy = stdev(y);
  // Through the origin the second moments are taken about 0, in keeping with the line whose slope
  // the comparison will judge.
  f.s2xi[i] = zero ? sxx / (n - 1) : sx * sx;
  // A constant x allows no slope, and r would be 0/0; the same holds for r with a constant y
  // below.
  if (sx == 0) {
    messages << QStringLiteral("Zero variance on X");
    error = 1;
    return;
  }
  f.s2yi[i] = zero ? syy / (n - 1) : sy * sy;
  if (sy == 0) {
    messages << QStringLiteral("Zero variance on Y");
    error = 1;
    return;
  }
  const double cov = covariance(x, y, n);
  f.sxyi[i] = zero ? sxy / (n - 1) : cov;

  // The clamp makes a perfect correlation exactly 1 or -1, which the comparison below relies on.
  const double r = std::clamp(cov / (sx * sy), -1.0, 1.0);
  // The small terms keep the denominator above 0. For r = 0.6 and n = 18, t is 0.6 * sqrt(16 /
  // 0.64) = 3.
  const double t = r * std::sqrt((n - 2) / ((1 - r + 1e-15) * (1 + r + 1e-15)));
  const double nu = n - 2;
  f.rvec[i] = r;
  if (std::fabs(r) == 1 && n > 2) {
    // Points exactly on a line: t is infinite and p 0, where the small terms that keep the formula
    // finite would show a t of some 10^7 that says nothing.
    f.tvec[i] = missingvalue;
    f.pvec[i] = 0;
  } else {
    f.tvec[i] = t;
    // Two points give nu = 0 and t = 0, for which the quotient would be 0/0; p is then 1.
    // Otherwise this is the two-sided tail of t.
    f.pvec[i] = nu + t * t == 0 ? 1 : incompletebeta(nu / 2, 0.5, nu / (nu + t * t));
  }

  const Tlinefit fit = fitline(meth, x, y, n, zero);
  if (!fit.message.empty()) messages << QString::fromStdString(fit.message);
  // Only notes the failure: the sums and variances below are still stored, and the return follows
  // at the test of error.
  if (!fit.ok) error = 1;
  // From here on a is the intercept and b the slope, as in the fields avec and bvec.
  const double b = fit.slope, a = fit.intercept;

  f.sumx[i] = sx1;
  f.sumy[i] = sy1;
  f.sumxx[i] = sxx;
  f.sumyy[i] = syy;
  f.sumxyvec[i] = sxy;

  Tbootresult boot;
  if (meth != linmethod::prais) {
    // Reports its progress straight to step; the permutation test later continues from
    // bootreplicates, so both stages share the pair's part of the bar.
    boot = linbootstrap(meth, x, y, n, zero, a, b, minx, maxx, step);
    if (!boot.ok) messages << QStringLiteral("Bootstrapping failed");
  }

  double ss = 0;
  for (int k = 1; k <= n; ++k)
    ss += (y[k] - a - b * x[k]) * (y[k] - a - b * x[k]);
  f.s2vec[i] = ss / (zero ? n - 1 : n - 2);
  // Despite the likeness to the local sum of deviations elsewhere, this is the plain sum of
  // squares of x. halfwidth needs it for lines through the origin; columnsplot rebuilds the sum
  // about the mean from sxvec.
  f.sxxvec[i] = sxx;
  f.sxvec[i] = sx;

  if (error >= 1) {
    messages << QStringLiteral("Error in regression");
    return;
  }

  if (fit.sigslope > 0) {
    const double tb = std::fabs(b) / fit.sigslope;
    // Prais-Winsten gives up one more degree of freedom for the estimated rho: 20 points and an
    // intercept leave 17.
    const double df = (zero ? n - 1 : n - 2) - (meth == linmethod::prais ? 1 : 0);
    // The sign of the slope is dropped, so the t shown is not negative and p covers both sides. A
    // method that reports no slope error, such as the robust fit, takes the other branch.
    f.atvec[i] = tb;
    f.apvec[i] = incompletebeta(df / 2, 0.5, df / (df + tb * tb));
  } else {
    // Points exactly on the line leave the slope no error to be tested against: its t and p do
    // not exist (they read 0, a certain slope shown as significant at no level at all).
    f.atvec[i] = missingvalue;
    f.apvec[i] = missingvalue;
  }
  f.avec[i] = a;
  f.bvec[i] = b;
  f.sigavec[i] = fit.sigintercept;
  f.sigbvec[i] = fit.sigslope;
  f.rhovec[i] = fit.rho;
  f.bootokvec[i] = boot.ok;
  // After a failed bootstrap the limits keep the zeros of resetpair, and bootokvec keeps them out
  // of report and plot.
  if (boot.ok) {
    f.alovec[i] = boot.alo;
    f.ahivec[i] = boot.ahi;
    f.blovec[i] = boot.blo;
    f.bhivec[i] = boot.bhi;
    for (int j = 1; j <= bootbandpoints; ++j) {
      f.bootconflo[i][j] = boot.bandlo[j];
      f.bootconfhi[i][j] = boot.bandhi[j];
    }
  }

  // The slope goes before the intercept in this call and in anovastats, the reverse of
  // linbootstrap.
  const Tresidualstats res = residualstats(x, y, n, b, a);
  f.SEEvec[i] = res.SEE;
  f.durbinvec[i] = res.durbin;
  f.durbinpvec[i] = res.durbinp;
  f.breuschvec[i] = res.breusch;
  f.breuschpvec[i] = res.breuschp;
  anovastats(x, y, n, b, a, f.meanyvec[i], f.regSSvec[i], f.resSSvec[i]);
  // The transformed values are kept, so table and predictions work on the scale on which the line
  // was fitted.
  f.pairx[static_cast<std::size_t>(i)] = x;
  f.pairy[static_cast<std::size_t>(i)] = y;
  // Shuffles count on from the bootstrap: after 500 of them the pair stands at 2499 steps.
  f.ppermutvec[i] = permutationp(x, y, n, [&step](double done, double) {
    if (step) step(bootreplicates + done, pairsteps);
  });
  f.fitokvec[i] = true;
}

// The pair's name is read from pairCombo for the other pages too, which works because the four
// lists hold the same entries.
QString TlinmodForm::title(int pair, const char* end) const {
  QString s = QStringLiteral("<b>") + methodname(method()) + ": " + pairCombo->itemText(pair - 1);
  if (loglogCheck->isChecked()) s += QStringLiteral(", log-log transformed");
  return s + QLatin1String(end);
}

// Writes the statistics report of the pair chosen in pairCombo. It is called by showrun and when
// the list changes, and reads stored results without computing new ones.
void TlinmodForm::fillstats() {
  // The list may signal before any run has filled the arrays.
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  // An empty list has index -1, which the clamp turns into pair 1.
  const int i = std::clamp(pairCombo->currentIndex() + 1, 1, numreg);
  const linmethod meth = method();
  QString s = title(i, "</b><br><br>");
  // A failed pair shows its heading and nothing more, as its fields hold only the values of
  // resetpair.
  if (!fitokvec[i]) return stat_HTMLText->settext(s);
  // The robust fit supplies no standard errors, so the errors, t and p of the slope are left out
  // instead of being shown as 0.
  const bool robust = meth == linmethod::robust;
  // The report writes the line as y = ax + b, hence bvec under the label a and avec under b.
  s += "<b>Slope <i>a</i>:</b>" + linmodunit::stop(100) + linmodunit::g5(bvec[i]);
  if (!robust)
    s += linmodunit::stop(200) + "<b>Std. error <i>a</i>:</b>" + linmodunit::stop(300) +
         linmodunit::g5(sigbvec[i]) + "<br>" + linmodunit::stop(50) + "<b><i>t</i>:</b>" +
         linmodunit::stop(100) + available(atvec[i], "") + linmodunit::stop(200) +
         "<b><i>p</i> (slope):</b>" + linmodunit::stop(300) + available(apvec[i], "");
  s += "<br><b>Intercept <i>b</i>:</b>" + linmodunit::stop(100) + linmodunit::g5(avec[i]);
  if (!robust)
    s += linmodunit::stop(200) + "<b>Std. error <i>b</i>:</b>" + linmodunit::stop(300) +
         linmodunit::g5(sigavec[i]);
  s += "<br><br>";
  if (meth != linmethod::prais && bootokvec[i])
    s += "<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br><b>Slope <i>a</i>:</b>" +
         linmodunit::stop(100) + "(" + linmodunit::g5(blovec[i]) + ", " + linmodunit::g5(bhivec[i]) +
         ")<br><b>Intercept <i>b</i>:</b>" + linmodunit::stop(100) + "(" + linmodunit::g5(alovec[i]) + ", " +
         linmodunit::g5(ahivec[i]) + ")<br><br>";
  if (meth == linmethod::prais)
    s += "<b><i>rho</i>:</b>" + linmodunit::stop(100) + available(rhovec[i], "<br><br>");
  // The correlation part does not depend on the method: r, its p and the permutation p come from
  // the points alone.
  s += "<b>Correlation:</b><br><b><i>r</i>:</b>" + linmodunit::stop(100) + linmodunit::g5(rvec[i]) +
       "<br><b><i>r</i><sup>2</sup>:</b>" + linmodunit::stop(100) + linmodunit::g5(rvec[i] * rvec[i]) +
       "<br><b><i>t</i>:</b>" + linmodunit::stop(100) + available(tvec[i], "") +
       "<br><b><i>p</i> (uncorr.):</b>" + linmodunit::stop(100) + linmodunit::g5(pvec[i]) +
       "<br><b>Permutation <i>p</i>:</b>" + linmodunit::stop(100) + linmodunit::g5(ppermutvec[i]) + "<br>";
  stat_HTMLText->settext(s);
}

// Builds the ANOVA table from the stored sums. For methods other than least squares, and for lines
// through the origin, a note warns the reader that the usual meaning of the table is in doubt.
void TlinmodForm::fillanova() {
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  const int i = std::clamp(pairComboANOVA->currentIndex() + 1, 1, numreg);
  const bool zero = zeroCheck->isChecked();
  QString s = title(i, "</b><br>");
  if (!fitokvec[i]) return anova_HTMLText->settext(s);
  if (zero) s += "ANOVA table controversial for zero intercepts<br>";
  if (method() != linmethod::ols) s += "Meaning of ANOVA table uncertain for other than OLS regression<br>";
  s += "<br><b>" + linmodunit::stop(90) + "SS" + linmodunit::stop(180) + "df" + linmodunit::stop(250) + "MS" +
       linmodunit::stop(340) + "F" + linmodunit::stop(430) + "p</b><br>";
  const int n = n1vec[i];
  // Through the origin the regression sum is taken about 0 and not about the mean; for least
  // squares, slope times the sum of xy equals the sum of the squared fitted values.
  const double ssreg = zero ? bvec[i] * sumxyvec[i] : regSSvec[i], ssres = resSSvec[i];
  const double dfreg = 1, dfres = zero ? n - 1 : n - 2;
  const double msreg = ssreg / dfreg, msres = ssres / dfres;
  // Points exactly on the line leave no residual variance: F and its p do not exist.
  double F = missingvalue, p = missingvalue;
  if (msres > 0) {
    // With 90 for the regression, 40 for the residuals and 22 points, the residual mean square is
    // 2 and F is 45.
    F = msreg / msres;
    // The upper tail of F, written two ways and averaged.
    p = (incompletebeta(dfres / 2, dfreg / 2, dfres / (dfres + dfreg * F)) + 1 -
         incompletebeta(dfreg / 2, dfres / 2, dfreg / (dfreg + dfres / F))) /
        2;
  }
  s += "<b>Regression</b>" + linmodunit::stop(90) + linmodunit::g5(ssreg) + linmodunit::stop(180) + "1" +
       linmodunit::stop(250) + linmodunit::g5(msreg) + linmodunit::stop(340) + available(F, "") +
       linmodunit::stop(430) + available(p, "<br>");
  s += "<b>Residual</b>" + linmodunit::stop(90) + linmodunit::g5(ssres) + linmodunit::stop(180) +
       QString::number(static_cast<int>(dfres)) + linmodunit::stop(250) + linmodunit::g5(msres) + "<br>";
  // The total is the sum of the two rows above and not a separate sum of squares of y, so the
  // table adds up by construction.
  s += "<b>Total SS</b>" + linmodunit::stop(90) + linmodunit::g5(ssreg + ssres) + "<br>";
  anova_HTMLText->settext(s);
}

void TlinmodForm::fillresidualstats() {
  if (numreg < 1 || fitokvec.length() <= numreg) return;
  const int i = std::clamp(pairCombo2->currentIndex() + 1, 1, numreg);
  const bool ok = fitokvec[i];
  // Sends the fields of a failed pair through available as missing; SEEvec would otherwise appear
  // as a standard error of 0.
  auto value = [ok](double v, const char* end) { return available(ok ? v : missingvalue, end); };
  res_HTMLText->settext("<b>Std. error of estimate:</b><br>" + value(SEEvec[i], "<br><br>") +
                        "<b>Durbin-Watson statistic:</b><br>" + value(durbinvec[i], "<br>") +
                        "<b><i>p</i> (no pos. autocorr.):</b><br>" + value(durbinpvec[i], "<br><br>") +
                        "<b>Breusch-Pagan statistic:</b><br>" + value(breuschvec[i], "<br>") +
                        "<b><i>p</i> (homoskedastic):</b><br>" + value(breuschpvec[i], "<br>"));
}

// Gives pair r at full column length with its gaps, unlike pairx, which holds complete cases only.
// Index k therefore still names a row, which symbols, names and colours depend on.
void TlinmodForm::plotdata(int r, TarrayD& x, TarrayD& y, TarrayI& rows) const {
  const bool onecolumn = columns->columnlist.size() == 1, loglog = loglogCheck->isChecked();
  const Tcolumn& ycol = *columns->columnlist[onecolumn ? 0 : 2 * r - 1];
  const Tcolumn* xcol = onecolumn ? nullptr : columns->columnlist[2 * r - 2].get();
  const Tcolumn& first = xcol ? *xcol : ycol;
  // The fit refuses values at or below 0 under "Log-log"; such values of an unfitted pair stay.
  auto plotted = [loglog](double v) { return loglog && !ismissing(v) && v > 0 ? std::log10(v) : v; };
  // Sized by the x column, or by y when it stands alone; execute has made sure that both are
  // equally long.
  x = TarrayD(first.nall + 1);
  y = TarrayD(first.nall + 1);
  for (int k = 1; k <= first.nall; ++k) {
    x[k] = plotted(xcol ? linmodunit::valueof(*xcol, k) : static_cast<double>(k));
    y[k] = plotted(linmodunit::valueof(ycol, k));
  }
  rows = valuerows(*columns, first);
}

// Redraws the main plot from the stored results and the current boxes: axis titles and legend
// first, then for each pair its points, line, bands and predictions, and the scaling at the end
// when all of them are in the graph.
void TlinmodForm::columnsplot() {
  // Boxes and callbacks can ask for a plot before there are columns or results.
  if (!columns || numreg < 1 || fitokvec.length() <= numreg) return;
  cleargraph(grc);
  TarrayCol palette;
  makepalette(palette, numreg, grc->discretecolorscheme);
  const bool loglog = loglogCheck->isChecked(), zero = zeroCheck->isChecked();
  const bool onecolumn = columns->columnlist.size() == 1;
  const QString log = loglog ? QStringLiteral("log10 ") : QString();
  if (numreg > 1) {
    grc->xlabeltext = log + "x";
    grc->ylabeltext = log + "y";
  } else {
    grc->xlabeltext = log + (onecolumn ? QStringLiteral("i") : columns->columnlist[0]->name);
    grc->ylabeltext = log + columns->columnlist[onecolumn ? 0 : 1]->name;
  }
  // One pair is named by its axis titles; several need a legend, which goes by the names of the y
  // columns.
  grc->legend = numreg > 1;
  if (grc->legend) {
    QStringList names;
    for (int r = 1; r <= numreg; ++r)
      names << columns->columnlist[2 * r - 1]->name;
    setserieslegend(grc, names, palette);
  }
  setscale(grc);

  for (int r = 1; r <= numreg; ++r) {
    TarrayD x, y;
    TarrayI rows;
    plotdata(r, x, y, rows);
    const Tvaluerows attributes = rowattributes(*columns, rows);
    const Talphacolor colour = numreg == 1 ? red : palette[r - 1];
    // A single pair shows each row's own symbol and colour. With several pairs the colour has to
    // tell the pairs apart, so the row attributes give way to plain dots.
    if (numreg == 1)
      addpoints(grc, x, y, 2, attributes.symbols, attributes.names, attributes.colors, false);
    else
      adddots(grc, x, y, colour, false);
    addlabels(grc, x, y, blue, attributes.names, labelsCheck->isChecked(), false);
    // The points of a pair stay visible when its fit failed; line and bands do not exist for it.
    if (!fitokvec[r]) continue;

    const double a = avec[r], b = bvec[r], minx = minxvec[r], maxx = maxxvec[r];
    // The line ends at the smallest and largest fitted x and is not extended beyond the data.
    addline(grc, minx, a + b * minx, maxx, a + b * maxx, 2, colour, Tstrokedash::solid, -1);
    const int n = n1vec[r];
    double t = 0;
    tquantile(0.025, zero ? n - 1 : n - 2, t);
    t = std::fabs(t);
    // Recovers the sum of squared deviations from the standard deviation, because sxxvec holds the
    // plain sum of squares.
    const double sxx = (n - 1) * sxvec[r] * sxvec[r];
    // The confidence band of the line and the forecast band of new observations at 11 positions.
    auto band = [&](bool forecast, Talphacolor line) {
      const TarrayD xs = positions(minx, maxx, 11);
      TarrayD lo(12), hi(12);
      for (int k = 1; k <= 11; ++k) {
        // With an intercept the band is centred through the centroid, where it is narrowest.
        const double centre = zero ? b * xs[k] : meanyvec[r] + b * (xs[k] - meanxvec[r]);
        const double h = halfwidth(t, s2vec[r], n, xs[k], meanxvec[r], sxx, sxxvec[r], zero, forecast);
        lo[k] = centre - h;
        hi[k] = centre + h;
      }
      addband(grc, xs, lo, hi, 1, colour, line);
    };
    if (confidenceCheck->isChecked()) band(false, blue);
    if (bootconfCheck->isChecked() && bootokvec[r]) {
      TarrayD lo(bootbandpoints + 1), hi(bootbandpoints + 1);
      // The stored band belongs to the evenly spaced x values of bootlimits; positions must be
      // called with the same range and number of points to match it.
      for (int k = 1; k <= bootbandpoints; ++k) {
        lo[k] = bootconflo[r][k];
        hi[k] = bootconfhi[r][k];
      }
      addband(grc, positions(minx, maxx, bootbandpoints), lo, hi, 1, colour, green);
    }
    if (forecastCheck->isChecked()) band(true, brown);

    // Only the first pair has predictions, and drawing them is optional.
    if (r != 1 || !predictionsCheck->isChecked()) continue;
    TarrayI predicted(numforecast + 1);
    // forecastrow counts within the column, and rows translates that into the row numbers
    // rowattributes expects.
    for (int k = 1; k <= numforecast; ++k)
      predicted[k] = rows[forecastrow[k]];
    const Tvaluerows p = rowattributes(*columns, predicted);
    for (int k = 1; k <= numforecast; ++k) {
      // No logarithm, no prediction.
      if (loglog && !(forecastx[k] > 0)) continue;
      const double x0 = loglog ? std::log10(forecastx[k]) : forecastx[k];
      // Symbols and names count from 0 but colours from 1, hence the different indices.
      addsymbol(grc, x0, forecasty[k], 2, p.symbols[k - 1], p.names[k - 1], p.colors[k]);
      addvertbarline(grc, forecastlo[k], forecasthi[k], x0, 2, p.colors[k], Tstrokedash::solid);
    }
  }
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Draws the residuals of the pair chosen in pairCombo3 as scatter or histogram. It computes them
// afresh from the columns and the stored line, because the point plot needs them by row with the
// gaps in place.
void TlinmodForm::columnsplot2() {
  cleargraph(grc2);
  setscale(grc2);
  // An empty list gives r = 0, which the next line turns away.
  const int r = pairCombo3->currentIndex() + 1;
  if (r < 1 || !columns || r > numreg || fitokvec.length() <= numreg) return;
  const bool histogram = res_histRadio->isChecked();
  // Normal curve and kernel density belong to the histogram and labels to the scatter plot; the
  // boxes of the other type are disabled but keep their state.
  normalCheck->setEnabled(histogram);
  kernelCheck->setEnabled(histogram);
  labelsCheck2->setEnabled(!histogram);
  if (histogram) {
    grc2->xlabeltext = QStringLiteral("Residual");
    grc2->ylabeltext = QStringLiteral("Frequency");
  } else {
    const bool onecolumn = columns->columnlist.size() == 1;
    grc2->xlabeltext = (loglogCheck->isChecked() ? QStringLiteral("log10 ") : QString()) +
                       (onecolumn ? QStringLiteral("i") : columns->columnlist[2 * r - 2]->name);
    grc2->ylabeltext = QStringLiteral("Residual");
  }

  TarrayD x, y;
  TarrayI rows;
  plotdata(r, x, y, rows);
  // A pair without a line has no residuals, as in the residual table.
  const bool fitted = fitokvec[r];
  // Starts out missing everywhere, so rows without a complete pair, and all rows of a pair without
  // a line, stay out of the plot.
  TarrayD e(x.length(), missingvalue);
  startbin = 2147483647.0;
  endbin = -2147483647.0;
  for (std::ptrdiff_t k = 1; k < x.length(); ++k) {
    if (!fitted || ismissing(x[k]) || ismissing(y[k])) continue;
    // Under log-log both x and y are logarithms here, which makes this the same residual as in the
    // table.
    e[k] = y[k] - (avec[r] + bvec[r] * x[k]);
    startbin = std::min(startbin, e[k]);
    endbin = std::max(endbin, e[k]);
  }
  numbins = histogrambins(e);
  if (fitted && histogram) {
    addhistogram(grc2, e, 0, 1, 0, numbins, startbin, endbin, normalCheck->isChecked(),
                 kernelCheck->isChecked(), false, false, false);
  } else if (fitted) {
    const Tvaluerows attributes = rowattributes(*columns, rows);
    addpoints(grc2, x, e, 1, attributes.symbols, attributes.names, attributes.colors, false);
    addlabels(grc2, x, e, blue, attributes.names, labelsCheck2->isChecked(), false);
  }
  autoscale(grc2, true, true);
  // The zero line spans the x axis and so has to wait until autoscale has settled its ends.
  addline(grc2, grc2->xscalestart, 0, grc2->xscaleend, 0, 1, opaqueblack, Tstrokedash::solid, -1);
  PaintBox2->replot();
}

// Writes one report for all pairs together. The branches are ordered: too few pairs first, then a
// failed fit for the methods that have a comparison, then the comparison itself or the note that
// the method has none.
void TlinmodForm::compareslopes() {
  const linmethod meth = method();
  QString s;
  // The sums of a pair whose fit failed are not those of a line.
  int failed = 0;
  // Stops at the first pair without a fit; naming one is enough to explain why there is no
  // comparison.
  for (int i = 1; i <= numreg && failed == 0; ++i)
    if (!fitokvec[i]) failed = i;
  // Pairs exactly on lines of one slope leave the weights of the common slope without a residual
  // spread: what that gives is not shown.
  auto finite = [](double v) { return std::isfinite(v) ? v : missingvalue; };
  if (numreg < 2) {
    s = QStringLiteral("Only one x-y pair given");
  } else if (failed > 0 && (meth == linmethod::rma || meth == linmethod::ma ||
                            (meth == linmethod::ols && !zeroCheck->isChecked()))) {
    s = "No comparison of slopes: the fit of " + pairCombo->itemText(failed - 1) + " failed";
  } else if (meth == linmethod::rma || meth == linmethod::ma) {
    // Uses the variances stored by regresspair, which are about the origin if zero intercept was
    // chosen, and the sums pooled over the pairs.
    const Tcommonslope c =
        commonslope(meth == linmethod::ma, ni, s2xi, s2yi, sxyi, pooledxx, pooledyy, pooledxy);
    s = "<b>Common slope, initial estimate:</b> " + available(finite(c.initial), "<br>");
    // When the iteration fails, commonslope falls back on the initial slope and its chi-squared
    // refers to that one, as the text tells the reader.
    s += c.converged ? "<b>Common slope, max likelihood:</b> " + available(finite(c.slope), "<br>")
                     : QStringLiteral("Iteration did not converge; using initial estimate<br>");
    s += "<b>chi<sup>2</sup>:</b> " + available(finite(c.chi2), "<br><b>p(same slope):</b> ") +
         available(finite(c.p), "<br>");
  } else if (meth == linmethod::robust) {
    s = QStringLiteral("Comparison of slopes not implemented for robust regression");
  } else if (meth == linmethod::prais) {
    s = QStringLiteral("Comparison of slopes not implemented for Prais-Winsten regression");
  } else if (zeroCheck->isChecked()) {
    s = QStringLiteral("Comparison of slopes not implemented for OLS with zero intercept");
  } else {
    // Needs the plain sums, from which equalslopes removes each pair's own means.
    const Tslopetest f = equalslopes(ni, sumx, sumy, sumxx, sumyy, sumxyvec);
    s = "<b><i>F</i>:</b> " + available(f.F, "<br><b>p(same slope):</b> ") + available(f.p, "<br>");
  }
  compare_HTMLText->settext(s);
}

// Copies whatever the current page shows: an image for the two plots, text for reports and tables.
void TlinmodForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // The numbers are the positions of the tabs in the order in which the constructor added them.
  switch (TabControl1->currentIndex()) {
  case 0:
    PaintBox1->copybitmap();
    break;
  case 1:
    clipboard->setText(stat_HTMLText->plaintext());
    break;
  case 2:
    clipboard->setText(anova_HTMLText->plaintext());
    break;
  case 3:
    clipboard->setText(gridtotext(*TMSFMXGrid1));
    break;
  case 4:
    PaintBox2->copybitmap();
    break;
  case 5:
    clipboard->setText(compare_HTMLText->plaintext());
    break;
  case 6:
    clipboard->setText(gridtotext(*TMSFMXGrid2));
    break;
  default:
    break;
  }
}

}  // namespace lumo
