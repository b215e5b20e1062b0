/*
 * Compares the rows of a selection pairwise and derives from the similarity matrix a correlogram,
 * its cosine spectrum and a smoothed map over position and distance, shown in plot tabs and two
 * number grids. execute() brings a new copy of the selection and compute() a duplicate of the kept
 * one; both end in start(), which hands the work to the pool task. The worker writes only to a run
 * object shared with the completion callback. That callback moves the results into the window
 * after a run without error and then calls the redraw and fill methods, so these read the results
 * of a single run.
 */
#include "analyses/timeseries/mantelcorrUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor lineblue = 0xFF0000FF;

void axestitled(Tgraphbox* box, const char* x, const char* y) {
  grcontextP grc = box->graph();
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QLatin1String(x);
  grc->ylabeltext = QLatin1String(y);
}

}  // namespace

TmantelcorrForm::TmantelcorrForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("mantelcorrForm"), QStringLiteral("Mantel correlogram"), 640, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  plotCombo = plotstylecombo();
  indexCombo = withname(new QComboBox, "indexCombo");
  // The labels come from the same list selector that start() passes to distanceindices(), because
  // the row chosen here is used there as the index into that list.
  for (const std::string& label : distancelabels(distancelist::withoutmixed))
    indexCombo->addItem(QString::fromStdString(label));
  indexCombo->setCurrentIndex(0);
  indexCombo->setMaxVisibleItems(24);
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {new QLabel(QStringLiteral("Plot style")), plotCombo,
                           new QLabel(QStringLiteral("Similarity index")), indexCombo},
                          graphsetButton1);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Spectrum"), {},
                          graphsetButton2);
  specGrid = addgridtab(TabControl1, QStringLiteral("specGrid"), QStringLiteral("Numbers"));
  PaintBox3 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Scalogram"), {},
                          graphsetButton3);
  for (Tgraphbox* box : {PaintBox1, PaintBox2, PaintBox3})
    box->setMinimumSize(419, 380);
  for (Tresultgrid* grid : {TMSFMXGrid1, specGrid})
    grid->setfixedcols(0);
  TabControl1->setCurrentIndex(0);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("mantelcorr.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1, PaintBox2, PaintBox3}); };
  placecontent(this, Layout1, bottomPanel);

  axestitled(PaintBox1, "Lag", "Mean similarity");
  axestitled(PaintBox2, "Frequency", "Power");
  axestitled(PaintBox3, "Position", "Distance");
  // Distance 1 at the top: the axis reads the distances downwards.
  PaintBox3->graph()->negativey = true;
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed) redrawcorr();
  });
  // Another index recomputes at once: a run that replaces the current one.
  connect(indexCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (arr) compute();
  });
  // Made after the bottom panel, since the task takes the panel's progress bar, and after the
  // combos are filled and connected, when no run can have begun.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TmantelcorrForm::~TmantelcorrForm() {
  // The task goes first, while the members that its completion callback writes to still exist.
  task_.reset();
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TmantelcorrForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The new copy takes the place of the kept one only once its correlogram stands, so a refused
  // run leaves the window with the data its displays were computed from.
  TmyarrayP fresh;
  if (!m->getarray(fresh, false)) return;
  // One row would give a single lag and no frequency: M = 1 makes K = 1, and the spectrum's loop
  // to K - 2 never starts.
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and 2 columns required"));
    m->freearray(fresh);
    return;
  }
  start(std::move(fresh));
}

// Reruns the kept data with the index now chosen. The duplicate carries just the array and its
// dimensions and is marked as not fresh, so it is never passed to freearray() and arr stays in
// place whatever the outcome.
void TmantelcorrForm::compute() {
  if (!arr) return;
  auto copy = std::make_unique<Tmyarray>();
  copy->arr = arr->arr;
  copy->numrows = arr->numrows;
  copy->numcolumns = arr->numcolumns;
  start(std::move(copy), false);
}

