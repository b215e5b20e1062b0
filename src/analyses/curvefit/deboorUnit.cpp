/*
 * Fits a cubic smoothing spline to pairs of x and y values and shows the curve, the fit at each
 * data point and interpolated values. execute checks the selected columns and keeps the points
 * twice: x, y and dy in selection order for the tables and error bars, and xred, yred and dyred,
 * sorted and with ties merged, for fitting. compute turns the second set into spline and coefsm,
 * which splinevalue reads, then calls columnsplot and fillgrid. A successful search for a
 * smoothing factor and a bootstrap are both followed by compute. Nothing is drawn until fitted_ is
 * true.
 */
#include "analyses/curvefit/deboorUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/curvefit/smootherparts.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grband.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace deboorunit {
QString g(double v, int digits) { return QString::fromStdString(formatg(v, digits, 2)); }
}  // namespace deboorunit

// Value k of a column, the missing value for a column of texts, which holds no numbers.
double cellvalue(const Tcolumn& c, int k) { return k < c.vec.length() ? c.vec[k] : missingvalue; }

// Mean of the values that are present: 0.2, missing, 0.4 gives 0.3. A column with none gives 0,
// which execute then refuses as a standard error.
double columnmean(const Tcolumn& c) {
  double s = 0;
  int n = 0;
  for (int k = 1; k <= c.nall; ++k)
    if (!ismissing(cellvalue(c, k))) {
      s += cellvalue(c, k);
      ++n;
    }
  return n ? s / n : 0;
}

// The number must use the decimal separator in force. Callers use f only when this returns true.
bool parsefactor(const QLineEdit* edit, double& f) {
  return strictstrtofloat(edit->text().toStdString(), decimalseparator(), f);
}

}  // namespace

TdeboorForm::TdeboorForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("deboorForm"), QStringLiteral("Smoothing spline"),
                                     600, 400, QStringLiteral("Plot"), QStringLiteral("smoothspline.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  QWidget* panel = f.optionPanel;

  auto* smoothrow = new QHBoxLayout;
  smoothrow->addWidget(withname(new QLabel(QStringLiteral("Smooth:"), panel), "Label1"));
  smoothEdit = withname(new QLineEdit(QStringLiteral("1"), panel), "smoothEdit");
  smoothrow->addWidget(smoothEdit);
  f.options->addLayout(smoothrow);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), panel), "computeButton");
  f.options->addWidget(computeButton);
  monotoneCheck = addoptioncheck(panel, f.options, "monotoneCheck", "Monotone optimizatn", false);
  crossvalButton = withname(new QPushButton(QStringLiteral("Optimize smoothing"), panel), "crossvalButton");
  f.options->addWidget(crossvalButton);
  bootstrapButton = withname(new QPushButton(QStringLiteral("Bootstrap"), panel), "bootstrapButton");
  f.options->addWidget(bootstrapButton);
  const Tsmootherchecks shown = addsmootherchecks(panel, f.options);
  labelsCheck = shown.labels;
  pointsCheck = shown.points;
  flipCheck = shown.flip;
  reverseCheck = shown.reverse;
  errorbarCheck = addoptioncheck(panel, f.options, "errorbarCheck", "Data error bars", false);
  confCheck = addoptioncheck(panel, f.options, "confCheck", "95% confidence", false);
  // Stays disabled until a bootstrap has given limits to draw.
  confCheck->setEnabled(false);
  graphsetButton = f.graphsetButton;
  f.options->addWidget(graphsetButton);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Given points"));
  TMSFMXGrid1->setsize(9, 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  TMSFMXGrid1->setcolwidth(0, 100);
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Interpolations"));
  TMSFMXGrid2->setfixedrows(1);
  TabControl1->setCurrentIndex(0);
  // Passes redraw and not columnsplot, so that a draw asked for by the graph runs under the same
  // guard as one asked for by a check box.
  task_ = startsmoother(this, bottomPanel, processing, PaintBox1, TMSFMXProgressBar1, [this] { redraw(); });

  connect(computeButton, &QPushButton::clicked, this, &TdeboorForm::computeButtonClick);
  connect(crossvalButton, &QPushButton::clicked, this, &TdeboorForm::crossvalButtonClick);
  connect(bootstrapButton, &QPushButton::clicked, this, &TdeboorForm::bootstrapButtonClick);
  for (QCheckBox* box : {labelsCheck, pointsCheck, flipCheck, reverseCheck, errorbarCheck, confCheck})
    connect(box, &QCheckBox::toggled, this, &TdeboorForm::redraw);
}

