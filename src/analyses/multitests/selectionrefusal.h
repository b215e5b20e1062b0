// How a test window's check of the selection refuses it: the message, the window's copy freed and
// the window hidden.
#pragma once

#include "sheet/selectioncopy.h"

class QWidget;

namespace lumo {

// The selection copied into arr, replacing what it held; false when there is none to take.
bool takeselection(TmyarrayP& arr);
void refuseselection(QWidget* window, TmyarrayP& arr, const char* message);

}  // namespace lumo
