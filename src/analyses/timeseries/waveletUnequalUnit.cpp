/*
 * Computes a weighted wavelet Z-transform and shows it as a map and a table. execute takes two
 * columns, drops incomplete pairs, sorts by time, removes the trend and stores dt and dx; compute
 * builds the grids and the cone and starts wwt as a pool task. When a run completes with finite
 * values, its results move into the members and columnsplot and fillgrid then read them. Until
 * that point an earlier result stays on view.
 */
#include "analyses/timeseries/waveletUnequalUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Ends the counting loop of maketau even when the step is zero, where the shift would never pass
// t[n].
constexpr std::int32_t maxshifts = 100000;

QString g(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

}  // namespace

TarrayD TwaveletUnequalForm::maketau(const TarrayD& t, std::int32_t n, double& step) {
  step = (t[n] - t[1]) / 400;
  std::int32_t count = 1;
  // Counts before allocating. Times 0 to 100 give a step of 0.25: count 400 still lands on 100,
  // count 401 would reach 100.25, so there are 401 shifts. Rounding in the last product can cost
  // the final one.
  while (count < maxshifts && !(t[1] + count * step > t[n]))
    ++count;
  TarrayD tau(count + 1);
  tau[1] = t[1];
  for (std::int32_t i = 2; i <= count; ++i)
    tau[i] = t[1] + (i - 1) * step;
  return tau;
}

TarrayD TwaveletUnequalForm::makefreq(const TarrayD& t, std::int32_t n) {
  const double flo = 1 / (t[n] - t[1]), fhi = 100 / (t[n] - t[1]), step = (fhi - flo) / 1000;
  // The quotient is 1000 up to rounding, so round and not truncation keeps the count at 1001. A
  // span of 100 gives 0.01 to 1 in steps of 0.00099.
  const auto count = static_cast<std::int32_t>(std::round((fhi - flo) / step)) + 1;
  TarrayD f(count + 1);
  for (std::int32_t i = 1; i <= count; ++i)
    f[i] = flo + (i - 1) * step;
  return f;
}

bool TwaveletUnequalForm::matinv(double d[3][3]) {
  // s starts as the identity and takes each row operation done on d; once d has been reduced to
  // the identity, s holds the inverse.
  double s[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    if (d[i][i] == 0)
      for (int j = i + 1; j < 3; ++j)
        if (d[j][i] != 0)
          for (int m = 0; m < 3; ++m) {
            d[i][m] += d[j][m];
            s[i][m] += s[j][m];
          }
    // Several points at one time leave a singular fit: no Z there.
    if (d[i][i] == 0) return false;
    const double p = d[i][i];
    for (int m = 0; m < 3; ++m) {
      d[i][m] /= p;
      s[i][m] /= p;
    }
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      const double f = d[j][i];
      for (int m = 0; m < 3; ++m) {
        d[j][m] -= f * d[i][m];
        s[j][m] -= f * s[i][m];
      }
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int m = 0; m < 3; ++m)
      d[i][m] = s[i][m];
  return true;
}

