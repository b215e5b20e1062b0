// The main menu bar built from the menu table, and running its items.
#pragma once

class QAction;
class QWidget;

namespace lumo {

class TmainForm;
struct Tmenuitem;

// Fills the main window's menu bar: one action per item, its objectName the item's name, enabled
// when the item can run.
void buildmenubar(TmainForm& form);
// The action of an item in the main window's menu bar.
QAction* menuaction(TmainForm& form, const Tmenuitem& item);

// An item can run when its handler, or the window it executes, is built. The placeholders that stand
// for windows not built yet can run only once switched on, which only tests do.
bool menuitemenabled(const Tmenuitem& item);
bool placeholdersenabled();
// Switches the placeholders on or off and updates the menu bar of the main window.
void setplaceholdersenabled(bool on);

// Runs an item as choosing it in the menu does; a disabled item does nothing. The result is the
// command's window when the item works through one (it may be hidden after failed checks, or already
// destroyed), else null.
QWidget* runmenuitem(TmainForm& form, const Tmenuitem& item);

}  // namespace lumo
