/*
 * Plots quadruples of selected columns as points or a line with error bars, and rebuilds the whole
 * graph on each option change. execute() takes a copy of the selection, checks it and sets N2,
 * then hands columnsplot() to showplotted(). The option controls go through redraw(), which does
 * nothing until there is a copy and a positive N2. columnsplot() reads the copy and the controls
 * afresh, so a redraw depends on nothing left over from the one before. The graph behind grc is
 * renewed by execute() before the selection is read.
 */
#include "analyses/plot/graphXYerrorUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {}  // namespace

TgraphXYerrorForm::TgraphXYerrorForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f =
      makeplotframe(this, QStringLiteral("graphXYerrorForm"), QStringLiteral("XY graph with error bars"), 540,
                    400, QStringLiteral("graphxyerror.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  styleBox = new QGroupBox(QStringLiteral("Plot style"), p);
  styleBox->setObjectName(QStringLiteral("styleBox"));
  auto* styles = new QVBoxLayout(styleBox);
  lineRadioButton = new QRadioButton(QStringLiteral("Line"), styleBox);
  lineRadioButton->setObjectName(QStringLiteral("lineRadioButton"));
  pointsRadioButton = new QRadioButton(QStringLiteral("Points"), styleBox);
  pointsRadioButton->setObjectName(QStringLiteral("pointsRadioButton"));
  // Checked before the signals are connected, so setting the default starts no redraw. Both
  // buttons have styleBox as their parent, which is what makes Qt keep just one of them checked.
  pointsRadioButton->setChecked(true);
  styles->addWidget(lineRadioButton);
  styles->addWidget(pointsRadioButton);
  l->addWidget(styleBox);
  ellipseCheck = addoptioncheck(p, l, "ellipseCheck", "95% ellipses", false);
  convexCheck = addoptioncheck(p, l, "convexCheck", "Convex hulls", false);
  mstCheck = addoptioncheck(p, l, "mstCheck", "Min. span tree", false);
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Labels", false);
  grouplabelsCheck = addoptioncheck(p, l, "grouplabelsCheck", "Group labels", false);
  flipCheck = addoptioncheck(p, l, "flipCheck", "Flip axes", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  // The pair of radio buttons changes together: one redraw, when the new style is checked.
  connect(lineRadioButton, &QRadioButton::toggled, this, [this](bool on) {
    if (on) redraw();
  });
  connect(pointsRadioButton, &QRadioButton::toggled, this, [this](bool on) {
    if (on) redraw();
  });
  for (QCheckBox* box : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, flipCheck})
    connect(box, &QCheckBox::toggled, this, &TgraphXYerrorForm::redraw);
}

TgraphXYerrorForm::~TgraphXYerrorForm() {
  // mainForm() may give null, so it is tested before it is asked to free the copy.
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

void TgraphXYerrorForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->freecolumns(columns);
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  if (!takedatacolumns(columns)) {
    hide();
    return;
  }
  if (columns->numcolumns % 4 != 0) {
    platform::showerror(QStringLiteral("Multiple of four columns required (x, y, x err, y err)"));
    m->freecolumns(columns);
    hide();
    return;
  }
  // Exact because of the test above: 8 columns give N2 = 2, at the zero-based indices 0 to 3 and 4
  // to 7.
  N2 = columns->numcolumns / 4;
  // Columns of one quadruple that start on different rows would join values of different rows.
  if (!runsonsamerows(*columns, 4)) {
    platform::showerror(QStringLiteral("Unequal number of points in x/y/xerr/yerr columns"));
    close();
    return;
  }
  showplotted(this, [this] { columnsplot(); });
}

void TgraphXYerrorForm::redraw() {
  if (!columns || N2 < 1) return;
  runplot([this] { columnsplot(); });
}

// Adds up to two bars per row. Indices run from 1, as slot 0 of the arrays is not a data value.
// The loop takes its length from x alone, so the other three arrays must reach as far; this relies
// on the row check in execute().
void TgraphXYerrorForm::adderrorbars(const TarrayD& x, const TarrayD& y, const TarrayD& xerr,
                                     const TarrayD& yerr, bool flip) {
  const auto n = x.length() - 1;
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    if (ismissing(x.at(i)) || ismissing(y.at(i))) continue;
    // The bars are placed here rather than by a builder: under flip each keeps its own data axis.
    const double ex = xerr.at(i), ey = yerr.at(i);
    // A missing, zero or negative error draws no bar but leaves the other one alone. With x = 5
    // and ex = 0.5 the bar runs from 4.5 to 5.5 at height y; flipped, x is read upwards, so the
    // same span becomes a vertical bar at y.
    if (!ismissing(ex) && ex > 0) {
      if (flip)
        addvertbarline(grc, x[i] - ex, x[i] + ex, y[i], 1, black, Tstrokedash::solid);
      else
        addhoribarline(grc, x[i] - ex, x[i] + ex, y[i], 1, black, Tstrokedash::solid);
    }
    if (!ismissing(ey) && ey > 0) {
      if (flip)
        addhoribarline(grc, y[i] - ey, y[i] + ey, x[i], 1, black, Tstrokedash::solid);
      else
        addvertbarline(grc, y[i] - ey, y[i] + ey, x[i], 1, black, Tstrokedash::solid);
    }
  }
}

