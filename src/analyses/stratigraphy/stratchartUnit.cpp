#include "analyses/stratigraphy/stratchartUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TstratchartForm::TstratchartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Stratigraphic chart"), QStringLiteral("stratchartForm"));
  resize(400, 300);
}

void TstratchartForm::execute() {
  show();
  raise();
  activateWindow();
}

}  // namespace lumo
