// How the numeric library tells the user that a routine failed ("SVD did not converge"). It has no
// user interface of its own: the application sets the hook at start; without one, messages are dropped.
#pragma once

#include <functional>
#include <string>

namespace lumo {

enum class messagekind { error, warning, information };

using messagehook = std::function<void(messagekind, const std::string&)>;

void setmessagehook(messagehook hook);
// Safe from any thread; the hook decides where the message is shown.
void numlibmessage(const std::string& text, messagekind kind = messagekind::information);

}  // namespace lumo
