#include "app/application.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupforms.h"

int main(int argc, char* argv[]) {
  // The help window's browser shares the application's OpenGL contexts; this must precede the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  lumo::Tapplication app(argc, argv);
  lumo::startup();
  lumo::TmainForm form;
  lumo::createstartupforms(&form);
  lumo::openstartupfile(form, app.arguments());
  form.show();
  return app.exec();
}
