/*
 * Correlates two selected columns at the lags -cn to cn and shows each lag's r and p value as a
 * graph and a table. execute checks the columns, copies them to 1-based vectors with gaps marked,
 * and calls crosscorr, which picks the direct or the FFT route by the amount of work. Both write
 * lag lambda at index rn + lambda + 1, and the FFT route hands lags with little spread back to the
 * direct sums. columnsplot and filltable read the stored cvec, p and cn, so these must be set
 * before either runs.
 */
#include "analyses/timeseries/crosscorrUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/distributions.h"
#include "numlib/laggedproducts.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor lineblue = 0xFF0000FF, dotblack = 0xFF000000, pred = 0xFFFF0000;

// Index 0 stays unused. Rows past the stored part of the column, up to nall, become missing
// values, so both series keep their row positions for pairing.
TarrayD columnvector(const Tcolumn& c) {
  TarrayD v(c.nall + 1);
  for (std::int32_t i = 1; i <= c.nall; ++i)
    v[i] = i < c.vec.length() ? c.vec[i] : missingvalue;
  return v;
}

}  // namespace

TcrosscorrForm::TcrosscorrForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("crosscorrForm"), QStringLiteral("Cross correlation"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  plotCombo = plotstylecombo();
  confCheck = namedcheckbox("confCheck", "p values");
  leadLabel = withname(new QLabel, "leadLabel");
  const Tspectrumtabs t = addplottabs(TabControl1, this, QStringLiteral("Lag"), QStringLiteral("Correlation"),
                                      {new QLabel(QStringLiteral("Plot style")), plotCombo, confCheck,
                                       new QLabel(QStringLiteral("Positive lags:")), leadLabel});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(419, 380);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("crosscorr.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(confCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
}

TcrosscorrForm::~TcrosscorrForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TcrosscorrForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 2) return fail("Two columns must be selected");
  const Tcolumn &c1 = *columns->columnlist[0], &c2 = *columns->columnlist[1];
  const TarrayD y1 = columnvector(c1), y2 = columnvector(c2);
  auto present = [](const TarrayD& v) {
    return static_cast<std::int32_t>(
        std::count_if(v.begin() + 1, v.end(), [](double x) { return !ismissing(x); }));
  };
  const std::int32_t a = present(y1), b = present(y2);
  if (a < 5 || b < 5) return fail("Need at least five values");
  n1 = a;
  n2 = b;
  // With 100 and 80 values present, cn is 50 and the arrays get 102 elements: index 0 unused,
  // 1..101 for lags -50..50.
  cn = std::max(n1, n2) / 2;
  cvec = TarrayD(2 * cn + 2);
  p = TarrayD(2 * cn + 2);
  // The full row counts go in, not n1 and n2: gaps occupy positions too, and a shorter range would
  // cut off the last rows.
  crosscorr(y1, y2, c1.nall, c2.nall, cvec, cn, p);
  columnsplot();
  filltable();
  // At lag 3 the pair is y1[j] with y2[j - 3], an earlier row of the second column, hence its name
  // here.
  leadLabel->setText(c2.name + QStringLiteral(" leads"));
  show();
  bringtofront(this);
}

