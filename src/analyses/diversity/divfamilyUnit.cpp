/*
 * Computes a diversity profile, the Hill number over a series of orders, for each selected column,
 * and shows the profiles as curves and a table. execute() checks the selection and passes it to
 * compute(), whose task fills a separate record; on completion that record replaces the data, the
 * profiles and, when asked for, the bootstrap limits. If the box for limits is ticked later,
 * bootdivfamily() adds them to the profiles already shown. computed and haveboot guard the
 * drawing: without them dxy, bootlo and boothi may be empty or belong to an earlier selection.
 */
#include "analyses/diversity/divfamilyUnit.h"

#include <QCheckBox>
#include <QTabWidget>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/diversity/curvetabs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/diversitycompare.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Also the length of one sample's share of the progress bar in profilelimits(), so the bar follows
// when this number changes.
constexpr std::int32_t bootreplicates = 2000;

namespace divfamilyunit {
QString g5(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 5, 2)) : QString(); }
}  // namespace divfamilyunit

namespace divfamilyunit {
// Returns column c counted from 1 and its sum in total. Cells are added without a test for missing
// values, so meansubstitute() must have run on the array.
TarrayD samplecolumn(const Tmyarray& a, int c, double& total) {
  TarrayD x(a.numrows + 1);
  total = 0;
  for (int r = 1; r <= a.numrows; ++r) {
    x[r] = a.arr[r][c];
    total += x[r];
  }
  return x;
}
}  // namespace divfamilyunit

}  // namespace

TdivfamilyForm::TdivfamilyForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("divfamilyForm"), QStringLiteral("Diversity profiles"), 560, 420);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);
  bootCheck = namedcheckbox("bootCheck", "95% confidence");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {bootCheck},
                          graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("diversityprofiles.html"));
  bottomPanel->copyhandler = [this] { copyplotortable(TabControl1, PaintBox1, TMSFMXGrid1); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, content, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grc = setupcurvegraph(PaintBox1);
  grc->legend = true;
  grc->mintick = 10;
  grc->xlabeltext = QStringLiteral("alpha");
  grc->ylabeltext = QStringLiteral("Diversity");
  grc->plotcallback = [this] { columnsplot(); };
  connect(bootCheck, &QCheckBox::toggled, this, &TdivfamilyForm::bootCheckChange);
}

TdivfamilyForm::~TdivfamilyForm() {
  // The task goes first, as its completion handler writes to members of this window; the graph's
  // callback, which also holds this, is detached next.
  task_.reset();
  grc->plotcallback = nullptr;
}

void TdivfamilyForm::execute() {
  TmainForm* m0 = mainForm();
  if (!m0) return;
  TmyarrayP copy;
  if (!m0->getarray(copy, false)) return;
  // Shows the reason and hides the window. arr and the profiles stay as they were, since nothing
  // has been handed to compute() yet.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    hide();
  };
  if (copy->numrows < 2) return refuse("At least two rows must be selected");
  // Has to precede the check of the totals and the task, because samplecolumn() reads every cell
  // as a number.
  meansubstitute(copy->arr);
  // Proportions of a total of 0 or below are no proportions.
  for (int c = 1; c <= copy->numcolumns; ++c) {
    double total = 0;
    divfamilyunit::samplecolumn(*copy, c, total);
    // Written as a negation so that a total that is NaN is refused too, which total <= 0 would let
    // through.
    if (!(total > 0)) return refuse("A column contains all zero or negative values");
  }
  // Ownership of the copy passes to compute(), which shares it with the task; arr changes only
  // when the run completes.
  compute(std::move(copy));
  show();
  bringtofront(this);
}

namespace {

// The limits of every sample of data at every order, [order][sample], the steps of the bar after
// offset of total.
void profilelimits(const Tmyarray& data, TarrayDD& lo, TarrayDD& hi, Ttaskcontrol& control, double offset,
                   double total) {
  const int n = data.numcolumns;
  lo = TarrayDD(profileorders + 1, n + 1);
  hi = TarrayDD(profileorders + 1, n + 1);
  for (int i = 1; i <= n; ++i) {
    double T = 0;
    TarrayD l, h;
    profilebootstrap(divfamilyunit::samplecolumn(data, i, T), bootreplicates, l, h, [&](double done, double) {
      // Replicates of the earlier samples count in full: with 2000 replicates, sample 3 at done =
      // 500 reports offset + 4500.
      control.step(offset + (i - 1) * bootreplicates + done, total);
    });
    // profilebootstrap() gives one sample's limits by order; they are turned into the
    // [order][sample] layout that dxy has as well.
    for (int k = 1; k <= profileorders; ++k) {
      lo[k][i] = l[k];
      hi[k][i] = h[k];
    }
  }
}

}  // namespace

