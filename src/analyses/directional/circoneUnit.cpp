/*
 * Computes directional statistics of one column of angles on a pool thread and draws the angles as
 * a rose or arrow plot. execute takes the selection and calls recompute, which copies the column,
 * reads the two options that change the numbers and starts statistics. When that run completes,
 * its hand-over moves the results into the window's fields, sets the report and calls columnsplot.
 * The other options only redraw from those fields, under the axial and geographic settings stored
 * with them. The arrays of angles count from 1, with element 0 unused.
 */
#include "analyses/directional/circoneUnit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/grrose.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/squarebox.h"
#include "numlib/circularstats.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Other numbers below depend on these two: the bootstrap limits are read at ranks 125 and 4875 of
// 5000, and the Monte Carlo p divides by 1000, which is 999 + 1. Change them together.
constexpr int bootreplicates = 5000, montecarloreplicates = 999;

// A report copies "&lt;" as "<" but keeps other entities as written: the last class is written
// with a plain ">" (a ">" outside a tag is text to the report view too).
const char* const watsontexts[] = {"&lt;0.005",          "0.005&lt;p&lt;0.01", "0.01&lt;p&lt;0.025",
                                   "0.025&lt;p&lt;0.05", "0.05&lt;p&lt;0.1",   "0.1&lt;p&lt;0.15",
                                   "0.15&lt;p&lt;0.25",  "0.25&lt;p&lt;0.5",   ">0.5"};

QString g(double x, int digits) { return formatnumber(x, digits); }

QRadioButton* radio(const char* name, const char* text, bool on) {
  auto* b = new QRadioButton(QLatin1String(text));
  b->setObjectName(QLatin1String(name));
  b->setChecked(on);
  return b;
}

// Adding the buttons to the layout makes the box their parent. Radio buttons exclude one another
// within one parent, so plot type and grid type are chosen independently.
QGroupBox* group(const char* title, std::initializer_list<QWidget*> members) {
  auto* box = new QGroupBox(QLatin1String(title));
  auto* l = new QVBoxLayout(box);
  for (QWidget* w : members)
    l->addWidget(w);
  return box;
}

// Sorts the n values v[1..n] in [0, 360) ascending through n buckets of equal width, in linear time
// for the uniform angles of the Monte Carlo test; the result is the one any sort gives.
void bucketsort(TarrayD& v, int n, std::vector<int>& start, std::vector<double>& work) {
  // start and work belong to the caller, so repeated calls can reuse their memory. Counts go one
  // place up, so that after the running sum start[b] is the first position of bucket b.
  start.assign(static_cast<std::size_t>(n) + 1, 0);
  // With n = 4 an angle of 100 gives 1.11, hence bucket 1. An angle of 360 would give n, which the
  // minimum takes back to the last bucket.
  const auto bucket = [n](double x) { return std::min(n - 1, static_cast<int>(x / 360 * n)); };
  for (int i = 1; i <= n; ++i)
    ++start[static_cast<std::size_t>(bucket(v[i])) + 1];
  for (int b = 1; b <= n; ++b)
    start[b] += start[b - 1];
  work.resize(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i)
    work[static_cast<std::size_t>(start[bucket(v[i])]++)] = v[i];
  // Each value is now in its bucket's run; buckets hold one value on average.
  for (std::size_t i = 1; i < work.size(); ++i) {
    // An insertion sort finishes the work. A value never moves past its own bucket's run, because
    // everything in earlier buckets is already smaller, so the moves stay short when the angles
    // are spread evenly.
    const double x = work[i];
    std::size_t j = i;
    while (j > 0 && work[j - 1] > x) {
      work[j] = work[j - 1];
      --j;
    }
    work[j] = x;
  }
  std::copy(work.begin(), work.end(), v.data() + 1);
}

}  // namespace

