#include "graph/basketUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TbasketForm::TbasketForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Graphic basket"), QStringLiteral("basketForm"));
  resize(400, 300);
}

}  // namespace lumo
