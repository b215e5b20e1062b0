/*
 * Converts pairs of columns, angle in degrees and radius, to x and y and draws them over a polar
 * grid. execute takes a copy of the columns, checks that they pair up and sets N2; columnsplot
 * then rebuilds the whole graph from that copy. A change of an option goes through redraw to
 * columnsplot again, without reading the sheet. The grid is added after the data, since its size
 * is the largest radius met while converting the pairs.
 */
#include "analyses/plot/polarplotUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/grtext.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr Talphacolor lightgrey = 0xFFD3D3D3;
namespace polarplotunit {
constexpr int optionwidth = 181;
}  // namespace polarplotunit

}  // namespace

TpolarplotForm::TpolarplotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("polarplotForm"), QStringLiteral("Polar plot"), 541, 420,
                               QStringLiteral("polarplot.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  // The graph takes all of the window's width but the option column.
  setoptionwidth(f, polarplotunit::optionwidth);

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  pointsCheck = addoptioncheck(p, l, "pointsCheck", "Points", true);
  lineCheck = addoptioncheck(p, l, "lineCheck", "Line", false);
  arrowCheck = addoptioncheck(p, l, "arrowCheck", "Spokes", false);
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Labels", false);
  convexCheck = addoptioncheck(p, l, "convexCheck", "Convex hulls", false);
  geoCheck = addoptioncheck(p, l, "geoCheck", "Geogr. convention", false);
  columnCheck = addoptioncheck(p, l, "columnCheck", "Group by columns", false);
  gridBox = new QGroupBox(QStringLiteral("Grid type"), p);
  gridBox->setObjectName(QStringLiteral("gridBox"));
  auto* grids = new QVBoxLayout(gridBox);
  // All three buttons have gridBox as parent, which makes them exclude one another.
  auto radio = [&](const char* name, const char* caption) {
    auto* b = new QRadioButton(QLatin1String(caption), gridBox);
    b->setObjectName(QLatin1String(name));
    grids->addWidget(b);
    // The button that loses its check stays quiet: one change of grid, one redraw.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redraw();
    });
    return b;
  };
  noneRadio = radio("noneRadio", "None");
  coarseRadio = radio("coarseRadio", "Coarse");
  fineRadio = radio("fineRadio", "Fine");
  // Already calls redraw, as the button is connected by now. N2 is still 0, so redraw returns
  // before anything uses grc, which is set further down.
  fineRadio->setChecked(true);
  l->addWidget(gridBox);
  radvalsCheck = addoptioncheck(p, l, "radvalsCheck", "Radius values", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box :
       {pointsCheck, lineCheck, arrowCheck, labelsCheck, convexCheck, geoCheck, columnCheck, radvalsCheck})
    connect(box, &QCheckBox::toggled, this, &TpolarplotForm::redraw);
}

TpolarplotForm::~TpolarplotForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

// Each run drops the former copy and starts with a fresh graph, which is why the axis, frame and
// grid settings are made here and not in the constructor. If the columns cannot be taken or do not
// pair up, the window is hidden.
void TpolarplotForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  // The window draws its own grid; axes and frame can be had back in the graph's preferences.
  grc->axes = false;
  grc->frame = false;
  grc->polargrid = true;
  if (!takedatacolumns(columns)) {
    hide();
    return;
  }
  QString message;
  if (columns->numcolumns % 2 != 0) message = QStringLiteral("Even number of columns required");
  // A pair whose columns start on different rows would join an angle and a radius of different rows.
  else if (!runsonsamerows(*columns, 2))
    message = QStringLiteral("Unequal number of points in x/y columns");
  if (!message.isEmpty()) {
    platform::showerror(message);
    m->freecolumns(columns);
    hide();
    return;
  }
  // Set only after the checks, so an even number of columns is certain: 6 columns make 3 pairs.
  N2 = columns->numcolumns / 2;
  showplotted(this, [this] { columnsplot(); });
}

// Options can change while no data are held; there is nothing to draw then.
void TpolarplotForm::redraw() {
  if (!columns || N2 < 1) return;
  runplot([this] { columnsplot(); });
}

