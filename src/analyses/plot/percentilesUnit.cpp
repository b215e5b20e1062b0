/*
 * Computes percentile curves and the matching table for one or more series. execute() takes the
 * selection, refuses too short a first column, splits a lone column by its groups and ends in
 * columnsplot(). The option buttons and the graph's replot reach the same columnsplot() through
 * redraw(), so each change computes everything again from the copy in columns. percentile() does
 * the arithmetic and relies on columnsplot() having sorted the values.
 */
#include "analyses/plot/percentilesUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

TpercentilesForm::TpercentilesForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      maketabbedplotframe(this, QStringLiteral("percentilesForm"), QStringLiteral("Percentile plot"), 541,
                          409, QStringLiteral("Graph"), QStringLiteral("percentiles.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  TabControl1 = f.tabs;

  auto* method = new QGroupBox(QStringLiteral("Method"), f.optionPanel);
  method->setObjectName(QStringLiteral("methodGroup"));
  auto* ml = new QVBoxLayout(method);
  roundingRadio = new QRadioButton(QStringLiteral("Rounding"), method);
  roundingRadio->setObjectName(QStringLiteral("roundingRadio"));
  roundingRadio->setChecked(true);
  interpolRadio = new QRadioButton(QStringLiteral("Interpolation"), method);
  interpolRadio->setObjectName(QStringLiteral("interpolRadio"));
  ml->addWidget(roundingRadio);
  ml->addWidget(interpolRadio);
  f.options->addWidget(method);
  flipCheck = addoptioncheck(f.optionPanel, f.options, "flipCheck", "Flip axes", false);
  finishoptions(f);

  TMSFMXGrid = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid"), QStringLiteral("Numbers"));
  TMSFMXGrid->setsize(2, 100);

  grc = PaintBox1->graph();
  // The rounding button changes state with either choice.
  connect(roundingRadio, &QRadioButton::toggled, this, &TpercentilesForm::redraw);
  connect(flipCheck, &QCheckBox::toggled, this, &TpercentilesForm::redraw);
}

TpercentilesForm::~TpercentilesForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

void TpercentilesForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  TcolumnsP temp;
  if (!takedatacolumns(temp)) {
    hide();
    return;
  }
  // Only the first column is tested. A later column or a group may be shorter: an empty one is
  // skipped in columnsplot(), and a single value gives a flat curve.
  if (temp->columnlist[0]->n < 2) {
    platform::showerror(QStringLiteral("More than one value must be given"));
    m->freecolumns(temp);
    hide();
    return;
  }
  // The split series replace the lone column, whose copy is handed back at once; several columns
  // are kept as taken.
  if (temp->numcolumns < 2) {
    m->getgroups_ascolumns(temp, columns);
    m->freecolumns(temp);
  } else {
    columns = std::move(temp);
  }
  showplotted(this, [this] { columnsplot(); });
}

void TpercentilesForm::redraw() {
  if (!columns) return;
  runplot([this] { columnsplot(); });
}

double TpercentilesForm::percentile(const TarrayD& x, int n, int i, bool interpolate) {
  // With n = 9 and i = 25 the rank is 2.5: interpolation gives the midpoint of x[2] and x[3],
  // rounding gives x[2].
  const double r = (i / 100.0) * (n + 1);
  if (interpolate) {
    const int k = static_cast<int>(r);
    // Ranks beyond either end take the extreme value; this also keeps x[k + 1] below inside the
    // array. With n = 9, i = 100 gives rank 10 and so x[9].
    if (k >= n) return x[n];
    if (k < 1) return x[1];
    return x[k] + (r - k) * (x[k + 1] - x[k]);
  }
  // nearbyint in the default rounding mode takes a half to the even neighbour.
  const int k = std::clamp(static_cast<int>(std::nearbyint(r)), 1, n);
  return x[k];
}

void TpercentilesForm::columnsplot() {
  cleargraph(grc);
  grc->xlabeltext = QStringLiteral("Percentile");
  grc->ylabeltext = QStringLiteral("Value");
  const int count = static_cast<int>(columns->columnlist.size());
  const TarrayCol palette = seriespalette(grc, *columns);
  const bool flip = flipCheck->isChecked();
  const bool interpolate = interpolRadio->isChecked();
  setscale(grc);
  grc->flipaxes = flip;

  TMSFMXGrid->beginupdate();
  // The table has no header row, so percentile i stands in row i - 1, and each series takes two
  // columns.
  TMSFMXGrid->setsize(2 * count, 100);
  TMSFMXGrid->clearcells();
  // Shared by all series: each curve overwrites elements 1 to 100, and element 0 is not filled.
  TarrayD pos(101, 0.0), val(101, 0.0);
  for (int s = 1; s <= count; ++s) {
    const Tcolumn& column = *columns->columnlist[s - 1];
    TarrayD x = knownvalues(column);
    const int n = static_cast<int>(x.length()) - 1;
    // A group combination that does not occur has no value: no curve, empty table columns.
    if (n < 1) continue;
    // percentile() reads ranks straight from positions, so the values must ascend.
    sortvector(n, x);
    for (int i = 1; i <= 100; ++i) {
      pos[i] = i;
      val[i] = percentile(x, n, i, interpolate);
      TMSFMXGrid->setcell(2 * s - 2, i - 1, QString::number(i));
      TMSFMXGrid->setcell(2 * s - 1, i - 1, formatnumber(val[i], 6));
    }
    addpolyline(grc, pos, val, 1, palette.at(s - 1), Tstrokedash::solid, flip, -1);
  }
  TMSFMXGrid->endupdate();

  autoscale(grc, true, true);
  // Autoscaling fits both axes to the curves; the percentile axis is then fixed at 0 to 100, which
  // is the y axis when flipped. The value axis keeps its fitted range.
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = 100;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = 100;
  }
  // The limits were changed after autoscale(), so the scale is set again before the replot.
  setscale(grc);
  PaintBox1->replot();
}

}  // namespace lumo