void TmantelcorrForm::start(TmyarrayP data, bool fresh) {
  const int index = indexCombo->currentIndex();
  const auto& list = distanceindices(distancelist::withoutmixed);
  // A combo without a current item gives -1. A fresh copy has no owner yet and must be given back
  // here; a duplicate simply goes with its pointer.
  if (index < 0 || index >= static_cast<int>(list.size())) {
    if (fresh && mainForm()) mainForm()->freearray(data);
    return;
  }
  struct Trun {
    TmyarrayP data;
    std::int32_t err = 0;
    Tmantelcorrelogram out;
  };
  // Shared by the two callbacks below, so the data and the results live until the later of them is
  // done with the run.
  auto run = std::make_shared<Trun>();
  run->data = std::move(data);
  // The similarities, correlogram, spectrum and scalogram on a pool thread; the index routines'
  // messages reach the user as they are given.
  task_->start(
      {},
      [run, similarity = list[static_cast<std::size_t>(index)].similarity,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        // These locals hide the window's M and N, which belong to the displayed data and may
        // differ from the run's.
        const std::int32_t M = run->data->numrows, N = run->data->numcolumns;
        // The similarities are a small share of the run beside the scalogram, but seconds of work
        // of their own at thousands of rows: they look for Stop before each row.
        constexpr double similarityshare = 0.02;
        {
          // The progress hook lasts for this block only; it maps the index routine's own count
          // onto the first 0.02 of the bar.
          const Tdistanceprogress scope(
              [&control](double done, double total) { control.step(similarityshare * done / total, 1); });
          similarity(run->data->arr, run->out.cmat, M, N, run->err, distanceoptions{});
        }
        // The results derived from the matrix stay empty here, which is why the completion
        // callback tests run->err besides completed.
        if (run->err) return;
        control.step(similarityshare, 1);
        // The remaining stages fill the bar from 0.02 to 1: half of their steps done reads 0.02 +
        // 0.98 * 0.5 = 0.51.
        correlograms(M, run->out, [&control](double done, double total) {
          control.step(similarityshare + (1 - similarityshare) * done / total, 1);
        });
      },
      [this, run, fresh](bool completed) {
        if (!completed || run->err) {
          // A first run that fails leaves nothing to show; a later one the last displays.
          if (fresh && mainForm()) mainForm()->freearray(run->data);
          if (!computed) {
            if (arr && mainForm()) mainForm()->freearray(arr);
            hide();
          }
          return;
        }
        // Only a new selection changes arr, M and N; a rerun with another index has the same rows
        // and columns. The old copy is freed before its pointer is overwritten.
        if (fresh) {
          if (arr && mainForm()) mainForm()->freearray(arr);
          arr = std::move(run->data);
          M = arr->numrows;
          N = arr->numcolumns;
        }
        cmat = std::move(run->out.cmat);
        r = std::move(run->out.r);
        specy = std::move(run->out.specy);
        w2 = std::move(run->out.w2);
        minsim = run->out.minsim;
        maxsim = run->out.maxsim;
        computed = true;
        // Drawing comes after all members are set, since redrawarch() combines w2 with M, minsim
        // and maxsim. A fresh run shows the window only when the displays are filled.
        runguarded(
            [this] {
              redrawcorr();
              filltable();
              redrawspec();
              specfilltable();
              redrawarch();
            },
            {}, fpcheck::off);
        if (fresh) {
          show();
          bringtofront(this);
        }
      });
}

// Chains the stages in the order they depend on each other: the spectrum needs the finished
// correlogram. For M = 5, K is 3 and the total is 3 lags + 2 frequencies + 15 pairs = 20 steps.
void TmantelcorrForm::correlograms(std::int32_t M, Tmantelcorrelogram& out, const Tstepfunction& step) {
  // The steps count the correlogram's lags, the spectrum's frequencies and the scalogram's pairs.
  const std::int32_t K = M / 2 + 1;
  const double total = double(K) + (K - 1) + double(M) * (M + 1) / 2;
  // Wraps step for one stage: the stage's own total is dropped and its count is shifted by the
  // steps of the stages before it. With M = 5 the shifts are 0, 3 and 5.
  auto after = [&step, total](double before) -> Tstepfunction {
    return [&step, total, before](double done, double) {
      if (step) step(before + done, total);
    };
  };
  out.r = correlogram(out.cmat, M, after(0));
  out.specy = spectrum(out.r, after(K));
  out.minsim = out.maxsim = out.cmat[1][1];
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= M; ++j) {
      out.minsim = std::min(out.minsim, out.cmat[i][j]);
      out.maxsim = std::max(out.maxsim, out.cmat[i][j]);
    }
  out.w2 = scalogram(out.cmat, M, after(2.0 * K - 1));
}

