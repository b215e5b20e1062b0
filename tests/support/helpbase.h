// Tests of Help buttons: the help base address is "http://help.test/", set in settings of the test's
// own, out of the user's settings and out of the other test processes' ones.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace lumo::test {

class helptest : public testing::Test {
protected:
  void SetUp() override {
    static QTemporaryDir settingsdir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsdir.path());
    QSettings().setValue("help/base", "http://help.test/");
  }
  void TearDown() override { QSettings().remove("help/base"); }
};

}  // namespace lumo::test
