// A workbench for the tests of one command window: fill the sheet from a fixture text, select, run the
// command from its menu path and get its window back, change its options as a user does.
#pragma once

#include <gtest/gtest.h>

#include "support/workbench.h"

namespace lumo::test {

template <class Form>
class commandbench : public workbench {
public:
  explicit commandbench(QString path) : path_(std::move(path)) {}

  // The fixture's first line is the type row, its second the names, so it starts at the attribute columns.
  void sheet(const QString& fixture) { fill(fixture, 3, 1); }
  // Selects the block and runs the command; the window, whether it is shown or not.
  Form* run(const QString& range = "all") {
    EXPECT_TRUE(select(range));
    EXPECT_EQ(command(path_).status, outcome::ran);
    processevents();
    return qobject_cast<Form*>(commandwindow());
  }
  void setoption(const QString& name, const QString& value) {
    QString error;
    EXPECT_TRUE(set(name, value, &error)) << error.toStdString();
  }

private:
  QString path_;
};

}  // namespace lumo::test
