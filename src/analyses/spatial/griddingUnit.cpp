/*
 * Interpolates scattered points (x, y, z) onto a regular grid and shows the result as a map, a
 * table and a leave-one-out comparison. execute() takes the selection, fits a plane to it and
 * keeps the residuals; compute() copies them with the options into a Tgriddingrun, which
 * griddingcompute() works through in a background task, adding the plane back at the end. The
 * task's finishing step moves the results into the window and sets computed, which the plot
 * options wait for. The semivariogram page owns nugget, range, scale and semivarmodel, and kriging
 * uses them as they stand when compute() starts. Point and grid arrays count from 1, and grid row
 * 1 is the top, at the greatest y.
 */
#include "analyses/spatial/griddingUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontour.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "graph/grsemivariogram.h"
#include "graph/squarebox.h"
#include "numlib/descriptivestats.h"
#include "numlib/linearsystems.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/outline.h"
#include "numlib/semivariogram.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

double distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// The kernels of the radial-basis surfaces: thin-plate spline r^2 ln r, multiquadric r.
double basiskernel(bool thinplate, double r) {
  // The multiquadric here has no shape constant: its kernel is the bare distance.
  if (!thinplate) return r;
  // At r = 0 the logarithm is minus infinity and the product would be NaN, so the limit 0 is
  // returned; the diagonal of the radial system depends on it. For r = 2 the value is 4 * 0.693 =
  // 2.77.
  return r > 0 ? r * r * std::log(r) : 0;
}

