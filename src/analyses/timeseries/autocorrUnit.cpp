#include "analyses/timeseries/autocorrUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "analyses/common/plotframe.h"
#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/laggedproducts.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor bandgreen = 0xFF008000;

namespace autocorrunit {
// Value i of a column, the missing value beyond its numbers (a String column has none).
double cellvalue(const Tcolumn& c, std::int32_t i) { return i < c.vec.length() ? c.vec[i] : missingvalue; }
}  // namespace autocorrunit

}  // namespace

TautocorrForm::TautocorrForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("autocorrForm"), QStringLiteral("Autocorrelation"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  plotCombo = plotstylecombo();
  confCheck = namedcheckbox("confCheck", "95% confidence");
  const Tspectrumtabs t = addplottabs(TabControl1, this, QStringLiteral("Lag"), QStringLiteral("Correlation"),
                                      {new QLabel(QStringLiteral("Plot style")), plotCombo, confCheck});
  PaintBox1 = t.graph;
  PaintBox1->setMinimumSize(419, 380);
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("autocorr.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  // A change of colour scheme in the preferences redraws the columns in the new colours.
  grc->plotcallback = [this] { runguarded([this] { columnsplot(); }, {}, fpcheck::off); };
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(confCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });

  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TautocorrForm::~TautocorrForm() {
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TautocorrForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  compute();
  if (err) {
    // What the window shows stays with the data it was computed from.
    m->freecolumns(columns);
    return;
  }
  show();
  bringtofront(this);
}

namespace {

// Lag k of y[1..n] by its sums: each segment about the mean of its present values.
double directlag(const TarrayD& y, std::int32_t n, std::int32_t k) {
  std::int32_t na = 0, nb = 0;
  const double ya = presentmean(y, 1, n - k, na), yb = presentmean(y, 1 + k, n, nb);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::int32_t m = 1; m <= n - k; ++m) {
    const double a = y[m], b = y[m + k];
    const bool ahere = !ismissing(a), bhere = !ismissing(b);
    if (ahere) sxx += (a - ya) * (a - ya);
    if (bhere) syy += (b - yb) * (b - yb);
    if (ahere && bhere) sxy += (a - ya) * (b - yb);
  }
  // A segment that does not vary has no correlation.
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

// Below this many segment terms the direct sums cost less than the transforms.
constexpr std::int64_t directterms = std::int64_t(1) << 22;
// A spread below this share of the segment's squares about the series mean is recomputed directly:
// there the one-pass difference of sums has lost too many digits to tell little from none.
constexpr double barelyvaries = 1e-6;

}  // namespace

void TautocorrForm::autocorr(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn) {
  if (std::int64_t(n) * rn <= directterms)
    autocorrdirect(y, n, r, rn);
  else
    autocorrfft(y, n, r, rn);
}

void TautocorrForm::autocorrdirect(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn) {
  for (std::int32_t k = 0; k < rn; ++k)
    r[k + 1] = directlag(y, n, k);
}

void TautocorrForm::autocorrfft(const TarrayD& y, std::int32_t n, TarrayD& r, std::int32_t rn) {
  if (rn <= 0) return;
  // About the mean of the whole series, so that the sums of squares keep their digits.
  std::int32_t count = 0;
  const double centre = presentmean(y, 1, n, count);
  TarrayD u(n + 1), here(n + 1);
  // Prefix counts, sums and squares of the centred present values.
  std::vector<double> cnt(n + 1), sum(n + 1), sq(n + 1);
  bool gaps = false;
  for (std::int32_t m = 1; m <= n; ++m) {
    const bool present = !ismissing(y[m]);
    gaps = gaps || !present;
    u[m] = present ? y[m] - centre : 0;
    here[m] = present ? 1 : 0;
    cnt[m] = cnt[m - 1] + here[m];
    sum[m] = sum[m - 1] + u[m];
    sq[m] = sq[m - 1] + u[m] * u[m];
  }
  Tlaggedproducts lagged(n);
  const int hu = lagged.add(u, n);
  const TarrayD uu = lagged.lagged(hu, hu, rn);
  // With gaps the cross sum covers only the complete pairs: the sums of each side over them and
  // their count are lagged products with the presence mask. Without gaps they are the segments'.
  TarrayD up, pu, pp;
  if (gaps) {
    const int hp = lagged.add(here, n);
    up = lagged.lagged(hu, hp, rn);
    pu = lagged.lagged(hp, hu, rn);
    pp = lagged.lagged(hp, hp, rn);
  }
  for (std::int32_t k = 0; k < rn; ++k) {
    const std::int32_t e = n - k;  // the leading segment is 1..e, the lagged one k+1..n
    const double na = cnt[e], nb = cnt[n] - cnt[k];
    if (na == 0 || nb == 0) {
      r[k + 1] = 0;
      continue;
    }
    const double sa = sum[e], sb = sum[n] - sum[k], qa = sq[e], qb = sq[n] - sq[k];
    const double ya = sa / na, yb = sb / nb;
    const double sxx = qa - sa * ya, syy = qb - sb * yb;
    if (sxx <= barelyvaries * qa || syy <= barelyvaries * qb) {
      r[k + 1] = directlag(y, n, k);
      continue;
    }
    const double pairsa = gaps ? up[rn + k] : sa, pairsb = gaps ? pu[rn + k] : sb;
    const double pairs = gaps ? std::round(pp[rn + k]) : double(e);
    const double sxy = uu[rn + k] - yb * pairsa - ya * pairsb + pairs * ya * yb;
    r[k + 1] = sxy / std::sqrt(sxx * syy);
  }
}

void TautocorrForm::compute() {
  err = 0;
  const int nc = columns->numcolumns;
  // The series are read and checked here; the correlograms are made on a pool thread.
  auto series = std::make_shared<std::vector<TarrayD>>(static_cast<std::size_t>(nc) + 1);
  TarrayI lengths(nc + 1);
  std::int32_t longest = 0;
  QStringList shown;
  for (int i = 1; i <= nc; ++i) {
    const Tcolumn& c = *columns->columnlist[i - 1];
    TarrayD& values = (*series)[static_cast<std::size_t>(i)];
    values = TarrayD(c.nall + 1);
    for (std::int32_t j = 1; j <= c.nall; ++j)
      values[j] = autocorrunit::cellvalue(c, j);
    if (variance(values) == 0) {
      platform::showerror(QStringLiteral("Zero variance in column"));
      err = 1;
      return;
    }
    lengths[i] = c.nall / 2;
    longest = std::max(longest, lengths[i]);
    shown << c.name;
  }
  struct Trun {
    TarrayDD r2, conf2;
    // The graph's objects, made with the correlograms: at 10^5 lags of 100 columns they are
    // millions, which the hand-over only moves into the window's graph.
    grcontext picture;
  };
  auto run = std::make_shared<Trun>();
  const int style = plotCombo->currentIndex();
  const bool band = confCheck->isChecked();
  TarrayCol palette;
  makepalette(palette, nc, PaintBox1->graph()->discretecolorscheme);
  task_->start(
      {},
      [run, series, lengths, longest, nc, style, band, palette, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        // The correlograms and the graph's objects take about as long as each other.
        correlograms(*series, lengths, longest, nc, run->r2, run->conf2,
                     [&control](double done, double total) { control.step(0.5 * done / total, 1); });
        drawseries(run->picture, run->r2, run->conf2, lengths, nc, style, band, palette,
                   [&control](double done, double total) { control.step(0.5 + 0.5 * done / total, 1); });
      },
      [this, run, lengths, longest, shown, style, band, palette](bool completed) {
        if (!completed) return;
        cvec2 = std::move(run->r2);
        confvec2 = std::move(run->conf2);
        clengths = lengths;
        cmax = longest;
        names = shown;
        runguarded(
            [&] {
              grcontextP grc = PaintBox1->graph();
              // The options may have changed during the run; then the graph is drawn anew.
              if (style != plotCombo->currentIndex() || band != confCheck->isChecked()) return columnsplot();
              cleargraph(grc);
              grc->legend = shown.size() > 1;
              setserieslegend(grc, shown, palette);
              if (grc->grobjects.empty())
                grc->grobjects = std::move(run->picture.grobjects);
              else
                for (auto& o : run->picture.grobjects)
                  grc->grobjects.push_back(std::move(o));
              autoscale(grc, false, true);
              PaintBox1->replot();
            },
            {}, fpcheck::off);
        filltable();
      });
}

void TautocorrForm::correlograms(const std::vector<TarrayD>& series, const TarrayI& lengths,
                                 std::int32_t longest, int nc, TarrayDD& r2, TarrayDD& conf2,
                                 const Tstepfunction& step) {
  r2 = TarrayDD(longest + 1, nc + 1);
  conf2 = TarrayDD(longest + 1, nc + 1);
  for (int i = 1; i <= nc; ++i) {
    if (step) step(i - 1, nc);
    const TarrayD& y = series[static_cast<std::size_t>(i)];
    const auto n = static_cast<std::int32_t>(y.length()) - 1;
    TarrayD r(lengths[i] + 1);
    autocorr(y, n, r, lengths[i]);
    for (std::int32_t k = 0; k < lengths[i]; ++k) {
      r2[k + 1][i] = r[k + 1];
      // The band's count comes from half the series length, not from the pairs of the lag.
      conf2[k + 1][i] = 1.76 * std::sqrt(1.0 / (lengths[i] - (k + 1) + 3));
    }
  }
}

void TautocorrForm::columnsplot() {
  const int nc = static_cast<int>(names.size());
  if (nc == 0) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  TarrayCol palette;
  makepalette(palette, nc, grc->discretecolorscheme);
  grc->legend = nc > 1;
  setserieslegend(grc, names, palette);
  drawseries(*grc, cvec2, confvec2, clengths, nc, plotCombo->currentIndex(), confCheck->isChecked(), palette);
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TautocorrForm::drawseries(grcontext& grc, const TarrayDD& r2, const TarrayDD& conf2, const TarrayI& lengths,
                               int nc, int style, bool band, const TarrayCol& palette, const Tstepfunction& step) {
  for (int i = 1; i <= nc; ++i) {
    if (step) step(i - 1, nc);
    const std::int32_t L = lengths[i];
    TarrayD r(L + 1), hi(L + 1), lo(L + 1);
    for (std::int32_t k = 1; k <= L; ++k) {
      r[k] = r2[k][i];
      hi[k] = conf2[k][i];
      lo[k] = -conf2[k][i];
    }
    addstyledseries(&grc, r, 0, style, palette.at(i - 1), i, nc);
    if (band) {
      addlineseries(&grc, hi, 0, bandgreen, Tstrokedash::dash, false);
      addlineseries(&grc, lo, 0, bandgreen, Tstrokedash::dash, false);
    }
  }
}

void TautocorrForm::filltable() {
  const int nc = static_cast<int>(names.size());
  // A cell's text is made when it is shown or copied, so that 10^5 lags of 100 columns cost no
  // texts; the fields it reads change only at a run's hand-over, with the table.
  TMSFMXGrid1->setcellsource(2 * nc + 1, cmax + 1, [this](int c, int r) -> QString {
    if (r == 0)
      return c == 0  ? QStringLiteral("Lag")
             : c % 2 ? QStringLiteral("Correlation")
                     : QStringLiteral("Confidence");
    if (c == 0) return QString::number(r - 1);
    const int i = (c + 1) / 2;
    return formatnumber(c % 2 ? cvec2[r][i] : confvec2[r][i], 5);
  });
}

}  // namespace lumo
