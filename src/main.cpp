#include "app/application.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupforms.h"

int main(int argc, char* argv[]) {
  lumo::Tapplication app(argc, argv);
  lumo::startup();
  lumo::TmainForm form;
  lumo::createstartupforms(&form);
  // The data file named on the command line is opened here, once every start-up window exists.
  form.show();
  return app.exec();
}