// Dot product of a[0..n) and b[0..n) with four running sums, so the loop is not bound by the
// latency of one.
double dot(const double* a, const double* b, std::int32_t n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::int32_t k = 0;
  // With n = 10 this loop takes k = 0 to 7 and the next one adds the products 8 and 9 to s0. The
  // additions run in another order than in a plain loop, so the last digits can differ from one.
  for (; k + 4 <= n; k += 4) {
    s0 += a[k] * b[k];
    s1 += a[k + 1] * b[k + 1];
    s2 += a[k + 2] * b[k + 2];
    s3 += a[k + 3] * b[k + 3];
  }
  for (; k < n; ++k)
    s0 += a[k] * b[k];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

// Builds the pages first and connects the signals last, so that setting the starting state of a
// radio button or box runs none of the handlers below.
TgriddingForm::TgriddingForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("griddingForm"), QStringLiteral("Gridding (spatial interpolation)"),
                     600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Settings.
  auto* settings = new QWidget;
  auto* sl = new QVBoxLayout(settings);
  NNEdit = namededit("NNEdit", QStringLiteral("10"));
  sl->addWidget(captionedrow(QStringLiteral("Neighbourhood:"), NNEdit));
  auto* algorithm = new QGroupBox(QStringLiteral("Algorithm"));
  auto* al = new QVBoxLayout(algorithm);
  inverseRadio = withname(new QRadioButton(QStringLiteral("Inverse distance weighting")), "inverseRadio");
  splineRadio = withname(new QRadioButton(QStringLiteral("Thin-plate spline")), "splineRadio");
  multiRadio = withname(new QRadioButton(QStringLiteral("Multiquadric")), "multiRadio");
  krigingRadio = withname(new QRadioButton(QStringLiteral("Kriging")), "krigingRadio");
  for (QRadioButton* r : {inverseRadio, splineRadio, multiRadio, krigingRadio})
    al->addWidget(r);
  inverseRadio->setChecked(true);
  sl->addWidget(algorithm);
  crossvalCheck = namedcheckbox("crossvalCheck", "Cross-validate (jackknife)");
  sl->addWidget(crossvalCheck);
  auto* size = new QGroupBox(QStringLiteral("Matrix size"));
  auto* zl = new QVBoxLayout(size);
  columnEdit = namededit("columnEdit", QStringLiteral("100"));
  rowEdit = namededit("rowEdit", QStringLiteral("100"));
  zl->addWidget(captionedrow(QStringLiteral("Columns:"), columnEdit));
  zl->addWidget(captionedrow(QStringLiteral("Rows:"), rowEdit));
  sl->addWidget(size);
  computeButton = withname(new QPushButton(QStringLiteral("Compute")), "computeButton");
  sl->addWidget(computeButton);
  sl->addStretch();
  TabControl1->addTab(settings, QStringLiteral("Settings"));

  // Semivariogram.
  modelCombo = withname(new QComboBox, "modelCombo");
  modelCombo->addItems({"Spherical", "Exponential", "Gaussian", "Cubic"});
  modelCombo->setCurrentIndex(0);
  nuggetEdit = namededit("nuggetEdit", QStringLiteral("0.0000"));
  rangeEdit = namededit("rangeEdit", QStringLiteral("0.0000"));
  scaleEdit = namededit("scaleEdit", QStringLiteral("0.0000"));
  binsEdit = namededit("binsEdit", QStringLiteral("10"));
  optimButton = withname(new QPushButton(QStringLiteral("Optimize")), "optimButton");
  r2Label = withname(new QLabel, "r2Label");
  semiRadio = withname(new QRadioButton(QStringLiteral("Semivariogram")), "semiRadio");
  countRadio = withname(new QRadioButton(QStringLiteral("Distance counts")), "countRadio");
  semiRadio->setChecked(true);
  auto* semigroup = new QGroupBox(QStringLiteral("Plot"));
  auto* gl = new QVBoxLayout(semigroup);
  gl->addWidget(semiRadio);
  gl->addWidget(countRadio);
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Semivariogram"),
      {captionedrow(QStringLiteral("Model:"), modelCombo),
       captionedrow(QStringLiteral("Nugget:"), nuggetEdit), captionedrow(QStringLiteral("Range:"), rangeEdit),
       captionedrow(QStringLiteral("Scale:"), scaleEdit), optimButton,
       captionedrow(QStringLiteral("SSerror:"), r2Label), captionedrow(QStringLiteral("Bins:"), binsEdit),
       semigroup},
      graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));

  // Plot.
  dataCheck = namedcheckbox("dataCheck", "Data points");
  labelsCheck = namedcheckbox("labelsCheck", "Labels");
  contourCheck = namedcheckbox("contourCheck", "Contours");
  convexCheck = namedcheckbox("convexCheck", "Crop to points");
  plotGroupBox = withname(new QGroupBox(QStringLiteral("Map")), "plotGroupBox");
  auto* ml = new QVBoxLayout(plotGroupBox);
  valuesRadio = withname(new QRadioButton(QStringLiteral("Values")), "valuesRadio");
  stdRadio = withname(new QRadioButton(QStringLiteral("Std. error")), "stdRadio");
  ml->addWidget(valuesRadio);
  ml->addWidget(stdRadio);
  valuesRadio->setChecked(true);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Plot"),
                          {dataCheck, labelsCheck, contourCheck, convexCheck, plotGroupBox}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  PaintBox1->setMinimumSize(381, 345);
  // The map keeps its true proportions: its plot area takes the shape of the grid's extents.
  mapholder = new Tsquarebox(PaintBox2, 20, PaintBox2->sizeHint());
  mapholder->setMinimumSize(381, 345);

  numbersGrid = addgridtab(TabControl1, QStringLiteral("numbersGrid"), QStringLiteral("Numbers"));
  auto* cv = new QWidget;
  auto* cl = new QVBoxLayout(cv);
  crossvalGrid = withname(new Tresultgrid(cv), "crossvalGrid");
  // Column 0 holds the row name and columns 1 to 5 the figures; until fillcrossval() runs there is
  // only the heading row.
  crossvalGrid->setsize(6, 1);
  crossvalGrid->setfixedcols(0);
  cl->addWidget(crossvalGrid, 1);
  mseLabel = withname(new QLabel(QStringLiteral("N/A")), "mseLabel");
  cl->addWidget(captionedrow(QStringLiteral("Mean squared error:"), mseLabel));
  TabControl1->addTab(cv, QStringLiteral("Cross validation"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("gridding.html"));
  // Settings has nothing to copy.
  bottomPanel->copyhandler = [this] {
    if (TabControl1->currentIndex() != 0) copyshownresult(Layout1, {PaintBox1, PaintBox2});
  };
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  placecontent(this, Layout1, bottomPanel);

  PaintBox1->graph()->axes = true;
  PaintBox1->graph()->xlabeltext = QStringLiteral("Distance");
  PaintBox2->graph()->axes = true;

  connect(computeButton, &QPushButton::clicked, this, &TgriddingForm::compute);
  // compute() reads the neighbourhood for inverse distance weighting only, so the box is open just
  // for that method.
  connect(inverseRadio, &QRadioButton::toggled, this, [this](bool on) { NNEdit->setEnabled(on); });
  for (QCheckBox* c : {dataCheck, labelsCheck, contourCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) columnsplot();
    });
  // Cropping changes the numbers table as well as the map, unlike the three options above, which
  // only touch the drawing.
  connect(convexCheck, &QCheckBox::toggled, this, [this] {
    if (!computed) return;
    columnsplot();
    fillnumbers();
  });
  for (QRadioButton* r : {valuesRadio, stdRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the pair toggles both buttons, one off and one on; acting on the "on" signal
      // alone draws once. columnsplot() has to come before fillnumbers(), because it may set the
      // choice back to Values and the table reads that choice.
      if (!on || !computed) return;
      columnsplot();
      fillnumbers();
    });
  connect(optimButton, &QPushButton::clicked, this, &TgriddingForm::optimButtonClick);
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { redrawsemi(); });
  for (QRadioButton* r : {semiRadio, countRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redrawsemi();
    });
  // The window writes full-precision parameters and shows them rounded: only a user's edit of a
  // box is read back, once it is finished.
  QLineEdit* const edits[3] = {nuggetEdit, rangeEdit, scaleEdit};
  for (int k = 0; k < 3; ++k) {
    connect(edits[k], &QLineEdit::textEdited, this, [this, k] { typed_[k] = true; });
    connect(edits[k], &QLineEdit::editingFinished, this, [this, k, edits] {
      if (!typed_[k]) return;
      // Cleared before the text is parsed: editingFinished comes on Enter and again when the box
      // loses focus, and the second signal must not read the same edit twice.
      typed_[k] = false;
      double v;
      if (!typedparameter(edits[k], v)) return;
      if (k == 0) nugget = v;
      if (k == 1) {
        // semimodel() divides by the range, so zero and negative values never reach the member.
        if (!(v > 0)) return;
        range = v;
      }
      if (k == 2) scale = v;
      redrawsemi();
    });
  }
  // This runs at each keystroke, so an empty or half-typed number is passed over silently and the
  // last good bin count stays in use.
  connect(binsEdit, &QLineEdit::textEdited, this, [this] {
    std::int32_t v;
    if (!wholenumber(binsEdit->text(), v) || v < 1) return;
    numbins = v;
    redrawsemi();
  });
  // The preferences of either graph only once a grid has been computed.
  for (auto [button, box] : {std::pair{graphsetButton, PaintBox1}, std::pair{graphsetButton2, PaintBox2}}) {
    // Drops whatever was connected to the button's signals before, so that the handler below,
    // which checks computed, is the only one left.
    button->disconnect();
    connect(button, &QPushButton::clicked, this, [this, box = box] {
      if (computed) box->graphsettingsButtonClick();
    });
  }
}