// Clears the graph's callback before the columns go, because drawing reads col1 and col2, which
// point into them.
TdeboorForm::~TdeboorForm() {
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Builds everything in local arrays and moves it to the members only after the last check. Columns
// 1 to 4 are x, y, the standard error of y and the x values to interpolate. Columns 5 and 6 are
// bounds of x, or a standard error of x with 0 beside it, and column 7 is a second error of y that
// the error bars use instead of the first.
void TdeboorForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // Drops the earlier selection too. col1 and col2 point into columns and must not outlive it, and
  // with no points and no fit the buttons find nothing to work on.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
    m->freecolumns(columns);
    col1 = col2 = nullptr;
    npoints = npointsred = 0;
    fitted_ = false;
    hide();
  };
  ncols = static_cast<int>(copy->columnlist.size());
  haveboot = false;
  confCheck->setEnabled(false);
  if (ncols < 2) return refuse("At least two columns must be selected");
  auto column = [&](int k) -> const Tcolumn& { return *copy->columnlist[static_cast<std::size_t>(k - 1)]; };
  const Tcolumn &c1 = column(1), &c2 = column(2);
  if (c1.nall != c2.nall) return refuse("Unequal numbers of points");

  // Later columns are read through these numbers, so point i means the same sheet row in each
  // array. With x = 1, missing, 3 and y = 4, 5, 6 the list is 1, 3 and n is 2.
  std::vector<int> rows;  // the value number of each complete pair
  for (int k = 1; k <= c1.nall; ++k)
    if (!ismissing(cellvalue(c1, k)) && !ismissing(cellvalue(c2, k))) rows.push_back(k);
  const auto n = static_cast<std::int32_t>(rows.size());
  TarrayD nx(n + 1), ny(n + 1), ndy(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    nx[i] = cellvalue(c1, rows[i - 1]);
    ny[i] = cellvalue(c2, rows[i - 1]);
  }
  // Equal x values are merged further down, so a single distinct x would leave one point and no
  // interval for a spline. The count is tested first, which keeps nx[1] from being read when there
  // are no pairs.
  if (n < 2 || std::all_of(nx.begin() + 1, nx.end(), [&](double v) { return v == nx[1]; }))
    return refuse("At least two different x values are needed");

  // Each optional column must cover the rows of the first two.
  auto samelength = [&](int k) { return column(k).nall == c2.nall; };
  if (ncols < 3) {
    // Without a column of errors, each point gets a tenth of the standard deviation of y: a
    // deviation of 5 gives 0.5 throughout, so all points weigh the same.
    const double s = 0.1 * stdev(ny);
    for (std::int32_t i = 1; i <= n; ++i)
      ndy[i] = s;
  } else {
    if (!samelength(3)) return refuse("Unequal numbers of points");
    const Tcolumn& c3 = column(3);
    // The mean is taken over the whole third column, including rows left out because x or y is
    // missing.
    const double fill = columnmean(c3);
    for (std::int32_t i = 1; i <= n; ++i) {
      const double v = cellvalue(c3, rows[i - 1]);
      ndy[i] = ismissing(v) ? fill : v;
    }
  }
  // Written as a negation so that NaN is refused along with zero and negative values. The fit and
  // the chi-square in fillgrid divide by these errors.
  for (std::int32_t i = 1; i <= n; ++i)
    if (!(ndy[i] > 0)) return refuse("Standard errors of y must be greater than 0");

  std::vector<double> given;
  // This column may have any length, since its values are not tied to the data rows. Their order
  // is kept, because the differences are taken between neighbours.
  if (ncols >= 4) {
    const Tcolumn& c4 = column(4);
    for (int k = 1; k <= c4.nall; ++k)
      if (!ismissing(cellvalue(c4, k))) given.push_back(cellvalue(c4, k));
  }
  // The bounds of x come as a pair, so a fifth column without a sixth can't be used.
  if (ncols == 5) return refuse("Need additional column with x upper boundaries");
  TarrayD ndx1, ndx2, ndy2;
  // A missing cell of columns 5 to 7 takes fill(i).
  auto takecolumn = [&](int k, TarrayD& out, auto fill) {
    out = TarrayD(n + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
      const double v = cellvalue(column(k), rows[i - 1]);
      out[i] = ismissing(v) ? fill(i) : v;
    }
  };
  if (ncols >= 6) {
    if (!samelength(5)) return refuse("Unequal numbers of points");
    if (!samelength(6)) return refuse("Unequal numbers of points");
    // A missing bound becomes x itself, so when both are missing the bar shrinks to the point.
    takecolumn(5, ndx1, [&](std::int32_t i) { return nx[i]; });
    takecolumn(6, ndx2, [&](std::int32_t i) { return nx[i]; });
  }
  if (ncols >= 7) {
    if (!samelength(7)) return refuse("Unequal numbers of points");
    takecolumn(7, ndy2, [](std::int32_t) { return 0.0; });
  }

  // No check follows from here on, so the old columns can be let go. The raw pointers are taken
  // after the move, from the list that now owns the columns.
  m->freecolumns(columns);
  columns = std::move(copy);
  col1 = columns->columnlist[0].get();
  col2 = columns->columnlist[1].get();
  npoints = n;
  x = std::move(nx);
  y = std::move(ny);
  dy = std::move(ndy);
  dx1 = std::move(ndx1);
  dx2 = std::move(ndx2);
  dy2 = std::move(ndy2);
  ninterp = static_cast<std::int32_t>(given.size());
  interpx = TarrayD(ninterp + 1);
  for (std::int32_t j = 1; j <= ninterp; ++j)
    interpx[j] = given[static_cast<std::size_t>(j - 1)];

  xred = x;
  // Carries the original numbers through the sort so that y and dy can follow x. For x = 3, 1, 2
  // the sort gives xred = 1, 2, 3 and indred = 2, 3, 1, so yred[1] is y[2].
  indred = TarrayD(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    indred[i] = i;
  sortpair(n, xred, indred);
  yred = TarrayD(n + 1);
  dyred = TarrayD(n + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    yred[i] = y[static_cast<std::int32_t>(indred[i])];
    dyred[i] = dy[static_cast<std::int32_t>(indred[i])];
  }
  // Merging shortens the three arrays in use to npointsred points, which can be fewer than
  // npoints. Loops over the fitted points must use the former, loops over x, y and expy the
  // latter.
  npointsred = mergeties(n, xred, yred, dyred);

  expy = TarrayD(npoints + 1);
  smoothfactor = 1;
  smoothEdit->setText(QStringLiteral("1"));
  if (ncols < 3) errorbarCheck->setChecked(false);
  errorbarCheck->setEnabled(ncols >= 3);
  // The search needs at least three distinct x values; crossvalButtonClick tests the same limit.
  monotoneCheck->setEnabled(npointsred > 2);
  crossvalButton->setEnabled(npointsred > 2);
  // gasdev makes normal deviates in pairs and keeps the second; clearing iset drops one left over
  // from the previous selection.
  gasdev.iset = 0;
  fitted_ = false;
  compute();
  show();
  bringtofront(this);
}