// Averages the k-th subdiagonal of the matrix for each lag. For M = 5 and k = 2 that is
// (cmat[3][1] + cmat[4][2] + cmat[5][3]) / 3. Lags stop at M div 2, so every mean rests on at
// least half of the rows and the divisor is never zero. Lag 0 is the mean of the diagonal.
TarrayD TmantelcorrForm::correlogram(const TarrayDD& cmat, std::int32_t M, const Tstepfunction& step) {
  const std::int32_t K = M / 2 + 1;
  TarrayD r(K + 1);
  for (std::int32_t k = 0; k < K; ++k) {
    if (step) step(k, K);
    double sum = 0;
    for (std::int32_t j = 1; j <= M - k; ++j)
      sum += cmat[j + k][j];
    r[k + 1] = sum / (M - k);
  }
  return r;
}

// Takes K from the length of r, whose cell 0 is unused. Frequency j counts half cycles over the K
// lags: for K = 3 and j = 1 the cosines are 1, 0.5 and -0.5.
TarrayD TmantelcorrForm::spectrum(const TarrayD& r, const Tstepfunction& step) {
  const auto K = static_cast<std::int32_t>(r.length() - 1);
  // Without the centring, the general level of similarity would fill frequency 0 and leak into the
  // odd frequencies, whose cosines sum to 1 and not to 0. With it, frequency 0 is zero but for
  // rounding.
  double mean = 0;
  for (std::int32_t l = 1; l <= K; ++l)
    mean += r[l];
  mean /= K;
  TarrayD specy(K);
  for (std::int32_t j = 0; j <= K - 2; ++j) {
    if (step) step(j, K - 1);
    double sum = 0;
    for (std::int32_t l = 1; l <= K; ++l)
      sum += (r[l] - mean) * std::cos(pi * j * (l - 1) / K);
    specy[j + 1] = std::fabs(sum) / K;
  }
  return specy;
}

TarrayDD TmantelcorrForm::scalogram(const TarrayDD& cmat, std::int32_t M, const Tstepfunction& step) {
  // Starting from missing values leaves the corners blank where no pair lies; the whole row d = M
  // stays so, because no two of M rows are M apart.
  TarrayDD w2(M + 1, M + 1, missingvalue);
  // Both buffers are reused for every distance. pairs keeps old entries outside the current
  // lo..hi, so nothing may read it beyond those bounds.
  std::vector<double> weight, pairs(static_cast<std::size_t>(M) + 1);
  for (std::int32_t d = 1; d <= M; ++d) {
    // The work of distance d grows with d: the steps count the pairs done.
    if (step) step(double(d - 1) * d / 2, double(M) * (M + 1) / 2);
    // The pair of rows a and a + d at its position a + d div 2: each distance's pairs lie at
    // distinct positions, lo..hi below.
    for (std::int32_t a = 1; a + d <= M; ++a)
      pairs[static_cast<std::size_t>(a + d / 2)] = cmat[a + d][a];
    // The window reaches s = trunc(d / 4) positions to each side. For d = 8, h and s are 2 and the
    // weights 0.368, 0.779, 1, 0.779, 0.368. Below d = 4, s is 0 and the similarities pass
    // unsmoothed.
    const double h = d / 4.0;
    const auto s = static_cast<std::int32_t>(std::trunc(h));
    weight.assign(static_cast<std::size_t>(2 * s + 1), 0.0);
    for (std::int32_t o = -s; o <= s; ++o)
      weight[static_cast<std::size_t>(o + s)] = std::exp(-(o / h) * (o / h));
    const double* row = pairs.data();
    // The pairs d apart sit at the consecutive positions lo..hi; only a similarity that is itself
    // the missing value leaves a hole among them.
    const std::int32_t lo = 1 + d / 2, hi = M - d + d / 2;
    // Holes are looked for once per distance, so that the usual case can use the loop without a
    // test in it.
    bool holes = false;
    for (std::int32_t m = lo; m <= hi; ++m)
      holes = holes || ismissing(row[m]);
    for (std::int32_t m = lo; m <= hi; ++m) {
      // A hole stays missing in the result; it is not filled from its neighbours.
      if (ismissing(row[m])) continue;
      // The window is cut at the ends of the row, and dividing by the weights actually used keeps
      // the result a true mean there. For M = 5 and d = 2 the pairs lie at 2..4, so position 2
      // sees nothing to its left.
      const std::int32_t first = std::max(lo, m - s), last = std::min(hi, m + s);
      const double* w = weight.data();
      // Turns a position u into its weight's index: u = m gives s, the middle of the window.
      const std::int32_t shift = s - m;
      double num = 0, den = 0;
      if (holes) {
        for (std::int32_t u = first; u <= last; ++u)
          if (!ismissing(row[u])) {
            num += w[u + shift] * row[u];
            den += w[u + shift];
          }
      } else {
        // Four running sums break the chain of dependent additions that bounds this loop.
        double n[4] = {0, 0, 0, 0}, e[4] = {0, 0, 0, 0};
        std::int32_t u = first;
        for (; u + 3 <= last; u += 4)
          for (int k = 0; k < 4; ++k) {
            n[k] += w[u + k + shift] * row[u + k];
            e[k] += w[u + k + shift];
          }
        // The one to three positions left over by the blocks of four go into the first sum.
        for (; u <= last; ++u) {
          n[0] += w[u + shift] * row[u];
          e[0] += w[u + shift];
        }
        num = (n[0] + n[1]) + (n[2] + n[3]);
        den = (e[0] + e[1]) + (e[2] + e[3]);
      }
      // den cannot be zero: position m itself takes part with weight 1.
      w2[d][m] = num / den;
    }
  }
  return w2;
}