void TdivfamilyForm::compute(std::shared_ptr<const Tmyarray> next) {
  // The profiles of the new selection, and their limits when they are asked for, are the task's;
  // the window shows the last selection until the hand-over, so that a stopped run leaves it as it
  // was.
  struct Tprofiles {
    TarrayD avec;
    TarrayDD dxy, lo, hi;
  };
  auto run = std::make_shared<Tprofiles>();
  // Read once at the start: this value decides whether limits are computed and later becomes
  // haveboot, so the two cannot disagree.
  const bool limits = bootCheck->isChecked();
  task_->start(
      {bootCheck},
      [next, run, limits](Ttaskcontrol& control) {
        const int n = next->numcolumns;
        // A replicate of the limits costs about what the whole profile of a sample does.
        const double total = static_cast<double>(n) * (profileorders + (limits ? bootreplicates : 0));
        run->dxy = TarrayDD(profileorders + 1, n + 1);
        run->avec = TarrayD(profileorders + 1);
        for (int i = 1; i <= n; ++i) {
          double T = 0;
          const TarrayD x = divfamilyunit::samplecolumn(*next, i, T);
          for (int k = 1; k <= profileorders; ++k) {
            control.step(static_cast<double>(i - 1) * profileorders + (k - 1), total);
            // The orders are the same for each sample, so later passes write the same values
            // again.
            run->avec[k] = profileorder(k);
            run->dxy[k][i] = hillnumber(x, T, run->avec[k]);
          }
        }
        // The profiles have used n * profileorders steps by now, which is the offset from which
        // the limits go on. Three samples with limits add 6000 steps after it.
        if (limits)
          profilelimits(*next, run->lo, run->hi, control, static_cast<double>(n) * profileorders, total);
      },
      [this, next, run, limits](bool completed) {
        if (!completed) return;
        // From here on the data, their dimensions and the profiles are replaced together, so that
        // no drawing sees the names of one selection with the numbers of another.
        arr = next;
        m = arr->numrows;
        n = arr->numcolumns;
        avec = std::move(run->avec);
        dxy = std::move(run->dxy);
        computed = true;
        // Without limits this must become false: bootlo and boothi may still hold those of the
        // previous selection, with another number of samples.
        haveboot = limits;
        if (limits) {
          bootlo = std::move(run->lo);
          boothi = std::move(run->hi);
        }
        runguarded([this] { columnsplot(), fillgrid(); }, {}, fpcheck::off);
      });
}

// Computes the limits alone, for the selection on show; the profiles are not computed again. The
// task holds its own share of the data, so the array stays alive while it runs.
void TdivfamilyForm::bootdivfamily() {
  struct Tlimits {
    TarrayDD lo, hi;
  };
  auto run = std::make_shared<Tlimits>();
  task_->start(
      {bootCheck},
      [data = arr, run](Ttaskcontrol& control) {
        profilelimits(*data, run->lo, run->hi, control, 0,
                      static_cast<double>(data->numcolumns) * bootreplicates);
      },
      [this, run](bool completed) {
        if (!completed) return;
        bootlo = std::move(run->lo);
        boothi = std::move(run->hi);
        haveboot = true;
        runguarded([this] { columnsplot(), fillgrid(); }, {}, fpcheck::off);
      });
}

void TdivfamilyForm::columnsplot() {
  if (!computed) return;
  // The box hides or shows the limits in the plot, but they are drawn only if they exist for this
  // selection.
  const bool limits = bootCheck->isChecked() && haveboot;
  cleargraph(grc);
  TarrayCol palette;
  // The palette counts from 0 and the samples from 1, hence palette[i - 1] below; the limits take
  // the colour of their profile, dashed.
  makepalette(palette, n, grc->discretecolorscheme);
  setscale(grc);
  setserieslegend(grc, arr->colnames.mid(0, n), palette);
  TarrayD y(profileorders + 1), lo(profileorders + 1), hi(profileorders + 1);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= profileorders; ++k) {
      y[k] = dxy[k][i];
      if (limits) {
        // Limits that do not exist are left out of the curve.
        lo[k] = std::isfinite(bootlo[k][i]) ? bootlo[k][i] : missingvalue;
        hi[k] = std::isfinite(boothi[k][i]) ? boothi[k][i] : missingvalue;
      }
    }
    addpolyline(grc, avec, y, 2, palette[i - 1], Tstrokedash::solid, false, -1);
    if (limits) {
      addpolyline(grc, avec, lo, 2, palette[i - 1], Tstrokedash::dash, false, -1);
      addpolyline(grc, avec, hi, 2, palette[i - 1], Tstrokedash::dash, false, -1);
    }
  }
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TdivfamilyForm::fillgrid() {
  if (!computed) return;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  grid.clearcells();
  // The layout depends on haveboot and not on the box: once computed, the limits stay in the table
  // even when the plot hides them. Sample 2 then starts at column 4.
  grid.setsize(haveboot ? 3 * n + 1 : n + 1, profileorders + 1);
  grid.Cells(0, 0) = QStringLiteral("alpha");
  for (int k = 1; k <= profileorders; ++k)
    grid.Cells(0, k) = divfamilyunit::g5(avec[k]);
  for (int i = 1; i <= n; ++i) {
    const int c = haveboot ? 3 * i - 2 : i;
    grid.Cells(c, 0) = arr->colnames.value(i - 1);
    for (int k = 1; k <= profileorders; ++k)
      grid.Cells(c, k) = divfamilyunit::g5(dxy[k][i]);
    if (!haveboot) continue;
    grid.Cells(c + 1, 0) = QStringLiteral("Boot lo");
    grid.Cells(c + 2, 0) = QStringLiteral("Boot hi");
    for (int k = 1; k <= profileorders; ++k) {
      grid.Cells(c + 1, k) = divfamilyunit::g5(bootlo[k][i]);
      grid.Cells(c + 2, k) = divfamilyunit::g5(boothi[k][i]);
    }
  }
}

void TdivfamilyForm::bootCheckChange() {
  // Before the first profiles are ready nothing is started here; compute() reads the box itself.
  if (!computed) return;
  // The first tick after a run without limits starts the bootstrap. Later ticks find haveboot set
  // and just redraw, as does clearing the box.
  if (bootCheck->isChecked() && !haveboot)
    bootdivfamily();
  else
    runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

}  // namespace lumo