// The spline has one cubic piece, of order 4, between each two neighbouring merged points: 10
// points give 9 pieces. The last argument asks for the value itself, not a derivative. coefsm must
// belong to the current xred.
double TdeboorForm::splinevalue(double t) { return spline.ppvalu(xred, coefsm, npointsred - 1, 4, t, 0); }

// Fits with the current smoothfactor and brings all that depends on the curve up to date before
// drawing. It returns at once while a run is going, so callers must wait until processing is
// cleared.
void TdeboorForm::compute() {
  if (processing || !columns || npointsred < 2) return;
  // The fit and the bootstrap rely on IEEE infinities and NaNs; they check their numbers themselves.
  runguarded(
      [this] {
        Tsmoothspline fit;
        // The last argument is the bound on the weighted sum of squared residuals. With 20 points,
        // a factor of 1 allows 20 and a factor of 2 allows 80; a factor of 0 asks for a curve
        // through the points.
        fit.smooth(xred, yred, dyred, npointsred, smoothfactor * smoothfactor * npointsred);
        if (fit.err == 1) {
          platform::showerror(QStringLiteral("The smoothing spline fit failed"));
          return;
        }
        // The fit is made in a local object and moved only on success, so a failed one leaves the
        // earlier spline and its values in place.
        spline = std::move(fit);
        coefsm = spline.coefficients(npointsred);
        spline.ilo = 1;
        for (std::int32_t i = 1; i <= npoints; ++i)
          expy[i] = splinevalue(x[i]);
        interpy = TarrayD(ninterp + 1);
        for (std::int32_t j = 1; j <= ninterp; ++j)
          interpy[j] = splinevalue(interpx[j]);
        // Entry j is the step from value j to value j + 1, so there is one fewer than there are
        // values: 2, 5, 4 gives 3 and -1. The size is kept at 1 or more for an empty list.
        diff = TarrayD(std::max<std::int32_t>(ninterp, 1));
        for (std::int32_t j = 1; j < ninterp; ++j)
          diff[j] = interpy[j + 1] - interpy[j];
        fitted_ = true;
        columnsplot();
        fillgrid();
      },
      {}, fpcheck::off);
}

