#include "app/application.h"

#include <exception>

#include "platform/dialogs.h"

namespace lumo {

Tapplication::Tapplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool Tapplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    platform::showerror(QString::fromUtf8(e.what()));
  } catch (...) {
    platform::showerror(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace lumo
