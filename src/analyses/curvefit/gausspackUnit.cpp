/*
 * Fits a bell-shaped curve of abundance against a gradient for each taxon of the selected table
 * and shows the curves and their parameters in a plot tab and a grid tab. execute copies the
 * selection and passes it to compute, which runs fitall as a task on a separate result object. The
 * hand-over at the end moves arr, M, N and the fitted arrays into the window together, then calls
 * columnsplot and filltable. Later option changes redraw from those stored arrays without a new
 * fit. The numeric arrays count from 1, and taxon j sits in table column j + 1.
 */
#include "analyses/curvefit/gausspackUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/common/plotframe.h"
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
#include "numlib/curvefit.h"
#include "numlib/gaussresponse.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr int curvepoints = 200;

// A table number; "NA" for a value the taxon does not have.
QString cellnumber5(double v) { return std::isnan(v) ? QStringLiteral("NA") : formatnumber(v, 5); }

}  // namespace

TspeciespackForm::TspeciespackForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("speciespackForm"),
                                     QStringLiteral("Species packing (Gaussian)"), 560, 436,
                                     QStringLiteral("Plot"), QStringLiteral("gausspack.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  QWidget* panel = f.optionPanel;

  f.options->addWidget(withname(new QLabel(QStringLiteral("Show taxa"), panel), "Label1"));
  taxaCombo = withname(new QComboBox(panel), "taxaCombo");
  taxaCombo->addItem(QStringLiteral("All"));
  f.options->addWidget(taxaCombo);
  flipCheck = addoptioncheck(panel, f.options, "flipCheck", "Flip axes", false);
  graphsetButton = f.graphsetButton;
  f.options->addWidget(graphsetButton);
  finishoptions(f);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setsize(2, 5);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  TabControl1->setCurrentIndex(0);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(381, 346, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);

  // Connected last, so filling taxaCombo and setting flipCheck above cannot start a plot.
  connect(taxaCombo, &QComboBox::currentIndexChanged, this, &TspeciespackForm::taxaComboChange);
  connect(flipCheck, &QCheckBox::toggled, this, &TspeciespackForm::flipCheckChange);
}

TspeciespackForm::~TspeciespackForm() {
  // The task goes first, while the members its hand-over would write to still exist. The plot
  // callback captures this, so it must not outlive the form either.
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
}

void TspeciespackForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  if (copy->numcolumns - 1 < 1) {
    platform::showerror(QStringLiteral("At least two columns required"));
    hide();
    return;
  }
  // The fit runs in the background, so the window can open before it is done; until the first
  // hand-over columnsplot finds computed false and draws nothing.
  compute(std::move(copy));
  show();
  bringtofront(this);
}

namespace {

// The fitted curves of every taxon of a table, [1..N], and the span of its gradient.
struct Tpackfit {
  TarrayD tvec, avec, bvec, cvec, r2vec;
  // The span starts inverted, so the first gradient value replaces both ends: 3, NA, 7 give minx 3
  // and maxx 7. Without any gradient value it stays inverted, but then no taxon has a complete
  // pair either.
  double minx = 2147483647.0, maxx = -2147483647.0;
};

void fitall(const Tmyarray& a, Tpackfit& f, Ttaskcontrol& control) {
  const int M = a.numrows, N = a.numcolumns - 1;
  f.avec = TarrayD(N + 1);
  f.bvec = TarrayD(N + 1);
  f.cvec = TarrayD(N + 1);
  f.r2vec = TarrayD(N + 1);
  f.tvec = TarrayD(M + 1);
  for (int i = 1; i <= M; ++i) {
    f.tvec[i] = a.arr[i][1];
    if (ismissing(f.tvec[i])) continue;
    f.minx = std::min(f.minx, f.tvec[i]);
    f.maxx = std::max(f.maxx, f.tvec[i]);
  }
  // Both buffers are reused from taxon to taxon: only entries 1 to n belong to the current one,
  // and those after n may hold values of an earlier taxon. The fit must therefore be given n.
  TarrayD x(M + 1), y(M + 1);
  for (int j = 1; j <= N; ++j) {
    // Counts the taxa already finished: with N = 4, taxon 3 starts at 2 of 4. The callback inside
    // the fit repeats the same pair, so progress stands still within a taxon.
    control.step(j - 1, N);
    int n = 0;
    for (int i = 1; i <= M; ++i)
      if (!ismissing(f.tvec[i]) && !ismissing(a.arr[i][j + 1])) {
        ++n;
        x[n] = f.tvec[i];
        y[n] = a.arr[i][j + 1];
      }
    // A fit over many rows takes its time: every evaluation is a point to stop at.
    const Tgaussianresponse r = gaussianresponse(x, y, n, f.minx, f.maxx, [&] { control.step(j - 1, N); });
    f.avec[j] = r.a;
    f.bvec[j] = r.u;
    f.cvec[j] = r.t;
    f.r2vec[j] = r.r2;
  }
}

}  // namespace

