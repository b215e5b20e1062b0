/*
 * Measures how alike the z values of points are at growing distances, from products of centred z
 * summed over pairs grouped in distance classes. execute copies the complete rows of the selection
 * and derives denom and b2; calcbins then starts a pool task that runs largestdistance when asked
 * and moranclasses after it. The completion handler stores the classes in the form, sets shown and
 * calls columnsplot and fillgrid, which work from those stored arrays. Both pair loops share
 * runstarts to split the work and Tpairprogress to report it.
 */
#include "analyses/spatial/spatautocorrUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QProgressBar>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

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
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The pairs (r, t), t < r, in a fixed number of runs of r of about equal pair counts, each run summed
// in the order of one loop over the pairs and the runs added in their order: the same sums on any
// number of cores. Few pairs make one run, the one loop itself.
constexpr std::int64_t pairsperrun = 1 << 20;
// Bounds the tables of moranclasses, which hold one set of classes per run. Past 64 x 2^20 pairs
// the runs grow longer instead of more numerous.
constexpr int maxruns = 64;

// Run k covers the rows starts[k] to starts[k + 1] - 1, the last entry being n + 1. With n = 3000
// there are 4498500 pairs, 4.29 times pairsperrun, so 4 runs with the starts 1, 1501, 2122, 2599
// and 3001. Later runs have fewer rows because row r brings r - 1 pairs.
std::vector<std::int32_t> runstarts(std::int32_t n) {
  const double pairs = 0.5 * n * (n - 1.0);
  const int runs = static_cast<int>(std::clamp<double>(pairs / pairsperrun, 1, maxruns));
  std::vector<std::int32_t> starts{1};
  // Run k ends where the pairs below r reach k / runs of all: r (r - 1) / 2 = k pairs / runs.
  for (int k = 1; k < runs; ++k) {
    // The positive root of that equation, rounded up: for n = 3000 and k = 1 it is 0.5 +
    // sqrt(2249250.25) = 1500.25, giving 1501.
    const auto r = static_cast<std::int32_t>(std::ceil(0.5 + std::sqrt(0.25 + 2 * pairs * k / runs)));
    // Starts must rise strictly and stay within the rows, so a repeated value is dropped instead
    // of making an empty run.
    if (r > starts.back() && r <= n) starts.push_back(r);
  }
  starts.push_back(n + 1);
  return starts;
}

// Tells step the share of the pairs done (it may end the work by throwing) every few rows.
class Tpairprogress {
public:
  // step is held by reference and must outlive this object; both callers have it as a parameter
  // that lasts through their loop.
  Tpairprogress(std::int32_t n, const std::function<void(double, double)>& step)
      : total_(0.5 * n * (n - 1.0)), step_(step) {}
  // Runs on several threads at once, before the pairs of row r are visited. Every 64th row of a
  // run adds 64 r, somewhat more than those rows hold: rows 1 to 64 have 2016 pairs and count as
  // 4096.
  void rows(std::int32_t r, std::int32_t first) {
    if (!step_ || (r - first) % 64 != 63) return;
    // fetch_add returns the sum before the addition, so this call's share is added again; a second
    // read could already include other threads' rows.
    const double done = done_.fetch_add(64 * static_cast<double>(r)) + 64.0 * r;
    // The overcount could pass the total near the end, hence the limit.
    step_(std::min(done, total_), total_);
  }

private:
  double total_;
  std::atomic<double> done_{0};
  const std::function<void(double, double)>& step_;
};

}  // namespace

