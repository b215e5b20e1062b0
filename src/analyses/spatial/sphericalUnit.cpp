/*
 * Draws directions given as pairs of angles in a circular projection, as points or as the planes
 * normal to them, with their mean, a Bingham test and a density map or contours. execute takes the
 * two columns and keeps the complete rows; any change of an option calls columnsplot, which runs
 * plot under a guard. plot rebuilds the whole graph: it turns the pairs into unit vectors, sets
 * the opt members that the drawing helpers read, draws the frame and the data, and fills grid
 * before mapGrid and ContourGrid use it.
 */
#include "analyses/spatial/sphericalUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/common/columnpairs.h"
#include "analyses/spatial/sphericalcore.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "graph/squarebox.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// Degrees to radians; the data and the displayed results are in degrees, while sphstat and the
// trigonometric functions work in radians.
constexpr double rad = pi / 180;
constexpr int greyscale = 1;  // the graph's "Grayscale" gradient

// The order of items carries meaning: plot passes the index of the format on as the notation, and
// the index plus 1 as the projection and smoothing numbers.
QComboBox* optioncombo(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption,
                       const QStringList& items) {
  layout->addWidget(new QLabel(QLatin1String(caption), parent));
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setCurrentIndex(0);
  layout->addWidget(box);
  return box;
}

// A caption and, right of it, the label of that objectName that a plot fills.
QLabel* resultlabel(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QLatin1String(caption), parent));
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  row->addWidget(label, 1);
  layout->addLayout(row);
  return label;
}

}  // namespace

QString meannumber(double x) {
  // Read back with the point it was written with, whatever the locale says.
  double rounded = x;
  // Written with precision 3, read back and then written with one decimal, so the last step sees
  // an already rounded value. An x that is not finite skips this and is formatted as it is.
  if (std::isfinite(x)) strictstrtofloat(formatgeneral(x, 3, 0, '.'), '.', rounded);
  return QString::fromStdString(formatfixed(rounded, 1, decimalseparator()));
}

