// The windows of the application in the order they were created, which is the order in which
// window lookups and "Recover windows" visit them.
#pragma once

#include <QList>

class QWidget;

namespace lumo {

// Starts recording the creation of windows; windows made before are ordered by when they are first
// seen. Idempotent.
void trackwindoworder();
// Records a window that became one after it was created.
void notewindow(QWidget* window);
// The application's windows, shown or hidden, oldest first (no menus, tool tips or splash screens).
QList<QWidget*> windowsinorder();
// Raises a window above the others and, when it is shown, activates it; a hidden window stays hidden.
void bringtofront(QWidget* window);

}  // namespace lumo
