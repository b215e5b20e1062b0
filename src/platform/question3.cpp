/*
 * A run-time cast finds whether the installed handler can also ask this question; otherwise
 * nothing is shown.
 */
#include "platform/question3.h"

#include "platform/dialogs.h"

namespace lumo::platform {

answer3 askyesnocancel(const QString& text, answer3 defaultanswer) {
  if (auto* h = dynamic_cast<question3handler*>(&handler())) return h->question3(text, defaultanswer);
  return answer3::cancel;
}

}  // namespace lumo::platform
