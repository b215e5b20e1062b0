#include "analyses/diversity/divfamilyUnit.h"

#include <QCheckBox>
#include <QTabWidget>
#include <cmath>

#include "analyses/diversity/curvetabs.h"
#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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

constexpr std::int32_t bootreplicates = 2000;

namespace divfamilyunit {
QString g5(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 5, 2)) : QString(); }
}  // namespace divfamilyunit

namespace divfamilyunit {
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
  placecontent(this, content, bottomPanel);

  grc = setupcurvegraph(PaintBox1);
  grc->legend = true;
  grc->mintick = 10;
  grc->xlabeltext = QStringLiteral("alpha");
  grc->ylabeltext = QStringLiteral("Diversity");
  grc->plotcallback = [this] { columnsplot(); };
  connect(bootCheck, &QCheckBox::toggled, this, &TdivfamilyForm::bootCheckChange);
}

TdivfamilyForm::~TdivfamilyForm() {
  grc->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TdivfamilyForm::execute() {
  TmainForm* m0 = mainForm();
  if (!m0) return;
  TmyarrayP copy;
  if (!m0->getarray(copy, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m0->freearray(copy);
    hide();
  };
  if (copy->numrows < 2) return refuse("At least two rows must be selected");
  meansubstitute(copy->arr);
  // Proportions of a total of 0 or below are no proportions.
  for (int c = 1; c <= copy->numcolumns; ++c) {
    double total = 0;
    divfamilyunit::samplecolumn(*copy, c, total);
    if (!(total > 0)) return refuse("A column contains all zero or negative values");
  }
  m0->freearray(arr);
  arr = std::move(copy);
  m = arr->numrows;
  n = arr->numcolumns;
  haveboot = false;
  runguarded([this] { compute(), columnsplot(), fillgrid(); }, {}, fpcheck::off);
  show();
  bringtofront(this);
}

void TdivfamilyForm::compute() {
  dxy = TarrayDD(profileorders + 1, n + 1);
  avec = TarrayD(profileorders + 1);
  for (int i = 1; i <= n; ++i) {
    double T = 0;
    const TarrayD x = divfamilyunit::samplecolumn(*arr, i, T);
    for (int k = 1; k <= profileorders; ++k) {
      avec[k] = profileorder(k);
      dxy[k][i] = hillnumber(x, T, avec[k]);
    }
  }
  computed = true;
}

void TdivfamilyForm::bootdivfamily() {
  haveboot = true;
  bootlo = TarrayDD(profileorders + 1, n + 1);
  boothi = TarrayDD(profileorders + 1, n + 1);
  for (int i = 1; i <= n; ++i) {
    double T = 0;
    TarrayD lo, hi;
    profilebootstrap(divfamilyunit::samplecolumn(*arr, i, T), bootreplicates, lo, hi);
    for (int k = 1; k <= profileorders; ++k) {
      bootlo[k][i] = lo[k];
      boothi[k][i] = hi[k];
    }
  }
  fillgrid();
}

void TdivfamilyForm::columnsplot() {
  if (!computed) return;
  const bool limits = bootCheck->isChecked();
  if (limits && !haveboot) bootdivfamily();
  cleargraph(grc);
  TarrayCol palette;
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
  if (computed) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

}  // namespace lumo
