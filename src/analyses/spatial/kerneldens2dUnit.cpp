/*
 * Estimates the density of scattered points on a grid of nodes and draws it as a map. execute
 * takes the points from the selection and derives the map area, hull and default radius, leaving a
 * white plot; computeButtonClick then has a background task run kerneldens on captured values.
 * When the run completes, its result moves into grid, computed turns true, and plotmap and
 * filltable show it. The check boxes only redraw from that grid, through columnsplot, which does
 * nothing while processing is set or computed is not. Point and grid arrays are used from index 1.
 */
#include "analyses/spatial/kerneldens2dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "analyses/common/columnpairs.h"
#include "analyses/common/plotframe.h"
#include "analyses/spatial/pointsimulation.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontour.h"
#include "graph/groverlays.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "numlib/mathfunctions.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/outline.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

Tnumberbox* numberbox(const Tpointframe& f, const char* caption, const char* name) {
  f.options->addWidget(new QLabel(QLatin1String(caption), f.optionPanel));
  auto* box = withname(new Tnumberbox(10, 1000, 100, f.optionPanel), name);
  f.options->addWidget(box);
  return box;
}

}  // namespace

Tkerneldens2dForm::Tkerneldens2dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  const Tpointframe f =
      makepointframe(this, QStringLiteral("kerneldens2dForm"), QStringLiteral("Kernel density map"),
                     QStringLiteral("kerneldens2d.html"));
  Layout1 = f.Layout1;
  TabControl1 = f.TabControl1;
  TabItemPlot = f.TabItemPlot;
  TabItemNumbers = f.TabItemNumbers;
  graphsetButton = f.graphsetButton;
  PaintBox1 = f.PaintBox1;
  TMSFMXGrid1 = f.TMSFMXGrid1;
  TMSFMXProgressBar1 = f.TMSFMXProgressBar1;
  bottomPanel = f.bottomPanel;

  functionCombo = addoptioncombo(f, "Kernel function", "functionCombo",
                                 {"Gaussian", "Paraboloid", "Triangular", "Uniform"}, 0);
  columnNumberBox = numberbox(f, "Columns:", "columnNumberBox");
  rowNumberBox = numberbox(f, "Rows:", "rowNumberBox");
  radiusEdit = addoptionedit(f, "Radius:", "radiusEdit");
  radiusEdit->setText(QStringLiteral("0"));
  computeButton = addoptionbutton(f, "Compute", "computeButton");
  dataCheck = namedcheckbox("dataCheck", "Data points");
  labelsCheck = namedcheckbox("labelsCheck", "Labels");
  convexhullCheck = namedcheckbox("convexhullCheck", "Convex hulls");
  contourCheck = namedcheckbox("contourCheck", "Contours");
  cropCheck = namedcheckbox("cropCheck", "Crop to points");
  for (QCheckBox* c : {dataCheck, labelsCheck, convexhullCheck, contourCheck, cropCheck}) {
    f.options->addWidget(c);
    connect(c, &QCheckBox::toggled, this, &Tkerneldens2dForm::columnsplot);
  }
  finishpointframe(f);
  TMSFMXGrid1->setsize(0, 0);

  grcontextP grc = PaintBox1->graph();
  // blankplot switches the frame off, so the setting is read first; plotmap puts it back from
  // framed_.
  framed_ = grc->frame;
  grc->plotcallback = [this] { columnsplot(); };
  blankplot();

  connect(computeButton, &QPushButton::clicked, this, &Tkerneldens2dForm::computeButtonClick);

  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

Tkerneldens2dForm::~Tkerneldens2dForm() {
  // The task is destroyed before the columns are given back, since its completion handler plots
  // with both the form and columns.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void Tkerneldens2dForm::blankplot() {
  // No axes, frame or colour scale until there is a density: the plot is white.
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->axes = false;
  grc->frame = false;
  grc->colorscale = false;
  grc->bitmap.fill(Qt::white);
  PaintBox1->update();
}

void Tkerneldens2dForm::execute() {
  // A new selection replaces the density of the old one under way.
  task_->stop();
  // Cleared before the selection is read: if that fails, the check boxes and the plot callback
  // find no density and draw nothing.
  computed = false;
  TarrayD x, y;
  TarrayI rows;
  if (!takepointcolumns(columns, x, y, this, &rows)) return;
  arrx = std::move(x);
  arry = std::move(y);
  origrow = std::move(rows);
  arrM = static_cast<std::int32_t>(arrx.length() - 1);
  blankplot();
  // The default radius is a twentieth of the x range alone: x from 0 to 200 gives 10. Points that
  // all share one x give 0, which computeButtonClick refuses until another value is typed.
  const auto [lo, hi] = std::minmax_element(arrx.begin() + 1, arrx.end());
  radiusEdit->setText(formatnumber((*hi - *lo) / 20, 4));
  boundgridding(arrx, arry, minx, maxx, miny, maxy);
  convexhull(arrx, arry, convexx, convexy);
  show();
  bringtofront(this);
}