// Draws two circles and a cross for "Coarse", four circles and twelve rays for "Fine", and nothing
// for "None", not even the radius values. With R = 8 the circles lie at 4 and 8, or at 2, 4, 6 and
// 8.
void TpolarplotForm::addpolargrid(double R, bool geographic) {
  auto circle = [&](double r) {
    addellipse(grc, 0, 0, r, r, 0, 0, lightgrey, Tstrokedash::solid, 0, true, false);
    if (radvalsCheck->isChecked()) addtext(grc, 0, r, 2, black, QString::fromStdString(formatg(r, 4)), true);
  };
  // Takes the direction on the screen apart from the number written there, because the two differ
  // under the geographic convention. The text stands at 1.1 * R, outside the outer circle and
  // inside the view of 1.25 * R.
  auto label = [&](double direction, int degrees) {
    addtextcenter(grc, 1.1 * R * std::cos(direction), 1.1 * R * std::sin(direction), 2, black,
                  QString::fromStdString(formatg(degrees)), true);
  };
  if (coarseRadio->isChecked()) {
    addellipse(grc, 0, 0, R, R, 0, 0, lightgrey, Tstrokedash::solid, 0, true, false);
    addellipse(grc, 0, 0, R / 2, R / 2, 0, 0, lightgrey, Tstrokedash::solid, 0, true, false);
    addline(grc, -R, 0, R, 0, 0, lightgrey, Tstrokedash::solid, -1);
    addline(grc, 0, -R, 0, R, 0, lightgrey, Tstrokedash::solid, -1);
    // 0 at the right and counter-clockwise, or by the compass: 0 at the top and clockwise.
    for (int j = 0; j < 4; ++j)
      label(geographic ? (1 - j) * pi / 2 : j * pi / 2, 90 * j);
    if (radvalsCheck->isChecked())
      for (double r : {R / 2, R})
        addtext(grc, 0, r, 2, black, QString::fromStdString(formatg(r, 4)), true);
  } else if (fineRadio->isChecked()) {
    for (int j = 0; j <= 11; ++j) {
      addline(grc, 0, 0, R * std::cos(j * pi / 6), R * std::sin(j * pi / 6), 0, lightgrey, Tstrokedash::solid,
              -1);
      // The rays are the same under both conventions and only the numbers move. For j = 1 the 30
      // stands at 30 degrees from the horizontal, or geographically at (3 - 1) * 30 = 60, which is
      // 30 clockwise from the top.
      label(geographic ? (3 - j) * pi / 6 : j * pi / 6, 30 * j);
    }
    for (int j = 1; j <= 4; ++j)
      circle(j * R / 4);
  }
}

// Goes through the pairs once, converting and drawing each, then adds the key and the grid and
// fixes the view. The graph is emptied first, so repeated calls do not pile up objects.
void TpolarplotForm::columnsplot() {
  cleargraph(grc);
  // With a single pair there are no columns to tell apart, so the option has no effect and the
  // rows' own colours are used.
  const bool bycolumns = N2 != 1 && columnCheck->isChecked();
  const TarrayCol palette = pairpalette(grc, *columns, N2, bycolumns);
  const bool geographic = geoCheck->isChecked();

  double R = 0;
  for (int k = 1; k <= N2; ++k) {
    // The list is zero-based and k one-based: pair 2 takes entries 2 and 3, the third and fourth
    // columns.
    const Tcolumn& ac = *columns->columnlist[2 * k - 2];
    const Tcolumn& rc = *columns->columnlist[2 * k - 1];
    // The angle column's length serves for the radii as well; the check for equal rows in execute
    // is what allows this.
    const int n = ac.nall;
    const Talphacolor colour = palette.at(k - 1);
    // Everything starts as missing, and a row without angle or radius stays so. Positions
    // therefore keep matching the row names, colours and symbols.
    TarrayD x(n + 1, missingvalue), y(n + 1, missingvalue);
    for (int i = 1; i <= n; ++i) {
      const double a = ac.vec.at(i), r = rc.vec.at(i);
      if (ismissing(a) || ismissing(r)) continue;
      // Uses the size without the sign, since a negative radius lands on the opposite side of the
      // centre and needs as much room.
      R = std::max(R, std::abs(r));
      const double theta = a * pi / 180;
      // Compass angles start at the top and run clockwise, hence the subtraction from a quarter
      // turn. Angle 30 with radius 2 then gives phi = 60 degrees, x = 1 and y = 1.73; without the
      // convention x is 1.73 and y is 1.
      const double phi = geographic ? pi / 2 - theta : theta;
      x[i] = r * std::cos(phi);
      y[i] = r * std::sin(phi);
    }
    const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, ac));

    if (lineCheck->isChecked()) addpolyline(grc, x, y, 1, colour, Tstrokedash::solid, false, -1);
    if (arrowCheck->isChecked())
      for (int i = 1; i <= n; ++i)
        addline(grc, 0, 0, x[i], y[i], 1, bycolumns ? colour : rows.colors.at(i), Tstrokedash::solid, 2);
    if (pointsCheck->isChecked()) addpairpoints(grc, x, y, k, colour, rows, bycolumns, false);
    // Always there, so that "Labels" shows or hides them without moving anything else.
    addlabels(grc, x, y, blue, rows.names, labelsCheck->isChecked(), false);
    if (convexCheck->isChecked())
      addpairhulls(grc, x, y, colour, rows, columns->numgroups1, bycolumns, false);
  }
  // The key explains colours and symbols of row groups, so it is left out when points are hidden
  // or coloured by pair.
  if (pointsCheck->isChecked() && !bycolumns)
    addgroupkey(grc, columns->group1nums, columns->group1names, columns->rowsymbols, columns->rowcolors);
  // R is final only now, after the last pair.
  addpolargrid(R, geographic);

  // A fixed view about the centre with room for the angle labels beyond the outer circle.
  grc->xscalestart = grc->yscalestart = -1.25 * R;
  grc->xscaleend = grc->yscaleend = 1.25 * R;
  PaintBox1->replot();
}

}  // namespace lumo
