#include "app/mainUnit.h"

namespace lumo {

namespace {
TmainForm* theform = nullptr;
}

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainForm"));
  setWindowTitle(QStringLiteral("Untitled"));
  resize(1000, 700);
  theform = this;
}

TmainForm::~TmainForm() {
  if (theform == this) theform = nullptr;
}

TmainForm* mainForm() { return theform; }

}  // namespace lumo
