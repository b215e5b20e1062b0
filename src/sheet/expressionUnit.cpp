/*
 * Sets up the expression window with its title and size, and shows it in front whenever execute is
 * called.
 */
#include "sheet/expressionUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TexpressionForm::TexpressionForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Evaluate expression"), QStringLiteral("expressionForm"));
  resize(400, 300);
}

void TexpressionForm::execute() {
  show();
  raise();
  activateWindow();
}

}  // namespace lumo
