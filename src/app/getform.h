// The window of a command: the newest window of the class (or of a class derived from it) when one
// exists, shown or hidden, else a new one with the given owner; either way raised above the others.
// It never shows a hidden window: showing is the command's own business.
#pragma once

#include <QWidget>

#include "app/windoworder.h"

namespace lumo {

// The same search among the windows of class T that match accepts; make creates the window when
// none does.
template <class T, class Match, class Make>
T* getformwhere(Match match, Make make) {
  T* found = nullptr;
  for (QWidget* w : windowsinorder())
    if (auto* t = dynamic_cast<T*>(w); t && match(t)) found = t;
  if (!found) {
    found = make();
    notewindow(found);
  }
  bringtofront(found);
  return found;
}

template <class T>
T* getform(QWidget* owner) {
  return getformwhere<T>([](T*) { return true; }, [owner] { return new T(owner); });
}

}  // namespace lumo
