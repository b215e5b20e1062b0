// What scripts reach of the windowing side: the two message routines with their constants, and the
// five classes a script builds its own dialogs from (TscriptForm, TButton, TEdit, TLabel, TCheckBox).
#pragma once

#include "scripting/scriptengine.h"

class QWidget;

namespace lumo {

// ShowMessage, MessageDlg and the constants mtWarning .. mrNo; the dialogs go through the platform
// layer, so tests answer them.
void addscriptdialogs(script::engine& e);
// Windows a script makes without an owner belong to holder, so they end with the program at the latest.
void addscriptclasses(script::engine& e, QWidget* holder);

}  // namespace lumo