double largestdistance(const TarrayD& x, const TarrayD& y, const std::function<void(double, double)>& step) {
  // The points are in [1..n]; element 0 is not used.
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  const std::vector<std::int32_t> starts = runstarts(n);
  // One slot per run, so the threads share no maximum and need no lock. A run without pairs leaves
  // its slot at the start value.
  std::vector<double> largest(starts.size() - 1, -missingvalue);
  Tpairprogress progress(n, step);
  parallelfor(static_cast<std::int64_t>(largest.size()), [&](std::int64_t k) {
    // std::max keeps m when a distance is NaN, since the comparison is then false. A distance that
    // overflows becomes infinity, which calcbins looks for.
    double m = -missingvalue;
    const std::int32_t first = starts[static_cast<std::size_t>(k)], last = starts[static_cast<std::size_t>(k) + 1];
    for (std::int32_t r = first; r < last; ++r) {
      progress.rows(r, first);
      for (std::int32_t t = 1; t < r; ++t)
        m = std::max(m, std::sqrt((x[r] - x[t]) * (x[r] - x[t]) + (y[r] - y[t]) * (y[r] - y[t])));
    }
    largest[static_cast<std::size_t>(k)] = m;
  });
  return *std::max_element(largest.begin(), largest.end());
}

// Sums each run separately, adds the runs, then derives the figures per class. With maxx = 100 and
// numbins = 10, h is 10, class 1 is [-5, 5), class 2 is [5, 15) and class 10 is [85, 95), so pairs
// 95 or more apart fall in no class.
Tmoranclasses moranclasses(const TarrayD& x, const TarrayD& y, const TarrayD& z, double denom, double b2,
                           double maxx, std::int32_t numbins, const std::function<void(double, double)>& step) {
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  const double h = maxx / numbins;
  const std::vector<std::int32_t> starts = runstarts(n);
  const std::size_t runs = starts.size() - 1, classes = static_cast<std::size_t>(numbins) + 1;
  // One row of sums per run, class j of run k at k * classes + j; slot 0 of a row is unused, as
  // classes count from 1.
  std::vector<std::int64_t> runm(runs * classes, 0);
  std::vector<double> runD(runs * classes, 0.0), runP(runs * classes, 0.0);
  auto lower = [h](std::int32_t j) { return (j - 1.5) * h; };
  Tpairprogress progress(n, step);
  // Each pair added to its class's sums in the same order as a walk of the pairs class by class
  // would add it.
  parallelfor(static_cast<std::int64_t>(runs), [&](std::int64_t k) {
    // These point at the run's own row, so no two threads write the same element.
    std::int64_t* m = runm.data() + k * classes;
    double* D = runD.data() + k * classes;
    double* P = runP.data() + k * classes;
    const std::int32_t first = starts[static_cast<std::size_t>(k)], last = starts[static_cast<std::size_t>(k) + 1];
    for (std::int32_t r = first; r < last; ++r) {
      progress.rows(r, first);
      for (std::int32_t t = 1; t < r; ++t) {
        const double u = std::sqrt((x[r] - x[t]) * (x[r] - x[t]) + (y[r] - y[t]) * (y[r] - y[t]));
        if (!(h > 0)) {
          // All points at one place: every distance is 0 and falls outside [-1.5 h, -0.5 h) = [0, 0).
          continue;
        }
        // A first guess at the class: u = 17 with h = 10 gives floor(3.2) = 3, the class [15, 25).
        const double q = std::floor(u / h + 1.5);
        // Written so that a NaN class (an infinite distance) is left out too.
        if (!(q >= 0 && q <= numbins + 1.0)) continue;
        // Converted after the range test, because converting a NaN or too large a double to an
        // integer is undefined.
        auto j = static_cast<std::int32_t>(q);
        // Rounding in u / h can put a distance near a limit into the neighbouring class. Both
        // loops shift j until the limits computed by lower agree, so those alone decide.
        while (j > 1 && u < lower(j))
          --j;
        while (j <= numbins && u >= lower(j + 1))
          ++j;
        // Guesses 0 and numbins + 1 pass the range test so that the loops can correct them; what
        // still lies outside is dropped here.
        if (j < 1 || j > numbins || u < lower(j) || u >= lower(j + 1)) continue;
        ++m[j];
        D[j] += u;
        P[j] += z[r] * z[t];
      }
    }
  });
  std::vector<std::int64_t> m(classes, 0);
  std::vector<double> D(classes, 0.0), P(classes, 0.0);
  // The runs are added in order, not as they finish, since floating-point sums depend on the
  // order.
  for (std::size_t k = 0; k < runs; ++k)
    for (std::size_t j = 1; j < classes; ++j) {
      m[j] += runm[k * classes + j];
      D[j] += runD[k * classes + j];
      P[j] += runP[k * classes + j];
    }

  Tmoranclasses c{TarrayD(numbins + 1, 0.0), TarrayD(numbins + 1, 0.0), TarrayD(numbins + 1, 0.0),
                  TarrayD(numbins + 1, 0.0)};
  const double nn = n;
  for (std::int32_t j = 1; j <= numbins; ++j) {
    const auto k = static_cast<std::size_t>(j);
    c.binN[j] = static_cast<double>(m[k]);
    if (m[k] == 0) {
      c.bind[j] = c.bins[j] = c.bincrit[j] = missingvalue;
      continue;
    }
    const double mm = static_cast<double>(m[k]);
    c.bind[j] = D[k] / mm;
    if (denom == 0) {
      c.bins[j] = c.bincrit[j] = missingvalue;
      continue;
    }
    // Mean product over the pairs divided by the variance of z. Counting the pairs in both
    // directions would double P and mm alike and cancel.
    c.bins[j] = (P[k] / mm) / denom;
    // At n = 3 the divisor den is 0, and below that the logarithms have no valid argument.
    if (n < 4) {
      c.bincrit[j] = missingvalue;
      continue;
    }
    // Weight 1 for each pair of the class in both directions.
    const double S0 = 2 * mm, S1 = 4 * mm, S2 = 8 * mm;
    const double den = (nn - 1) * (nn - 2) * (nn - 3) * S0 * S0;
    // The quotient n (...) / ((n - 1)(n - 2)(n - 3) S0^2) taken through logarithms. The bracket
    // stays positive from n = 4 on: there, one pair gives 28 - 32 + 12 = 8.
    const double first =
        std::exp(std::log(nn) + std::log((nn * nn - 3 * nn + 3) * S1 - nn * S2 + 3 * S0 * S0) -
                 std::log(nn - 1) - std::log(nn - 2) - std::log(nn - 3) - 2 * std::log(S0));
    const double E2 = first - b2 * ((nn * nn - nn) * S1 - 2 * nn * S2 + 6 * S0 * S0) / den;
    const double var = E2 - 1 / ((nn - 1) * (nn - 1));
    const double sn = std::sqrt(nn);
    // The smaller factor applies to a middle range of S0: for n = 100 above 360 and up to 684,
    // that is 181 to 342 pairs.
    const double f = (S0 > 4 * (nn - sn) && S0 <= 4 * (2 * nn - 3 * sn + 1)) ? std::sqrt(0.5) : 1.0;
    c.bincrit[j] = std::min(1.0, 1.6452 * std::sqrt(var) - f / (nn - 1));
  }
  return c;
}

