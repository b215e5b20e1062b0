// The Yes/No/Cancel question, for the handlers that can ask it: the program's dialogs and the
// tests' recording capture.
#pragma once

#include <QString>

namespace lumo::platform {

enum class answer3 { yes, no, cancel };

class question3handler {
public:
  virtual ~question3handler() = default;
  virtual answer3 question3(const QString& text, answer3 defaultanswer) = 0;
};

// Asked through the handler in force; one that cannot ask it answers Cancel. UI thread only.
answer3 askyesnocancel(const QString& text, answer3 defaultanswer);

}  // namespace lumo::platform
