/*
 * Draws a three-column selection as bubbles, the first two columns giving the position and the
 * third the size or, under the colour map, the colour. execute takes the matrix into arr, which is
 * kept until the form goes or a new selection is taken, and option changes go through redraw to
 * columnsplot. That method prepares the sizes, adds the bubbles from largest to smallest and packs
 * the drawn rows into arrays of their own for the spanning tree and ellipses, before the axes are
 * scaled.
 */
#include "analyses/plot/bubbleplotUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/combotrack.h"
#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grcolors.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"

namespace lumo {

namespace {}  // namespace

TbubbleplotForm::TbubbleplotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("bubbleplotForm"), QStringLiteral("Bubble plot"), 550,
                               400, QStringLiteral("bubbleplot.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  f.optionPanel->setFixedWidth(158);

  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  labelsCheck = addoptioncheck(p, l, "labelsCheck", "Row labels", false);
  ellipseCheck = addoptioncheck(p, l, "ellipseCheck", "95% ellipses", false);
  mstCheck = addoptioncheck(p, l, "mstCheck", "Min. span tree", false);
  flipCheck = addoptioncheck(p, l, "flipCheck", "Flip axes", false);
  colorCheck = addoptioncheck(p, l, "colorCheck", "Color map", false);
  bubbleComboTrackBar = addbubblesize(p, l, "bubbleLabel", bubbleLabel);
  subtractCheck = addoptioncheck(p, l, "subtractCheck", "Subtract minimum", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box : {labelsCheck, ellipseCheck, mstCheck, flipCheck, colorCheck, subtractCheck})
    connect(box, &QCheckBox::toggled, this, &TbubbleplotForm::redraw);
  connect(bubbleComboTrackBar, &Tcombotrack::changed, this, &TbubbleplotForm::redraw);
}

TbubbleplotForm::~TbubbleplotForm() {
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

// Hides the form when no matrix of exactly three columns can be had; otherwise the first drawing
// goes through showplotted.
void TbubbleplotForm::execute() {
  grc = freshplotgraph(PaintBox1, [this] { redraw(); });
  if (!takedatamatrix(
          arr, [](int n) { return n == 3; }, QStringLiteral("3 columns required"))) {
    hide();
    return;
  }
  showplotted(this, [this] { columnsplot(); });
}

// Without a matrix, as before the first execute, an option change has nothing to draw.
void TbubbleplotForm::redraw() {
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TbubbleplotForm::columnsplot() {
  cleargraph(grc);
  const bool colormap = colorCheck->isChecked();
  subtractCheck->setEnabled(!colormap);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  grc->xlabeltext = arr->colnames.value(0);
  grc->ylabeltext = arr->colnames.value(1);

  const int n = arr->numrows;
  TarrayD x(n + 1), y(n + 1), s(n + 1);
  double min = missingvalue;
  for (int i = 1; i <= n; ++i) {
    x[i] = arr->arr.at(i, 1);
    y[i] = arr->arr.at(i, 2);
    s[i] = arr->arr.at(i, 3);
    if (!ismissing(s[i])) min = std::min(min, s[i]);
  }
  // The check box keeps its state while disabled, so the colour map has to be ruled out here as
  // well. Subtracting turns sizes 3, 5 and 9 into 0, 2 and 6.
  const bool subtract = subtractCheck->isChecked() && !colormap;
  double max = 0;
  for (int i = 1; i <= n; ++i) {
    if (ismissing(s[i])) continue;
    if (subtract) s[i] -= min;
    // A bubble cannot have a negative size, so such values are drawn as 0.
    if (s[i] < 0) s[i] = 0;
    max = std::max(max, s[i]);
  }
  grc->colorscale = colormap;
  if (colormap) {
    grc->colorscalemin = min;
    grc->colorscalemax = max;
  }
  const double track = bubbleComboTrackBar->value();
  // The slider works on a log scale: 50 gives a factor of 1, 75 gives 10 and 25 gives 0.1. Under
  // the colour map the slider value itself is the size of every bubble.
  const double factor = std::pow(10.0, (track - 50) / 25);

  // Largest first: the later a bubble is added, the higher it is drawn.
  TarrayD order(n + 1), key(n + 1);
  // Negated sizes put the largest first: sizes 2, 9 and 5 give the row order 2, 3, 1. Rows with a
  // missing size are sorted along and skipped when drawing.
  for (int i = 1; i <= n; ++i) {
    key[i] = -s[i];
    order[i] = i;
  }
  if (n > 0) sortpair(n, key, order);

  TarrayD ux(n + 1), uy(n + 1);
  TarrayI groups(n + 1, missinggroup);
  TarrayCol colours(n + 1, opaqueblack);
  int used = 0;
  for (int k = 1; k <= n; ++k) {
    const int i = static_cast<int>(order[k]);
    if (ismissing(x[i]) || ismissing(y[i]) || ismissing(s[i])) continue;
    const double px = flip ? y[i] : x[i];
    const double py = flip ? x[i] : y[i];
    const Talphacolor rowcolour = arr->rowcolors.at(i);
    if (colormap) {
      const Talphacolor c = gradientcolor(grc, s[i]);
      addbubble(grc, px, py, track, c, c, true, s[i], 1, true);
    } else {
      addbubble(grc, px, py, s[i] * factor, rowcolour, 0, false, 0, 1, true);
    }
    addtext(grc, px, py, 2, blue, arr->rownames.value(i - 1), labelsCheck->isChecked());
    ++used;
    // Kept unflipped, unlike px and py, because the overlays are told about the flip themselves.
    ux[used] = x[i];
    uy[used] = y[i];
    // The group list may be shorter than the rows; a row beyond its end counts as having no group.
    groups[used] = i < arr->group1nums.length() ? arr->group1nums[i] : missinggroup;
    colours[used] = rowcolour;
  }
  // The overlays take the drawn rows only, in the order they were drawn.
  ux.setlength(used + 1);
  uy.setlength(used + 1);
  groups.setlength(used + 1);
  colours.setlength(used + 1);
  if (mstCheck->isChecked()) addspanningtree(grc, ux, uy, used, TarrayDD(), false, flip);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, ux, uy, groups, colours, flip);
  // Outlined in their rows' colours, the bubbles take an open circle of that colour as their key;
  // under the colour map their colour is the size's, which the colour scale explains.
  if (!colormap)
    addgroupkey(grc, arr->group1nums, arr->group1names, QStringList(n, QStringLiteral("O")), arr->rowcolors);

  autoscale(grc, true, true);
  PaintBox1->replot();
}

}  // namespace lumo
