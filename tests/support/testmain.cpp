// main of every test program that needs Qt: one offscreen application per program, and a dialog
// handler that fails the test on any message or dialog no test asked for.
#include <gtest/gtest.h>
#include <QApplication>

#include "app/startup.h"
#include "support/messagecapture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  lumo::installnumlibhook();
  lumo::platform::sethandler(lumo::test::makestricthandler());
  return RUN_ALL_TESTS();
}
