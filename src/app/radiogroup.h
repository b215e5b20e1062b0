// The option groups of the command windows: radio buttons found by their objectName, stacked in a
// titled box.
#pragma once

#include <initializer_list>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace lumo {

QRadioButton* namedradiobutton(const char* name, const char* caption, bool on = false);
// The members one below the other in a box with that title.
QGroupBox* titledgroup(const char* title, std::initializer_list<QWidget*> members);

}  // namespace lumo