void TwaveletUnequalForm::wwt(const TarrayD& t, const TarrayD& x, std::int32_t n, const TarrayD& tau,
                              std::int32_t ntau, const TarrayD& freq, std::int32_t nfreq, double dcon,
                              TarrayDD& all, const Tstepfunction& step) {
  all = TarrayDD(ntau + 1, nfreq + 1);
  const double total = double(ntau) * nfreq;
  for (std::int32_t itau = 1; itau <= ntau; ++itau) {
    // Reset at each shift but kept from one frequency to the next. That needs freq in ascending
    // order: dz grows with the frequency, so a point out of reach before the shift stays out of
    // reach at the higher ones.
    std::int32_t nstart = 1;
    const double dtau = tau[itau];
    for (std::int32_t ifreq = 1; ifreq <= nfreq; ++ifreq) {
      // At the low frequencies one scan reaches every point: a step at each frequency.
      if (step) step(double(itau - 1) * nfreq + (ifreq - 1), total);
      const double domega = freq[ifreq] * twopi;
      double dvec[3] = {0, 0, 0}, dmat[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
      double dweight2 = 0, dvarw = 0;
      // The points are in time order, so the scan starts past those already out of reach before
      // the shift and ends at the first one out of reach after it.
      for (std::int32_t idat = nstart; idat <= n; ++idat) {
        const double dz = domega * (t[idat] - dtau), dweight = std::exp(-dcon * dz * dz);
        // With dcon = 1/72 the weight falls to 1e-9 at |dz| of about 38.6, some six cycles either
        // side of the shift, so higher frequencies use fewer points.
        if (dweight > 1e-9) {
          const double dcc = std::cos(dz), dcw = dweight * dcc, dss = std::sin(dz), dsw = dweight * dss;
          dmat[0][0] += dweight;
          dweight2 += dweight * dweight;
          dmat[0][1] += dcw;
          dmat[0][2] += dsw;
          dmat[1][1] += dcw * dcc;
          dmat[1][2] += dcw * dss;
          dmat[2][2] += dsw * dss;
          const double dxw = dweight * x[idat];
          dvec[0] += dxw;
          dvarw += dxw * x[idat];
          dvec[1] += dcw * x[idat];
          dvec[2] += dsw * x[idat];
        } else if (dz > 0) {
          break;
        } else {
          nstart = idat + 1;
        }
      }
      // The effective number of points, (sum of w)^2 / (sum of w^2): ten equal weights give 10,
      // one dominant weight gives nearly 1. The fit has three coefficients, so Z stays 0 unless
      // this exceeds 3.
      const double dneff = dweight2 > 0 ? dmat[0][0] * dmat[0][0] / dweight2 : 0;
      double dpowz = 0;
      if (dneff > 3) {
        const double w = dmat[0][0];
        // Turns the weighted sums into weighted means. Only the upper triangle was summed; the
        // first element is set to 1 below, and the lower triangle is mirrored afterwards because
        // matinv needs the full matrix.
        for (int k = 0; k < 3; ++k) {
          dvec[k] /= w;
          for (int m = 1; m < 3; ++m)
            dmat[k][m] /= w;
        }
        dvarw = w > 0 ? dvarw / w : 0;
        dmat[0][0] = 1;
        const double davew = dvec[0];
        dvarw -= davew * davew;
        // Rounding can leave a flat stretch with zero or slightly negative variance.
        if (dvarw <= 0) dvarw = 1e-12;
        for (int k = 1; k < 3; ++k)
          for (int m = 0; m < k; ++m)
            dmat[k][m] = dmat[m][k];
        if (matinv(dmat)) {
          double dpower = 0;
          for (int k = 0; k < 3; ++k) {
            double c = 0;
            for (int m = 0; m < 3; ++m)
              c += dmat[k][m] * dvec[m];
            // The sum of coefficient times projection is the weighted mean square of the fitted
            // curve; taking off the squared mean below leaves the variance the fit explains.
            dpower += c * dvec[k];
          }
          dpower -= davew * davew;
          // Explained over residual variance, scaled by the degrees of freedom: dneff 23, dvarw 2
          // and dpower 1 give 20 * 1 / (2 * 1) = 10.
          dpowz = (dneff - 3) * dpower / (2 * (dvarw - dpower));
        }
      }
      // Negative and tiny values become 0. A NaN fails the comparison and is stored, which the
      // completion handler in compute looks for.
      all[itau][ifreq] = dpowz < 1e-9 ? 0 : dpowz;
    }
  }
}

TwaveletUnequalForm::TwaveletUnequalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("waveletUnequalForm"),
                     QStringLiteral("Wavelets for unequally spaced data"), 640, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  const Tspectrumtabs t = addspectrumtabs(TabControl1, this, QString(), QStringLiteral("Frequency"));
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(419, 380);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  coiCheck = namedcheckbox("coiCheck", "Cone of influence", true);
  t.labels->addWidget(coiCheck, t.labels->rowCount(), 0, 1, 2);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("wavelet-unequal.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);
  connect(coiCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });

  // Created after the bottom panel, whose progress bar it is given.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TwaveletUnequalForm::~TwaveletUnequalForm() {
  // The task goes first, while the members and widgets its handlers use still exist.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TwaveletUnequalForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 2) return fail("Two columns must be selected");
  const Tcolumn &a = *columns->columnlist[0], &b = *columns->columnlist[1];
  if (a.nall != b.nall) return fail("Columns must have equal number of data points");
  // A column's stored values can end before nall; the cells past the end count as missing.
  auto value = [](const Tcolumn& c, std::int32_t i) { return i < c.vec.length() ? c.vec[i] : missingvalue; };
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= a.nall; ++i)
    if (!ismissing(value(a, i)) && !ismissing(value(b, i))) ++n;
  if (n < 32) return fail("At least 32 values must be given");
  TarrayD t(n + 1), x(n + 1);
  for (std::int32_t i = 1, k = 0; i <= a.nall; ++i)
    if (!ismissing(value(a, i)) && !ismissing(value(b, i))) {
      ++k;
      t[k] = value(a, i);
      x[k] = value(b, i);
    }
  // The scan relies on time order to stop early; points out of order would otherwise be missed.
  sortpair(n, t, x);
  // After sorting, equal ends mean that all times are equal, which would make the span zero and
  // the frequencies infinite.
  if (t[n] == t[1]) return fail("Zero variance in column");
  // A constant series has no power to scale the map by.
  if (std::all_of(&x[1], &x[1] + n, [&x](double v) { return v == x[1]; }))
    return fail("Zero variance in column");
  removelineartrend(t, x, n);
  numdat = n;
  dt = std::move(t);
  dx = std::move(x);
  timename = a.name;
  show();
  bringtofront(this);
  compute();
}

