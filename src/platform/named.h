// A control with its objectName set, for the windows that build their controls in code.
#pragma once

#include <QPushButton>
#include <QString>

namespace lumo {

template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A push button of a window's own, named; Return does not press it.
inline QPushButton* namedbutton(const QString& caption, const char* name, QWidget* parent) {
  auto* b = named(new QPushButton(caption, parent), name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace lumo
