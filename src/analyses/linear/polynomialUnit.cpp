/*
 * Runs the polynomial fit window. execute checks a new selection, tries a fit and only then
 * replaces the pairs on show; compute refits those pairs on a pool thread, with the bootstrap if
 * asked, and showfit hands the result to the labels, report, plot and table. The coefficients,
 * order, limits and band kept in the form are those of the last fit shown, and the drawing code
 * reads them from there. Changing the order or the confidence box goes through compute, while
 * labels and flipping just redraw.
 */
#include "analyses/linear/polynomialUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analyses/common/plotframe.h"
#include "analyses/common/valuepairs.h"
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
#include "graph/grband.h"
#include "graph/grbuilders.h"
#include "graph/grscale.h"
#include "numlib/curvefit.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g(double x, int digits) { return formatnumber(x, digits); }
// Markup that moves the text after it to position x, which lines up the report's columns.
QString stop(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }
const QString notavailable = QStringLiteral("NA");

}  // namespace

// Builds the window once; the data arrive later through execute. Signals are connected last, so
// the initial values set here trigger no fit or drawing.
TpolynomialForm::TpolynomialForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("polynomialForm"), QStringLiteral("Polynomial fit"),
                                     541, 409, QStringLiteral("Plot"), QStringLiteral("ploynomial.html"));
  PaintBox1 = f.PaintBox1;
  TabControl1 = f.tabs;
  bottomPanel = f.bottomPanel;
  Layout1 = TabControl1->parentWidget();
  QWidget* p = f.optionPanel;

  auto* orderRow = new QHBoxLayout;
  orderRow->addWidget(withname(new QLabel(QStringLiteral("Order:"), p), "Label1"));
  orderSpin = withname(new QSpinBox(p), "orderSpin");
  // The upper limit of 5 matches the six pairs of limit fields, one for each of a0 to a5; a higher
  // order would run past the arrays in showfit and limits.
  orderSpin->setRange(1, 5);
  orderSpin->setValue(2);
  orderRow->addWidget(orderSpin, 1);
  f.options->addLayout(orderRow);

  auto* results = new QGridLayout;
  const char* captions[] = {"chi^2:", "Akaike ICc:", "R^2:", "F:", "p:"};
  const char* names[] = {"chi2Label", "aiccLabel", "r2Label", "FLabel", "pLabel"};
  // Addresses of the label members, so that the loop both creates each label and stores it in its
  // field. The three arrays must stay in the same order.
  QLabel** values[] = {&chi2Label, &aiccLabel, &r2Label, &FLabel, &pLabel};
  for (int r = 0; r < 5; ++r) {
    results->addWidget(new QLabel(QLatin1String(captions[r]), p), r, 0);
    *values[r] = withname(new QLabel(p), names[r]);
    results->addWidget(*values[r], r, 1);
  }
  results->setColumnStretch(1, 1);
  f.options->addLayout(results);

  labelsCheck = addoptioncheck(p, f.options, "labelsCheck", "Labels", false);
  flipCheck = addoptioncheck(p, f.options, "flipCheck", "Flip axes", false);
  confCheck = addoptioncheck(p, f.options, "confCheck", "95% confidence", false);
  // The graph's settings belong with the plot's own options here, not in the bottom row.
  graphsetButton = f.graphsetButton;
  // The button has to leave the bottom row's layout before it joins the options, since a widget
  // belongs in one layout.
  bottomPanel->row()->removeWidget(graphsetButton);
  f.options->addWidget(graphsetButton);
  finishoptions(f);
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  // The task is given the processing flag and the progress bar, so the bar must exist first.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  stats_HTMLText = addreporttab(TabControl1, QStringLiteral("stats_HTMLText"), QStringLiteral("Statistics"));
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Residuals"));
  TMSFMXGrid1->setsize(4, 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setdefaultcolwidth(125);
  TabControl1->setCurrentIndex(0);

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->filledpoly = true;
  // The graph keeps a callback that captures this form, which is why the destructor clears it.
  grc->plotcallback = [this] { redraw(); };

  connect(orderSpin, &QSpinBox::valueChanged, this, &TpolynomialForm::orderSpinChange);
  connect(confCheck, &QCheckBox::toggled, this, &TpolynomialForm::confCheckChange);
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { redraw(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { redraw(); });
}

// The task goes first, so that no run can hand its result to a form that is being taken apart.
// Then the callback is cut, and last the column copy goes back to the main form, if that still
// exists.
TpolynomialForm::~TpolynomialForm() {
  task_.reset();
  grc->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TpolynomialForm::orderSpinChange() { compute(); }
void TpolynomialForm::confCheckChange() { compute(); }

// Takes the current selection as a private copy. From getcolumns on, each way out must either free
// that copy or have moved it into columns.
void TpolynomialForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // The new selection is checked and fitted in full before it replaces the pairs the window shows,
  // so a refused run leaves a shown window as it was, its controls still refitting its own data.
  auto refuse = [&](const char* message) {
    // Shows the reason and releases the copy, so a check can refuse and leave in one statement.
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  if (copy->columnlist.size() != 2) return refuse("Two columns not selected");
  const Tcolumn& x = *copy->columnlist[0];
  const Tcolumn& y = *copy->columnlist[1];
  // Pairs are formed row by row, so both columns must have the same number of rows.
  if (x.nall != y.nall) return refuse("Column counts must be equal");
  TarrayD xs, ys;
  // Rows with a missing x or y are left out, so n can be smaller than the column length; the
  // minimum of 3 applies to what remains.
  const int n = completepairs(x, y, xs, ys);
  if (n <= 2) return refuse("At least 3 value pairs must be given");
  // Checked here to give a message of its own; fitpolynomial would just return false.
  if (stdev(xs) == 0) return refuse("All x values are identical");

  bool fitted = false;
  runguarded(
      [&] {
        Tpolyfit trial;
        // Not quiet: a decomposition that fails shows its message here, and the return leaves the
        // form's data untouched. The trial fit itself is discarded.
        if (!fitpolynomial(xs, ys, n, orderSpin->value(), false, trial)) return;
        // The old columns are released only now that the new pairs have proved fittable. col1 and
        // col2 point into columns, so they must be set again together with it.
        m->freecolumns(columns);
        columns = std::move(copy);
        col1 = columns->columnlist[0].get();
        col2 = columns->columnlist[1].get();
        N = n;
        vec1 = std::move(xs);
        vec2 = std::move(ys);
        // Element 0 is unused in the one-based arrays, so the search starts one further on;
        // otherwise it could widen the range of the curve.
        minx = *std::min_element(vec1.begin() + 1, vec1.end());
        maxx = *std::max_element(vec1.begin() + 1, vec1.end());
        fitted = true;
      },
      {}, fpcheck::off);
  // copy is still set if the trial failed or was interrupted before the move; after the move it is
  // empty and there is nothing to release.
  if (copy) m->freecolumns(copy);
  if (!fitted) return;
  // The new pairs' fit was tried above: the run fits them again with the bootstrap.
  err = 0;
  show();
  bringtofront(this);
  compute();
}

// Can be reached from the controls before any selection was accepted, in which case there is
// nothing to fit.
void TpolynomialForm::compute() {
  if (!columns) return;
  err = 0;
  const int k = orderSpin->value();
  const bool conf = confCheck->isChecked();
  // The fit and its bootstrap on a pool thread; the curve, band, labels and report on show stay
  // those of the last finished fit until this one is handed over.
  struct Trun {
    Tpolyfit fit;
    bool fitted = false;
    Tpairbootstrap boot;
    bool booted = false;
  };
  // Shared by the worker and the finishing function, so the results live until the last of them is
  // gone, whichever that is.
  auto run = std::make_shared<Trun>();
  // The worker gets copies of the pairs, the range and the settings and never reads the form, so
  // execute may replace the data or the user move a control while it runs.
  task_->start(
      {},
      [run, x = vec1, y = vec2, N = N, k, conf, minx = minx, maxx = maxx,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        run->fitted = fitpolynomial(x, y, N, k, false, run->fit);
        // The bootstrap is pointless without a fit and is skipped unless the box was ticked at the
        // start. Its step function feeds the progress bar.
        if (run->fitted && conf)
          run->booted = polybootstrap(
              x, y, N, k, minx, maxx, [&control](double done, double total) { control.step(done, total); },
              run->boot);
      },
      [this, run, k, conf](bool completed) {
        // A run that did not complete changes nothing on show. k and conf are the values the run
        // started with, as the controls may have changed since.
        if (completed)
          runguarded([&] { showfit(run->fit, run->fitted, run->boot, conf, run->booted, k); }, {},
                     fpcheck::off);
      });
}

// Takes over a finished run. The order of steps matters: the labels are filled first because
// report copies their texts, and the order, coefficients, limits and equation are stored before
// the report, plot and table read them.
void TpolynomialForm::showfit(Tpolyfit& fit, bool fitted, Tpairbootstrap& boot, bool conf, bool booted,
                              int k) {
  // Returns before the stored coefficients are touched, so redraw keeps working with the previous
  // fit.
  if (!fitted) {
    err = 1;
    stats_HTMLText->settext(QStringLiteral("<b>FAILED</b><br>"));
    TabControl1->update();
    return;
  }
  const Tpolycriteria c = polycriteria(fit, N, k);
  chi2Label->setText(g(fit.chi2, 5));
  aiccLabel->setText(c.hasaic ? g(c.aicc, 5) : notavailable);
  r2Label->setText(g(fit.r2, 5));
  FLabel->setText(c.hasF ? g(fit.F, 5) : notavailable);
  pLabel->setText(c.hasF ? g(c.p, 5) : notavailable);
  if (conf && !booted) platform::showerror(QStringLiteral("Bootstrapping failed"));
  // Taken from the run, not from orderSpin, so that it always matches the number of coefficients
  // in a.
  order = k;
  a = std::move(fit.a);
  // Also clears the flag when no bootstrap was asked for, which removes the old intervals and
  // band.
  hasboot = booted;
  if (booted) {
    double* lo[] = {&alo, &blo, &clo, &dlo, &elo, &flo};
    double* hi[] = {&ahi, &bhi, &chi, &dhi, &ehi, &fhi};
    // Limits above order k keep older values. They are not read, since report stops at the current
    // order.
    for (int j = 0; j <= k; ++j) {
      *lo[j] = boot.lo[j + 1];
      *hi[j] = boot.hi[j + 1];
    }
    conflo = std::move(boot.conflo);
    confhi = std::move(boot.confhi);
  }
  equation = QString::fromStdString(polyequation(a, order));
  stats_HTMLText->settext(report(c));
  // A failed bootstrap only leaves out the intervals and the band.
  err = 0;
  columnsplot();
  fillgrid();
  TabControl1->update();
}

// j must lie between 0 and 5. The fields are gathered in the same order as in showfit, a0 first.
void TpolynomialForm::limits(int j, double& lo, double& hi) const {
  const double los[] = {alo, blo, clo, dlo, elo, flo};
  const double his[] = {ahi, bhi, chi, dhi, ehi, fhi};
  lo = los[j];
  hi = his[j];
}

// The figures repeat the label texts, so both places show the same rounding; the Akaike IC has no
// label and is formatted here.
QString TpolynomialForm::report(const Tpolycriteria& c) const {
  QString s = QStringLiteral("<b>Polynomial regression, order %1</b><br><br>").arg(order);
  s += QStringLiteral("<b>chi<sup>2</sup>:</b>") + stop(100) + chi2Label->text() + QStringLiteral("<br>");
  s += QStringLiteral("<b>Akaike ICc:</b>") + stop(100) + aiccLabel->text() + QStringLiteral("<br>");
  s += QStringLiteral("<b>Akaike IC:</b>") + stop(100) + (c.hasaic ? g(c.aic, 5) : notavailable);
  s += QStringLiteral("<br><b>R<sup>2</sup>:</b>") + stop(100) + r2Label->text() + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>F</i>:</b>") + stop(100) + FLabel->text() + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i>:</b>") + stop(100) + pLabel->text() + QStringLiteral("<br><br>");
  for (int j = 0; j <= order; ++j) {
    s += QStringLiteral("<b>a<sub>%1</sub>:</b>").arg(j) + stop(100) + g(a[j + 1], 6);
    if (hasboot) {
      // The basic interval: the percentile limits reflected about the estimate.
      double lo, hi;
      // For an estimate of 2 with percentile limits 1.5 and 3, the interval shown is (4 - 3, 4 -
      // 1.5) = (1, 2.5): the upper limit gives the lower end and the other way round.
      limits(j, lo, hi);
      s += stop(200) + QStringLiteral("(") + g(2 * a[j + 1] - hi, 6) + QStringLiteral(", ") +
           g(2 * a[j + 1] - lo, 6) + QStringLiteral(")");
    }
    s += QStringLiteral("<br>");
  }
  s += QStringLiteral("<br><b>Equation:</b> ") + equation + QStringLiteral("<br>");
  return s;
}

void TpolynomialForm::fillgrid() {
  Tresultgrid& grid = *TMSFMXGrid1;
  // Copies for the cell source to capture: cells are made later, when the form may already hold
  // other pairs or another fit.
  const TarrayD x = vec1, y = vec2, coef = a;
  const int k = order;
  // A cell's text is made when it is read or shown, so that a long selection costs no texts.
  grid.setcellsource(4, N + 1, [x, y, coef, k](int c, int r) -> QString {
    // Row 0 is the heading, so row r of the table is pair r of the one-based arrays.
    if (r == 0) {
      static const char* const heads[] = {"x", "y", "f(x)", "Residual"};
      return QLatin1String(heads[c]);
    }
    switch (c) {
    case 0:
      return formatnumber(x[r], 15);
    case 1:
      return formatnumber(y[r], 15);
    case 2:
      return formatnumber(polyvalue(coef, k, x[r]), 6);
    default:
      return formatnumber(y[r] - polyvalue(coef, k, x[r]), 6);
    }
  });
}

// The coefficients are empty until the first fit has been shown, so a redraw before that has
// nothing to draw.
void TpolynomialForm::redraw() {
  if (!columns || a.empty()) return;
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

// Rebuilds the whole graph from the stored fit, so it can run after any option change without
// fitting again.
void TpolynomialForm::columnsplot() {
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;  // the axis titles follow the flip
  grc->xlabeltext = col1->name;
  grc->ylabeltext = col2->name;
  grc->title = equation;
  setscale(grc);

  // The same grid that polybootstrap uses for its limits, so conflo[i] and confhi[i] belong to
  // cx[i]. Changing the range or the number of points here alone would shift the band against the
  // curve.
  const TarrayD cx = curvegrid(minx, maxx, polycurvepoints);
  TarrayD cy(polycurvepoints + 1);
  for (int i = 1; i <= polycurvepoints; ++i)
    cy[i] = polyvalue(a, order, cx[i]);

  // Every row with both values, as they stand in the two columns.
  const TarrayD x = columnvalues(*col1);
  // The full columns are used instead of vec1 and vec2, because symbols, names and colours are
  // looked up by sheet row and the pairs have lost their row numbers.
  const TarrayD y = columnvalues(*col2);
  const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, *col1));
  addpoints(grc, x, y, 2, rows.symbols, rows.names, rows.colors, flip);
  addlabels(grc, x, y, blue, rows.names, labelsCheck->isChecked(), flip);
  addpolyline(grc, cx, cy, 2, red, Tstrokedash::solid, flip, -1);

  if (hasboot) {
    // The graph's fill setting decides between a shaded band and two border lines.
    if (grc->filledpoly) {
      addbandpolygon(grc, cx, conflo, confhi, polycurvepoints, red, flip);
    } else {
      addpolyline(grc, cx, conflo, 1, blue, Tstrokedash::solid, flip, -1);
      addpolyline(grc, cx, confhi, 1, blue, Tstrokedash::solid, flip, -1);
    }
  }
  // Comes after the curve and band have been added, so that the axes take them into account as
  // well as the points.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
