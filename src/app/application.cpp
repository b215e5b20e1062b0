#include "app/application.h"

#include <QWidget>

#include "app/commandguard.h"
#include "app/outputscope.h"

namespace lumo {

Tapplication::Tapplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool Tapplication::notify(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::Show && receiver->isWidgetType())
    if (auto* w = static_cast<QWidget*>(receiver); w->isWindow()) outputwindowshown(w);
  bool handled = false;
  bool useraction = false;
  if (event->spontaneous()) switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      useraction = true;
      break;
    default:
      break;
    }
  runevent([&] { handled = QApplication::notify(receiver, event); }, useraction);
  return handled;
}

}  // namespace lumo
