/*
 * Fills a spectrum window's tab control with a plot page and a table page, and returns the widgets
 * the window needs to reach later. The axis titles are set here, once, so a window that replots
 * need not repeat them.
 */
#include "analyses/timeseries/spectrumtabs.h"

#include <QGridLayout>
#include <QTabWidget>

#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"

namespace lumo {

Tspectrumtabs addspectrumtabs(QTabWidget* tabs, QWidget* owner, const QString& xtitle,
                              const QString& ytitle) {
  Tspectrumtabs t;
  auto* results = new QWidget;
  t.labels = new QGridLayout(results);
  t.labels->setContentsMargins(0, 0, 0, 0);
  t.graph =
      addgraphtab(tabs, owner, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {results}, t.settings);
  // The page just added is the last one, so count() - 1 finds it.
  tabs->widget(tabs->count() - 1)->setObjectName(QStringLiteral("TabItemPlot"));
  t.grid = addgridtab(tabs, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  tabs->widget(tabs->count() - 1)->setObjectName(QStringLiteral("TabItemNumbers"));
  t.grid->setfixedcols(0);
  t.grid->setcolcount(2);
  tabs->setCurrentIndex(0);
  // The context exists from the start, so that "Graph settings" works before the first plot.
  grcontextP grc = t.graph->graph();
  grc->axes = true;
  grc->xlabeltext = xtitle;
  grc->ylabeltext = ytitle;
  return t;
}

}  // namespace lumo
