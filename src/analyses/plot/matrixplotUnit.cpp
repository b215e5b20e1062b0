/*
 * Draws a selected block of data as a coloured raster with optional smoothing, contour lines and
 * axis names. A run takes a copy of the selection into arr and renews the graph, then columnsplot
 * builds the picture from that copy and the check boxes. Toggling a box rebuilds the picture from
 * the same copy, without reading the sheet again.
 */
#include "analyses/plot/matrixplotUnit.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/mainUnit.h"
#include "graph/graphbox.h"
#include "graph/grcontour.h"
#include "graph/grraster.h"
#include "graph/grscale.h"

namespace lumo {

namespace {
constexpr int contourlevels = 10;

}  // namespace

TmatrixplotForm::TmatrixplotForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = makeplotframe(this, QStringLiteral("matrixplotForm"), QStringLiteral("Matrix plot"), 540,
                               400, QStringLiteral("matrixplot.html"));
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  graphsetButton = f.graphsetButton;
  QWidget* p = f.optionPanel;
  QVBoxLayout* l = f.options;
  interCheck = addoptioncheck(p, l, "interCheck", "Interpolate", false);
  contoursCheck = addoptioncheck(p, l, "contoursCheck", "Contours", false);
  xlabelsCheck = addoptioncheck(p, l, "xlabelsCheck", "Column labels", false);
  ylabelsCheck = addoptioncheck(p, l, "ylabelsCheck", "Row labels", false);
  finishoptions(f);

  grc = PaintBox1->graph();
  for (QCheckBox* box : {interCheck, contoursCheck, xlabelsCheck, ylabelsCheck})
    connect(box, &QCheckBox::toggled, this, &TmatrixplotForm::redraw);
}

TmatrixplotForm::~TmatrixplotForm() {
  // The main form frees the copy, so nothing is freed here once that form is gone.
  if (TmainForm* m = mainForm()) m->freearray(arr);
}

void TmatrixplotForm::execute() {
  grc = PaintBox1->renewgraph();
  grc->axes = true;
  // Text label k stands in the middle of column k, and each row name in the middle of its band.
  grc->xlabeloffset = -0.5;
  // Any block of a cell or more is drawn: the copy itself refuses one without a number.
  if (!takedatamatrix(arr, [](int) { return true; }, {})) {
    hide();
    return;
  }
  showplotted(this, [this] { columnsplot(); });
}

void TmatrixplotForm::redraw() {
  // A box can be toggled before there is a copy, and columnsplot dereferences arr unchecked.
  if (!arr) return;
  runplot([this] { columnsplot(); });
}

void TmatrixplotForm::columnsplot() {
  cleargraph(grc);
  const int r = arr->numrows, c = arr->numcolumns;
  setpositionlabels(grc, xlabelsCheck->isChecked(), arr->colnames.mid(0, c));
  grc->ylabels = ylabelsCheck->isChecked();
  if (grc->ylabels) {
    grc->N = r;
    // The list is made once per graph and overwritten on later redraws; the assignment below needs
    // it to exist.
    if (!grc->ylabelstringlist) grc->ylabelstringlist = std::make_unique<QStringList>();
    *grc->ylabelstringlist = arr->rownames.mid(0, r);
    grc->ylabelcolors = arr->rowcolors;
  }
  setscale(grc);

  double lo = 0, hi = 0;
  // lo and hi only label the ends of the colour scale; addmatrix is not given them.
  knownrange(arr->arr, lo, hi);
  addmatrix(grc, arr->arr, 0, -r, c, 0, 0, rasternoclip, interCheck->isChecked());
  if (contoursCheck->isChecked())
    addcontours(grc, arr->arr, 0, -r, c, 0, false, TarrayD(), TarrayD(), contourlevels, missingvalue,
                missingvalue, grc->colorscheme == 0 ? black : blue);

  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  // The view matches the raster's corners: 3 rows by 4 columns span x 0 to 4 and y -3 to 0, with
  // row 1 between -1 and 0.
  grc->xscalestart = 0;
  grc->xscaleend = c;
  grc->yscalestart = -r;
  grc->yscaleend = 0;
  // The y numbers count the rows down from 0 at the top.
  grc->negativey = true;
  PaintBox1->replot();
}

}  // namespace lumo
