/*
 * Prepares the samples of a calibration selection, drives the weighted fits and shows their
 * results. A selection is copied, checked and counted first, since the later steps rely on modern
 * rows standing on top and on the counts in Tcalibsizes. leaveoneout then calls the method's own
 * fit, which can take its matrices from calibtraining, and gathers estimates and errors in a
 * Tweightedrun; showweighted and plotweighted bring these to the window. Samples and taxa are
 * numbered from 1 with slot 0 of the arrays unused, while name lists start at 0, which explains
 * the shifted indices throughout.
 */
#include "analyses/calibration/calibshared.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::showerror;

namespace {

// Column 1 holds the environmental value, so the sum starts at column 2. Missing values are not
// skipped; the caller must have refused them before.
double taxontotal(const Tmyarray& a, int row, int ntax) {
  double s = 0;
  for (int k = 2; k <= ntax + 1; ++k)
    s += a.arr[row][k];
  return s;
}

}  // namespace

// The counts come from column 1 alone: a value marks a modern row, a missing value a downcore row.
// sizes is filled in even when a later check fails, so it may be used only after true. The
// analogue variant also rewrites a in place.
bool checkcalibinput(Tmyarray& a, calibvariant variant, Tcalibsizes& sizes) {
  const int rows = a.numrows;
  sizes.ntax = a.numcolumns - 1;
  sizes.nmod = 0;
  // The row limit is tested first, so that the row after the last is never read.
  while (sizes.nmod < rows && !ismissing(a.arr[sizes.nmod + 1][1]))
    ++sizes.nmod;
  sizes.npal = 0;
  if (sizes.nmod == 0) {
    showerror(QStringLiteral("No modern samples specified"));
    return false;
  }
  if (sizes.nmod == rows) {
    if (variant == calibvariant::analogue) {
      showerror(QStringLiteral("No downcore samples specified"));
      return false;
    }
    // The weighted windows warn of it once their fits have been shown (Tcalibcopy::nodowncore).
  } else {
    // Column 1 holding 12, 15, ?, ? gives nmod 2 and npal 2, which covers all rows. With 12, ?, 15
    // the counts stop at 1 and 1, short of 3 rows, and the selection is refused.
    while (sizes.nmod + sizes.npal < rows && ismissing(a.arr[sizes.nmod + sizes.npal + 1][1]))
      ++sizes.npal;
    if (sizes.nmod + sizes.npal < rows) {
      showerror(QStringLiteral("Modern and downcore samples must be in contiguous rows"));
      return false;
    }
  }
  const int ntax = sizes.ntax;
  if (variant == calibvariant::analogue) {
    // The threshold of the analogues is taken from the pairs of modern samples.
    if (sizes.nmod < 2) {
      showerror(QStringLiteral("At least two modern samples required"));
      return false;
    }
    // A missing abundance stays missing and the proportions are of the taxa present, so that the
    // measures can leave that taxon out.
    for (int i = 1; i <= rows; ++i) {
      double s = 0;
      for (int k = 2; k <= ntax + 1; ++k)
        if (!ismissing(a.arr[i][k])) {
          // A negative share has no meaning in the dissimilarities (square roots, logarithms).
          if (a.arr[i][k] < 0) {
            showerror(QStringLiteral("Row ") + a.rownames.value(i - 1) + QStringLiteral(", column ") +
                      a.colnames.value(k - 1) + QStringLiteral(": negative abundance (") +
                      formatnumber(a.arr[i][k], 15) + QStringLiteral("); abundances must be 0 or more"));
            return false;
          }
          s += a.arr[i][k];
        }
      // As negative values are refused above, a zero sum means that no taxon present has a value
      // above 0, and the division below would have no result.
      if (s == 0) {
        showerror(QStringLiteral("Row ") + a.rownames.value(i - 1) +
                  QStringLiteral(" has sum zero - please remove"));
        return false;
      }
      // Abundances 2, ?, 6 become 0.25, ?, 0.75. When a later row fails, the rows before it have
      // already been rescaled, so a refused copy must not be used further.
      for (int k = 2; k <= ntax + 1; ++k)
        if (!ismissing(a.arr[i][k])) a.arr[i][k] /= s;
    }
    return true;
  }
  // A missing abundance would enter the sums as 2147483647, so it is refused rather than used.
  for (int i = 1; i <= rows; ++i)
    for (int k = 2; k <= ntax + 1; ++k)
      if (ismissing(a.arr[i][k])) {
        showerror(QStringLiteral("Missing values not supported"));
        return false;
      }
  // Only modern rows are tested, here and for the columns below, because only they enter the
  // training totals.
  for (int i = 1; i <= sizes.nmod; ++i)
    if (taxontotal(a, i, ntax) == 0) {
      showerror(QStringLiteral("Row ") + a.rownames.value(i - 1) + QStringLiteral(" has zero total"));
      return false;
    }
  for (int k = 1; k <= ntax; ++k) {
    double s = 0;
    for (int i = 1; i <= sizes.nmod; ++i)
      s += a.arr[i][k + 1];
    if (s == 0) {
      // k counts taxa here, not columns: taxon k is in column k + 1, whose name has index k. In
      // the analogue branch k is the column itself, hence k - 1 there.
      showerror(QStringLiteral("Column ") + a.colnames.value(k) + QStringLiteral(" has zero total"));
      return false;
    }
  }
  return true;
}