TcirconeForm::TcirconeForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("circoneForm"),
                                     QStringLiteral("Circular analysis, one sample"), 600, 520,
                                     QStringLiteral("Plot"), QStringLiteral("circ-onesample.html"));
  Layout1 = findChild<QWidget*>(QStringLiteral("Layout1"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  Panel4 = f.optionPanel;
  Panel4->setObjectName(QStringLiteral("Panel4"));
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  TMSFMXHTMLText1 =
      addreporttab(TabControl1, QStringLiteral("TMSFMXHTMLText1"), QStringLiteral("Statistics"));
  // The plot tab was made with the frame and the report tab added after it, which fixes their
  // indices at 0 and 1.
  TabItemRose = TabControl1->widget(0);
  TabItemRose->setObjectName(QStringLiteral("TabItemRose"));
  TabItemStats = TabControl1->widget(1);
  TabItemStats->setObjectName(QStringLiteral("TabItemStats"));
  TabControl1->setCurrentIndex(0);
  // The plot area stays square whatever the window's shape.
  new Tsquarebox(PaintBox1, 20, QSize(385, 405));

  geoCheck = addoptioncheck(Panel4, f.options, "geoCheck", "Geogr. convention", false);
  orientCheck = addoptioncheck(Panel4, f.options, "orientCheck", "Axial (orientations)", false);
  equalareaCheck = addoptioncheck(Panel4, f.options, "equalareaCheck", "Equal area", false);
  meanCheck = addoptioncheck(Panel4, f.options, "meanCheck", "Mean", false);
  kdeCheck = addoptioncheck(Panel4, f.options, "kdeCheck", "Kernel density", false);
  countsCheck = addoptioncheck(Panel4, f.options, "countsCheck", "Counts", false);
  f.options->addWidget(new QLabel(QStringLiteral("Plot bins:"), Panel4));
  plotbinsNumber = new Tnumberbox(1, 100, 10, Panel4);
  plotbinsNumber->setObjectName(QStringLiteral("plotbinsNumber"));
  f.options->addWidget(plotbinsNumber);
  roseRadio = radio("roseRadio", "Rose plot", true);
  arrowRadio = radio("arrowRadio", "Arrow plot", false);
  f.options->addWidget(group("Plot type", {roseRadio, arrowRadio}));
  noneRadio = radio("noneRadio", "None", false);
  coarseRadio = radio("coarseRadio", "Coarse", false);
  fineRadio = radio("fineRadio", "Fine", true);
  f.options->addWidget(group("Grid type", {noneRadio, coarseRadio, fineRadio}));
  finishoptions(f);

  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  // The task is made with the processing flag and the bar, so the bar has to exist first.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();

  grcontextP grc = PaintBox1->graph();
  grc->axes = false;
  grc->polargrid = true;
  grc->frame = false;
  grc->plotcallback = [this] { columnsplot(); };

  // These two change the statistics themselves and need a new run, whereas the options connected
  // below only change the drawing.
  connect(geoCheck, &QCheckBox::toggled, this, &TcirconeForm::geoCheckChange);
  connect(orientCheck, &QCheckBox::toggled, this, &TcirconeForm::orientCheckChange);
  for (QCheckBox* c : {equalareaCheck, meanCheck, kdeCheck, countsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(plotbinsNumber, &Tnumberbox::changed, this, [this] { columnsplot(); });
  // A radio button acts when it becomes selected; the one it unselects does nothing.
  for (QRadioButton* r : {roseRadio, arrowRadio, noneRadio, coarseRadio, fineRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
}

TcirconeForm::~TcirconeForm() {
  // The task goes before the columns are freed, since its hand-over draws from columns and column.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TcirconeForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  // column points into the previous selection, which has just been replaced. While it is null,
  // recompute and columnsplot return at once, so a refused selection leaves nothing that follows
  // the old pointer.
  column = nullptr;
  auto fail = [this, m](const QString& message) {
    platform::showerror(message);
    m->freecolumns(columns);
  };
  if (columns->columnlist.size() != 1) return fail(QStringLiteral("Please select one column"));
  const Tcolumn& c = *columns->columnlist[0];
  // A column of texts holds no angles.
  if (c.datatype == QLatin1String("String") || c.n < 1)
    return fail(QStringLiteral("No valid data in column ") + c.name);
  // One angle has no spread to test: the tests would give p values for nothing.
  if (c.n < 2)
    return fail(QStringLiteral("Column \"") + c.name +
                QStringLiteral("\" holds one angle; at least 2 required"));
  // The pointer is good only as long as columns holds this selection.
  column = &c;
  PaintBox1->graph()->title = c.name;
  show();
  bringtofront(this);
  recompute();
}

// A change of either starts a run that replaces the current one; its hand-over plots.
void TcirconeForm::geoCheckChange() { recompute(); }
void TcirconeForm::orientCheckChange() { recompute(); }

void TcirconeForm::recompute() {
  if (!column) return;
  const bool axial = orientCheck->isChecked(), geo = geoCheck->isChecked();
  // The column and the options are read here; the statistics, with the bootstrap and the Monte
  // Carlo test, on a pool thread, and the report and plot at the hand-over.
  auto data = std::make_shared<Tcolumn>(*column);
  // Each run gets its own result object, shared by the work and the hand-over, so the pool thread
  // does not write to the fields the window is drawing from.
  auto run = std::make_shared<Tcirconerun>();
  task_->start(
      {},
      [run, data, axial, geo, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        statistics(*data, axial, geo, *run,
                   [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, axial, geo](bool completed) {
        // A run that did not complete leaves the previous results, report and plot as they are.
        if (!completed) return;
        vec = std::move(run->vec);
        vecd = std::move(run->vecd);
        origrow = std::move(run->origrow);
        n = run->n;
        theta = run->theta;
        bconflow = run->bconflow;
        bconfhigh = run->bconfhigh;
        // The angles were converted under these options, and the check boxes may have changed
        // since the run started, so the plot reads the stored pair instead.
        shownaxial = axial;
        showngeo = geo;
        error = 0;
        TMSFMXHTMLText1->settext(run->report);
        // Undefined quantities of odd samples (no spread, no concentration) show as what the
        // arithmetic gives.
        runguarded([this] { columnsplot(); }, {}, fpcheck::off);
      });
}

// Works in two stages whose order matters. The mean direction and both its intervals come from the
// angles as entered; then vec is converted in place to the plot's convention, and the tests use
// the converted angles. Moving the bootstrap below the conversion would compare resampled means
// with a theta from another convention.
void TcirconeForm::statistics(const Tcolumn& c, bool axial, bool geo, Tcirconerun& out,
                              const Tstepfunction& step) {
  TarrayD& vec = out.vec;
  TarrayD& vecd = out.vecd;
  TarrayI& origrow = out.origrow;
  int& n = out.n;
  double &theta = out.theta, &bconflow = out.bconflow, &bconfhigh = out.bconfhigh;
  vec = TarrayD(c.n + 1);
  origrow = TarrayI(c.n + 1);
  n = 0;
  // Missing rows are skipped, and origrow remembers the row each kept value came from, which the
  // arrow plot needs for its colours. The arrays have room for c.n values, so the known rows must
  // not outnumber c.n.
  for (int k = 1; k <= c.nall; ++k)
    if (!ismissing(c.vec.at(k))) {
      ++n;
      vec.at(n) = c.vec[k];
      origrow.at(n) = k;
    }
  vecd = TarrayD(2 * std::ptrdiff_t(n) + 1);
  const double N = n;

  // Mean direction and its interval, of the values as entered (axes: half the mean doubled angle).
  const double f = pi / 180 * (axial ? 2 : 1);
  // Sums for the first and second trigonometric moments. For axes f has doubled the angle: 80 and
  // 100 become 160 and 200, whose mean 180 is halved back to 90.
  double S1 = 0, C1 = 0, S2 = 0, C2 = 0;
  for (int i = 1; i <= n; ++i) {
    const double v = vec[i] * f;
    S1 += std::sin(v);
    C1 += std::cos(v);
    S2 += std::sin(2 * v);
    C2 += std::cos(2 * v);
  }
  double m = std::atan2(S1, C1);
  // atan2 gives -pi to pi, and the mean is wanted from 0 up to a full turn.
  if (m < 0) m += 2 * pi;
  const double back = axial ? 90 / pi : 180 / pi;
  theta = m * back;
  const double Rbar = std::sqrt(S1 * S1 + C1 * C1) / N;
  // This is the mean cosine of twice the deviation from m. Rounding could lift it just above 1 for
  // identical angles and make the root below that of a negative number, hence the minimum.
  const double rho = std::min(1.0, (std::cos(2 * m) * C2 + std::sin(2 * m) * S2) / N);
  // With N = 50, Rbar = 0.8 and rho = 0.4, s is 1.96 times the root of 0.6 / 64, about 0.19, and h
  // about 10.9 degrees. Beyond 1 the arcsine does not exist, so the half-width becomes 90 degrees,
  // or 45 for axes.
  const double s = 1.96 * std::sqrt((1 - rho) / (2 * N * Rbar * Rbar));
  const double h = (s > 1 ? pi / 2 : std::asin(s)) * back;

  TarrayD boot(bootreplicates + 1);
  meanbootstrap(vec, boot, n, theta, axial, step);
  // boot holds sorted deviations from theta, so ranks 125 and 4875 of 5000 are the 2.5 and 97.5
  // percent points, moved back to theta. The limits are not wrapped and may lie below 0 or above a
  // full turn.
  bconflow = theta + boot[125];
  bconfhigh = theta + boot[4875];

  // The plot's convention: mathematical angles, normalised; axes also as their two directions.
  if (geo)
    for (int i = 1; i <= n; ++i)
      vec[i] = 90 - vec[i];
  // Each axis is kept once in vec and as both its directions in vecd: 30 is stored as 30 and -150,
  // and the second wraps to 210.
  if (axial) {
    for (int i = 1; i <= n; ++i) {
      vec[i] = wrapangle(vec[i], 180);
      vecd[i] = vec[i];
      vecd[i + n] = vec[i] - 180;
    }
    for (std::ptrdiff_t i = 1; i <= 2 * std::ptrdiff_t(n); ++i)
      vecd[i] = wrapangle(vecd[i], 360);
  } else {
    for (int i = 1; i <= n; ++i)
      vec[i] = wrapangle(vec[i], 360);
  }

  // Chi-square over equal sectors; the divisor puts 360 (180) into the last one.
  const int k = n > 39 ? 8 : 4;
  // Every sector expects the same count. With n = 40 there are 8 sectors expecting 5 each, and
  // with n = 39 there are 4 expecting 9.75.
  TarrayD observed(k + 1), expected(k + 1, N / k);
  // For k = 8 an angle of 100 gives 800 / 360.0001, about 2.2, and so falls in sector 3.
  for (int i = 1; i <= n; ++i)
    observed.at(static_cast<int>(k * vec[i] / (axial ? 180.0001 : 360.0001)) + 1) += 1;
  double df = 0, chi2 = 0, pchi = 0;
  chsone(observed, expected, k, 1, df, chi2, pchi);

  // Rao's spacing test on the full circle (axes doubled).
  TarrayD w(n + 1);
  for (int i = 1; i <= n; ++i)
    w[i] = axial ? floormod(2 * vec[i], 360) : vec[i];
  // The spacings are taken between neighbours, so the angles have to be in order, as the simulated
  // ones are after bucketsort.
  sortvector(n, w);
  const double U = raospacing(w, n);
  const double praotable = raoprobability(U, n);
  double pmontecarlo = 1;
  if (n > 1) {
    int count = 0;
    TarrayD sim(n + 1);
    std::vector<int> start;
    std::vector<double> work;
    for (int r = 1; r <= montecarloreplicates; ++r) {
      // Progress goes on where the bootstrap stopped: the first replicate here reports 5000 of
      // 5999.
      if (step) step(bootreplicates + r - 1, bootreplicates + montecarloreplicates);
      secondrandoms(sim.data() + 1, static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i)
        sim[i] *= 360;
      bucketsort(sim, n, start, work);
      // Counts the uniform samples whose spacing statistic is at least the observed one.
      if (U <= raospacing(sim, n)) ++count;
    }
    // The observed sample counts as one of the 1000, so p is never 0: 24 simulated values reaching
    // U give 0.025, and none gives 0.001.
    pmontecarlo = (count + 1) / 1000.0;
  }

  // The von Mises concentration by maximum likelihood, with the small-sample correction.
  double kappa = Rbar > 0.9999 ? 10000 : rtbis(0.0001, 10000, 0.0001, Rbar, N);
  if (n <= 15) {
    if (kappa >= 2)
      kappa = (N - 1) * (N - 1) * (N - 1) * kappa / (N * N * N + 1);
    else if (kappa != 0)
      kappa -= 2 / (N * kappa);
    // Subtracting 2 / (N kappa) can overshoot for weak concentrations: N = 10 and kappa = 0.3 give
    // 0.3 - 0.67, which is raised to 0.
    if (kappa < 0) kappa = 0;
  }

  // Watson's U2 against the von Mises distribution about the mean in the plot's convention.
  for (int i = 1; i <= n; ++i)
    w[i] *= pi / 180;
  // theta is still in the convention of the entered angles while w is in the plot's, so the centre
  // gets the same conversion. A geographic axis at 30 becomes 60 and then 120, just where its own
  // value stands in w.
  double centre = geo ? 90 - theta : theta;
  if (axial) centre *= 2;
  const double U2 = watsonu2(w, n, centre * pi / 180, kappa);
  // The rank indexes the nine entries of watsontexts, so it has to lie between 0 and 8.
  const int watson = watsonrank(U2, kappa);
  const double prayleigh = rayleigh(Rbar, n);

  const QString acute = QString(QChar(0xB4));
  QString t;
  t += "<b>Circular mean:</b><ind x=\"130\">" + g(theta, 5) + "<br>";
  // The limits are printed without wrapping: a mean of 5 with a half-width of 10 reads as -5 to
  // 15, which keeps the lower one first.
  t += "<b>95% confidence:</b><ind x=\"130\">(" + g(theta - h, 4) + ", " + g(theta + h, 4) + ")<br>";
  t += "<b>Bootstrapped 95%:</b><ind x=\"130\">(" + g(bconflow, 4) + ", " + g(bconfhigh, 4) + ")<br>";
  t += "<b>kappa:</b><ind x=\"130\">" + g(kappa, 5) + "<br><br>";
  t += "<b>Watson" + acute + "s <i>U</i><sup>2</sup> test for von Mises distribution</b><br>";
  t += "<b><i>U</i><sup>2</sup>:</b><ind x=\"90\">" + g(U2, 4) +
       "<ind x=\"160\"><b><i>p</i> (von Mises):</b><ind x=\"250\">" + QLatin1String(watsontexts[watson]) +
       "<br><br>";
  t += "<b>Tests for preferred direction</b><br>";
  t += "<b>Rayleigh" + acute + "s <i>R</i>:</b><ind x=\"90\">" + g(Rbar, 4) +
       "<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">" + g(prayleigh, 5) + "<br>";
  t += "<b>Rao" + acute + "s <i>U</i>:</b><ind x=\"90\">" + g(U, 4) +
       "<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">" + g(praotable, 5) + "<br>";
  t += "<ind x=\"160\"><b>Monte Carlo <i>p</i>:</b><ind x=\"250\">" + g(pmontecarlo, 5) + "<br>";
  t += "<b><i>chi</i><sup>2</sup> (df=" + QString::fromStdString(formatg(df)) + "):</b><ind x=\"90\">" +
       g(chi2, 4) + "<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">" + g(pchi, 5) + "<br>";
  out.report = t;
}

// Fills boot with the sorted deviations of resampled means from thetaorg, in degrees. vec and
// thetaorg must share one convention, and the scaling by f and back must match that in statistics.
void TcirconeForm::meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial,
                                 const Tstepfunction& step) {
  const double f = pi / 180 * (axial ? 2 : 1), back = axial ? 90 / pi : 180 / pi;
  const double turn = axial ? 180 : 360, halfturn = turn / 2;
  // The sines and cosines of the values, which every resample only adds up.
  std::vector<double> sines(static_cast<std::size_t>(n) + 1), cosines(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    sines[i] = std::sin(vec.at(i) * f);
    cosines[i] = std::cos(vec.at(i) * f);
  }
  std::vector<double> u(static_cast<std::size_t>(n));
  for (int b = 1; b <= bootreplicates; ++b) {
    if (step) step(b - 1, bootreplicates + montecarloreplicates);
    uniformrandoms(u.data(), static_cast<std::int64_t>(u.size()));
    double S = 0, C = 0;
    for (int i = 0; i < n; ++i) {
      // Draws a value with replacement: with n = 10, u = 0.37 picks element 4. This relies on u
      // staying below 1, since 1 itself would index past the end.
      const auto j = static_cast<std::size_t>(u[i] * n) + 1;
      S += sines[j];
      C += cosines[j];
    }
    double m = std::atan2(S, C);
    if (m < 0) m += 2 * pi;
    double d = m * back - thetaorg;
    // Brings the deviation to the short way round: a resampled mean of 358 against an original of
    // 2 gives 356, which becomes -4. Without this, means on either side of 0 would sort to
    // opposite ends and ruin the percentiles.
    while (d > halfturn)
      d -= turn;
    while (d < -halfturn)
      d += turn;
    boot.at(b) = d;
  }
  sortvector(bootreplicates, boot);
}

void TcirconeForm::columnsplot() {
  // Nothing is shown before the first run has ended; the angles are those of the last run's options.
  if (error != 0 || !columns || !column || n < 1) return;
  const int nb = static_cast<int>(std::trunc(plotbinsNumber->value()));
  const bool axial = shownaxial, geo = showngeo;
  const bool equalarea = equalareaCheck->isChecked(), rose = roseRadio->isChecked();
  const bool counts = countsCheck->isChecked(), kde = kdeCheck->isChecked();
  // A rose of axes shows both directions of each, so it takes the doubled array.
  const TarrayD& values = axial ? vecd : vec;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);

  int M = 0;
  // This call is made for M, the count that sets the radius of everything below, so it must come
  // before the grid.
  addrose(grc, values, 0, nb, equalarea, axial, false, true, false, counts, M);
  // b is the outer radius and c the radius standing for half the count. Under equal area a radius
  // grows with the root of the count: M = 16 gives 4 and 2.83 instead of 16 and 8.
  const double b = equalarea ? std::sqrt(double(M)) : M;
  const double c = equalarea ? std::sqrt(M / 2.0) : M / 2.0;
  const double rad = pi / 180;

  if (coarseRadio->isChecked()) {
    addellipse(grc, 0, 0, b, b, 0, 0, grey, Tstrokedash::solid, 0, true, false);
    if (rose) addellipse(grc, 0, 0, c, c, 0, 0, grey, Tstrokedash::solid, 0, true, false);
    addline(grc, -b, 0, b, 0, 0, grey, Tstrokedash::solid, -1);
    addline(grc, 0, -b, 0, b, 0, grey, Tstrokedash::solid, -1);
    addtextcenter(grc, 1.1 * b, 0, 2, black, geo ? QStringLiteral("90") : QStringLiteral("0"), true);
    addtextcenter(grc, 0, 1.1 * b, 2, black, geo ? QStringLiteral("0") : QStringLiteral("90"), true);
  } else if (fineRadio->isChecked()) {
    // For arrows the twelve lines are only ticks over the outer tenth of the radius, and the loop
    // below draws just the outermost ring; a rose gets full spokes and four rings.
    const double inner = rose ? 0 : 0.9 * b;
    for (int j = 0; j < 12; ++j) {
      // The spokes lie at the same places in either convention, and only the labels move:
      // geographic 30 is written at the mathematical angle 60.
      const double a = j * 30 * rad, at = (geo ? 90 - j * 30 : j * 30) * rad;
      addline(grc, inner * std::cos(a), inner * std::sin(a), b * std::cos(a), b * std::sin(a), 0, grey,
              Tstrokedash::solid, -1);
      addtextcenter(grc, 1.1 * b * std::cos(at), 1.1 * b * std::sin(at), 2, black,
                    QString::fromStdString(formatg(j * 30)), true);
    }
    for (int i = rose ? 1 : 4; i <= 4; ++i) {
      const double r = equalarea ? std::sqrt(i * M / 4.0) : i * M / 4.0;
      addellipse(grc, 0, 0, r, r, 0, 0, grey, Tstrokedash::solid, 0, true, false);
    }
  }

  if (meanCheck->isChecked()) {
    const double R = 1.2 * b;
    const double t = (geo ? 90 - theta : theta) * rad;
    // Taking an angle from 90 reverses the order, so the limits change places: 10 and 30 become 60
    // and 80, and the arc still runs from the smaller to the larger.
    const double a1 = (geo ? 90 - bconfhigh : bconflow) * rad, a2 = (geo ? 90 - bconflow : bconfhigh) * rad;
    addarc(grc, 0, 0, a1, a2, R, -1, 0, red, Tstrokedash::solid);
    // An axis has no head, so its mean runs through the centre to both sides and the interval is
    // repeated half a turn away.
    if (axial) {
      addline(grc, -R * std::cos(t), -R * std::sin(t), R * std::cos(t), R * std::sin(t), 2, red,
              Tstrokedash::solid, -1);
      addarc(grc, 0, 0, a1 + pi, a2 + pi, R, -1, 0, red, Tstrokedash::solid);
    } else {
      addline(grc, 0, 0, R * std::cos(t), R * std::sin(t), 2, red, Tstrokedash::solid, -1);
    }
  }

  if (rose) {
    addrose(grc, values, 0, nb, equalarea, axial, true, true, kde, counts, M);
  } else {
    // origrow gives the value's row within the column, and rows leads from there to the row of the
    // selection that holds its colour.
    const TarrayI rows = valuerows(*columns, *column);
    for (int i = 1; i <= n; ++i) {
      const double v = vec[i] * rad, x = b * std::cos(v), y = b * std::sin(v);
      const Talphacolor colour = columns->rowcolors.at(rows.at(origrow.at(i)));
      // An axis is one line through the centre, so the loop goes over vec rather than the doubled
      // array.
      addline(grc, axial ? -x : 0, axial ? -y : 0, x, y, 1, colour, Tstrokedash::solid, -1);
    }
    if (kde) addrose(grc, values, 0, nb, equalarea, axial, true, false, true, counts, M);
  }

  // The range leaves room for the labels at 1.1 b and the mean's arc at 1.2 b. Both axes get the
  // same limits, which with the square plot area keeps circles round.
  grc->xscalestart = grc->yscalestart = -1.25 * b;
  grc->xscaleend = grc->yscaleend = 1.25 * b;
  PaintBox1->replot();
}

}  // namespace lumo
