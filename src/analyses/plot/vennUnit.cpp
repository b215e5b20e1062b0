/*
 * Turns a small table of counts into two or three overlapping circles with their numbers.
 * execute() accepts the selection by its shape alone, sets numsets and haveoutside from it, and
 * refuses missing cells; columnsplot() then prepares the graph and hands over to plot2() or
 * plot3(). Two circles are placed here directly with a bisection on their distance, while three
 * are solved, cut into seven regions and labelled by the geometry functions in lumo::venn. Both
 * paths end by setting the visible range, which columnsplot() needs before it calls setscale().
 */
#include "analyses/plot/vennUnit.h"

#include <QCheckBox>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "analyses/plot/venngeometry.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr Talphacolor lightgrey = 0xFFD3D3D3;
constexpr int optionwidth = 216;

QString countText(double v) { return QString::fromStdString(formatg(v)); }

void setviewport(grcontextP grc, double x1, double x2, double y1, double y2) {
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  grc->yscalestart = y1;
  grc->yscaleend = y2;
}

}  // namespace

TvennForm::TvennForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("vennForm"), QStringLiteral("Venn diagram"), 640, 520,
                               QStringLiteral("venn.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  setoptionwidth(f, optionwidth);
  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  proportionalCheck = addoptioncheck(p, l, "proportionalCheck", "Proportional", true);
  numbersCheck = addoptioncheck(p, l, "numbersCheck", "Numbers", true);
  outsideboxCheck = addoptioncheck(p, l, "outsideboxCheck", "Show \"none\" box", false);
  finishoptions(f);
  for (QCheckBox* box : {proportionalCheck, numbersCheck, outsideboxCheck})
    connect(box, &QCheckBox::toggled, this, &TvennForm::redraw);
}

TvennForm::~TvennForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TvennForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The paint box stays about square: as high as it is wide.
  PaintBox1->setFixedHeight(std::max(1, event->size().width() - optionwidth));
}

void TvennForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The previous copy is given back before a new one is taken, so a failed run leaves no old
  // diagram data in use.
  m->freearray(arr);
  if (!m->getarray(arr, false)) {
    hide();
    return;
  }
  const int rows = arr->numrows, columns = arr->numcolumns;
  auto refuse = [&](const QString& message) {
    platform::showerror(message);
    m->freearray(arr);
    hide();
  };
  // The shape decides the meaning: a 2 x 2 table has two sets and a count outside them, while a
  // single column of 3 or 7 rows has no such count and one of 4 or 8 rows ends with it.
  if (rows == 2 && columns == 2) {
    numsets = 2;
    haveoutside = true;
  } else if (columns == 1 && (rows == 3 || rows == 4 || rows == 7 || rows == 8)) {
    numsets = rows <= 4 ? 2 : 3;
    haveoutside = rows == 4 || rows == 8;
  } else {
    refuse(
        QStringLiteral("Venn requires either 2 rows and 2 columns (for two sets); or 1 column and 3 or 4 "
                       "rows (two sets), or 7 or 8 rows (three sets)"));
    return;
  }
  // An empty cell would otherwise enter the geometry as a huge count.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      if (ismissing(arr->arr.at(i, j))) return refuse(QStringLiteral("Missing values not supported"));
  outsideboxCheck->setEnabled(haveoutside);
  if (!haveoutside) {
    // Unticking the box would emit toggled and start a redraw of its own; the blocker leaves the
    // single plot below.
    const QSignalBlocker quiet(outsideboxCheck);
    outsideboxCheck->setChecked(false);
  }
  showplotted(this, [this] { columnsplot(); });
}

void TvennForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TvennForm::columnsplot() {
  if (!arr) return;
  // The context is fetched and set up at the first plot; later plots clear it and so keep what the
  // user changed in its preferences.
  if (!grc) {
    grc = PaintBox1->graph();
    grc->axes = false;
    grc->frame = false;
    grc->filledpoly = true;
    grc->discretecolorscheme = 1;  // "Pastels"
    grc->plotcallback = [this] { redraw(); };
  } else {
    cleargraph(grc);
  }
  if (numsets == 2)
    plot2();
  else
    plot3();
  setscale(grc);
  PaintBox1->replot();
}

