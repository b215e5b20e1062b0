// main of the rendering tests: unlike the other test programs it keeps the platform it is given (the
// wrapper starts an X server and asks for xcb), since the 3-D viewport draws only with OpenGL.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/startup.h"
#include "support/messagecapture.h"

int main(int argc, char** argv) {
  lumo::Tapplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  lumo::installnumlibhook();
  lumo::platform::sethandler(lumo::test::makestricthandler());
  return RUN_ALL_TESTS();
}
