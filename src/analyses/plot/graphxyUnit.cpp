/*
 * Plots pairs of selected columns as x and y, with overlays per group or per pair. execute()
 * copies the selection, lets checkcolumns() judge it, sets N2 and shows the plot; the check boxes
 * then call redraw(), which needs both the copy and N2. columnsplot() rebuilds everything from the
 * copy and the boxes, adding the reference curves first, then pair by pair, and fixes the scale
 * last. Whether colours follow the rows' groups or the pairs is decided once per redraw, in
 * bycolumns, and passed on to the builders that differ.
 */
#include "analyses/plot/graphxyUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {}  // namespace

TgraphxyForm::TgraphxyForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("graphxyForm"), QStringLiteral("XY graph"), 540, 400,
                               QStringLiteral("graphxy.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  styleLabel = new QLabel(QStringLiteral("Plot style"), p);
  styleLabel->setObjectName(QStringLiteral("styleLabel"));
  l->addWidget(styleLabel);
  pointsCheck = addoptioncheck(p, l, "pointsCheck", "Points", true);
  lineCheck = addoptioncheck(p, l, "lineCheck", "Line", false);
  silhouetteCheck = addoptioncheck(p, l, "silhouetteCheck", "Silhouette", false);
  logCheck = addoptioncheck(p, l, "logCheck", "Log Y", false);
  avgCheck = addoptioncheck(p, l, "avgCheck", "3-point average", false);
  ellipseCheck = addoptioncheck(p, l, "ellipseCheck", "95% ellipses", false);
  convexCheck = addoptioncheck(p, l, "convexCheck", "Convex hulls", false);
  mstCheck = addoptioncheck(p, l, "mstCheck", "Min. spanning tree", false);
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Labels", false);
  grouplabelsCheck = addoptioncheck(p, l, "grouplabelsCheck", "Group labels", false);
  vankrevelenCheck = addoptioncheck(p, l, "vankrevelenCheck", "van Krevelen", false);
  flipCheck = addoptioncheck(p, l, "flipCheck", "Flip axes", false);
  columnCheck = addoptioncheck(p, l, "columnCheck", "Group by columns", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box :
       {pointsCheck, lineCheck, silhouetteCheck, logCheck, avgCheck, ellipseCheck, convexCheck, mstCheck,
        labelsCheck, grouplabelsCheck, vankrevelenCheck, flipCheck, columnCheck})
    connect(box, &QCheckBox::toggled, this, &TgraphxyForm::redraw);
}

TgraphxyForm::~TgraphxyForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

QString TgraphxyForm::checkcolumns() const {
  // Zero needs its own test because it is even and would pass the next one.
  if (columns->numcolumns == 0) return QStringLiteral("No data selected");
  if (columns->numcolumns % 2 != 0) return QStringLiteral("Even number of columns required");
  // A pair whose columns start on different rows would join values of different rows into a point.
  if (!runsonsamerows(*columns, 2)) return QStringLiteral("Unequal number of points in x/y columns");
  return {};
}

void TgraphxyForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  if (!m->getcolumns(columns)) {
    hide();
    return;
  }
  QString message;
  // The check runs under runplot() like the drawing does. A false result with an empty message
  // means that it did not finish, so the copy is dropped in that case as well.
  const bool ran = runplot([&] { message = checkcolumns(); });
  if (!message.isEmpty()) platform::showerror(message);
  if (!ran || !message.isEmpty()) {
    m->freecolumns(columns);
    hide();
    return;
  }
  // Set only after the check, which makes the halving exact: 6 columns give 3 pairs.
  N2 = columns->numcolumns / 2;
  // The box may stay ticked while disabled, so columnsplot() tests N2 again before it groups by
  // columns.
  columnCheck->setEnabled(N2 != 1);
  // If the first plot fails the copy is freed, so that later option changes do not try to draw it
  // again.
  if (!showplotted(this, [this] { columnsplot(); })) m->freecolumns(columns);
}

void TgraphxyForm::redraw() {
  if (!columns || N2 < 1) return;
  runplot([this] { columnsplot(); });
}

