#include <QApplication>

#include "app/mainUnit.h"
#include "app/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  lumo::startup();
  lumo::TmainForm form;
  form.show();
  return app.exec();
}