bool takecalibinput(QWidget* window, TmyarrayP& arr, calibvariant variant, Tcalibsizes& sizes) {
  if (!mainForm()->replacearray(arr, false)) return false;
  if (!checkcalibinput(*arr, variant, sizes)) {
    // The copy is released before the window closes, and the caller must not go on with the window
    // after false.
    mainForm()->freearray(arr);
    window->close();
    return false;
  }
  return true;
}

bool takecalibcopy(QWidget* window, Tcalibcopy& copy, calibvariant variant) {
  TmyarrayP taken;
  Tcalibsizes sizes;
  if (!takecalibinput(window, taken, variant, sizes)) return false;
  // copy is changed only after both the copying and the check have succeeded. A run still holding
  // the former array keeps it alive through its own shared pointer.
  copy.arr = std::move(taken);
  copy.sizes = sizes;
  copy.nodowncore = variant == calibvariant::weighted && sizes.npal == 0;
  return true;
}

bool takeweightedinput(QWidget* window, Tcalibcopy& copy) {
  return takecalibcopy(window, copy, calibvariant::weighted);
}

// crossval must be 0 or a modern row 1..nmod; a larger number would size the arrays for nmod - 1
// samples while all nmod are stored. With nmod 4 and crossval 2, rows 1, 3 and 4 become training
// samples 1, 2 and 3, and row 2 goes to y0.
void calibtraining(const TarrayDD& a, int nmod, int ntax, int crossval, Tcalibtraining& t) {
  t.n = crossval > 0 ? nmod - 1 : nmod;
  t.Y = TarrayDD(t.n + 1, ntax + 1);
  t.e = TarrayD(t.n + 1);
  t.R = TarrayD(t.n + 1);
  // The totals are added up in place below, so this relies on a new array starting at zeros. A
  // taxon found only in the sample set aside keeps a total of 0, even though the whole selection
  // passed the column check.
  t.C = TarrayD(ntax + 1);
  t.y0 = TarrayD(ntax + 1);
  int j = 0;
  for (int i = 1; i <= nmod; ++i) {
    const double* row = a[i];
    if (i == crossval) {
      for (int k = 1; k <= ntax; ++k)
        t.y0[k] = row[k + 1];
      continue;
    }
    ++j;
    t.e[j] = row[1];
    double* y = t.Y[j];
    double total = 0;
    for (int k = 1; k <= ntax; ++k) {
      y[k] = row[k + 1];
      total += y[k];
      t.C[k] += y[k];
    }
    t.R[j] = total;
  }
}

// For x = 10, 12, ? and y = 11, 9, 5 the third pair is left out: the squares 1 and 9 give the root
// of 10 / 2, about 2.24.
double rms(const TarrayD& x, const TarrayD& y, int n) {
  double s = 0;
  int count = 0;
  for (int i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) {
      s += (x[i] - y[i]) * (x[i] - y[i]);
      ++count;
    }
  return count > 0 ? std::sqrt(s / count) : 0;
}

// The label belongs to the row and is only lent to the caller through the reference. The row
// itself has no parent until it is put into a layout.
QWidget* resultrow(const QString& caption, const QString& name, QLabel*& label) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(caption, row));
  label = new QLabel(row);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label, 1);
  return row;
}

QWidget* optioncolumn(std::initializer_list<QWidget*> controls) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : controls)
    layout->addWidget(w);
  return column;
}

