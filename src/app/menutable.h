// The main menu as one table, one row per command item: where it stands (its captions), its name,
// its shortcut and what choosing it does. The menu bar, the test workbench and the script commands
// all run items through this table.
#pragma once

#include <QString>
#include <span>

#include "app/getform.h"

namespace lumo {

class TmainForm;

enum class Tmenuaction {
  window,   // getform of a command window, then its execute
  handler,  // a handler of the main window
  none,     // no handler: the item stays disabled
};

struct Tmenurun {
  Tmenuaction kind = Tmenuaction::none;
  // window: the class whose execute runs, the argument it takes (0 for none), and getform with
  // execute once the window is built; null while only a placeholder stands for it.
  const char* windowclass = nullptr;
  int argument = 0;
  QWidget* (*execute)(QWidget* owner, int argument) = nullptr;
  // handler: the main window's handler, null until built; onplaceholder when it works on a start-up
  // window that is still a placeholder.
  void (TmainForm::*handler)() = nullptr;
  bool onplaceholder = false;
};

struct Tmenuitem {
  const char* menu;      // the top-level menu
  const char* sub;       // the sub-menu, or ""
  const char* sub2;      // the sub-menu inside that one, or ""
  const char* caption;   // the item's own caption
  const char* name;      // MenuItemPCA, whose handler is MenuItemPCAClick
  const char* shortcut;  // "Ctrl+O", several as "Ctrl+Y; Ctrl+Shift+Z", or ""
  Tmenurun run;

  // The captions from the top-level menu down, joined by "/".
  QString path() const;
  QString handlername() const;
};

// The standard handler of a built command window, which its row names as the execute of its
// Tmenurun: getform with the main window as owner, then the window's execute, with the argument when
// it takes one. What execute makes of the input is the window's own business.
template <class T>
QWidget* getandexecute(QWidget* owner, int argument) {
  T* window = getform<T>(owner);
  if constexpr (requires { window->execute(argument); })
    window->execute(argument);
  else
    window->execute();
  return window;
}

// Every item, menu by menu in the order the menu bar shows them.
std::span<const Tmenuitem> menutable();

// The item a caption path names. Captions are matched whole, level by level, so a caption holding
// "/" itself matches only as a whole. A path naming no item, or more than one, gives null and the
// reason, which names the path, in error.
const Tmenuitem* findmenuitem(const QString& path, QString* error = nullptr);
// The item of that name (MenuItemPCA), or null.
const Tmenuitem* menuitembyname(const QString& name);

}  // namespace lumo
