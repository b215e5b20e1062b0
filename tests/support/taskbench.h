// The command bench of the windows that compute as background tasks.
#pragma once

#include "support/commandbench.h"

namespace lumo::test {

// The bench of a window that computes as a background task: each step a user takes waits until the
// work it started has been handed over, so that the window shows its results as the step ends.
template <class Form>
class taskbench : public commandbench<Form> {
public:
  using commandbench<Form>::commandbench;
  Form* run(const QString& range = "all") {
    Form* w = commandbench<Form>::run(range);
    EXPECT_TRUE(this->waitidle());
    return w;
  }
  bool click(const QString& name, QString* error = nullptr) {
    const bool done = workbench::click(name, error);
    EXPECT_TRUE(this->waitidle());
    return done;
  }
  void setoption(const QString& name, const QString& value) {
    commandbench<Form>::setoption(name, value);
    EXPECT_TRUE(this->waitidle());
  }
};

}  // namespace lumo::test