TgriddingForm::~TgriddingForm() {
  // The task goes first, while the members that its finishing step writes to still exist.
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Takes a new selection. All checks and the plane fit work on local variables, and the members
// change only after the last refusal is past, so a refused selection never leaves the point arrays
// half replaced. A refusal also gives the fresh array back and hides the window.
void TgriddingForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP fresh;
  if (!m->getarray(fresh, false)) return;
  auto refuse = [&](const char* message) {
    if (message) platform::showerror(QLatin1String(message));
    m->freearray(fresh);
    hide();
  };
  if (fresh->numcolumns != 3) return refuse("Three columns required (x, y, z)");
  const TarrayDD& a = fresh->arr;
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 1; i <= fresh->numrows; ++i)
    if (!ismissing(a[i][1]) && !ismissing(a[i][2]) && !ismissing(a[i][3])) rows.push_back(i);
  // Only rows complete in all three columns count. Four points leave three for each jackknife fit,
  // the fewest that can fix the plane part of radialsystem().
  if (rows.size() < 4) return refuse("At least 4 rows must be selected");
  const auto n = static_cast<std::int32_t>(rows.size());
  TarrayD x(n + 1), y(n + 1), z(n + 1);
  // rowof leads from a point back to its sheet row, for the row names. If row 2 has a missing
  // value, point 2 is sheet row 3 and rowof[2] = 3.
  TarrayI rowof(n + 1);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t r = rows[static_cast<std::size_t>(k - 1)];
    x[k] = a[r][1];
    y[k] = a[r][2];
    z[k] = a[r][3];
    rowof[k] = r;
  }

  // The plane z = b0 + b1 x + b2 y by its normal equations; a singular one (points on a line) ends
  // the command after Gauss's message with the window as it was.
  TarrayDD A(4, 4, 0.0), B(4, 2, 0.0);
  // Only the upper triangle is summed; the lines after the loop mirror it, since the matrix of
  // normal equations is symmetric.
  for (std::int32_t k = 1; k <= n; ++k) {
    A[1][2] += x[k];
    A[1][3] += y[k];
    A[2][2] += x[k] * x[k];
    A[2][3] += x[k] * y[k];
    A[3][3] += y[k] * y[k];
    B[1][1] += z[k];
    B[2][1] += x[k] * z[k];
    B[3][1] += y[k] * z[k];
  }
  A[1][1] = n;
  A[2][1] = A[1][2];
  A[3][1] = A[1][3];
  A[3][2] = A[2][3];
  // Coordinates or values whose squares overflow leave neither a plane nor distances to bin.
  for (std::int32_t i = 1; i <= 3; ++i)
    if (!std::isfinite(A[i][2]) || !std::isfinite(A[i][3]) || !std::isfinite(B[i][1]))
      return refuse("Floating point overflow");
  std::int32_t err = 0;
  // Gauss leaves the solution in B, from which b0, b1 and b2 are read below.
  Gauss(A, 3, B, 1, err, false);
  if (err != 0) return refuse(nullptr);

  // After the swap fresh holds the previous array, which is given back here; it is null on the
  // first run.
  std::swap(arr, fresh);
  if (fresh) m->freearray(fresh);
  arrM = n;
  arrx = std::move(x);
  arry = std::move(y);
  // z is copied before it is moved: arrzorg keeps the values as entered, while arrz is overwritten
  // with residuals just below.
  arrzorg = z;
  arrz = std::move(z);
  arrzjack = TarrayD(n + 1, 0.0);
  origrow = std::move(rowof);
  b0 = B[1][1];
  b1 = B[2][1];
  b2 = B[3][1];
  // The methods interpolate what the plane leaves over. With b0 = 1, b1 = 2, b2 = 0, a point at x
  // = 3 with z = 8 has the residual 8 - 7 = 1.
  for (std::int32_t k = 1; k <= n; ++k)
    arrz[k] = arrzorg[k] - (b0 + b1 * arrx[k] + b2 * arry[k]);
  // The suggested neighbourhood never exceeds the points there are: 7 points give 7, 50 points
  // give 10.
  NNEdit->setText(QString::fromStdString(formatg(std::min(n, 10))));
  NNEdit->setEnabled(inverseRadio->isChecked());
  semivarmodel = -1;

  pairsN = paircount(n);
  maxxsemi = farthestpair(arrx, arry, n);
  numbins = 10;
  // numbins is at least 1, so a 0 here can never match it and calcbins() must bin the new points
  // even when the bin count has not changed.
  binnedfor_ = 0;
  calcbins();
  double smax = -missingvalue;
  for (std::int32_t k = 1; k <= numbins; ++k)
    smax = std::max(smax, binsvec[k]);
  // Starting values for the model: no nugget, 80% of the farthest pair distance as range and the
  // highest binned semivariance as scale. A farthest pair of 500 gives a range of 400.
  nugget = 0;
  range = 0.8 * maxxsemi;
  scale = smax;
  nuggetEdit->setText(formatnumber(nugget, 5));
  rangeEdit->setText(formatnumber(range, 5));
  scaleEdit->setText(formatnumber(scale, 5));
  // A half-finished edit belongs to the old selection; without this, leaving the box would read
  // its text back over the new parameter.
  typed_[0] = typed_[1] = typed_[2] = false;

  convexhull(arrx, arry, convexx, convexy);
  semicolumnsplot();
  show();
  bringtofront(this);
}

// The grid covers a square around the middle of the points, with a side 5% longer than their
// larger extent. Points over x 0 to 100 and y 0 to 40 give a side of 105, so x runs from -2.5 to
// 102.5 and y from -32.5 to 72.5. Element 0 of the arrays is unused, hence the + 1.
void TgriddingForm::boundgridding(double& x0, double& x1, double& y0, double& y1) const {
  const auto [xl, xh] = std::minmax_element(arrx.begin() + 1, arrx.end());
  const auto [yl, yh] = std::minmax_element(arry.begin() + 1, arry.end());
  const double s = 1.05 * std::max(*xh - *xl, *yh - *yl);
  const double cx = (*xl + *xh) / 2, cy = (*yl + *yh) / 2;
  x0 = cx - s / 2;
  x1 = cx + s / 2;
  y0 = cy - s / 2;
  y1 = cy + s / 2;
}

