#include "app/windoworder.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace lumo {

namespace {

void cascadefrommain(QWidget* window);

bool isapplicationwindow(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  switch (w->windowType()) {
  case Qt::Popup:
  case Qt::ToolTip:
  case Qt::SplashScreen:
  case Qt::Desktop:
    return false;
  default:
    return true;
  }
}

// Sees every widget as it is constructed; the application sends the creation event from QWidget's
// own constructor, when the widget already knows whether it is a window.
class ordertracker : public QObject {
public:
  std::vector<QPointer<QWidget>> order;

  void note(QWidget* w) {
    for (const auto& p : order)
      if (p == w) return;
    order.emplace_back(w);
  }
  void prune() {
    std::erase_if(order, [](const QPointer<QWidget>& p) { return p.isNull(); });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Create && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) order.emplace_back(w);
    }
    // A window about to be shown for the first time that nobody placed would open where the window
    // system puts it (the screen's corner under some): it opens cascaded from the main window.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && isapplicationwindow(w) && !w->testAttribute(Qt::WA_Moved) && !w->isVisible() &&
          !qobject_cast<QMainWindow*>(w) && !(qobject_cast<QDialog*>(w) && w->parentWidget()))
        cascadefrommain(w);
    }
    return false;
  }
};

ordertracker*& tracker() {
  static ordertracker* t = nullptr;
  return t;
}

}  // namespace

void trackwindoworder() {
  if (tracker() || !qApp) return;
  tracker() = new ordertracker;
  tracker()->setParent(qApp);
  qApp->installEventFilter(tracker());
}

namespace {

// A new command window opens below the main window's menu bar, over the sheet, each one a step
// down and to the right of the one before, so that none hides the menu or another window whole.
void placebelow(QMainWindow* main, QWidget* window) {
  int shown = 0;
  for (const auto& p : tracker()->order)
    if (p && p != main && p != window && p->isVisible() && isapplicationwindow(p)) ++shown;
  constexpr int step = 24, steps = 10;
  const QRect client = main->geometry();  // the main window's client area, on the screen
  const int below = main->menuBar() ? main->menuBar()->geometry().bottom() + 1 : 0;
  const int k = shown % steps;
  QPoint at(client.left() + step * k, client.top() + below + step * k);
  // The window's frame is taken to be as wide as the main window's (none is known before it shows).
  const QRect frame = main->frameGeometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  if (const QScreen* screen = main->screen()) {
    const QRect room = screen->availableGeometry();
    // A design larger than the screen is cut to it; a window nobody sized keeps its own sizing,
    // which the toolkit bounds by the screen, and is placed by the size it will take.
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size()
                                                       : window->sizeHint().expandedTo(window->minimumSize());
    const QSize most = room.size().shrunkBy(margins).expandedTo(window->minimumSize());
    if (window->testAttribute(Qt::WA_Resized) &&
        (size.width() > most.width() || size.height() > most.height())) {
      size = size.boundedTo(most);
      window->resize(size);
    }
    const QSize outer = size.grownBy(margins);
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height())));
  }
  window->move(at);
}

}  // namespace

void placecascaded(QWidget* window) {
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  auto* main = qobject_cast<QMainWindow*>(owner);
  if (!main || window == main || window->isVisible()) return;
  placebelow(main, window);
}

namespace {

// The main window of the program: the owner's, else the one top-level main window.
void cascadefrommain(QWidget* window) {
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  auto* main = qobject_cast<QMainWindow*>(owner);
  if (!main)
    for (QWidget* w : QApplication::topLevelWidgets())
      if ((main = qobject_cast<QMainWindow*>(w))) break;
  if (main && main != window && main->isVisible()) placebelow(main, window);
}

}  // namespace

void notewindow(QWidget* window) {
  trackwindoworder();
  if (tracker() && isapplicationwindow(window)) {
    placecascaded(window);
    tracker()->note(window);
  }
}

QList<QWidget*> windowsinorder() {
  trackwindoworder();
  QList<QWidget*> out;
  ordertracker* t = tracker();
  if (!t) return out;
  t->prune();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isapplicationwindow(w)) t->note(w);  // made before tracking began, or a window only later
  for (const auto& p : t->order)
    if (isapplicationwindow(p)) out.append(p);
  return out;
}

void bringtofront(QWidget* window) {
  window->raise();
  if (window->isVisible()) window->activateWindow();
}

}  // namespace lumo