Tcalibplot addcalibplottab(QTabWidget* tabs, QWidget* owner, QWidget* options, QPushButton*& settings,
                           const std::function<void()>& replot) {
  Tcalibplot p;
  auto check = [](const char* name, const char* caption) {
    auto* c = new QCheckBox(QLatin1String(caption));
    c->setObjectName(QLatin1String(name));
    return c;
  };
  p.labelsCheck = check("labelsCheck", "Row labels");
  p.ellipseCheck = check("ellipseCheck", "95% ellipses");
  p.convexCheck = check("convexCheck", "Convex hulls");
  p.box = addgraphtab(tabs, owner, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                      {p.labelsCheck, p.ellipseCheck, p.convexCheck, options}, settings);
  settings->setObjectName(QStringLiteral("graphsetButton1"));
  // The size the plot's bitmap starts at.
  p.box->setMinimumSize(469, 416);
  // replot is captured by value because the reference passed in may be gone by the time a box is
  // clicked. With owner as context, the connections end when it is destroyed.
  for (QCheckBox* c : {p.labelsCheck, p.ellipseCheck, p.convexCheck})
    QObject::connect(c, &QCheckBox::toggled, owner, [replot] { replot(); });
  return p;
}

Tweightedwindow buildweightedwindow(QWidget* window, const QString& name, const QString& title,
                                    const QString& helppage, QWidget* option,
                                    const std::function<void()>& replot) {
  setupcommandwindow(window, name, title, 700, 540);
  Tweightedwindow w;
  w.Layout1 = new QWidget(window);
  w.Layout1->setObjectName(QStringLiteral("Layout1"));
  w.TabControl1 = addtabcontrol(w.Layout1);
  QWidget* options =
      optioncolumn({option, resultrow(QStringLiteral("RMSE:"), QStringLiteral("rmseLabel"), w.rmseLabel),
                    resultrow(QStringLiteral("RMSEP:"), QStringLiteral("rmsepLabel"), w.rmsepLabel),
                    resultrow(QStringLiteral("R2:"), QStringLiteral("r2Label"), w.r2Label)});
  w.plot = addcalibplottab(w.TabControl1, window, options, w.graphsetButton1, replot);
  // This must follow addcalibplottab, which returns a new Tcalibplot without the label;
  // plotobservedestimated writes R2 through it.
  w.plot.r2Label = w.r2Label;
  w.TMSFMXGridOptima =
      addgridtab(w.TabControl1, QStringLiteral("TMSFMXGridOptima"), QStringLiteral("Optima"));
  w.TMSFMXGrid1 = addgridtab(w.TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Reconstructions"));
  w.TMSFMXGrid2 =
      addgridtab(w.TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Cross validation"));
  w.bottomPanel = new Tbottompanel(window, w.Layout1, helppage);
  w.ProgressBar1 = w.bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(window, w.Layout1, w.bottomPanel);
  return w;
}

void plotobservedestimated(Tcalibplot& plot, const Tmyarray& arr, const TarrayD& observed,
                           const TarrayD& estimated, int n) {
  grcontextP grc = plot.box->graph();
  if (!plot.started) {
    grc->axes = true;
    grc->xlabels = false;
    grc->xlabeltext = arr.colnames.value(0);
    grc->ylabeltext = QStringLiteral("Reconstructed");
    plot.started = true;
  }
  cleargraph(grc);
  setscale(grc);
  // A sample without an estimate (the analog technique finds no analogue for it) takes no part in
  // r; the point routines skip it by themselves.
  TarrayD ox, ey;
  int m = 0;
  for (int i = 1; i <= n; ++i)
    if (!ismissing(estimated.at(i))) ++m;
  // The arrays are sized to exactly m values, since stdev is given no count and would take in any
  // slots left over.
  ox.setlength(m + 1);
  ey.setlength(m + 1);
  for (int i = 1, k = 0; i <= n; ++i)
    if (!ismissing(estimated.at(i))) {
      ++k;
      ox[k] = observed.at(i);
      ey[k] = estimated.at(i);
    }
  const double sx = stdev(ox);
  if (sx == 0) {
    showerror(QStringLiteral("Zero variance on X"));
    return;
  }
  const double sy = stdev(ey);
  if (sy == 0) {
    showerror(QStringLiteral("Zero variance on Y"));
    return;
  }
  // A covariance of 6 with deviations 2 and 4 gives r = 0.75, shown as 0.5625.
  const double r = covariance(ox, ey, m) / (sx * sy);
  plot.r2Label->setText(formatnumber(r * r, 4));
  // The limits start at opposite extremes, so that the first observed value replaces both. The
  // line of equality therefore spans the observed range only, however far the estimates reach.
  double lo = missingvalue, hi = -missingvalue;
  for (std::ptrdiff_t i = 1; i < observed.length(); ++i) {
    lo = std::min(lo, observed[i]);
    hi = std::max(hi, observed[i]);
  }
  addline(grc, lo, lo, hi, hi, 1, red, Tstrokedash::solid, -1);
  // The full arrays are drawn, not ox and ey, because symbols, names and colours go by row number
  // and would shift after a sample that was left out.
  addpoints(grc, observed, estimated, 1, arr.rowsymbols, arr.rownames, arr.rowcolors, false);
  addlabels(grc, observed, estimated, blue, arr.rownames, plot.labelsCheck->isChecked(), false);
  if (plot.ellipseCheck->isChecked())
    addgroupellipses(grc, observed, estimated, arr.group1nums, arr.rowcolors, false);
  if (plot.convexCheck->isChecked())
    addgrouphulls(grc, observed, estimated, arr.group1nums, arr.numgroups1, arr.rowcolors, false);
  // Scaling comes after everything has been added, so that the axes can take in the ellipses and
  // hulls as well as the points.
  autoscale(grc, false, false);
  plot.box->replot();
}

void fillrecon(Tresultgrid& grid, const Tmyarray& arr, int nmod, int npal, const TarrayD& estimates) {
  grid.beginupdate();
  grid.clearcells();
  grid.setsize(2, npal + 1);
  grid.setfixedrows(1);
  grid.Cells(0, 0) = QStringLiteral("Sample");
  grid.Cells(1, 0) = arr.colnames.value(0);
  for (int j = 1; j <= npal; ++j) {
    // estimates counts the downcore samples from 1. With nmod 10, the first has name index 10,
    // which is row 11 of the selection. With npal 0 only the headings remain.
    grid.Cells(0, j) = arr.rownames.value(nmod + j - 1);
    const double v = estimates.at(j);
    grid.Cells(1, j) = ismissing(v) ? QStringLiteral("?") : formatnumber(v, 4);
  }
  grid.endupdate();
}

void fillcrossval(Tresultgrid& grid, const Tmyarray& arr, int nmod, const TarrayD& observed,
                  const TarrayD& crossval) {
  grid.beginupdate();
  grid.clearcells();
  grid.setsize(4, nmod + 1);
  grid.setfixedrows(1);
  grid.Cells(1, 0) = arr.colnames.value(0);
  grid.Cells(2, 0) = QStringLiteral("Reconstructed");
  grid.Cells(3, 0) = QStringLiteral("Residual");
  for (int i = 1; i <= nmod; ++i) {
    grid.Cells(0, i) = arr.rownames.value(i - 1);
    grid.Cells(1, i) = formatnumber(observed.at(i), 5);
    grid.Cells(2, i) = formatnumber(crossval.at(i), 5);
    // The residual is estimate minus observed, so a positive one means too high an estimate: 13.5
    // for an observed 12 gives 1.5.
    grid.Cells(3, i) = formatnumber(crossval.at(i) - observed.at(i), 5);
  }
  grid.endupdate();
}

void leaveoneout(Tweightedrun& run, const TarrayD& x, const TarrayD& xhat, int partsperfit,
                 const Tweightedfit& fit, Ttaskcontrol& control) {
  const int nmod = run.data.sizes.nmod;
  // With 20 modern samples and 5 parts a fit, the bar runs to 21 * 5 = 105.
  const double total = (nmod + 1.0) * partsperfit;
  // The parts done of all fits, which the threads of the leave-one-out fits add to.
  std::atomic<std::int64_t> done{0};
  // Each fit keeps its own told, the parts it has already added to done, so only the increase is
  // added: reports of 0, 1 and 2 add 0, 1 and 1. This keeps the shared count right while several
  // fits report at once.
  auto fitof = [&](int crossval) {
    int told = 0;
    const Tfitparts parts = [&](int partsdone) {
      control.step(static_cast<double>(done += partsdone - told), total);
      told = partsdone;
    };
    // One step is made before the fit begins, so that control is reached even if the fit reports
    // nothing itself.
    parts(0);
    const double estimate = fit(crossval, parts);
    // Parts are reported before they are done, so a fit of 5 reports 4 at most and the last one is
    // added here. A fit that ends early is also made up to its full share.
    done += partsperfit - told;
    return estimate;
  };
  // The array gets its full length before the threads start; each then writes only its own slot.
  run.crossval.setlength(nmod + 1);
  // The fit on all samples runs alone and first, because it fills xhat, which rms reads on the
  // next line.
  fitof(0);
  run.rmse = rms(x, xhat, nmod);
  parallelfor(nmod, [&](std::int64_t i) { run.crossval.at(i + 1) = fitof(static_cast<int>(i) + 1); });
  run.rmsep = rms(x, run.crossval, nmod);
}

bool showweighted(const Tweightedwindow& view, const Tweightedrun& run, const TarrayD& x, const TarrayD& xpal,
                  const std::function<void()>& filloptima) {
  const Tmyarray& arr = *run.data.arr;
  const Tcalibsizes& sizes = run.data.sizes;
  // All steps share one guard, so a fault in one skips the rest, and the false result keeps
  // startweighted from adding its warning.
  return runguarded(
      [&] {
        fillrecon(*view.TMSFMXGrid1, arr, sizes.nmod, sizes.npal, xpal);
        filloptima();
        view.rmseLabel->setText(formatnumber(run.rmse, 5));
        view.rmsepLabel->setText(formatnumber(run.rmsep, 5));
        fillcrossval(*view.TMSFMXGrid2, arr, sizes.nmod, x, run.crossval);
      },
      {}, fpcheck::off);
}

void plotweighted(Tweightedwindow& view, const Tcalibcopy& shown, const TarrayD& x, const TarrayD& xhat) {
  const int nmod = shown.sizes.nmod;
  // Before the first run is handed over there is no array and xhat is too short, so a redraw asked
  // for then does nothing. With 20 modern samples xhat needs 21 slots, as slot 0 is unused.
  if (!shown.arr || xhat.length() <= nmod) return;
  runguarded([&] { plotobservedestimated(view.plot, *shown.arr, x, xhat, nmod); }, {}, fpcheck::off);
}

void copybytab(const QTabWidget* tabs, std::initializer_list<Tcopysource> pages) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const int index = tabs->currentIndex();
  // currentIndex is -1 when there is no tab; a tab beyond the list given copies nothing.
  if (!clipboard || index < 0 || index >= static_cast<int>(pages.size())) return;
  const Tcopysource& page = pages.begin()[index];
  if (auto* box = std::get_if<Tgraphbox*>(&page))
    (*box)->copybitmap();
  else
    clipboard->setText(gridtotext(*std::get<Tresultgrid*>(page)));
}

// view must come from buildweightedwindow, since its panel and bar are used here. processing is
// taken by reference and has to outlive the task returned.
std::unique_ptr<Tpooltask> startweightedtask(QWidget* window, Tweightedwindow& view, bool& processing,
                                             std::function<void()> copy) {
  view.bottomPanel->copyhandler = std::move(copy);
  auto task = std::make_unique<Tpooltask>(window, processing, view.ProgressBar1);
  task->addstopbutton();
  return task;
}

void filloptimatable(Tresultgrid& g, const Tcalibcopy& shown, std::initializer_list<Toptimacolumn> columns) {
  g.beginupdate();
  g.clearcells();
  const int ntax = shown.sizes.ntax;
  g.setsize(static_cast<int>(columns.size()) + 1, ntax + 1);
  g.setfixedrows(1);
  g.Cells(0, 0) = QStringLiteral("Species");
  int c = 1;
  for (const Toptimacolumn& column : columns)
    g.Cells(c++, 0) = QLatin1String(column.heading);
  for (int k = 1; k <= ntax; ++k) {
    // Index 0 of the names is the environmental variable, so taxon k is found at k without a
    // shift.
    g.Cells(0, k) = shown.arr->colnames.value(k);
    c = 1;
    for (const Toptimacolumn& column : columns) {
      const double v = column.values->at(k);
      // Only an exact 0 is left empty, and only in columns that ask for it; elsewhere a 0 is
      // printed as a value.
      g.Cells(c++, k) = column.blankzeros && v == 0 ? QString() : QString::fromStdString(formatg(v, 4));
    }
  }
  g.endupdate();
}

void copyweighted(const Tweightedwindow& view) {
  // The pages stand in the order in which buildweightedwindow adds its tabs; a tab added or moved
  // there needs the same change here, or Copy takes the wrong page.
  copybytab(view.TabControl1, {view.plot.box, view.TMSFMXGridOptima, view.TMSFMXGrid1, view.TMSFMXGrid2});
}

}  // namespace lumo