// Column 1 lies on minx and column cols on maxx. The division needs cols >= 2, which compute()
// makes sure of.
double Tgriddingrun::nodex(std::int32_t j) const { return minx + (j - 1) * (maxx - minx) / (cols - 1); }

// Rows run downwards from maxy: with 3 rows over y 0 to 10, rows 1, 2 and 3 lie at 10, 5 and 0.
double Tgriddingrun::nodey(std::int32_t i) const { return miny + (rows - i) * (maxy - miny) / (rows - 1); }

// Same formula as the window's semimodel(), but on the run's own parameters, so the task does not
// read the window's members.
double Tgriddingrun::semimodel(double h) const {
  return nugget + scale * semivariogramshape(model, h / range);
}

namespace {

using Tgriddingstep = std::function<void(double done)>;

// Inverse distance weighting: at each node the points are sorted by distance and the nn nearest
// are averaged with weights 1/d. Residuals 4 and 8 at distances 1 and 3 give (4 + 8/3) / (1 + 1/3)
// = 5.
void movingaverage(Tgriddingrun& r, const Tgriddingstep& step) {
  const std::int32_t n = r.n, nn = r.nn;
  TarrayD d(n + 1), z(n + 1);
  for (std::int32_t i = 1; i <= r.rows; ++i) {
    step(i - 1);
    const double Y = r.nodey(i);
    for (std::int32_t j = 1; j <= r.cols; ++j) {
      const double X = r.nodex(j);
      // Both arrays are filled again for each node because sortpair() reorders them together.
      for (std::int32_t k = 1; k <= n; ++k) {
        d[k] = distance(X, Y, r.x[k], r.y[k]);
        z[k] = r.z[k];
      }
      sortpair(n, d, z);
      double sz = 0, sw = 0;
      bool zero = false;
      for (std::int32_t k = 1; k <= nn; ++k) {
        // A node lying exactly on a point takes that point's value; its weight 1/d would be a
        // division by zero.
        if (d[k] == 0) {
          zero = true;
          r.g[i][j] = z[k];
          break;
        }
        sz += z[k] / d[k];
        sw += 1 / d[k];
      }
      // A neighbourhood of 0 means the value of the nearest point alone; the sums are then empty
      // and must not be divided.
      if (!zero) r.g[i][j] = nn == 0 ? z[1] : sz / sw;
    }
  }
}

// Estimates point l from the others with the same weighting as movingaverage(). m numbers the
// remaining points without a gap where l was skipped.
void movingaverage_jack(Tgriddingrun& r, std::int32_t l) {
  const std::int32_t n = r.n - 1;
  // A neighbourhood of all the points leaves the n - 1 others here.
  const std::int32_t nn = std::min(r.nn, n);
  TarrayD d(n + 1), z(n + 1);
  std::int32_t m = 0;
  for (std::int32_t k = 1; k <= r.n; ++k) {
    if (k == l) continue;
    ++m;
    d[m] = distance(r.x[l], r.y[l], r.x[k], r.y[k]);
    z[m] = r.z[k];
  }
  sortpair(n, d, z);
  double sz = 0, sw = 0;
  for (std::int32_t k = 1; k <= nn; ++k) {
    // Another point at the same place as l has distance 0, and its residual becomes the estimate.
    if (d[k] == 0) {
      r.jack[l] = z[k];
      return;
    }
    sz += z[k] / d[k];
    sw += 1 / d[k];
  }
  r.jack[l] = nn == 0 ? z[1] : sz / sw;
}

// The radial-basis surface through the points px, py (already in thousandths) with residuals pz:
// weights w[1..n] and the plane a0, a1, a2 in w[n + 1..n + 3]. False after Gauss's message.
bool radialsystem(bool thinplate, const TarrayD& px, const TarrayD& py, const TarrayD& pz, std::int32_t n,
                  TarrayD& w) {
  // The three extra unknowns are the plane. Their equations keep a right-hand side of 0 and
  // require the weights to sum to zero, also when multiplied by x and by y. Two points at one
  // place give equal rows, which makes the system singular.
  const std::int32_t s = n + 3;
  TarrayDD L(s + 1, s + 1, 0.0), B(s + 1, 2, 0.0);
  for (std::int32_t p = 1; p <= n; ++p) {
    for (std::int32_t q = 1; q <= n; ++q)
      L[p][q] = basiskernel(thinplate, distance(px[p], py[p], px[q], py[q]));
    L[p][n + 1] = L[n + 1][p] = 1;
    L[p][n + 2] = L[n + 2][p] = px[p];
    L[p][n + 3] = L[n + 3][p] = py[p];
    B[p][1] = pz[p];
  }
  std::int32_t err = 0;
  Gauss(L, s, B, 1, err, false);
  if (err != 0) return false;
  w = TarrayD(s + 1);
  for (std::int32_t p = 1; p <= s; ++p)
    w[p] = B[p][1];
  return true;
}

double radialvalue(bool thinplate, const TarrayD& px, const TarrayD& py, std::int32_t n, const TarrayD& w,
                   double X, double Y) {
  // X and Y must be in thousandths like px and py, since the weights were solved for coordinates
  // in that unit.
  double v = w[n + 1] + w[n + 2] * X + w[n + 3] * Y;
  for (std::int32_t p = 1; p <= n; ++p)
    v += w[p] * basiskernel(thinplate, distance(X, Y, px[p], py[p]));
  return v;
}

// Solves one system for the whole grid, after which each node costs one kernel per point.
bool gridspline(Tgriddingrun& r, const Tgriddingstep& step) {
  const bool thinplate = r.method == Tgriddingrun::thinplate;
  const std::int32_t n = r.n;
  TarrayD px(n + 1), py(n + 1), w;
  for (std::int32_t p = 1; p <= n; ++p) {
    // Points and nodes are divided by the same 1000; changing only one of them would place the
    // nodes elsewhere on the surface.
    px[p] = r.x[p] / 1000;
    py[p] = r.y[p] / 1000;
  }
  if (!radialsystem(thinplate, px, py, r.z, n, w)) return false;
  for (std::int32_t i = 1; i <= r.rows; ++i) {
    step(i - 1);
    const double Y = r.nodey(i) / 1000;
    for (std::int32_t j = 1; j <= r.cols; ++j)
      r.g[i][j] = radialvalue(thinplate, px, py, n, w, r.nodex(j) / 1000, Y);
  }
  return true;
}

// The weights depend on all the points, so leaving one out means solving a new system:
// cross-validation costs one full solution for each point.
bool gridspline_jack(Tgriddingrun& r, std::int32_t l) {
  const bool thinplate = r.method == Tgriddingrun::thinplate;
  const std::int32_t n = r.n - 1;
  TarrayD px(n + 1), py(n + 1), pz(n + 1), w;
  std::int32_t m = 0;
  for (std::int32_t k = 1; k <= r.n; ++k) {
    if (k == l) continue;
    ++m;
    px[m] = r.x[k] / 1000;
    py[m] = r.y[k] / 1000;
    pz[m] = r.z[k];
  }
  if (!radialsystem(thinplate, px, py, pz, n, w)) return false;
  r.jack[l] = radialvalue(thinplate, px, py, n, w, r.x[l] / 1000, r.y[l] / 1000);
  return true;
}

// The inverse of the ordinary kriging matrix of the points (semivariances off the diagonal, 0 on
// it, bordered by ones), symmetrised, row by row in Ginv[0..n] (n + 1 unknowns). False after
// Gauss's message.
template <class Model>
bool krigingmatrix(const TarrayD& px, const TarrayD& py, std::int32_t n, const Model& model,
                   std::vector<double>& Ginv) {
  // The additional unknown is the Lagrange multiplier that makes the kriging weights sum to one.
  const std::int32_t s = n + 1;
  // The right-hand side of ones is there only because Gauss takes one. What is wanted is the
  // inverse that it leaves in G.
  TarrayDD G(s + 1, s + 1, 0.0), B(s + 1, 2, 1.0);
  for (std::int32_t p = 1; p <= n; ++p) {
    for (std::int32_t q = 1; q <= n; ++q)
      G[p][q] = p == q ? 0 : model(distance(px[p], py[p], px[q], py[q]));
    G[p][s] = G[s][p] = 1;
  }
  std::int32_t err = 0;
  Gauss(G, s, B, 1, err, false);
  if (err != 0) return false;
  Ginv.assign(static_cast<std::size_t>(s) * s, 0.0);
  // Rounding leaves the two halves of the inverse slightly different, so each pair is averaged. G
  // counts from 1 and Ginv from 0: with s = 4, element (2, 3) goes to 1 * 4 + 2 = 6.
  for (std::int32_t p = 1; p <= s; ++p)
    for (std::int32_t q = 1; q <= s; ++q)
      Ginv[static_cast<std::size_t>(p - 1) * s + (q - 1)] = 0.5 * (G[p][q] + G[q][p]);
  return true;
}

// Ordinary kriging of the residuals. The matrix depends on the points alone and is inverted once;
// each node only needs its vector gv of semivariances to the points, closed by a 1 for the
// constraint.
bool kriging(Tgriddingrun& r, const Tgriddingstep& step) {
  const std::int32_t n = r.n, s = n + 1;
  auto gamma = [&r](double h) { return r.semimodel(h); };
  std::vector<double> Ginv;
  if (!krigingmatrix(r.x, r.y, n, gamma, Ginv)) return false;
  // The estimate is g . (Ginv z): those weights once for the whole grid.
  std::vector<double> wz(static_cast<std::size_t>(s), 0.0), gv(static_cast<std::size_t>(s));
  for (std::int32_t q = 0; q < s; ++q) {
    double sum = 0;
    // The sum stops at n because the multiplier's row has no data value to go with it.
    for (std::int32_t p = 0; p < n; ++p)
      sum += Ginv[static_cast<std::size_t>(p) * s + q] * r.z[p + 1];
    wz[static_cast<std::size_t>(q)] = sum;
  }
  for (std::int32_t i = 1; i <= r.rows; ++i) {
    step(i - 1);
    const double Y = r.nodey(i);
    for (std::int32_t j = 1; j <= r.cols; ++j) {
      const double X = r.nodex(j);
      for (std::int32_t p = 0; p < n; ++p)
        gv[static_cast<std::size_t>(p)] = gamma(distance(X, Y, r.x[p + 1], r.y[p + 1]));
      gv[static_cast<std::size_t>(n)] = 1;
      r.g[i][j] = dot(wz.data(), gv.data(), s);
      // The kriging variance g' Ginv g: the lambdas and mu, times g.
      double s2 = 0;
      // This double product dominates the running time: 200 points on a 100 by 100 grid take 201 *
      // 201 = 40401 products at each node, about 404 million in all.
      for (std::int32_t p = 0; p < s; ++p)
        s2 += gv[static_cast<std::size_t>(p)] * dot(&Ginv[static_cast<std::size_t>(p) * s], gv.data(), s);
      // Rounding can push a variance near zero below it, and its root would be NaN. What is stored
      // is the standard error, not the variance.
      r.v[i][j] = s2 < 0 ? 0 : std::sqrt(s2);
    }
  }
  return true;
}

// The matrix is built and inverted again without point l, but the nugget, range and scale stay
// those of the run; the semivariogram is not fitted anew. No standard error is made here.
bool kriging_jack(Tgriddingrun& r, std::int32_t l) {
  const std::int32_t n = r.n - 1, s = n + 1;
  TarrayD px(n + 1), py(n + 1), pz(n + 1);
  std::int32_t m = 0;
  for (std::int32_t k = 1; k <= r.n; ++k) {
    if (k == l) continue;
    ++m;
    px[m] = r.x[k];
    py[m] = r.y[k];
    pz[m] = r.z[k];
  }
  auto gamma = [&r](double h) { return r.semimodel(h); };
  std::vector<double> Ginv;
  if (!krigingmatrix(px, py, n, gamma, Ginv)) return false;
  std::vector<double> gv(static_cast<std::size_t>(s));
  for (std::int32_t p = 0; p < n; ++p)
    gv[static_cast<std::size_t>(p)] = gamma(distance(r.x[l], r.y[l], px[p + 1], py[p + 1]));
  gv[static_cast<std::size_t>(n)] = 1;
  double v = 0;
  for (std::int32_t p = 0; p < n; ++p)
    v += dot(&Ginv[static_cast<std::size_t>(p) * s], gv.data(), s) * pz[p + 1];
  r.jack[l] = v;
  return true;
}

}  // namespace

