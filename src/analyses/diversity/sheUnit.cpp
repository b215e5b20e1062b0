/*
 * Adds the columns of a count table one after the other to a running total per row, and after each
 * column derives size, richness, entropy and evenness of the pool so far. execute checks a fresh
 * copy, lets compute fill five vectors indexed by pool, and then draws and tabulates them.
 * columnsplot and fillgrid only read these vectors and do nothing until computed is set, so
 * toggling an option never repeats the pooling.
 */
#include "analyses/diversity/sheUnit.h"

#include <QCheckBox>
#include <QTabWidget>
#include <cmath>
#include <memory>

#include "analyses/diversity/curvetabs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/diversity.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// A value that is infinite or not a number becomes an empty cell.
QString g5(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 5, 2)) : QString(); }

}  // namespace

TsheForm::TsheForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("sheForm"), QStringLiteral("SHE analysis"), 560, 420);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);
  lognCheck = namedcheckbox("lognCheck", "Log n");
  flipCheck = namedcheckbox("flipCheck", "Flip axes");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {lognCheck, flipCheck}, graphsetButton);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setsize(6, 1);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("she.html"));
  bottomPanel->copyhandler = [this] { copyplotortable(TabControl1, PaintBox1, TMSFMXGrid1); };
  placecontent(this, content, bottomPanel);

  grc = setupcurvegraph(PaintBox1);
  grc->legend = true;
  grc->plotcallback = [this] { columnsplot(); };
  for (QCheckBox* c : {lognCheck, flipCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) columnsplot();
    });
}

TsheForm::~TsheForm() {
  // The callback captures this, and the plot box outlives this body as a child widget, so the link
  // is cut while the form is still whole.
  grc->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TsheForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  // The new selection goes into a local first. If it is too small, only this copy is freed, and
  // the earlier array, its dimensions and its results still belong together.
  TmyarrayP copy;
  if (!main->getarray(copy, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    main->freearray(copy);
    hide();
  };
  if (copy->numcolumns < 2) return refuse("At least two columns must be selected");
  if (copy->numrows < 2) return refuse("At least two rows must be selected");
  main->freearray(arr);
  arr = std::move(copy);
  m = arr->numrows;
  n = arr->numcolumns;
  // m and n now describe the new array, so the old vectors must not be drawn with them. The flag
  // returns only when compute has gone through all columns.
  computed = false;
  // Starts false so that a computation that ends early inside the guard counts as refused, just
  // like one that returns false.
  bool accepted = false;
  runguarded([&] { accepted = compute(); }, {}, fpcheck::off);
  if (!accepted) {
    main->freearray(arr);
    hide();
    return;
  }
  columnsplot();
  fillgrid();
  show();
  bringtofront(this);
}

bool TsheForm::compute() {
  // One element per pool, with index 0 unused. The vectors are replaced before the data are
  // checked, so a refused run has already discarded the earlier figures.
  for (TarrayD* v : {&nvec, &lnnvec, &lnsvec, &hvec, &lnevec})
    *v = TarrayD(n + 1);
  // pooled and T are not reset between columns, which is what makes pool i the sum of columns 1 to
  // i. Columns (3, 1, 0) and (0, 2, 4) give totals 4 and 10 and richness 2 and 3.
  TarrayD pooled(m + 1);
  std::int64_t T = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      const double v = arr->arr[j][i];
      if (ismissing(v)) {
        platform::showerror(QStringLiteral("Missing values not supported in SHE analysis"));
        return false;
      }
      T += static_cast<std::int64_t>(v);
      pooled[j] += v;
    }
    // N is a divisor and goes into a logarithm, so it may not be zero. As counts only add to T,
    // this can happen only at the first column; an empty column further on merely repeats the
    // previous pool's figures.
    if (T == 0) {
      platform::showerror(QStringLiteral("First column contains all zero counts"));
      return false;
    }
    const auto N = static_cast<double>(T);
    int S = 0;
    for (int j = 1; j <= m; ++j)
      S += pooled[j] / N > 0;
    nvec[i] = N;
    lnnvec[i] = std::log(N);
    hvec[i] = shannonentropy(pooled, N);
    lnsvec[i] = std::log(static_cast<double>(S));
    // Evenness follows from H = ln S + ln E. With H = 0.56 and two taxa it is 0.56 - 0.69 = -0.13,
    // and it is 0 when H equals ln S.
    lnevec[i] = hvec[i] - lnsvec[i];
  }
  computed = true;
  return true;
}

void TsheForm::columnsplot() {
  if (!computed) return;
  const bool logn = lognCheck->isChecked(), flip = flipCheck->isChecked();
  cleargraph(grc);
  const QString ntitle = logn ? QStringLiteral("ln N") : QStringLiteral("N");
  // Flipping swaps the titles here, while the points are swapped by the flip argument passed to
  // the drawing calls. The two must go together.
  grc->xlabeltext = flip ? QStringLiteral("Diversity") : ntitle;
  grc->ylabeltext = flip ? ntitle : QStringLiteral("Diversity");
  if (!grc->legendstringlist) grc->legendstringlist = std::make_unique<QStringList>();
  *grc->legendstringlist = {QStringLiteral("ln S"), QStringLiteral("ln E"), QStringLiteral("H")};
  // The colours count from 1 and the names in the string list from 0, hence four elements for
  // three entries. They must match the colours of the series drawn below: ln S black, ln E blue, H
  // red.
  grc->legendcolors = TarrayCol(4, 0);
  grc->legendcolors[1] = black;
  grc->legendcolors[2] = blue;
  grc->legendcolors[3] = red;
  setscale(grc);
  const TarrayD& x = logn ? lnnvec : nvec;
  // Holds a reference, not a copy; the vectors are members and outlast the loop.
  struct Tseries {
    const TarrayD& y;
    Talphacolor color;
  };
  for (const Tseries& s : {Tseries{lnsvec, black}, Tseries{hvec, red}, Tseries{lnevec, blue}}) {
    addpolyline(grc, x, s.y, 2, s.color, Tstrokedash::solid, flip, -1);
    adddots(grc, x, s.y, s.color, flip);
  }
  // The pool sizes are shown as they are; the diversity axis is rounded.
  autoscale(grc, flip, !flip);
  PaintBox1->replot();
}

void TsheForm::fillgrid() {
  if (!computed) return;
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(6, n + 1);
  const char* const header[6] = {"Sample", "N", "ln N", "ln S", "H", "ln E"};
  for (int c = 0; c < 6; ++c)
    grid.Cells(c, 0) = QString::fromLatin1(header[c]);
  for (int i = 1; i <= n; ++i) {
    grid.Cells(0, i) = QString::number(i);
    grid.Cells(1, i) = QString::number(static_cast<qint64>(nvec[i]));
    grid.Cells(2, i) = g5(lnnvec[i]);
    grid.Cells(3, i) = g5(lnsvec[i]);
    grid.Cells(4, i) = g5(hvec[i]);
    grid.Cells(5, i) = g5(lnevec[i]);
  }
}

}  // namespace lumo