TspatautocorrForm::TspatautocorrForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("spatautocorrForm"), QStringLiteral("Spatial autocorrelation"), 560,
                     430);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  binsNumber = withname(new Tnumberbox(1, 10000, 10), "binsNumber");
  moranRadio = withname(new QRadioButton(QStringLiteral("Moran's I")), "moranRadio");
  countsRadio = withname(new QRadioButton(QStringLiteral("Distance counts")), "countsRadio");
  moranRadio->setChecked(true);
  auto* plotgroup = new QGroupBox(QStringLiteral("Plot"));
  auto* gl = new QVBoxLayout(plotgroup);
  gl->addWidget(moranRadio);
  gl->addWidget(countsRadio);
  critCheck = namedcheckbox("critCheck", "p<0.05 critical level");
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                  {new QLabel(QStringLiteral("Bins:")), binsNumber, plotgroup, critCheck}, graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  PaintBox1->setMinimumSize(381, 345);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedcols(0);
  TabControl1->setCurrentIndex(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("spatautocorr.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);
  // Every pair of points is visited: at 10^5 points, 5 x 10^9 pairs, a task the user can stop.
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  // Needs ProgressBar1 to exist already, so the bar is made first.
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grcontextP grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Distance");

  // Before the first classes are shown, the largest distance may not be known yet.
  connect(binsNumber, &Tnumberbox::changed, this, [this] {
    if (arr) calcbins(!shown);
  });
  for (QRadioButton* r : {moranRadio, countsRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the choice toggles both buttons; acting on the one turned on gives a single
      // redraw.
      if (on && shown) columnsplot();
    });
  connect(critCheck, &QCheckBox::toggled, this, [this] {
    if (shown) columnsplot();
  });
}

TspatautocorrForm::~TspatautocorrForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TspatautocorrForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The window is reused, so the array of an earlier run is given back before another is taken.
  if (arr) m->freearray(arr);
  if (!m->getarray(arr, false)) return;
  if (arr->numcolumns != 3) {
    platform::showerror(QStringLiteral("Three columns must be selected"));
    m->freearray(arr);
    hide();
    return;
  }
  const TarrayDD& a = arr->arr;
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 1; i <= arr->numrows; ++i)
    if (!ismissing(a[i][1]) && !ismissing(a[i][2]) && !ismissing(a[i][3])) rows.push_back(i);
  // Autocorrelation is of pairs of points: fewer than two leave only zeros to show.
  if (rows.size() < 2) {
    platform::showerror(QStringLiteral("At least two points with x, y and a value required (found ") +
                        QString::number(rows.size()) + QStringLiteral(")"));
    m->freearray(arr);
    hide();
    return;
  }
  n = static_cast<std::int32_t>(rows.size());
  vecx = TarrayD(n + 1);
  vecy = TarrayD(n + 1);
  vecz = TarrayD(n + 1);
  for (std::int32_t k = 1; k <= n; ++k) {
    vecx[k] = a[rows[static_cast<std::size_t>(k - 1)]][1];
    vecy[k] = a[rows[static_cast<std::size_t>(k - 1)]][2];
    vecz[k] = a[rows[static_cast<std::size_t>(k - 1)]][3];
  }
  const double zmean = mean(vecz);
  double s2 = 0, s4 = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    vecz[k] -= zmean;
    s2 += vecz[k] * vecz[k];
    s4 += vecz[k] * vecz[k] * vecz[k] * vecz[k];
  }
  // The variance with divisor n, and below it the kurtosis. Values 1, 2, 3 centre to -1, 0, 1, so
  // s2 = s4 = 2, denom = 2 / 3 and b2 = 3 * 2 / 4 = 1.5.
  denom = n > 0 ? s2 / n : 0;
  b2 = s2 > 0 ? n * s4 / (s2 * s2) : 0;
  // Cleared before the run starts: until it completes, the handlers do not redraw the old classes,
  // a new bin count measures maxx again, and stopping hides the window.
  shown = false;
  calcbins(true);
  show();
  bringtofront(this);
}

