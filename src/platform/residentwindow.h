// Windows that live for the whole run of the program: closing one only hides it, and a shown one
// does not keep the program running once the main window has closed.
#pragma once

#include <QString>

class QWidget;

namespace lumo::platform {

void makeresidentwindow(QWidget* window, const QString& caption, const QString& name);

}  // namespace lumo::platform
