/*
 * Reports each top-level window to outputwindowshown before its show event is handled, and passes
 * every event through runhandler.
 */
#include "app/application.h"

#include <QWidget>

#include "app/commandguard.h"
#include "app/outputscope.h"

namespace lumo {

Tapplication::Tapplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool Tapplication::notify(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::Show && receiver->isWidgetType())
    if (auto* w = static_cast<QWidget*>(receiver); w->isWindow()) outputwindowshown(w);
  // Stays false when an exception cuts the handling short.
  bool handled = false;
  runhandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace lumo
