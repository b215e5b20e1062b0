// main of the rendering tests: unlike the other test programs it keeps the platform it is given (the
// wrapper starts an X server and asks for xcb), since the 3-D viewport draws only with OpenGL.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "support/messagecapture.h"

namespace {

// The GL driver (Mesa's) is unloaded as the application ends, and the blocks that its globals
// still point to would then look lost to the leak checker: every library loaded by the end of the
// tests stays mapped until the process is gone.
void keeploadedlibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names)
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv) {
  lumo::Tapplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  lumo::installnumlibhook();
  lumo::platform::sethandler(lumo::test::makestricthandler());
  const int result = RUN_ALL_TESTS();
  keeploadedlibraries();
  return result;
}