// For changes that affect only the picture: draws again from the kept spline without a new fit or
// new tables.
void TdeboorForm::redraw() {
  if (!fitted_) return;
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

void TdeboorForm::columnsplot() {
  if (!fitted_) return;
  const bool flip = flipCheck->isChecked();
  grcontextP grc = startsmootherplot(PaintBox1, flip, reverseCheck->isChecked(), col1->name, col2->name);

  // The curve's resolution follows the number of given points, not of merged ones.
  const std::int32_t m = std::min<std::int32_t>(50 * npoints, 5000);
  // m steps need m + 1 points, stored from index 1, hence m + 2 places. 20 points give 1000 steps,
  // and from 100 points on the cap of 5000 holds.
  TarrayD cx(m + 2), cy(m + 2);
  spline.ilo = 1;
  for (std::int32_t k = 0; k <= m; ++k) {
    // Runs from the smallest to the largest x, so the curve is never drawn beyond the data.
    cx[k + 1] = xred[1] + k * (xred[npointsred] - xred[1]) / m;
    cy[k + 1] = splinevalue(cx[k + 1]);
  }
  addpolyline(grc, cx, cy, 2, red, Tstrokedash::solid, flip, -1);

  if (haveboot && confCheck->isChecked()) {
    addsmootherband(grc, limits.confx, limits.conflo, limits.confhi, splinebandpoints, 1, flip);
  }

  const TarrayD vx = columnvalues(*col1), vy = columnvalues(*col2);
  const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, *col1));
  if (pointsCheck->isChecked()) addpoints(grc, vx, vy, 1, rows.symbols, rows.names, rows.colors, flip);
  addlabels(grc, vx, vy, blue, rows.names, labelsCheck->isChecked(), flip);

  if (errorbarCheck->isChecked()) {
    auto bar = [&](bool vertical, double from, double to, double at) {
      // Flipping the axes turns a bar of y from vertical to horizontal and a bar of x the other
      // way, so one comparison serves both.
      if (vertical != flip)
        addvertbarline(grc, from, to, at, 1, black, Tstrokedash::solid);
      else
        addhoribarline(grc, from, to, at, 1, black, Tstrokedash::solid);
    };
    for (std::int32_t i = 1; i <= npoints; ++i) {
      // Bars reach two standard errors to each side, about a 95% interval for normal errors.
      const double c = 2 * (ncols >= 7 ? dy2[i] : dy[i]);
      bar(true, y[i] - c, y[i] + c, x[i]);
      if (ncols >= 6) {
        // A 0 in column 6 marks column 5 as a standard error. With x = 10, the pair 0.5, 0 gives a
        // bar from 9 to 11, and the pair 9.2, 11 is drawn as the bounds themselves.
        if (dx2[i] == 0)
          bar(false, x[i] - 2 * dx1[i], x[i] + 2 * dx1[i], y[i]);
        else
          bar(false, dx1[i], dx2[i], y[i]);
      }
    }
  }
  autoscale(grc, flip, !flip);
  PaintBox1->replot();
}

