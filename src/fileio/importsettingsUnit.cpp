#include "fileio/importsettingsUnit.h"

#include "platform/residentwindow.h"

namespace lumo {

TimportsettingsForm::TimportsettingsForm(QWidget* owner) : QDialog(owner) {
  platform::makeresidentwindow(this, QStringLiteral("Excel import settings"),
                               QStringLiteral("importsettingsForm"));
  resize(400, 300);
}

}  // namespace lumo
