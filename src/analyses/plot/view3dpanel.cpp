/*
 * Builds the window from the inside out: first the row of viewport and option column, then the
 * bottom panel, which is handed that row, and last the column stacking the two. The returned
 * pointers are to widgets that die with the window, so they must not be used after it closes.
 */
#include "analyses/plot/view3dpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/bottompanel.h"
#include "graph/view3d.h"

namespace lumo {

Tview3dlayout makeview3dlayout(QWidget* window, const char* name, const QString& caption,
                               const QString& helppage) {
  window->setObjectName(QLatin1String(name));
  window->setWindowTitle(caption);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // An open 3-D window does not keep the application running once the last main window closes.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->resize(760, 560);
  Tview3dlayout l;
  l.Layout1 = new QWidget(window);
  l.Layout1->setObjectName(QStringLiteral("Layout1"));
  auto* row = new QHBoxLayout(l.Layout1);
  row->setContentsMargins(0, 0, 0, 0);
  l.Viewport3D1 = new Tview3d(l.Layout1);
  l.Viewport3D1->setObjectName(QStringLiteral("Viewport3D1"));
  // Only the viewport stretches, so it takes all width gained in resizing.
  row->addWidget(l.Viewport3D1, 1);
  auto* options = new QWidget(l.Layout1);
  options->setObjectName(QStringLiteral("optionPanel"));
  options->setFixedWidth(152);
  l.panel = new QVBoxLayout(options);
  row->addWidget(options);

  l.bottomPanel = new Tbottompanel(window, l.Layout1, helppage, Tbottompanel::standardbuttons);
  Tview3d* view = l.Viewport3D1;
  // Captures the pointer by value, because l is gone when Copy is pressed.
  l.bottomPanel->copyhandler = [view] { view->copytoclipboard(); };
  l.savejpgButton = new QPushButton(QStringLiteral("Save JPG image"), l.bottomPanel);
  l.savejpgButton->setObjectName(QStringLiteral("savejpgButton"));
  l.savejpgButton->setAutoDefault(false);
  l.bottomPanel->row()->addWidget(l.savejpgButton);
  // With view as context object, Qt drops the connection when the viewport is destroyed.
  QObject::connect(l.savejpgButton, &QPushButton::clicked, view, [view] { view->savejpg(); });

  auto* main = new QVBoxLayout(window);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(l.Layout1, 1);
  main->addWidget(l.bottomPanel);
  return l;
}

}  // namespace lumo