// Fills both tables from the arrays that compute has just renewed. The first has one row for each
// data point, ties included; the second has one row for each given x value, and is empty without a
// fourth column.
void TdeboorForm::fillgrid() {
  Tresultgrid& points = *TMSFMXGrid1;
  points.beginupdate();
  points.clearcells();
  points.setsize(9, npoints + 1);
  const char* const heads[] = {"x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"};
  for (int c = 1; c <= 8; ++c)
    points.setcell(c, 0, QLatin1String(heads[c - 1]));
  const TarrayI valuerow = valuerows(*columns, *col1);
  std::int32_t i = 0;
  // Skips the same incomplete pairs as execute did, in the same order, so i stays in step with x,
  // y, dy and expy while k finds the sheet row. The two tests must change together.
  for (int k = 1; k <= col1->nall; ++k) {
    if (ismissing(cellvalue(*col1, k)) || ismissing(cellvalue(*col2, k))) continue;
    ++i;
    const double r = y[i] - expy[i], chi2 = (r / dy[i]) * (r / dy[i]);
    points.setcell(0, i, columns->rownames.value(valuerow[k] - 1));
    // prob is the upper tail of chi-square with one degree of freedom: a residual of 2 with an
    // error of 1 gives chi^2 = 4 and about 0.046. The last cell is the error at which that tail
    // would be one half, the residual's size divided by 0.674, so a residual of 1 gives about
    // 1.48.
    const double cells[] = {
        x[i], y[i], expy[i], dy[i], r, chi2, GAMMQ(0.5, chi2 / 2), dy[i] * std::sqrt(chi2) / 0.674};
    for (int c = 1; c <= 8; ++c)
      points.setcell(c, i, deboorunit::g(cells[c - 1], 5));
  }
  points.endupdate();

  Tresultgrid& interp = *TMSFMXGrid2;
  interp.beginupdate();
  interp.clearcells();
  if (ncols < 4) {
    interp.setsize(0, 0);
  } else {
    const bool boot = haveboot;
    // The bootstrap adds a lower and an upper limit for each value and each difference, which
    // takes the table from three columns to seven.
    interp.setsize(boot ? 7 : 3, ninterp + 1);
    const QStringList heads = boot ? QStringList{"x",
                                                 "ys",
                                                 "Lower 95% point",
                                                 "Upper 95% point",
                                                 "Difference",
                                                 "Diff lower 95%",
                                                 "Diff upper 95%"}
                                   : QStringList{"x", "ys", "Difference"};
    for (int c = 0; c < heads.size(); ++c)
      interp.setcell(c, 0, heads[c]);
    for (std::int32_t j = 1; j <= ninterp; ++j) {
      interp.setcell(0, j, deboorunit::g(interpx[j], 15));
      interp.setcell(1, j, deboorunit::g(interpy[j], 15));
      // The last value has no successor, so its difference cells stay empty.
      const bool last = j == ninterp;
      if (boot) {
        interp.setcell(2, j, deboorunit::g(limits.interplo[j], 15));
        interp.setcell(3, j, deboorunit::g(limits.interphi[j], 15));
        if (!last) {
          interp.setcell(4, j, deboorunit::g(diff[j], 15));
          interp.setcell(5, j, deboorunit::g(limits.difflo[j], 15));
          interp.setcell(6, j, deboorunit::g(limits.diffhi[j], 15));
        }
      } else if (!last) {
        interp.setcell(2, j, deboorunit::g(diff[j], 15));
      }
    }
  }
  interp.endupdate();
}

