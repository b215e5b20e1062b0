/*
 * Sets a window's title, object name and close behaviour; closing does not free it, so something
 * must own it.
 */
#include "platform/residentwindow.h"

#include <QWidget>

namespace lumo::platform {

void makeresidentwindow(QWidget* window, const QString& caption, const QString& name) {
  window->setWindowTitle(caption);
  window->setObjectName(name);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setAttribute(Qt::WA_QuitOnClose, false);
}

}  // namespace lumo::platform