void TwaveletUnequalForm::compute() {
  if (numdat < 32) return;
  // The grids, the cone and Z of the run are the window's only at its hand-over: until then the
  // graph and the table (which reads them as it is shown or copied) stay with the last finished run.
  struct Trun {
    TarrayD tau, freq, coi;
    double dtstep = 0;
    TarrayDD all;
  };
  auto run = std::make_shared<Trun>();
  run->tau = maketau(dt, numdat, run->dtstep);
  run->freq = makefreq(dt, numdat);
  const auto ntau = static_cast<std::int32_t>(run->tau.length()) - 1;
  const auto nfreq = static_cast<std::int32_t>(run->freq.length()) - 1;
  const double dcon = 1.0 / 72;
  // The window exp(-dcon z^2) e^(iz) is a Morlet wavelet of w0 = 1 / sqrt(2 dcon) = 6; its cone,
  // turned into the lowest frequency outside it at each shift.
  const double w0 = 1 / std::sqrt(2 * dcon), fourier = 4 * 3.141592653589793 / (w0 + std::sqrt(w0 * w0 + 2));
  TarrayD& cone = run->coi;
  cone = TarrayD(ntau + 1);
  for (std::int32_t i = 1; i <= (ntau + 1) / 2; ++i) {
    // The cone is first a period growing with the distance to the nearer end, and is inverted
    // below. For w0 = 6 fourier is about 1.033, so one time unit from the end gives 0.73 and then
    // a frequency near 1.37.
    cone[i] = fourier / std::sqrt(2.0) * run->dtstep * (i - 1);
    cone[ntau - i + 1] = cone[i];
  }
  // The ends have distance zero; a small period in its place keeps the reciprocal finite, at
  // 100000.
  cone[1] = 0.00001;
  cone[ntau] = 0.00001;
  for (std::int32_t k = 1; k <= ntau; ++k)
    cone[k] = 1 / cone[k];
  // The worker gets the series and sizes as captures and writes into run, not into the window's
  // members, so execute can store another series meanwhile. The shared pointer keeps run alive for
  // both handlers.
  task_->start(
      {},
      [run, t = dt, x = dx, n = numdat, ntau, nfreq, dcon, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        wwt(t, x, n, run->tau, ntau, run->freq, nfreq, dcon, run->all,
            [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, ntau, nfreq, dcon, from = dt[1], to = dt[numdat], name = timename](bool completed) {
        if (!completed) return;
        // Checked before anything is moved, so a bad run leaves the members of the earlier result
        // whole.
        for (std::int32_t i = 1; i <= ntau; ++i)
          for (std::int32_t j = 1; j <= nfreq; ++j)
            if (!std::isfinite(run->all[i][j])) {
              platform::showerror(QStringLiteral("Invalid floating point operation"));
              return;
            }
        tau = std::move(run->tau);
        freq = std::move(run->freq);
        this->coi = std::move(run->coi);
        all = std::move(run->all);
        dtstep = run->dtstep;
        this->ntau = ntau;
        this->nfreq = nfreq;
        this->dcon = dcon;
        // The span and name are those captured at the start of the run, since dt and timename may
        // by now belong to a newer selection.
        shownfrom = from;
        shownto = to;
        shownname = name;
        columnsplot();
        fillgrid();
      });
}

void TwaveletUnequalForm::columnsplot() {
  if (all.length() < ntau + 1 || ntau < 1 || nfreq < 1) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->xlabeltext = shownname;
  grc->ylabeltext = QStringLiteral("Frequency");
  TarrayDD M(nfreq + 1, ntau + 1);
  double mmax = -1e300;
  for (std::int32_t j = 1; j <= nfreq; ++j)
    for (std::int32_t i = 1; i <= ntau; ++i) {
      const double z = all[i][j];
      // Rows are reversed, so row 1 of M holds the highest frequency. Zero Z has no logarithm and
      // is taken as 1e-20, about -66.4.
      M[nfreq - j + 1][i] = std::log2(z > 0 ? z : 1e-20);
      mmax = std::max(mmax, M[nfreq - j + 1][i]);
    }
  // Limits the colour range to 13 octaves, a factor of 8192 below the peak; otherwise the cells
  // with zero Z would stretch it down to -66.
  const double floor = mmax - 13;
  double mmin = mmax;
  for (std::int32_t j = 1; j <= nfreq; ++j)
    for (std::int32_t i = 1; i <= ntau; ++i) {
      M[j][i] = std::max(M[j][i], floor);
      mmin = std::min(mmin, M[j][i]);
    }
  const double x1 = shownfrom, x2 = shownto, y1 = freq[1], y2 = freq[nfreq];
  addmatrix(grc, M, x1, y1, x2, y2, 0, rasternoclip, false);
  if (coiCheck->isChecked() && coi.length() == ntau + 1) {
    TarrayD cx(ntau + 1), cy(ntau + 1);
    for (std::int32_t k = 1; k <= ntau; ++k) {
      cx[k] = tau[k];
      cy[k] = coi[k];
    }
    addpolyline(grc, cx, cy, 0, 0xFF000000, Tstrokedash::solid, false, -1);
  }
  grc->colorscale = true;
  grc->colorscalemin = mmin;
  grc->colorscalemax = mmax;
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  // The axes are fixed to the extent of the map, because the cone's ends reach a frequency of
  // 100000 and would otherwise flatten it.
  grc->yscalestart = y1;
  grc->yscaleend = y2;
  PaintBox1->replot();
}

void TwaveletUnequalForm::fillgrid() {
  if (all.length() < ntau + 1) return;
  // Cell texts are made on request, as about 401 by 1001 cells would be costly to format at once.
  // The source captures tau, freq and all by value and does not go through the window.
  TMSFMXGrid1->setcellsource(ntau + 1, nfreq + 1, [tau = tau, freq = freq, all = all](int c, int r) {
    if (r == 0) return c == 0 ? QStringLiteral("Freq\\time") : g(tau[c], 15);
    if (c == 0) return g(freq[r], 6);
    return g(all[c][r], 5);
  });
}

}  // namespace lumo