namespace {

// The t-test probability of r from m pairs; 1 without a degree of freedom.
double pairprobability(double r, std::int32_t m) {
  // With r = 0.5 and m = 27, df is 25, t is 0.5 * sqrt(25 / 0.75) = 2.887, and the last argument
  // of the beta function is 25 / (25 + 8.333) = 0.75.
  const double df = m - 2;
  if (df <= 0) return 1;
  // At r = 1 or -1 the quotient would divide by zero; the large fixed t brings p close to 0
  // instead.
  const double t = r * r >= 1 ? 999999 : r * std::sqrt(df / (1 - r * r));
  return incompletebeta(df / 2, 0.5, df / (df + t * t));
}

namespace crosscorrunit {
// Lag lambda by its pairs (y1[j], y2[j - lambda]): r and p.
void directlag(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2, std::int32_t lambda,
               double& rv, double& pv) {
  // Positions j of the first series whose partner j - lambda lies in the second.
  const std::int32_t first = std::max(1, 1 + lambda), last = std::min(nv1, nv2 + lambda);
  // With nv1 = 10 and nv2 = 8, lag 3 runs j from 4 to 10 against y2[1..7], and lag -2 runs j from
  // 1 to 6 against y2[3..8]. Without overlap first exceeds last and no pair is counted.
  auto paired = [&](std::int32_t j) { return !ismissing(y1[j]) && !ismissing(y2[j - lambda]); };
  std::int32_t m = 0;
  double px = 0, py = 0, sumx = 0, sumy = 0;
  // Sums about the first pair, so that a constant side has exactly no spread.
  for (std::int32_t j = first; j <= last; ++j) {
    if (!paired(j)) continue;
    if (m++ == 0) {
      px = y1[j];
      py = y2[j - lambda];
    }
    sumx += y1[j] - px;
    sumy += y2[j - lambda] - py;
  }
  rv = 0;
  pv = 1;
  if (m == 0) return;
  const double xbar = px + sumx / m, ybar = py + sumy / m;
  double sxx = 0, syy = 0, sxy = 0;
  for (std::int32_t j = first; j <= last; ++j) {
    if (!paired(j)) continue;
    const double dx = y1[j] - xbar, dy = y2[j - lambda] - ybar;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // A side that does not vary has no correlation, however many pairs there are.
  if (sxx > 0 && syy > 0) {
    rv = sxy / std::sqrt(sxx * syy);
    pv = pairprobability(rv, m);
  }
}
}  // namespace crosscorrunit

namespace crosscorrunit {
// Below this many pair terms the direct sums cost less than the transforms.
constexpr std::int64_t directterms = std::int64_t(1) << 22;
// A spread below this share of the side's squares about its series mean is recomputed from the
// pairs: there the one-pass difference of sums has lost too many digits to tell little from none.
constexpr double barelyvaries = 1e-6;
}  // namespace crosscorrunit

}  // namespace

void TcrosscorrForm::crosscorr(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                               TarrayD& r, std::int32_t rn, TarrayD& p) {
  // 2000 rows with rn = 1000 make 4,002,000 terms, under the limit of 4,194,304; 2100 rows with rn
  // = 1050 make 4,412,100 and go to the transforms. Long series would overflow a 32-bit product.
  if (std::int64_t(std::max(nv1, nv2)) * (2 * std::int64_t(rn) + 1) <= crosscorrunit::directterms)
    crosscorrdirect(y1, y2, nv1, nv2, r, rn, p);
  else
    crosscorrfft(y1, y2, nv1, nv2, r, rn, p);
}

void TcrosscorrForm::crosscorrdirect(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                                     TarrayD& r, std::int32_t rn, TarrayD& p) {
  for (std::int32_t lambda = -rn; lambda <= rn; ++lambda)
    crosscorrunit::directlag(y1, y2, nv1, nv2, lambda, r[rn + lambda + 1], p[rn + lambda + 1]);
}

void TcrosscorrForm::crosscorrfft(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                                  TarrayD& r, std::int32_t rn, TarrayD& p) {
  // Each series about its own mean, its gaps as zeros beside a presence mask, with the squares.
  auto centred = [](const TarrayD& y, std::int32_t n, TarrayD& v, TarrayD& v2, TarrayD& here) {
    std::int32_t count = 0;
    const double centre = presentmean(y, 1, n, count);
    v = TarrayD(n + 1);
    v2 = TarrayD(n + 1);
    here = TarrayD(n + 1);
    for (std::int32_t m = 1; m <= n; ++m) {
      if (ismissing(y[m])) continue;
      v[m] = y[m] - centre;
      v2[m] = v[m] * v[m];
      here[m] = 1;
    }
  };
  TarrayD x, x2, q1, w, w2, q2;
  centred(y1, nv1, x, x2, q1);
  centred(y2, nv2, w, w2, q2);
  Tlaggedproducts lagged(std::max(nv1, nv2));
  const int hx = lagged.add(x, nv1), hx2 = lagged.add(x2, nv1), hq1 = lagged.add(q1, nv1);
  const int hw = lagged.add(w, nv2), hw2 = lagged.add(w2, nv2), hq2 = lagged.add(q2, nv2);
  // Lag lambda pairs y2[m] with y1[m + lambda]: lagged products with the second series first.
  const TarrayD count = lagged.lagged(hq2, hq1, rn), sx = lagged.lagged(hq2, hx, rn),
                sy = lagged.lagged(hw, hq1, rn), qx = lagged.lagged(hq2, hx2, rn),
                qy = lagged.lagged(hw2, hq1, rn), sxy = lagged.lagged(hw, hx, rn);
  // A product with a presence mask sums one series only where its partner is present, so each sum
  // covers exactly the pairs of its lag.
  for (std::int32_t lambda = -rn; lambda <= rn; ++lambda) {
    const std::int32_t i = rn + lambda;
    double& rv = r[i + 1];
    double& pv = p[i + 1];
    // The transform returns the pair count with rounding error, so it is brought back to a whole
    // number.
    const double m = std::round(count[i]);
    rv = 0;
    pv = 1;
    if (m < 1) continue;
    const double xbar = sx[i] / m, ybar = sy[i] / m;
    // Spread as the sum of squares less the squared sum over m: the values 1 and 3 give 10 - 16 /
    // 2 = 2.
    const double sxx = qx[i] - sx[i] * xbar, syy = qy[i] - sy[i] * ybar;
    // This also catches a lag with a single pair and a side that is zero throughout, where the
    // quotient below would be 0 / 0 up to rounding.
    if (sxx <= crosscorrunit::barelyvaries * qx[i] || syy <= crosscorrunit::barelyvaries * qy[i]) {
      crosscorrunit::directlag(y1, y2, nv1, nv2, lambda, rv, pv);
      continue;
    }
    // Rounding can carry the quotient slightly past 1 in size.
    rv = std::clamp((sxy[i] - sx[i] * ybar) / std::sqrt(sxx * syy), -1.0, 1.0);
    pv = pairprobability(rv, static_cast<std::int32_t>(m));
  }
}

void TcrosscorrForm::columnsplot() {
  if (cvec.length() < 2) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const std::int32_t offset = -cn;
  const int style = plotCombo->currentIndex();
  addstyledseries(grc, cvec, offset, style, style == plotstylepoints ? dotblack : lineblue, 1, 1);
  if (confCheck->isChecked()) addlineseries(grc, p, offset, pred, Tstrokedash::solid, false);
  autoscale(grc, false, true);
  // Neither r nor p can leave -1..1, so a wider range from autoscale is cut back to it.
  grc->yscalestart = std::max(grc->yscalestart, -1.0);
  grc->yscaleend = std::min(grc->yscaleend, 1.0);
  PaintBox1->replot();
}

void TcrosscorrForm::filltable() {
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate update(grid);
  grid.clearcells();
  grid.setsize(3, 2 * cn + 2);
  grid.setcell(0, 0, QStringLiteral("Lag"));
  grid.setcell(1, 0, QStringLiteral("Correlation"));
  grid.setcell(2, 0, QStringLiteral("p"));
  // With cn = 50, row 1 is lag -50, row 51 lag 0 and row 101 lag 50.
  for (std::int32_t k = 1; k <= 2 * cn + 1; ++k) {
    grid.setcell(0, k, QString::number(k - cn - 1));
    grid.setcell(1, k, formatnumber(cvec[k], 5));
    grid.setcell(2, k, formatnumber(p[k], 5));
  }
}

}  // namespace lumo
