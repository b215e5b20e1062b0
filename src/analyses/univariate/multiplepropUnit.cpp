/*
 * Turns a selection of two columns, a percentage and a sample size per row, into Clopper-Pearson
 * intervals shown as a grid and as a plot. execute() checks the selection and fills four parallel
 * vectors, indexed from 1 by row. The grid's cell source and columnsplot() read those vectors
 * later, so they must keep matching arr until the next execute(). Toggling a check box redraws
 * from the kept vectors without computing the intervals again.
 */
#include "analyses/univariate/multiplepropUnit.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/univariate/proportionUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
// The sample sizes are 32-bit integers, so an unknown one is marked by the largest such value
// instead of missingvalue.
constexpr std::int32_t missingcount = 2147483647;

QString g(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

}  // namespace

TmultiplepropForm::TmultiplepropForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("multiplepropForm"), QStringLiteral("Multiple proportion CIs"),
                          541, 409, QStringLiteral("Plot"), QStringLiteral("multipleprop.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  TabControl1 = f.tabs;
  confidenceCheck = addoptioncheck(f.optionPanel, f.options, "confidenceCheck", "95% confidence", true);
  flipCheck = addoptioncheck(f.optionPanel, f.options, "flipCheck", "Flip axes", false);
  fenceCheck = addoptioncheck(f.optionPanel, f.options, "fenceCheck", "Connecting line", false);
  finishoptions(f);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  TMSFMXGrid1->setfixedcols(0);
  grc = PaintBox1->graph();
  // Connected after the boxes have got their starting states, so building the window starts no
  // redraw.
  for (QCheckBox* c : {confidenceCheck, flipCheck, fenceCheck})
    connect(c, &QCheckBox::toggled, this, &TmultiplepropForm::redraw);
}

TmultiplepropForm::~TmultiplepropForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TmultiplepropForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacearray(arr, false)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    hide();
  };
  M = arr->numrows;
  N = arr->numcolumns;
  if (N != 2) return refuse("Two columns (proportions and N) must be selected");
  const TarrayDD& a = arr->arr;
  for (int i = 1; i <= M; ++i) {
    // A missing cell passes both checks, and its row stays in the table with "?" for what is
    // unknown. The limits 0 and 100 themselves are accepted.
    if (a[i][1] != missingvalue && (a[i][1] < 0 || a[i][1] > 100))
      return refuse("Illegal proportion (percentage) value");
    if (a[i][2] != missingvalue && a[i][2] < 2) return refuse("Illegal value for sample size N (must be >1)");
  }
  // One element more than there are rows, since rows count from 1. The bounds start as missing, so
  // a row skipped in the loop below needs no further marking.
  propvec = TarrayD(M + 1);
  lovec = TarrayD(M + 1, missingvalue);
  hivec = TarrayD(M + 1, missingvalue);
  nvec = TarrayI(M + 1);
  // Each row's interval on its own, on all cores.
  parallelfor(M, [&](std::int64_t row) {
    // The loop counts from 0 and the rows from 1. A pass writes no element but its own i, so the
    // passes need no lock.
    const int i = static_cast<int>(row) + 1;
    propvec[i] = a[i][1];
    nvec[i] = a[i][2] == missingvalue ? missingcount : static_cast<std::int32_t>(a[i][2]);
    if (propvec[i] == missingvalue || nvec[i] == missingcount) return;
    // the observed count, halves to the even neighbour
    const int x = static_cast<int>(std::nearbyint(propvec[i] * 0.01 * nvec[i]));
    // The interval is that of the whole count x, not of the typed percentage: 33.3 % of 30 is
    // 9.99, so x is 10 and the bounds are those of 10 in 30.
    clopperpearson(x, nvec[i], lovec[i], hivec[i]);
  });

  // The cells are written as they come into view (or are copied), not all up front.
  TMSFMXGrid1->setcellsource(5, M + 1, [this](int c, int i) {
    static const char* const headings[] = {"Name", "Percent", "95% CI, lower", "95% CI, upper", "N"};
    if (i == 0) return QString::fromLatin1(headings[c]);
    const QString unknown = QStringLiteral("?");
    switch (c) {
    case 0:
      return rownames.value(i - 1);
    case 1:
      return propvec[i] == missingvalue ? unknown : g(propvec[i], 15);
    case 2:
      return lovec[i] == missingvalue ? unknown : g(lovec[i], 6);
    case 3:
      return hivec[i] == missingvalue ? unknown : g(hivec[i], 6);
    default:
      return nvec[i] == missingcount ? unknown : QString::number(nvec[i]);
    }
  });
  rownames = arr->rownames;
  // The graph is replaced here, so grc has to be set before columnsplot() draws into it.
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  if (!showplotted(this, [this] { columnsplot(); })) return;
}

void TmultiplepropForm::redraw() {
  // The check boxes can be toggled while there is no selection to draw.
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TmultiplepropForm::columnsplot() {
  cleargraph(grc);
  grc->axes = true;
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  setpositionlabels(grc, true, arr->rownames.mid(0, M));
  // The flip decides which axis gets the label, so both are emptied first and the text cannot
  // stand on two axes.
  grc->xlabeltext.clear();
  grc->ylabeltext.clear();
  (flip ? grc->xlabeltext : grc->ylabeltext) = QStringLiteral("Proportion");
  adddotseries(grc, propvec, 1, black, flip);
  if (fenceCheck->isChecked()) addlineseries(grc, propvec, 1, black, Tstrokedash::solid, flip);
  if (confidenceCheck->isChecked())
    for (int i = 1; i <= M; ++i) {
      if (lovec[i] == missingvalue) continue;
      // The bounds are fractions and the axis is in percent: a lower bound of 0.17 is drawn at 17.
      if (flip)
        addhoribarline(grc, 100 * lovec[i], 100 * hivec[i], i, 1, black, Tstrokedash::solid);
      else
        addvertbarline(grc, 100 * lovec[i], 100 * hivec[i], i, 1, black, Tstrokedash::solid);
    }
  autoscale(grc, true, true);
  // Must follow autoscale(), whose limits for the row axis are overridden here. With 5 rows the
  // axis runs from 0 to 6, which keeps the first and last dot off the frame.
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = M + 1;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = M + 1;
  }
  PaintBox1->replot();
}

}  // namespace lumo
