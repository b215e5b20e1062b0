/*
 * Builds the tab pages of a transform window and swaps in a fresh copy of the selected columns.
 * makeplotpage leaves the option panel out of the page's layout; the window fills the column, then
 * addplotpage closes it and places it after the graph, so the calls belong in that order.
 */
#include "analyses/timeseries/transformparts.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "platform/named.h"

namespace lumo {

Tplotpage makeplotpage(QWidget* window, int width) {
  Tplotpage p;
  p.page = new QWidget;
  p.layout = new QHBoxLayout(p.page);
  p.PaintBox1 = named(new Tgraphbox(window, p.page), "PaintBox1");
  p.layout->addWidget(p.PaintBox1, 1);
  p.options = named(new QWidget(p.page), "optionPanel");
  p.options->setFixedWidth(width);
  p.column = new QVBoxLayout(p.options);
  return p;
}

void addplotpage(QTabWidget* tabs, const Tplotpage& page) {
  page.column->addStretch();
  page.layout->addWidget(page.options);
  tabs->addTab(page.page, QStringLiteral("Plot"));
}

Tresultgrid* addnumberspage(QTabWidget* tabs) {
  auto* numberstab = new QWidget;
  auto* grid = named(new Tresultgrid(numberstab), "TMSFMXGrid1");
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setfixedcols(0);
  (new QVBoxLayout(numberstab))->addWidget(grid);
  tabs->addTab(numberstab, QStringLiteral("Numbers"));
  return grid;
}

bool takeselectedcolumns(TcolumnsP& columns) {
  TmainForm* m = mainForm();
  if (!m) return false;
  TcolumnsP temp;
  if (!m->getcolumns(temp)) return false;
  // The old copy is freed once the new one is in hand, so a refused selection leaves columns
  // usable.
  if (columns) m->freecolumns(columns);
  columns = std::move(temp);
  return true;
}

}  // namespace lumo
