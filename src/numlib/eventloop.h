// Lets pending user-interface events run in the middle of a long numeric loop. The numeric library
// has no event loop of its own: the application sets the hook at start; without one, it does nothing.
#pragma once

namespace lumo {

using processmessageshook = void (*)();

void setprocessmessageshook(processmessageshook hook);
// Runs the hook once. Only for routines running on the UI thread, whose callers guard their
// windows against a second computation starting meanwhile.
void numlibprocessmessages();

}  // namespace lumo