void TspatautocorrForm::calcbins(bool withlargest) {
  numbins = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::trunc(binsNumber->value())));
  struct Trun {
    TarrayD x, y, z;
    double denom = 0, b2 = 0, maxx = 0;
    std::int32_t numbins = 0;
    bool withlargest = false, overflow = false;
    Tmoranclasses classes;
  };
  // The worker captures run and not the form, so it touches no member; the results reach the form
  // in the completion handler.
  auto run = std::make_shared<Trun>();
  run->x = vecx;
  run->y = vecy;
  run->z = vecz;
  run->denom = denom;
  run->b2 = b2;
  run->maxx = maxx;
  run->numbins = numbins;
  run->withlargest = withlargest;
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        // The largest distance and then the classes, each one half of the bar when both run.
        const double parts = run->withlargest ? 2 : 1;
        if (run->withlargest) {
          run->maxx =
              largestdistance(run->x, run->y, [&](double done, double total) { control.step(done, 2 * total); });
          // Coordinates so far apart that a distance overflows leave no classes to divide.
          if (run->x.length() > 2 && !std::isfinite(run->maxx)) {
            // Just a flag here; the message is shown by the completion handler, outside the
            // worker.
            run->overflow = true;
            return;
          }
        }
        run->classes = moranclasses(run->x, run->y, run->z, run->denom, run->b2, run->maxx, run->numbins,
                                    [&](double done, double total) {
                                      // With both parts over T pairs the first reports done of 2 T
                                      // and this one T + done of 2 T, so halfway through each the
                                      // bar stands at 25 % and 75 %.
                                      control.step(done + (parts - 1) * total, parts * total);
                                    });
      },
      [this, run](bool completed) {
        if (!completed) {
          // A stopped first run has nothing to show. A stopped change of the bin count leaves the
          // earlier plot and table in place.
          if (!shown) hide();
          return;
        }
        if (run->overflow) {
          platform::showerror(QStringLiteral("Floating point overflow"));
          n = 0;
          if (TmainForm* m = mainForm()) m->freearray(arr);
          hide();
          return;
        }
        // Kept so that a later change of the bin count can skip the search for the largest
        // distance.
        maxx = run->maxx;
        numbins = run->numbins;
        binNvec = std::move(run->classes.binN);
        bindvec = std::move(run->classes.bind);
        binsvec = std::move(run->classes.bins);
        bincrit = std::move(run->classes.bincrit);
        shown = true;
        columnsplot();
        fillgrid();
      });
}