void TvennForm::plot2() {
  TarrayCol palette;
  makepalette(palette, 2, grc->discretecolorscheme);
  const TarrayDD& d = arr->arr;
  double a, b, ab, n = 0;
  // In the 2 x 2 table column 1 is "in A", row 1 is "in B" swapped round for the single counts:
  // cell (1,1) is both, (2,1) is b, (1,2) is a and (2,2) is neither. The single column runs a, b,
  // both, neither.
  if (arr->numcolumns == 2) {
    ab = d.at(1, 1);
    b = d.at(2, 1);
    a = d.at(1, 2);
    n = d.at(2, 2);
  } else {
    a = d.at(1, 1);
    b = d.at(2, 1);
    ab = d.at(3, 1);
    if (haveoutside) n = d.at(4, 1);
  }
  double ga = 1, gb = 1, gab = 0.5, gn = 3;  // the box 1.2 times the union 2.5
  // The g values size the drawing, while a, b, ab and n stay as the numbers written on it, so the
  // fixed pattern still shows the real counts.
  if (proportionalCheck->isChecked()) {
    ga = a;
    gb = b;
    gab = ab;
    gn = n;
  }
  const double pi = std::numbers::pi;
  // A circle's area is its own part plus the shared part, so areas in the drawing are in units of
  // the counts.
  const double rA = std::sqrt((ga + gab) / pi), rB = std::sqrt((gb + gab) / pi);
  const double K = std::max(rA, rB);
  // Distance between the centres, with A at the origin and B to its right. Without a shared part a
  // gap of a tenth of rA is left; a set with nothing of its own touches the other from within;
  // otherwise bisection finds the distance that gives the overlap gab.
  double l;
  if (gab == 0)
    l = 1.1 * rA + rB;
  else if (gb == 0 && ga > gab)
    l = rA - rB;
  else if (ga == 0 && gab < gb)
    l = rB - rA;
  else
    l = venn::rtbis(0, 2 * (rA + rB), 0.0001, rA, rB, gab);
  addbubble(grc, 0, 0, rA, palette.at(0), 0, false, 0, 1, true);
  addbubble(grc, l, 0, rB, palette.at(1), 0, false, 0, 1, true);

  const bool box = outsideboxCheck->isChecked() && haveoutside;
  double cx = 0, Q = 0, U = 0;
  if (box) {
    // The box keeps the width to height ratio N of the two circles and gets the area T of the
    // counts: N = 1.5 and T = 6 give 3 by 2. Each side is then raised, if needed, to enclose the
    // circles, which makes the area larger than T.
    const double N = (rA + l + rB) / (2 * K);
    const double T = gn + gb + ga + gab;
    Q = std::max(std::sqrt(N * T), rA + l + rB);
    U = std::max(std::sqrt(T / N), 2 * K);
    cx = (l - rA + rB) / 2;
    addrect(grc, cx - Q / 2, -U / 2, cx + Q / 2, U / 2, 0, lightgrey, true, false);
    setviewport(grc, cx - Q / 2, cx + Q / 2, -Q / 2, Q / 2);
  } else {
    setviewport(grc, -rA, l + rB, -K, K);
  }
  if (!numbersCheck->isChecked()) return;
  // Each number sits on the axis halfway across its region; A's own part, for example, runs from
  // -rA to B's left edge at l - rB. A part drawn with size 0 gets no number.
  if (ga > 0) addtextcenter(grc, (l - rA - rB) / 2, 0, 2, black, countText(a), true);
  if (gab > 0) addtextcenter(grc, (l - rB + rA) / 2, 0, 2, black, countText(ab), true);
  if (gb > 0) addtextcenter(grc, (rA + l + rB) / 2, 0, 2, black, countText(b), true);
  if (box && gn > 0) {
    // The number goes in the upper corner on the side of the smaller circle, where the box has
    // more room.
    if (rB > rA)
      addtext(grc, cx - Q / 2, U / 2 - K / 15, 2, black, countText(n), true);
    else
      addtextright(grc, cx + Q / 2.1, U / 2 - K / 15, 2, black, countText(n), true);
  }
}

void TvennForm::plot3() {
  TarrayCol palette;
  makepalette(palette, 3, grc->discretecolorscheme);
  // Order of the seven values: A alone, B alone, A and B, C alone, A and C, B and C, all three.
  // The pair entries exclude the third set.
  std::array<double, 7> counts, sizes = {1, 1, 0.5, 1, 0.5, 0.5, 0.25};
  for (int i = 0; i < 7; ++i)
    counts[i] = arr->arr.at(i + 1, 1);
  if (proportionalCheck->isChecked())
    for (int i = 0; i < 7; ++i)
      sizes[i] = std::abs(counts[i]);
  std::array<double, 3> x, y, r;
  venn::solve_venn3_circles(x, y, r, venn::compute_venn3_areas(sizes));
  for (int i = 0; i < 3; ++i)
    addbubble(grc, x[i], y[i], r[i], palette.at(i), 0, false, 0, 1, true);
  const std::array<venn::Tregion, 7> regions = venn::compute_venn3_regions(x, y, r);
  double xmin = x[0] - r[0], xmax = x[0] + r[0], ymin = y[0] - r[0], ymax = y[0] + r[0];
  for (int i = 1; i < 3; ++i) {
    xmin = std::min(xmin, x[i] - r[i]);
    xmax = std::max(xmax, x[i] + r[i]);
    ymin = std::min(ymin, y[i] - r[i]);
    ymax = std::max(ymax, y[i] + r[i]);
  }
  const bool box = outsideboxCheck->isChecked() && haveoutside;
  if (box) {
    double inside = 0;
    for (double c : counts)
      inside += c;
    // The solver scales the seven sizes to a sum of 1, so the box area is expressed in that unit
    // too: 50 items outside against 100 inside give 1.5.
    const double R = arr->arr.at(8, 1) / inside + 1;
    const double S = (xmax - xmin) / (ymax - ymin);
    const double U = std::max(std::sqrt(S * R), xmax - xmin);
    const double W = std::max(std::sqrt(R / S), ymax - ymin);
    const double mx = (xmin + xmax) / 2, my = (ymin + ymax) / 2;
    xmin = mx - U / 2;
    xmax = mx + U / 2;
    ymin = my - W / 2;
    ymax = my + W / 2;
    addrect(grc, xmin, ymin, xmax, ymax, 0, lightgrey, true, false);
  }
  if (numbersCheck->isChecked()) {
    for (int i = 0; i < 7; ++i) {
      double lx, ly;
      venn::label_position(lx, ly, regions[i]);
      // An absent position marks a region with no place for a number, so its count is not written.
      if (lx != venn::absent) addtextcenter(grc, lx, ly, 2, black, countText(counts[i]), true);
    }
    if (box) addtext(grc, xmin, ymax - (ymax - ymin) / 30, 2, black, countText(arr->arr.at(8, 1)), true);
  }
  // With the box on, these limits have been widened to the box and no longer fit the circles
  // tightly.
  setviewport(grc, xmin, xmax, ymin, ymax);
}

}  // namespace lumo
