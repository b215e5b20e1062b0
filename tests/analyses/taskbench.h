// A command bench for a window whose work runs as a background task: running the command, changing
// an option and pressing a button each wait until the work they started has been handed over.
#pragma once

#include "support/commandbench.h"

namespace lumo::test {

template <class Form>
struct taskbench : commandbench<Form> {
  using commandbench<Form>::commandbench;
  Form* run(const QString& range = "all") {
    Form* w = commandbench<Form>::run(range);
    EXPECT_TRUE(this->waitidle());
    return w;
  }
  void setoption(const QString& name, const QString& value) {
    commandbench<Form>::setoption(name, value);
    EXPECT_TRUE(this->waitidle());
  }
  bool click(const QString& name) {
    const bool clicked = workbench::click(name);
    EXPECT_TRUE(this->waitidle());
    return clicked;
  }
};

}  // namespace lumo::test
