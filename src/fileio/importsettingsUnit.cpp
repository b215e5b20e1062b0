#include "fileio/importsettingsUnit.h"

#include <QPushButton>

#include "platform/dialogs.h"
#include "platform/residentwindow.h"

namespace lumo {

TimportsettingsForm::TimportsettingsForm(QWidget* owner) : QDialog(owner), layout(this) {
  platform::makeresidentwindow(this, QStringLiteral("Excel import settings"),
                               QStringLiteral("importsettingsForm"));
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));

  layout.arrange(this, {}, okButton, cancelButton);
  resize(400, 200);

  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TimportsettingsForm::ask() {
  // The window is kept between imports: a result left from the last time must not count as OK.
  setResult(QDialog::Rejected);
  return platform::execdialog(*this) == QDialog::Accepted;
}

}  // namespace lumo
