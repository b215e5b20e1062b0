#include "analyses/timeseries/crosscorrUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "analyses/timeseries/seriesparts.h"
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
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor lineblue = 0xFF0000FF, dotblack = 0xFF000000, pred = 0xFFFF0000;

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
  cn = std::max(n1, n2) / 2;
  cvec = TarrayD(2 * cn + 2);
  p = TarrayD(2 * cn + 2);
  crosscorr(y1, y2, c1.nall, c2.nall, cvec, cn, p);
  columnsplot();
  filltable();
  leadLabel->setText(c2.name + QStringLiteral(" leads"));
  show();
  bringtofront(this);
}

void TcrosscorrForm::crosscorr(const TarrayD& y1, const TarrayD& y2, std::int32_t nv1, std::int32_t nv2,
                               TarrayD& r, std::int32_t rn, TarrayD& p) {
  for (std::int32_t lambda = -rn; lambda <= rn; ++lambda) {
    // Positions j of the first series whose partner j - lambda lies in the second.
    const std::int32_t first = std::max(1, 1 + lambda), last = std::min(nv1, nv2 + lambda);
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
    double rv = 0, pv = 1;
    if (m > 0) {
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
        const double df = m - 2;
        if (df > 0) {
          const double t = rv * rv >= 1 ? 999999 : rv * std::sqrt(df / (1 - rv * rv));
          pv = incompletebeta(df / 2, 0.5, df / (df + t * t));
        }
      }
    }
    r[rn + lambda + 1] = rv;
    p[rn + lambda + 1] = pv;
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
  for (std::int32_t k = 1; k <= 2 * cn + 1; ++k) {
    grid.setcell(0, k, QString::number(k - cn - 1));
    grid.setcell(1, k, formatnumber(cvec[k], 5));
    grid.setcell(2, k, formatnumber(p[k], 5));
  }
}

}  // namespace lumo