void TspeciespackForm::compute(std::shared_ptr<const Tmyarray> next) {
  // The fits are the task's; the window shows the last table's curves until the hand-over.
  auto fit = std::make_shared<Tpackfit>();
  // The task reads next and writes fit, both kept alive by the captured shared pointers, and
  // touches no member of the window. A run that does not complete therefore leaves the shown table
  // and curves as they were.
  task_->start(
      {}, [next, fit](Ttaskcontrol& control) { fitall(*next, *fit, control); },
      [this, next, fit](bool completed) {
        if (!completed) return;
        arr = next;
        M = arr->numrows;
        N = arr->numcolumns - 1;
        {
          // Refilling the combo changes its current index. Unblocked, the signal would reach plot
          // with the new arr and N while avec, bvec and cvec still belong to the old table.
          const QSignalBlocker quiet(taxaCombo);
          taxaCombo->clear();
          taxaCombo->addItem(QStringLiteral("All"));
          // Column names count from 0 with the gradient first, so combo item j is taxon j and item
          // 0 is All. plot relies on this when it compares j with the current index: with taxa A,
          // B and C, B is item 2.
          for (int j = 2; j <= N + 1; ++j)
            taxaCombo->addItem(arr->colnames.value(j - 1));
          taxaCombo->setCurrentIndex(0);
        }
        tvec = std::move(fit->tvec);
        avec = std::move(fit->avec);
        bvec = std::move(fit->bvec);
        cvec = std::move(fit->cvec);
        r2vec = std::move(fit->r2vec);
        minx = fit->minx;
        maxx = fit->maxx;
        computed = true;
        columnsplot();
        filltable();
      });
}

void TspeciespackForm::flipCheckChange() { columnsplot(); }
void TspeciespackForm::taxaComboChange() { columnsplot(); }

void TspeciespackForm::columnsplot() {
  if (!computed) return;
  // A narrow tolerance makes the curve underflow to 0 away from its optimum.
  runguarded([this] { plot(); }, {}, fpcheck::off);
}

void TspeciespackForm::plot() {
  grcontextP grc = PaintBox1->graph();
  if (!titled_) {
    grc->axes = true;
    grc->xlabeltext = arr->colnames.value(0);
    grc->ylabeltext = QStringLiteral("Abundance");
    grc->plotcallback = [this] { columnsplot(); };
    titled_ = true;
  }
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  TarrayCol palette;
  makepalette(palette, N, grc->discretecolorscheme);
  setscale(grc);

  const TarrayD x = curvegrid(minx, maxx, curvepoints);
  TarrayD y(curvepoints + 1);
  const int chosen = taxaCombo->currentIndex();
  const bool all = chosen <= 0;
  QStringList names;
  if (all) {
    grc->legend = true;
    grc->title.clear();
  } else {
    grc->title = taxaCombo->currentText();
    grc->legend = false;
  }
  for (int j = 1; j <= N; ++j) {
    if (!all && j != chosen) continue;
    // The name is added before the test for a missing curve, so names and palette stay in step: if
    // taxon 2 of 3 has no fit, taxon 3 still has the third name and palette entry 2.
    if (all) names << arr->colnames.value(j);
    // A taxon without a single complete pair has no curve.
    if (std::isnan(avec[j])) continue;
    for (int l = 1; l <= curvepoints; ++l) {
      // The distance from the optimum in units of the tolerance. With maximum 50, optimum 10 and
      // tolerance 2, x = 12 gives d = 1 and y = 50 * exp(-0.5), about 30.3.
      const double d = (x[l] - bvec[j]) / cvec[j];
      y[l] = avec[j] * std::exp(-d * d / 2);
    }
    addpolyline(grc, x, y, 1, all ? palette.at(j - 1) : red, Tstrokedash::solid, flip, -1);
    if (!all) {
      // All M rows are passed on, missing values included, so that values, tvec and the row
      // symbols, names and colors keep the same row index.
      TarrayD values(M + 1);
      for (int i = 1; i <= M; ++i)
        values[i] = arr->arr[i][j + 1];
      addpoints(grc, tvec, values, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, flip);
    }
  }
  if (all) setserieslegend(grc, names, palette);
  autoscale(grc, flip, !flip);
  PaintBox1->replot();
}

void TspeciespackForm::filltable() {
  Tresultgrid& grid = *TMSFMXGrid1;
  const Tresultupdate update(grid);
  grid.setsize(N + 1, 5);
  grid.clearcells();
  grid.setcell(0, 1, QStringLiteral("Optimum"));
  grid.setcell(0, 2, QStringLiteral("Tolerance"));
  grid.setcell(0, 3, QStringLiteral("Maximum"));
  grid.setcell(0, 4, QStringLiteral("R^2"));
  for (int j = 1; j <= N; ++j) {
    // Taxon j takes the first index j and its parameters the second indexes 1 to 4, matching the
    // labels set at first index 0.
    grid.setcell(j, 0, arr->colnames.value(j));
    grid.setcell(j, 1, cellnumber5(bvec[j]));
    grid.setcell(j, 2, cellnumber5(cvec[j]));
    grid.setcell(j, 3, cellnumber5(avec[j]));
    grid.setcell(j, 4, cellnumber5(r2vec[j]));
  }
}

}  // namespace lumo
