// The window of a command: the newest window of the class (or of a class derived from it) when one
// exists, shown or hidden, else a new one with the given owner; either way raised above the others.
// It never shows a hidden window: showing is the command's own business.
#pragma once

#include <QWidget>

#include "app/windoworder.h"

namespace lumo {

template <class T>
T* getform(QWidget* owner) {
  T* found = nullptr;
  for (QWidget* w : windowsinorder())
    if (auto* t = dynamic_cast<T*>(w)) found = t;
  if (!found) {
    found = new T(owner);
    notewindow(found);
  }
  bringtofront(found);
  return found;
}

}  // namespace lumo
