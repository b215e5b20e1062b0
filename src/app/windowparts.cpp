/*
 * Assembles command windows from Qt widgets and layouts. The functions return plain pointers for
 * filling the controls, while ownership lies with the widget tree, so nothing here is deleted by
 * hand. A window is typically given its settings, then a content widget filled with tabs or one
 * report, and is closed off by the bottom panel.
 */
#include "app/windowparts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/bottompanel.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"

namespace lumo {

QCheckBox* namedcheckbox(const char* name, const char* caption, bool on) {
  auto* c = withname(new QCheckBox(QLatin1String(caption)), name);
  c->setChecked(on);
  return c;
}

void setupcommandwindow(QWidget* window, const QString& name, const QString& title, int width, int height) {
  window->setObjectName(name);
  window->setWindowTitle(title);
  // Closing deletes the window and its child controls, so pointers kept elsewhere dangle unless
  // they are guarded, for example by QPointer.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->resize(width, height);
}

QTabWidget* addtabcontrol(QWidget* content) {
  auto* tabs = new QTabWidget(content);
  tabs->setObjectName(QStringLiteral("TabControl1"));
  // A widget holds one layout only, so content must come without one; this function and
  // addreportcontent are alternatives for the same content.
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs);
  return tabs;
}

Treportview* addreportcontent(QWidget* content, const QString& name) {
  auto* report = new Treportview(content);
  report->setObjectName(name);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(report);
  return report;
}

Treportview* addreporttab(QTabWidget* tabs, const QString& name, const QString& caption) {
  // The page has no parent until addTab hands it to the tab control.
  auto* page = new QWidget;
  auto* report = new Treportview(page);
  report->setObjectName(name);
  (new QVBoxLayout(page))->addWidget(report);
  tabs->addTab(page, caption);
  return report;
}

Tresultgrid* addgridtab(QTabWidget* tabs, const QString& name, const QString& caption) {
  auto* page = new QWidget;
  auto* grid = new Tresultgrid(page);
  grid->setObjectName(name);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  (new QVBoxLayout(page))->addWidget(grid);
  tabs->addTab(page, caption);
  return grid;
}

Tgraphbox* addgraphtab(QTabWidget* tabs, QWidget* owner, const QString& name, const QString& caption,
                       std::initializer_list<QWidget*> options, QPushButton*& settings) {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* box = new Tgraphbox(owner, page);
  box->setObjectName(name);
  // Stretch 1 gives the graph the spare width; the option column keeps its preferred width.
  layout->addWidget(box, 1);
  auto* column = new QWidget(page);
  auto* cl = new QVBoxLayout(column);
  for (QWidget* w : options)
    cl->addWidget(w);
  settings = box->makesettingsbutton(column);
  cl->addWidget(settings);
  cl->addStretch();
  layout->addWidget(column);
  tabs->addTab(page, caption);
  return box;
}

void copyshownresult(QWidget* layout, std::initializer_list<const Tgraphbox*> graphs) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // A graph on a tab page that is not in front is not visible, so the front tab decides. Should
  // several be visible, the first in the list wins.
  for (const Tgraphbox* g : graphs)
    if (g->isVisible()) {
      g->copybitmap();
      return;
    }
  QString text;
  if (shownresulttext(layout, text)) clipboard->setText(text);
}

void placecontent(QWidget* window, QWidget* content, Tbottompanel* panel) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Only the content has a stretch factor, so it takes the extra height when the window grows.
  layout->addWidget(content, 1);
  layout->addWidget(panel);
}

}  // namespace lumo