// The side follows the larger range, and the extra 5 per cent is split between both ends. Points
// with x 0..100 and y 0..40 get side 105 about (50, 20): x from -2.5 to 102.5 and y from -32.5 to
// 72.5.
void Tkerneldens2dForm::boundgridding(const TarrayD& x, const TarrayD& y, double& minx, double& maxx,
                                      double& miny, double& maxy) {
  const auto [x0, x1] = std::minmax_element(x.begin() + 1, x.end());
  const auto [y0, y1] = std::minmax_element(y.begin() + 1, y.end());
  const double side = 1.05 * std::max(*x1 - *x0, *y1 - *y0);
  const double cx = (*x0 + *x1) / 2, cy = (*y0 + *y1) / 2;
  minx = cx - side / 2;
  maxx = cx + side / 2;
  miny = cy - side / 2;
  maxy = cy + side / 2;
}

void Tkerneldens2dForm::computeButtonClick() {
  if (!columns) return;
  const auto M = static_cast<std::int32_t>(rowNumberBox->value());
  const auto N = static_cast<std::int32_t>(columnNumberBox->value());
  // A radius of 0 would divide by zero: only a positive one starts, and a refused one leaves the
  // last density as it is.
  double r;
  // Written as !(r > 0) so that NaN is refused too.
  if (!readoptionnumber(radiusEdit, r) || !(r > 0)) {
    platform::showerror(QStringLiteral("Invalid value for radius"));
    return;
  }
  radius = r;
  const auto kernel = static_cast<Tkernel>(functionCombo->currentIndex());
  auto out = std::make_shared<TarrayDD>();
  // The job fills out, which both lambdas share, and grid changes only in the completion handler,
  // so a run that does not complete leaves grid as it was.
  task_->start(
      {},
      [out, x = arrx, y = arry, x0 = minx, x1 = maxx, y0 = miny, y1 = maxy, r, kernel, M, N,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        TarrayDD g(M + 1, N + 1);
        kerneldens(x, y, x0, x1, y0, y1, r, kernel, M, N, g, [&control](int p) { control.step(p, 100); });
        *out = std::move(g);
      },
      [this, out](bool completed) {
        // A failed run keeps what the last good one showed; the scheme shows its fault.
        if (!completed) return;
        grid = std::move(*out);
        computed = true;
        plotmap();
        filltable();
      });
}

// Direct summation: each node visits the points one by one, so 100 x 100 nodes and 1000 points
// make ten million terms. M and N must be at least 2, because the node spacing divides by M - 1
// and N - 1, and radius must not be 0.
void Tkerneldens2dForm::kerneldens(const TarrayD& x, const TarrayD& y, double minx, double maxx, double miny,
                                   double maxy, double radius, Tkernel kernel, std::int32_t M, std::int32_t N,
                                   TarrayDD& grid, const std::function<void(int)>& progress) {
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  const double r2 = radius * radius, scale = 1 / (pi * r2);
  // Rows on all cores, each written by one; progress is told the rows begun, every few columns, so
  // that a stop comes soon however many points.
  std::atomic<std::int32_t> begun{0};
  parallelfor(M, [&](std::int64_t row0) {
    const auto i = static_cast<std::int32_t>(row0) + 1;
    // Progress uses this count rather than i because rows need not start in order. The counter
    // carries no other data between threads, so relaxed ordering is enough.
    const std::int32_t rowsbegun = begun.fetch_add(1, std::memory_order_relaxed);
    // The squared y distances hold for a whole row, so they are made once and only dx changes from
    // node to node. dy2 counts from 0, the points from 1.
    std::vector<double> dy2(static_cast<std::size_t>(n));
    // Row 1 lies on maxy and row M on miny. With miny 0, maxy 90 and M 10, row 2 is at 8 * 90 / 9
    // = 80.
    const double yn = miny + (M - i) * (maxy - miny) / (M - 1);
    for (std::int32_t k = 0; k < n; ++k)
      dy2[k] = (yn - y[k + 1]) * (yn - y[k + 1]);
    double* row = grid[i];
    for (std::int32_t j = 1; j <= N; ++j) {
      if (j % 16 == 1) progress(static_cast<int>(static_cast<std::int64_t>(rowsbegun) * 100 / M));
      const double xn = minx + (j - 1) * (maxx - minx) / (N - 1);
      double sum = 0;
      // The kernel is fixed for the whole run, so each has its own loop.
      switch (kernel) {
      // The Gaussian has no cut-off: a point adds something however far it lies, with radius as
      // the standard deviation. The other three add nothing at or beyond the radius.
      case gaussian:
        for (std::int32_t k = 0; k < n; ++k) {
          const double dx = xn - x[k + 1];
          sum += std::exp(-(dx * dx + dy2[k]) / (2 * r2));
        }
        break;
      case paraboloid:
        for (std::int32_t k = 0; k < n; ++k) {
          const double dx = xn - x[k + 1], D2 = dx * dx + dy2[k];
          // Half a radius away D2 / r2 is 0.25, so the point adds 1.5 * 0.75 = 1.125.
          if (D2 < r2) sum += 1.5 * (1 - D2 / r2);
        }
        break;
      case triangular:
        for (std::int32_t k = 0; k < n; ++k) {
          const double dx = xn - x[k + 1], D2 = dx * dx + dy2[k];
          // Linear in the distance: half a radius away adds 2 * 0.5 = 1. The root is taken only
          // for points inside the radius.
          if (D2 < r2) sum += 2 * (1 - std::sqrt(D2 / r2));
        }
        break;
      case uniform:
        for (std::int32_t k = 0; k < n; ++k) {
          const double dx = xn - x[k + 1];
          if (dx * dx + dy2[k] < r2) sum += 1;
        }
        break;
      }
      row[j] = sum * scale;
    }
  });
}