void TmantelcorrForm::redrawcorr() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  addstyledseries(grc, r, 0, plotCombo->currentIndex(), lineblue, 1, 1);
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TmantelcorrForm::redrawspec() {
  grcontextP grc = PaintBox2->graph();
  cleargraph(grc);
  addlineseries(grc, specy, 0, lineblue, Tstrokedash::solid, false);
  autoscale(grc, false, true);
  PaintBox2->replot();
}

// Lays the map over y from -M to 0; the axis set up with negativey in the constructor reads this
// as distances. M and w2 were replaced together, so the extent fits the matrix.
void TmantelcorrForm::redrawarch() {
  grcontextP grc = PaintBox3->graph();
  cleargraph(grc);
  addmatrix(grc, w2, 0, -M, M, 0, 0, rasternoclip, false);
  grc->colorscale = true;
  // The colours span the unsmoothed similarities, diagonal included, so the averaged map may not
  // reach either end of the scale.
  grc->colorscalemin = minsim;
  grc->colorscalemax = maxsim;
  grc->xscalestart = 0;
  grc->xscaleend = M;
  grc->yscalestart = -M;
  grc->yscaleend = 0;
  PaintBox3->replot();
}

// Grid row k + 1 holds lag k, under the header in row 0.
void TmantelcorrForm::filltable() {
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate update(grid);
  const auto K = static_cast<int>(r.length() - 1);
  grid.clearcells();
  grid.setsize(2, K + 1);
  grid.setcell(0, 0, QStringLiteral("Lag"));
  grid.setcell(1, 0, QStringLiteral("Similarity"));
  for (int k = 0; k < K; ++k) {
    grid.setcell(0, k + 1, QString::number(k));
    grid.setcell(1, k + 1, formatnumber(r[k + 1], 5));
  }
}

// specy has K cells with cell 0 unused, so K rows are the header and K - 1 frequencies: M = 10
// gives K = 6 and frequencies 0 to 4.
void TmantelcorrForm::specfilltable() {
  Tresultgrid& grid = *specGrid;
  Tresultupdate update(grid);
  const auto K = static_cast<int>(specy.length());
  grid.clearcells();
  grid.setsize(2, K);
  grid.setcell(0, 0, QStringLiteral("Frequency"));
  grid.setcell(1, 0, QStringLiteral("Power"));
  for (int j = 0; j <= K - 2; ++j) {
    grid.setcell(0, j + 1, QString::number(j));
    grid.setcell(1, j + 1, formatnumber(specy[j + 1], 5));
  }
}

}  // namespace lumo