// Fills r.g, r.v and, when asked, r.jack. It returns false as soon as a system cannot be solved,
// and the caller then has to discard the run, as the arrays may be partly filled or still lack the
// plane.
bool griddingcompute(Tgriddingrun& r, const std::function<void(double done, double total)>& progress) {
  // One count over the grid's rows and the points left out in turn.
  const double total = r.rows + (r.crossval ? r.n : 0);
  const Tgriddingstep step = [&](double done) { progress(done, total); };
  r.g = TarrayDD(r.rows + 1, r.cols + 1, 0.0);
  // Only kriging writes standard errors; for the other methods this matrix stays zero.
  r.v = TarrayDD(r.rows + 1, r.cols + 1, 0.0);
  bool ok = true;
  if (r.method == Tgriddingrun::idw)
    movingaverage(r, step);
  else if (r.method == Tgriddingrun::kriging)
    ok = kriging(r, step);
  else
    ok = gridspline(r, step);
  if (!ok) return false;
  // Puts the plane back under the interpolated residuals. The standard errors in r.v are left
  // alone, because the plane is treated as known.
  for (std::int32_t i = 1; i <= r.rows; ++i)
    for (std::int32_t j = 1; j <= r.cols; ++j)
      r.g[i][j] += r.b0 + r.b1 * r.nodex(j) + r.b2 * r.nodey(i);
  if (r.crossval) {
    for (std::int32_t l = 1; l <= r.n && ok; ++l) {
      step(r.rows + l - 1);
      if (r.method == Tgriddingrun::idw)
        movingaverage_jack(r, l);
      else if (r.method == Tgriddingrun::kriging)
        ok = kriging_jack(r, l);
      else
        ok = gridspline_jack(r, l);
      // The plane is the one fitted to all the points, l included; only the residual surface was
      // made without l.
      if (ok) r.jack[l] += r.b0 + r.b1 * r.x[l] + r.b2 * r.y[l];
    }
  }
  return ok;
}