TsphericalForm::TsphericalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      makeplotframe(this, QStringLiteral("sphericalForm"), QStringLiteral("Spherical data / stereoplot"), 560,
                    460, QStringLiteral("spherical.html"));
  Layout1 = findChild<QWidget*>(QStringLiteral("Layout1"));
  PaintBox1 = f.PaintBox1;
  Panel2 = f.optionPanel;
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel1 = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  // The plot area stays square whatever the window's shape.
  new Tsquarebox(PaintBox1, 20, QSize(392, 412));

  QVBoxLayout* o = f.options;
  formatCombo = optioncombo(Panel2, o, "formatCombo", "Data format",
                            {QStringLiteral("Trend, plunge"), QStringLiteral("Dip azim, dip"),
                             QStringLiteral("Strike, dip (rhr)")});
  projectCombo = optioncombo(Panel2, o, "projectCombo", "Projection",
                             {QStringLiteral("Equal area (Schmidt)"), QStringLiteral("Equal angle (Wulff)")});
  smoothCombo = optioncombo(
      Panel2, o, "smoothCombo", "Smoothing",
      {QStringLiteral("Inverse area"), QStringLiteral("Inv. area squared"), QStringLiteral("Exponential")});
  labelsCheck = addoptioncheck(Panel2, o, "labelsCheck", "Labels", false);
  contourCheck = addoptioncheck(Panel2, o, "contourCheck", "Contours", false);
  mapCheck = addoptioncheck(Panel2, o, "mapCheck", "Density map", false);
  meanCheck = addoptioncheck(Panel2, o, "meanCheck", "Mean", false);
  planeCheck = addoptioncheck(Panel2, o, "planeCheck", "Planes", false);
  o->addSpacing(8);
  meanLabel = resultlabel(Panel2, o, "meanLabel", "Mean:");
  o->addSpacing(8);
  o->addWidget(new QLabel(QStringLiteral("Bingham test:"), Panel2));
  sLabel = resultlabel(Panel2, o, "sLabel", "S:");
  ssLabel = resultlabel(Panel2, o, "ssLabel", "S*:");
  pLabel = resultlabel(Panel2, o, "pLabel", "p(unif.):");
  finishoptions(f);

  // Connected after the widgets are built and set, so the setup itself triggers no plot.
  for (QComboBox* c : {formatCombo, projectCombo, smoothCombo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  for (QCheckBox* c : {labelsCheck, contourCheck, mapCheck, meanCheck, planeCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
}

TsphericalForm::~TsphericalForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TsphericalForm::execute() {
  // Settings changed in an earlier run's graph preferences do not carry over.
  grcontextP grc = freshplotgraph(PaintBox1, [this] { columnsplot(); });
  grc->axes = false;
  grc->polargrid = true;
  grc->frame = false;
  grc->title = QStringLiteral("Stereoplot");
  grc->framecol = white;
  TarrayD x, y;
  TarrayI rows;
  // Filled through locals and moved into the members on success, so a refused selection does not
  // overwrite the vectors of the earlier one.
  if (!takepointcolumns(columns, x, y, this, &rows)) return;
  vec1 = std::move(x);
  vec2 = std::move(y);
  orgind = std::move(rows);
  nData = static_cast<int>(vec1.length() - 1);
  columnsplot();
  show();
  bringtofront(this);
}

void TsphericalForm::columnsplot() {
  // The options can change before there is any data, so this test also covers a window that has
  // not been filled.
  if (!columns || nData < 2) return;
  // Odd data (an undefined mean, a plane at the projection's edge) draw what the arithmetic gives;
  // only an index out of range ends the plot.
  runguarded([this] { plot(); }, {}, fpcheck::off);
}

// On a grey map the mean cross turns red and the contours blue, as black would be lost in the dark
// cells.
bool TsphericalForm::greymap() const {
  return mapCheck->isChecked() && PaintBox1->graph()->colorscheme == greyscale;
}

void TsphericalForm::plot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const int notation = formatCombo->currentIndex();

  // Each pair as a unit vector; sphstat takes the same direction as colatitude and longitude.
  data = TarrayDD(nData, 3);
  // polar, q and rotation count from 1, but data counts from 0, hence the i - 1 below.
  TarrayDD polar(nData + 1, 4);
  TarrayD q(nData + 1), rotation(nData + 1);
  for (int i = 1; i <= nData; ++i) {
    double tr, pl;
    pairtrendplunge(notation, vec1.at(i), vec2.at(i), tr, pl);
    trendplungevector(tr, pl, data.at(i - 1, 0), data.at(i - 1, 1), data.at(i - 1, 2));
    // Colatitude runs from straight up, so a plunge of 0 gives 90 degrees and a plunge of 90 gives
    // 180. A trend of 30 with a plunge of 60 becomes colatitude 150 and longitude 30, with q = 30
    // and rotation = 120.
    polar.at(i, 1) = (pl + 90) * rad;
    polar.at(i, 2) = tr * rad;
    q.at(i) = 90 - pl;
    // Kept within one turn: a trend of 300 gives 30, not 390.
    rotation.at(i) = tr + 90 >= 360 ? tr - 270 : tr + 90;
  }
  TarrayD p, t;
  int ifault = 0;
  sphstat(polar, nData, false, p, t, ifault);

  setscale(grc);
  // The projection yields coordinates in a unit circle; multiplying by optradius brings them to
  // graph units.
  optradius = 90;
  optproj = projectCombo->currentIndex() + 1;
  optmethod = 2;
  optsigma = 3.0;
  nGrid = 70;
  optsmooth = smoothCombo->currentIndex() + 1;
  optminimum = 2;
  optci = 2;

  DrawNetFrame();
  const bool planes = planeCheck->isChecked(), labels = labelsCheck->isChecked();
  for (int i = 1; i <= nData; ++i) {
    // Incomplete rows were dropped, so point i need not be row i of the selection; orgind gives
    // its row for the name, symbol and colour.
    const int row = orgind.at(i);
    // A plane replaces the point of its pair, so no symbol or label is drawn in this mode.
    if (planes) {
      addplane(i, q[i], rotation[i]);
      continue;
    }
    double x, y;
    SphereProject(data, i - 1, x, y, optproj);
    x *= optradius;
    y *= optradius;
    const QString name = columns->rownames.at(row - 1);
    // Names and symbols are indexed from 0 but colours from 1, hence row - 1 beside row.
    addsymbol(grc, x, y, 2, columns->rowsymbols.at(row - 1), name, columns->rowcolors.at(row));
    addtext(grc, x, y, 2, blue, name, labels);
  }

  // Without a vector sum there is no mean direction to show.
  const bool hasmean = ifault == 0;
  if (meanCheck->isChecked() && hasmean) {
    double e, n, u, x, y;
    // Undoes the conversion made for sphstat: 90 degrees come off the colatitude to give the
    // plunge back.
    trendplungevector(p[3] / rad, (p[2] - pi / 2) / rad, e, n, u);
    SphereProject2(e, n, u, x, y, optproj);
    x *= optradius;
    y *= optradius;
    const Talphacolor colour = greymap() ? red : black;
    addline(grc, x, y - 5, x, y + 5, 2, colour, Tstrokedash::solid, -1);
    addline(grc, x - 5, y, x + 5, y, 2, colour, Tstrokedash::solid, -1);
  }
  if (hasmean) {
    double first, second;
    meaninnotation(notation, p[2], p[3], first, second);
    meanLabel->setText(meannumber(first) + QStringLiteral("; ") + meannumber(second));
  } else {
    meanLabel->setText(QStringLiteral("-"));
  }

  const Tbingham b = binghamtest(t, nData);
  sLabel->setText(formatnumber(b.S, 4));
  // Above S = 30 the starred statistic is withheld, while S and p are still shown.
  ssLabel->setText(b.S > 30 ? QStringLiteral("N/A") : formatnumber(b.Sstar, 4));
  pLabel->setText(formatnumber(b.p, 4));

  // The grid serves both the map and the contours, so it is computed once when either is on.
  if (contourCheck->isChecked() || mapCheck->isChecked()) {
    double zMin, zMax;
    GridKamb(data, nData, nGrid, optsmooth, optproj, optsigma, grid, zMin, zMax);
    if (mapCheck->isChecked()) mapGrid();
    // The colour scale spans the range found on this grid, so equal colours in two plots need not
    // mean equal densities.
    grc->colorscalemin = zMin;
    grc->colorscalemax = zMax;
    if (contourCheck->isChecked())
      for (double level = optminimum; level < zMax + 1e-6; level += optci)
        ContourGrid(-optradius, -optradius, optradius, optradius, level);
  }

  // Both axes get the same range, -112.5 to 112.5, so the circle stays round in the square plot
  // area and the ticks, which end at 93, fit in.
  grc->xscalestart = grc->yscalestart = -1.25 * optradius;
  grc->xscaleend = grc->yscaleend = 1.25 * optradius;
  PaintBox1->replot();
}

// The outer circle and four ticks pointing outwards at its right, left, top and bottom. Reads
// optradius, so plot sets that first.
void TsphericalForm::DrawNetFrame() {
  grcontextP grc = PaintBox1->graph();
  const double r = optradius, tick = 3;
  addellipse(grc, 0, 0, r, r, 0, 1, black, Tstrokedash::solid, 0, true, false);
  addline(grc, r, 0, r + tick, 0, 1, black, Tstrokedash::solid, -1);
  addline(grc, -r, 0, -r - tick, 0, 1, black, Tstrokedash::solid, -1);
  addline(grc, 0, r, 0, r + tick, 1, black, Tstrokedash::solid, -1);
  addline(grc, 0, -r, 0, -r - tick, 1, black, Tstrokedash::solid, -1);
}

// The great circle of the plane normal to pair i: the arc through the two ends of the strike line
// and the projected line of steepest dip, drawn along the y axis and turned to the dip azimuth.
void TsphericalForm::addplane(int i, double q, double rotation) {
  double x0, y0;
  SphereProject2(std::cos(q * rad), 0, -std::sin(q * rad), x0, y0, optproj);
  // Radius of the circle through (0, 1), (0, -1) and (x0, 0). For x0 = 0.5 it is 1.25 with the
  // centre at -0.75; a horizontal plane has x0 = 1 and follows the outer circle.
  const double rho = (x0 * x0 + 1) / (2 * x0);
  // Azimuths run clockwise, hence the minus sign. The arc starts out bulging towards azimuth 90; a
  // trend of 30 turns it by 120 to 210, opposite the trend.
  const double phi = -rotation * rad, c = std::cos(phi), s = std::sin(phi);
  // 61 points go into elements 1 to 61; element 0 is unused.
  TarrayD X(62), Y(62);
  for (int k = 0; k <= 60; ++k) {
    const double yk = (k - 30) / 30.0;
    // rho sqrt(1 - (yk / rho)^2) - (rho - x0), rearranged so that a vertical plane (x0 = 0, rho
    // infinite) gives its straight diameter instead of a difference of two huge numbers.
    double xk = 0;
    if (x0 != 0) {
      const double w = yk / rho;
      // With x0 = 0.5 and yk = 1, w is 0.8 and xk = 0.5 - 0.8 / 1.6 = 0, the end of the strike
      // line. The max guards the root when rounding takes w just above 1, as can happen for a
      // nearly horizontal plane.
      xk = x0 - yk * w / (1 + std::sqrt(std::max(0.0, 1 - w * w)));
    }
    const double Xk = optradius * xk, Yk = optradius * yk;
    X[k + 1] = Xk * c - Yk * s;
    Y[k + 1] = Xk * s + Yk * c;
  }
  addpolyline(PaintBox1->graph(), X, Y, 1, columns->rowcolors.at(orgind.at(i)), Tstrokedash::solid, false,
              -1);
}

void TsphericalForm::mapGrid() {
  // M counts from 1 and grid from 0. The first index of grid runs west to east and the second
  // south to north, so with 70 nodes j = 69 lands in row 1 and j = 0 in row 70.
  TarrayDD M(nGrid + 1, nGrid + 1);
  // Row 1 is the north edge, column 1 the west edge.
  for (int i = 0; i < nGrid; ++i)
    for (int j = 0; j < nGrid; ++j)
      M.at(nGrid - j, i + 1) = grid.at(i, j);
  addmatrix(PaintBox1->graph(), M, -optradius, -optradius, optradius, optradius, 0, rastercircle, true);
}

// Traces one level over the square around the circle and hands each line segment to CLineOut,
// which cuts it to the circle.
void TsphericalForm::ContourGrid(double x1, double y1, double x2, double y2, double level) {
  contourgrid(grid, nGrid, x1, y1, x2, y2, level,
              [this](double a, double b, double c, double d) { CLineOut(a, b, c, d); });
}

void TsphericalForm::CLineOut(double x1, double y1, double x2, double y2) {
  // The grid reaches into the corners of the square, so segments there are dropped and those
  // crossing the circle are shortened before drawing.
  if (!ClipLineCircle(x1, y1, x2, y2, optradius)) return;
  addline(PaintBox1->graph(), x1, y1, x2, y2, 1, greymap() ? blue : black, Tstrokedash::solid, -1);
}

}  // namespace lumo