void TgraphxyForm::addvankrevelen(bool flip) {
  // addtext() gets no flip flag, unlike addpolyline(), so the swap is done here. x and y are
  // passed by value, which leaves the curve's points as they were.
  auto label = [&](double x, double y, const char* text) {
    if (flip) std::swap(x, y);
    addtext(grc, x, y, 1, red, QLatin1String(text), true);
  };
  auto curve = [&](const TarrayD& x, const TarrayD& y) {
    addpolyline(grc, x, y, 1, red, Tstrokedash::solid, flip, -1);
  };
  // A parabola over slots 1 to 50, slot 0 being unused. i = 25 gives x = 90 and the top, y = 75; i
  // = 50 gives x = 160 and y = 0. The label is taken at i = 30, from (104, 72), and moved 50 to
  // the right.
  TarrayD x(51), y(51);
  for (int i = 1; i <= 50; ++i) {
    x[i] = 20 + 140.0 * i / 50;
    const double t = (i - 25) / 25.0;
    y[i] = 75 * (1 - t * t);
  }
  label(x[30] + 50, y[30], "III");
  curve(x, y);
  x = TarrayD(41);
  y = TarrayD(41);
  for (int j = 1; j <= 40; ++j) {
    const double h = 20 + 600.0 * (j + 3) / 50;
    // The base is negative for h below 250, which std::pow accepts because the exponent is a whole
    // number. For j = 1, h = 68 gives the base -2.6, x about 5.05 and y = 18.4; for j = 40, h =
    // 536 gives x about 57.4 and y = 626.8.
    x[j] = std::pow(5 * (h - 250) / 350, 5) / 24 + 10;
    y[j] = 1.3 * h - 70;
  }
  label(x[40] + 5, y[40], "II");
  curve(x, y);
  // The arrays keep their 41 slots and 1 to 40 are all overwritten. The last point, with h =
  // 922.5, has x about 31.7, and its label stands 5 further right.
  for (int j = 1; j <= 40; ++j) {
    const double h = 900.0 * (j + 1) / 40;
    x[j] = std::pow(5 * (h - 450) / 600, 5) / 40 + 8;
    y[j] = h;
  }
  curve(x, y);
  label(x[40] + 5, y[40], "I");
}

void TgraphxyForm::columnsplot() {
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  const bool bycolumns = N2 != 1 && columnCheck->isChecked();
  const TarrayCol palette = pairpalette(grc, *columns, N2, bycolumns);
  if (vankrevelenCheck->isChecked()) addvankrevelen(flip);

  for (int k = 1; k <= N2; ++k) {
    const Tcolumn& xc = *columns->columnlist[2 * k - 2];
    const Tcolumn& yc = *columns->columnlist[2 * k - 1];
    const int n = xc.nall;
    const Talphacolor colour = palette.at(k - 1);
    const TarrayD x = columnvalues(xc);
    TarrayD y = columnvalues(yc);
    // Only y is transformed. It happens before anything is drawn, so the hulls, ellipses and
    // spanning tree follow the transformed points.
    transformvalues(y, logCheck->isChecked(), avgCheck->isChecked());
    const TarrayCol colours(n + 1, colour);
    // Puts every row in group 1, so that grouping by columns gives one ellipse for the pair, in
    // the pair's colour.
    const TarrayI onegroup(n + 1, 1);
    const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, xc));

    if (lineCheck->isChecked()) addpolyline(grc, x, y, 1, colour, Tstrokedash::solid, flip, -1);
    if (pointsCheck->isChecked()) addpairpoints(grc, x, y, k, colour, rows, bycolumns, flip);
    if (silhouetteCheck->isChecked()) addfilledcurve(grc, x, y, 0, colour, flip);
    // Always there, so that "Labels" shows or hides them without moving anything else.
    addlabels(grc, x, y, blue, rows.names, labelsCheck->isChecked(), flip);
    if (convexCheck->isChecked()) addpairhulls(grc, x, y, colour, rows, columns->numgroups1, bycolumns, flip);
    if (ellipseCheck->isChecked()) {
      if (bycolumns)
        addgroupellipses(grc, x, y, onegroup, colours, flip);
      else
        addgroupellipses(grc, x, y, rows.groups, rows.colors, flip);
    }
    if (mstCheck->isChecked()) addspanningtree(grc, x, y, n, TarrayDD(), false, flip);
    if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, rows.groups, columns->group1names, flip);
  }
  // The points wear their rows' symbols and colours: the key tells the groups apart.
  if (pointsCheck->isChecked() && !bycolumns)
    addgroupkey(grc, columns->group1nums, columns->group1names, columns->rowsymbols, columns->rowcolors);

  autoscale(grc, flip, !flip);
  // Has to come after autoscale(), which would otherwise set its own starts over these zeros.
  if (vankrevelenCheck->isChecked()) {
    grc->xscalestart = 0;
    grc->yscalestart = 0;
    // A point at an index of 0 would sit on the frame.
    leavemarkerroom(grc);
  }
  PaintBox1->replot();
}

}  // namespace lumo