// Checks the options, packs a run and starts the task. Each refusal returns before anything is
// changed, so the last computed grid stays on show.
void TgriddingForm::compute() {
  if (!arr) return;
  std::int32_t rows = 0, cols = 0;
  // The node spacing divides by the count less one: fewer than two rows or columns are refused.
  if (!wholenumber(rowEdit->text(), rows) || rows < 2) {
    platform::showerror(QStringLiteral("Invalid numerical value for rows"));
    return;
  }
  if (!wholenumber(columnEdit->text(), cols) || cols < 2) {
    platform::showerror(QStringLiteral("Invalid numerical value for columns"));
    return;
  }
  const bool idw = inverseRadio->isChecked(), kr = krigingRadio->isChecked();
  if (kr && semivarmodel == -1) {
    platform::showerror(QStringLiteral("Semivariogram not specified"));
    return;
  }
  std::int32_t nn = -1;
  if (idw) {
    if (!wholenumber(NNEdit->text(), nn)) nn = -1;
    // 0 is allowed and stands for the nearest point alone, while arrM takes all of them. Text that
    // is no whole number becomes -1 and fails the same test.
    if (nn < 0 || nn > arrM) {
      platform::showerror(QStringLiteral("Invalid neighbourhood value"));
      return;
    }
  }
  // The task works on its own copy of the points and options, so that a new selection or an edited
  // semivariogram taken meanwhile changes nothing it reads.
  auto run = std::make_shared<Tgriddingrun>();
  run->n = arrM;
  run->x = arrx;
  run->y = arry;
  run->z = arrz;
  // The present values travel along because the finishing step moves run->jack back whether or not
  // this run cross-validates.
  run->jack = arrzjack;
  run->b0 = b0;
  run->b1 = b1;
  run->b2 = b2;
  boundgridding(run->minx, run->maxx, run->miny, run->maxy);
  run->rows = rows;
  run->cols = cols;
  run->method = idw                        ? Tgriddingrun::idw
                : kr                       ? Tgriddingrun::kriging
                : splineRadio->isChecked() ? Tgriddingrun::thinplate
                                           : Tgriddingrun::multiquadric;
  run->nn = nn;
  run->model = semivarmodel;
  run->nugget = nugget;
  run->scale = scale;
  run->range = range;
  run->crossval = crossvalCheck->isChecked();
  // The first function does the computing and touches only the run; the second writes the window's
  // members. Both hold the shared pointer, so the run lives as long as either needs it.
  task_->start(
      {bottomPanel->closeButton, computeButton},
      [run](Ttaskcontrol& control) {
        control.progress(0);
        run->ok = griddingcompute(*run, [&](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        // A stopped or failed run is dropped whole, and the window keeps its previous grid with
        // the bounds belonging to it.
        if (!completed || !run->ok) return;
        runguarded(
            [&] {
              // Bounds, matrices and sizes are replaced together, since the drawing code turns
              // indices into coordinates with them. columnsplot() comes before fillnumbers() for
              // the choice of values or errors that it may reset.
              minx = run->minx;
              maxx = run->maxx;
              miny = run->miny;
              maxy = run->maxy;
              grd = std::move(run->g);
              varians = std::move(run->v);
              arrzjack = std::move(run->jack);
              M = run->rows;
              N = run->cols;
              computed = true;
              columnsplot();
              fillnumbers();
              fillcrossval();
            },
            {}, fpcheck::off);
      });
}

// Bins are kept until the bin count changes or the pair counts are wanted for the first time, so a
// new nugget, range, scale or model redraws without going through all the pairs again. Bins made
// with counts also serve the semivariogram.
void TgriddingForm::calcbins(bool counts) {
  if (binnedfor_ == numbins && (countsmade_ || !counts)) return;
  Tpairbins b = semivariogrambins(arrx, arry, arrz, arrM, numbins, maxxsemi, counts);
  bindvec = std::move(b.meand);
  binsvec = std::move(b.means);
  histvec = std::move(b.histogram);
  binnedfor_ = numbins;
  countsmade_ = counts;
}

double TgriddingForm::semimodel(double x, int model) const {
  return nugget + scale * semivariogramshape(model, x / range);
}

// Entry for the handlers: before the first selection there are no points to bin, and nothing is
// drawn.
void TgriddingForm::redrawsemi() {
  if (!arr || pairsN == 0) return;
  runguarded([this] { semicolumnsplot(); }, {}, fpcheck::off);
}

void TgriddingForm::semicolumnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const bool semivariogram = semiRadio->isChecked();
  grc->ylabeltext = semivariogram ? QStringLiteral("Variance") : QStringLiteral("Number of point pairs");
  setscale(grc);
  grc->xlabels = false;
  // The model shown becomes the one kriging will use. This is also what replaces the -1 set by
  // execute(), so compute() finds -1 only when the list has no choice.
  semivarmodel = modelCombo->currentIndex();
  calcbins(!semivariogram);
  // The local copy goes into the function by value, which ties the curve to the model just chosen.
  const int model = semivarmodel;
  const double sserror = addsemivariogram(grc, semivariogram, bindvec, binsvec, histvec, maxxsemi, numbins,
                                          [this, model](double x) { return semimodel(x, model); });
  r2Label->setText(formatnumber(sserror, 5));
  PaintBox1->replot();
}

// Searches all four models over a series of fixed ranges. With the range fixed, the model is
// linear in nugget and scale, so each trial is a direct fit of two coefficients.
void TgriddingForm::optimButtonClick() {
  if (!arr || pairsN == 0 || processing) return;
  runguarded(
      [this] {
        TarrayD a(3), w(3);
        TarrayDD u(numbins + 1, 3), v(3, 3);
        calcbins();
        // The fits are compared by their own error sums, the one shown below the graph, and the
        // model the user started from is one of them: optimising never leaves a worse fit.
        int bestmodel = modelCombo->currentIndex() < 0 ? 0 : modelCombo->currentIndex();
        double best = 0;
        for (int j = 1; j <= numbins; ++j) {
          const double r = binsvec[j] - semimodel(bindvec[j], bestmodel);
          best += r * r;
        }
        // When the present parameters are not usable as a starting point, infinity lets the first
        // finite fit win.
        if (!std::isfinite(best) || nugget < 0 || scale < 0) best = std::numeric_limits<double>::infinity();
        double bestrange = range, bestnugget = nugget, bestscale = scale;
        bool found = false, toofew = false;
        std::int32_t err = 0;
        for (int model = 0; model <= 3; ++model) {
          for (int j = 0; j <= 1000; ++j) {
            // The ranges go from half to one and a half times the farthest pair distance in 1001
            // steps: for 400, from 200 to 600 by 0.4. Four models make 4004 fits.
            const double r = maxxsemi / 2 + j * maxxsemi / 1000;
            const Tsemivariogramfit fit =
                fitsemivariogram(bindvec, binsvec, numbins, model, r, a, u, v, w, err);
            // Only noted here and reported once after the loops, instead of a message for each of
            // the fits.
            toofew = toofew || fit.toofew;
            // A negative nugget or sill is no variance: the fit is held to the quadrant.
            const double chisq = nonnegativesemivariogram(bindvec, binsvec, numbins, model, r, a);
            // a[1] is the nugget and a[2] the scale. The strict comparison keeps the earlier fit
            // on a tie and also turns down a NaN error sum.
            if (std::isfinite(a[1]) && std::isfinite(a[2]) && chisq < best) {
              best = chisq;
              bestmodel = model;
              bestrange = r;
              bestnugget = a[1];
              bestscale = a[2];
              found = true;
            }
          }
        }
        if (toofew) platform::showerror(QStringLiteral("Too few points to calculate F and p"));
        if (found) {
          nugget = bestnugget;
          scale = bestscale;
          range = bestrange;
        }
        nuggetEdit->setText(formatnumber(nugget, 6));
        scaleEdit->setText(formatnumber(scale, 6));
        rangeEdit->setText(formatnumber(range, 6));
        typed_[0] = typed_[1] = typed_[2] = false;
        // Without the blocker the new index would trigger redrawsemi() and draw the graph twice.
        // The index must be set before semicolumnsplot(), which reads the model from the list.
        const QSignalBlocker block(modelCombo);
        modelCombo->setCurrentIndex(bestmodel);
        semicolumnsplot();
      },
      {}, fpcheck::off);
}

// Draws the map from the stored grid, so changing a display option costs no new interpolation.
void TgriddingForm::columnsplot() {
  const bool kr = krigingRadio->isChecked();
  plotGroupBox->setEnabled(kr);
  // Standard errors are offered for kriging only; with another method chosen the map falls back to
  // the values. The blocked signal keeps the toggle handler from calling this method again.
  if (!kr && !valuesRadio->isChecked()) {
    const QSignalBlocker block(valuesRadio);
    valuesRadio->setChecked(true);
  }
  grcontextP grc = PaintBox2->graph();
  cleargraph(grc);
  setscale(grc);
  grc->xlabels = false;
  const TarrayDD& S = valuesRadio->isChecked() ? grd : varians;
  if (M < 1 || N < 1) return;
  // The colour limits come from the whole grid, before cropping, so switching the crop on or off
  // does not shift the colours.
  double lo = S[1][1], hi = S[1][1];
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= N; ++j) {
      lo = std::min(lo, S[i][j]);
      hi = std::max(hi, S[i][j]);
    }
  const bool crop = convexCheck->isChecked();
  // Cropping blanks cells in a copy; grd and varians stay whole for the contours, the table and
  // the next redraw.
  TarrayDD C = S;
  if (crop)
    for (std::int32_t i = 1; i <= M; ++i)
      for (std::int32_t j = 1; j <= N; ++j) {
        // The test point is the centre of the drawn cell. With minx 0, maxx 200 and N = 100,
        // column 1 is tested at x = 1 and column 100 at x = 199. M - i turns the row around,
        // because row 1 is at the top.
        const double cx = minx + (j - 0.5) * (maxx - minx) / N, cy = miny + (M - i + 0.5) * (maxy - miny) / M;
        if (!insideconvexpolygon(cx, cy, convexx, convexy)) C[i][j] = missingvalue;
      }
  // Contours are traced on the uncropped matrix S and receive the hull separately, so blanked
  // cells do not enter the tracing.
  if (contourCheck->isChecked())
    addcontours(grc, S, minx, miny, maxx, maxy, crop, convexx, convexy, 10, missingvalue, missingvalue,
                grc->colorscheme == 0 ? black : blue);
  addmatrix(grc, C, minx, miny, maxx, maxy, 0, rasternoclip, true);
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  QStringList names;
  // origrow counts sheet rows from 1 and the list of names from 0, hence the - 1.
  for (std::int32_t k = 1; k <= arrM; ++k)
    names << arr->rownames.value(origrow[k] - 1);
  const Talphacolor colour = grc->colorscheme == 1 ? red : black;
  if (dataCheck->isChecked()) {
    adddots(grc, arrx, arry, colour, false);
    addlabels(grc, arrx, arry, colour, names, labelsCheck->isChecked(), false);
  } else if (labelsCheck->isChecked()) {
    addlabels(grc, arrx, arry, colour, names, true, false);
  }
  // Ties the axes to the grid's bounds instead of the extent of the points, which is smaller.
  grc->xscalestart = minx;
  grc->xscaleend = maxx;
  grc->yscalestart = miny;
  grc->yscaleend = maxy;
  // boundgridding() gives both sides the same length, so the ratio is 1 apart from rounding.
  mapholder->setaspect((maxy - miny) / (maxx - minx));
  // The box is shaped for the map, but margins fitted to long coordinate labels can still make
  // the plot area a little off that shape.
  grc->equalscales = true;
  PaintBox2->replot();
}