void Tkerneldens2dForm::columnsplot() {
  if (processing || !computed) return;
  plotmap();
}

// Rebuilds the whole graph from grid and the check boxes. columns must be set, since labels and
// hulls take their names, groups and colours from it.
void Tkerneldens2dForm::plotmap() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->axes = true;
  grc->frame = framed_;
  setscale(grc);
  const auto M = static_cast<std::int32_t>(grid.length() - 1),
             N = static_cast<std::int32_t>(grid.width() - 1);
  if (M < 1 || N < 1) return;
  // The extremes come from grid, not from shown, so cropping leaves the limits of the colour scale
  // alone and no missingvalue enters them.
  double lo = grid[1][1], hi = grid[1][1];
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= N; ++j) {
      lo = std::min(lo, grid[i][j]);
      hi = std::max(hi, grid[i][j]);
    }
  const bool crop = cropCheck->isChecked();
  // The crop marks go into shown; the contours work from grid and are given the hull instead.
  TarrayDD shown = grid;
  if (crop)
    for (std::int32_t i = 1; i <= M; ++i)
      for (std::int32_t j = 1; j <= N; ++j) {
        // The test point is the centre of a raster cell, with the map area cut into M x N equal
        // cells. With minx 0, maxx 100 and N 10, column 1 is tested at x = 5.
        const double cx = minx + (j - 0.5) * (maxx - minx) / N, cy = miny + (M - i + 0.5) * (maxy - miny) / M;
        if (!insideconvexpolygon(cx, cy, convexx, convexy)) shown[i][j] = missingvalue;
      }
  if (contourCheck->isChecked())
    addcontours(grc, grid, minx, miny, maxx, maxy, crop, convexx, convexy, 10, missingvalue, missingvalue,
                grc->colorscheme == 0 ? black : blue);
  addmatrix(grc, shown, minx, miny, maxx, maxy, 0, rasternoclip, true);
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  if (dataCheck->isChecked()) adddots(grc, arrx, arry, grc->colorscheme == 1 ? red : black, false);
  // Each point wears its own row's name, group and colour, whatever rows were left out before it.
  const Tvaluerows rows = rowattributes(*columns, origrow);
  addlabels(grc, arrx, arry, grc->colorscheme == 0 ? black : red, rows.names, labelsCheck->isChecked(),
            false);
  if (convexhullCheck->isChecked())
    addgrouphulls(grc, arrx, arry, rows.groups, columns->numgroups1, rows.colors, false);
  grc->xscalestart = minx;
  grc->xscaleend = maxx;
  grc->yscalestart = miny;
  grc->yscaleend = maxy;
  PaintBox1->replot();
}

void Tkerneldens2dForm::filltable() {
  const TarrayDD g = grid;
  const auto M = static_cast<int>(g.length() - 1), N = static_cast<int>(g.width() - 1);
  // The size is given as columns, then rows, and cells are asked for from 0: column 0, row 0 is
  // g[1][1], the top left node. The source holds g and so does not depend on the grid member,
  // which a later run replaces.
  TMSFMXGrid1->setcellsource(N, M,
                             [g](int c, int r) { return QString::fromStdString(formatg(g[r + 1][c + 1])); });
}

}  // namespace lumo
