#include "scripting/scriptUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TscriptForm::TscriptForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Scripting"), QStringLiteral("scriptForm"));
  resize(400, 300);
}

void TscriptForm::execute() {
  show();
  raise();
  activateWindow();
}

}  // namespace lumo
