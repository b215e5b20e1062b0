/*
 * Supplies the steps a smoother window needs, in the order it needs them: the check boxes, then
 * the pool task with its progress bar and graph, then for each drawing a cleared graph and a
 * confidence band. startsmoother leaves the redraw callback and filledpoly in the graph, and
 * addsmootherband later reads filledpoly from the graph it is given to choose between one polygon
 * and two outlines. No state is kept here, so the caller holds the task and the pointers.
 */
#include "analyses/curvefit/smootherparts.h"

#include <QCheckBox>
#include <QImage>
#include <QProgressBar>
#include <QVBoxLayout>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "graph/graphbox.h"
#include "graph/grband.h"
#include "graph/grbuilders.h"
#include "graph/grscale.h"

namespace lumo {

Tsmootherchecks addsmootherchecks(QWidget* panel, QVBoxLayout* options) {
  Tsmootherchecks c;
  c.labels = addoptioncheck(panel, options, "labelsCheck", "Labels", false);
  c.points = addoptioncheck(panel, options, "pointsCheck", "Data points", true);
  c.flip = addoptioncheck(panel, options, "flipCheck", "Flip axes", false);
  c.reverse = addoptioncheck(panel, options, "reverseCheck", "Reverse x axis", false);
  return c;
}

std::unique_ptr<Tpooltask> startsmoother(QWidget* window, Tbottompanel* panel, bool& processing,
                                         Tgraphbox* plot, QProgressBar*& bar, std::function<void()> redraw) {
  // bar is the caller's own pointer, set through the reference, and it has to be set before the
  // task is made because the task is constructed with it.
  bar = panel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  auto task = std::make_unique<Tpooltask>(window, processing, bar);
  task->addstopbutton();

  grcontextP grc = plot->graph();
  grc->bitmap = QImage(381, 345, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->filledpoly = true;
  grc->plotcallback = std::move(redraw);
  return task;
}

grcontextP startsmootherplot(Tgraphbox* plot, bool flip, bool reverse, const QString& xname,
                             const QString& yname) {
  grcontextP grc = plot->graph();
  cleargraph(grc);
  grc->flipaxes = flip;
  grc->xlabeltext = xname;
  grc->ylabeltext = yname;
  grc->reversex = reverse;
  setscale(grc);
  return grc;
}

void addsmootherband(grcontextP grc, const TarrayD& x, const TarrayD& lower, const TarrayD& upper, int n,
                     int width, bool flip) {
  if (grc->filledpoly) {
    addbandpolygon(grc, x, lower, upper, n, red, flip);
  } else {
    addpolyline(grc, x, lower, width, blue, Tstrokedash::solid, flip, -1);
    addpolyline(grc, x, upper, width, blue, Tstrokedash::solid, flip, -1);
  }
}

}  // namespace lumo
