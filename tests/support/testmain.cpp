// main of every test program that needs Qt: one offscreen application per program (the program's own,
// which reports an exception reaching the event loop as an error message), and a dialog handler that
// fails the test on any message or dialog no test asked for.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/startup.h"
#include "support/messagecapture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  lumo::Tapplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  lumo::installhooks();
  lumo::platform::sethandler(lumo::test::makestricthandler());
  return RUN_ALL_TESTS();
}
