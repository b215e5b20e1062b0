#include "app/application.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/startup.h"
#include "app/startupforms.h"

int main(int argc, char* argv[]) {
  // The help window's browser shares the application's OpenGL contexts; this must precede the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The browser's sandbox ends the whole program when it cannot start (as root, or without user
  // namespaces); the engine reads how to start from the environment.
  lumo::preparewebengine(lumo::currentwebenginehost());
  lumo::Tapplication app(argc, argv);
  lumo::startup();
  lumo::TmainForm form;
  lumo::createstartupforms(&form);
  // Shown first, so that a dialog the file opens (the text import) stands in front of it.
  form.show();
  lumo::openstartupfile(form, app.arguments());
  const int status = app.exec();
  // Work still running reads its own copies only; the windows may go, the pool threads must end first.
  lumo::finishpooltasks();
  return status;
}
