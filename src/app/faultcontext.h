// What a failed command's message says about its cause: a bare floating-point failure is told in
// the user's terms when the selection holds a value that no computation can carry (the column, the
// row and the value), as is a failure of a computation that such a value causes, and any failure when
// a selected column of numbers is typed as text.
#pragma once

#include <QString>

#include "platform/dialogs.h"

namespace lumo {

// The message as the user sees it during an action (the platform's message filter).
QString explainmessage(platform::msgkind kind, const QString& text);

// True for the three floating-point messages of the program.
bool isfloatingpointmessage(const QString& text);

}  // namespace lumo