void TgriddingForm::fillnumbers() {
  // The matrix, bounds and hull are copied into the function below, which makes cell texts from
  // them on request. The table therefore does not depend on members that a later run replaces.
  const TarrayDD S = valuesRadio->isChecked() ? grd : varians;
  const bool crop = convexCheck->isChecked();
  const std::int32_t rows = M, cols = N;
  const double x0 = minx, x1 = maxx, y0 = miny, y1 = maxy;
  const TarrayD hx = convexx, hy = convexy;
  numbersGrid->setcellsource(cols + 1, rows + 1, [=](int c, int r) {
    auto num = [](double v) { return QString::fromStdString(formatg(v, 15)); };
    // Headings show cell centres, computed as in columnsplot(). Row 0 and column 0 are the
    // headings, so cell (c, r) matches S[r][c] without a shift.
    const double cx = x0 + (x1 - x0) * (c - 0.5) / cols, cy = y0 + (y1 - y0) * (rows - r + 0.5) / rows;
    if (r == 0 && c == 0) return QString();
    if (r == 0) return num(cx);
    if (c == 0) return num(cy);
    // A cell outside the hull reads 0 in the table, whereas the map marks it as missing.
    if (crop && !insideconvexpolygon(cx, cy, hx, hy)) return num(0);
    return num(S[r][c]);
  });
}