// Text that can't be read leaves the earlier factor in force, and the fit is still made with that.
void TdeboorForm::computeButtonClick() {
  double f;
  if (parsefactor(smoothEdit, f)) smoothfactor = f;
  compute();
}

double TdeboorForm::crossvalidate() {
  // The namespace is written out because the method of the same name hides the function inside the
  // class.
  return lumo::crossvalidate(xred, yred, dyred, npointsred, monotoneCheck->isChecked());
}

void TdeboorForm::crossvalButtonClick() {
  if (processing || npointsred < 3) return;
  // The search runs as a task on copies of the merged points; one bar over all candidate factors.
  struct Trun {
    TarrayD x, y, dy;
    // A negative factor means that none was found; it is the starting value, so a search that sets
    // nothing is reported as such.
    double f = -1;
  };
  auto run = std::make_shared<Trun>();
  run->x = xred;
  run->y = yred;
  run->dy = dyred;
  const std::int32_t n = npointsred;
  const bool monotonic = monotoneCheck->isChecked();
  task_->start(
      {bottomPanel->closeButton, computeButton, crossvalButton, bootstrapButton},
      [run, n, monotonic](Ttaskcontrol& control) {
        run->f = lumo::crossvalidate(run->x, run->y, run->dy, n, monotonic,
                                     [&](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        // A stopped search leaves the factor and the box as they were.
        if (!completed) return;
        if (run->f < 0) {
          platform::showinformation(QStringLiteral("No smoothing factor could be chosen"));
          return;
        }
        smoothfactor = run->f;
        smoothEdit->setText(deboorunit::g(run->f, 15));
        // compute refuses while the task's busy state lasts, so it runs once that has ended.
        QMetaObject::invokeMethod(
            this, [this] { compute(); }, Qt::QueuedConnection);
      });
}

// Draws replicates from the original points, not the merged ones, and keeps their limits for the
// band and the second table. It needs a fit and leaves the display alone; the button's handler
// refreshes it.
void TdeboorForm::bootstrap() {
  if (processing || !fitted_) return;
  Tsplineboot data;
  data.npoints = npoints;
  data.x = x;
  data.y = y;
  data.dy = dy;
  data.xbounds = ncols >= 6;
  data.secondsy = ncols >= 7;
  data.dx1 = dx1;
  data.dx2 = dx2;
  data.dy2 = dy2;
  // The range of x comes from the ends of the sorted array, the same range over which columnsplot
  // draws the curve.
  data.xmin = xred[1];
  data.xmax = xred[npointsred];
  data.ninterp = ninterp;
  data.interpx = interpx;
  Tsplinelimits out;
  bool ok = false;
  {
    // The block ends the guard before anything else happens: compute, called next by the button's
    // handler, returns at once while processing is still set.
    Tbusyguard busy(this, processing, {bottomPanel->closeButton, bootstrapButton}, TMSFMXProgressBar1);
    // An edit of the Smooth box during the run takes effect from the next replicate.
    auto factor = [this](double& f) { return parsefactor(smoothEdit, f); };
    runguarded(
        [&] {
          ok = splinebootstrap(
              data, gasdev, factor, [&busy](int p) { busy.progress(p); }, out);
        },
        {}, fpcheck::off);
  }
  if (!ok) {
    // A failed run also withdraws the limits of an earlier one, so the band and the extra table
    // columns are not shown from them.
    haveboot = false;
    confCheck->setEnabled(false);
    platform::showerror(QStringLiteral("Bootstrapping failed"));
    return;
  }
  limits = std::move(out);
  haveboot = true;
  confCheck->setEnabled(true);
}

// compute comes after bootstrap so that the second table gets its columns of limits and the graph
// its band, if that box is checked.
void TdeboorForm::bootstrapButtonClick() {
  if (processing || !fitted_) return;
  bootstrap();
  compute();
}

}  // namespace lumo