void TspatautocorrForm::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const bool moran = moranRadio->isChecked();
  grc->ylabeltext = moran ? QStringLiteral("Moran I") : QStringLiteral("Number of point pairs");
  setscale(grc);
  grc->xlabels = false;
  if (moran) {
    adddots(grc, bindvec, binsvec, black, false);
    // With fewer than four points or equal z values no class has a critical level, and the line is
    // left out.
    bool anycrit = false;
    for (std::int32_t j = 1; j <= numbins; ++j)
      anycrit = anycrit || !ismissing(bincrit[j]);
    if (critCheck->isChecked() && anycrit)
      addpolyline(grc, bindvec, bincrit, 1, red, Tstrokedash::dash, false, -1);
  } else {
    adddots(grc, bindvec, binNvec, blue, false);
  }
  autoscale(grc, true, true);
  grc->xscalestart = 0;
  if (!moran) grc->yscalestart = 0;
  PaintBox1->replot();
}

void TspatautocorrForm::fillgrid() {
  Tresultupdate update(*TMSFMXGrid1);
  TMSFMXGrid1->setsize(4, numbins + 1);
  TMSFMXGrid1->setcell(0, 0, QStringLiteral("Lag class"));
  TMSFMXGrid1->setcell(1, 0, QStringLiteral("Average dist."));
  TMSFMXGrid1->setcell(2, 0, QStringLiteral("Moran I"));
  TMSFMXGrid1->setcell(3, 0, QStringLiteral("p<0.05 critical"));
  auto text = [](double v) { return ismissing(v) ? QStringLiteral("-") : formatnumber(v, 5); };
  for (std::int32_t j = 1; j <= numbins; ++j) {
    TMSFMXGrid1->setcell(0, j, QString::number(j));
    // An empty class shows 0 in these columns, whereas a dash marks a figure that is undefined
    // although the class has pairs.
    if (binNvec[j] == 0) {
      for (int c = 1; c <= 3; ++c)
        TMSFMXGrid1->setcell(c, j, QStringLiteral("0"));
      continue;
    }
    TMSFMXGrid1->setcell(1, j, text(bindvec[j]));
    TMSFMXGrid1->setcell(2, j, text(binsvec[j]));
    TMSFMXGrid1->setcell(3, j, text(bincrit[j]));
  }
}

}  // namespace lumo