void TgraphXYerrorForm::columnsplot() {
  cleargraph(grc);
  TarrayCol palette;
  makepalette(palette, N2, grc->discretecolorscheme);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  // One pair of column names can label the axes only when there is a single quadruple.
  if (N2 == 1) {
    grc->xlabeltext = columns->columnlist[0]->name;
    grc->ylabeltext = columns->columnlist[1]->name;
  }

  for (int k = 1; k <= N2; ++k) {
    // k counts from 1 but columnlist from 0: k = 2 reads x, y, x error and y error at 4, 5, 6 and
    // 7.
    const Tcolumn& xc = *columns->columnlist[4 * k - 4];
    const int n = xc.nall;
    const TarrayD x = columnvalues(xc);
    const TarrayD y = columnvalues(*columns->columnlist[4 * k - 3]);
    const TarrayD xerr = columnvalues(*columns->columnlist[4 * k - 2]);
    const TarrayD yerr = columnvalues(*columns->columnlist[4 * k - 1]);
    const Tvaluerows rows = rowattributes(*columns, valuerows(*columns, xc));

    // The line takes its colour from the quadruple's palette entry, while points take symbols and
    // colours from their rows. That is why the group key after the loop is left out in line mode.
    if (lineRadioButton->isChecked())
      addpolyline(grc, x, y, 1, palette.at(k - 1), Tstrokedash::solid, flip, -1);
    else
      addpoints(grc, x, y, 1, rows.symbols, rows.names, rows.colors, flip);
    // Always there, so that "Labels" shows or hides them without moving anything else.
    addlabels(grc, x, y, blue, rows.names, labelsCheck->isChecked(), flip);
    if (convexCheck->isChecked())
      addgrouphulls(grc, x, y, rows.groups, columns->numgroups1, rows.colors, flip);
    if (ellipseCheck->isChecked()) addgroupellipses(grc, x, y, rows.groups, rows.colors, flip);
    if (mstCheck->isChecked()) addspanningtree(grc, x, y, n, TarrayDD(), false, flip);
    if (grouplabelsCheck->isChecked()) addgrouplabels(grc, x, y, rows.groups, columns->group1names, flip);
    adderrorbars(x, y, xerr, yerr, flip);
  }
  if (!lineRadioButton->isChecked())
    addgroupkey(grc, columns->group1nums, columns->group1names, columns->rowsymbols, columns->rowcolors);

  // Has to follow the last item added, so that the scale takes in the error bars too. Under flip
  // the y values lie along the x axis, so the two flags trade places.
  autoscale(grc, flip, !flip);
  PaintBox1->replot();
}

}  // namespace lumo
