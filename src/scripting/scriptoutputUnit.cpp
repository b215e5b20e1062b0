#include "scripting/scriptoutputUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TscriptoutputForm::TscriptoutputForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Script output"), QStringLiteral("scriptoutputForm"));
  resize(400, 300);
}

}  // namespace lumo