// Lists each point beside its cross-validation value. Both include the plane, so their difference
// is in the units of z.
void TgriddingForm::fillcrossval() {
  Tresultupdate update(*crossvalGrid);
  crossvalGrid->setsize(6, arrM + 1);
  const char* heads[] = {"x", "y", "z", "Cross val", "Difference"};
  for (int c = 1; c <= 5; ++c)
    crossvalGrid->setcell(c, 0, QLatin1String(heads[c - 1]));
  auto num = [](double v) { return QString::fromStdString(formatg(v, 15)); };
  double ss = 0;
  for (std::int32_t r = 1; r <= arrM; ++r) {
    const double diff = arrzorg[r] - arrzjack[r];
    crossvalGrid->setcell(0, r, arr->rownames.value(origrow[r] - 1));
    crossvalGrid->setcell(1, r, num(arrx[r]));
    crossvalGrid->setcell(2, r, num(arry[r]));
    crossvalGrid->setcell(3, r, num(arrzorg[r]));
    crossvalGrid->setcell(4, r, num(arrzjack[r]));
    crossvalGrid->setcell(5, r, num(diff));
    ss += diff * diff;
  }
  // The mean of the squared differences over all points: differences of 1, -2 and 2 give 9 / 3 =
  // 3. arrM is at least 4 after execute(), so the division is defined.
  mseLabel->setText(formatnumber(ss / arrM, 5));
}

}  // namespace lumo
