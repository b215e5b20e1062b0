// A control with its objectName set, for the windows that build their controls in code.
#pragma once

#include <QString>

namespace lumo {

template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace lumo
