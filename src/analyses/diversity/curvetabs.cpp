/*
 * Sets up the plot and the table page of a curve window and copies whichever of the two is in
 * view.
 */
#include "analyses/diversity/curvetabs.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"

namespace lumo {

grcontext* setupcurvegraph(Tgraphbox* plot) {
  grcontext* grc = plot->graph();
  grc->bitmap = QImage(381, 345, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  return grc;
}

// gridCombo is handed back through the reference. Its positions are 0 for one sigma, 1 for two and
// 2 for none, so a caller reading the index depends on this order.
Tresultgrid* addsigmatab(QTabWidget* tabs, QComboBox*& gridCombo) {
  auto* page = new QWidget(tabs);
  gridCombo = new QComboBox(page);
  gridCombo->setObjectName(QStringLiteral("gridCombo"));
  gridCombo->addItems({QStringLiteral("One-sigma"), QStringLiteral("Two-sigma"), QStringLiteral("None")});
  auto* grid = new Tresultgrid(page);
  grid->setObjectName(QStringLiteral("TMSFMXGrid1"));
  grid->setfixedrows(1);
  grid->setfixedcols(1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(gridCombo, 0, Qt::AlignLeft);
  layout->addWidget(grid, 1);
  tabs->addTab(page, QStringLiteral("Numbers"));
  return grid;
}

// The page in view is compared with the plot's parent, so the plot must be a direct child of its
// tab page. On any other page the table is copied.
void copyplotortable(QTabWidget* tabs, Tgraphbox* plot, Tresultgrid* grid) {
  if (tabs->currentWidget() == plot->parentWidget())
    plot->copybitmap();
  else if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(gridtotext(*grid));
}

}  // namespace lumo
