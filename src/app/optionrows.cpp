/*
 * Builds captioned rows and narrow edits for option columns and parses what is typed into them.
 */
#include "app/optionrows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

// The row starts without a parent and its layout makes control a child of it, so the caller places
// and owns both as one.
QWidget* captionedrow(const QString& caption, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(caption, row));
  layout->addWidget(control, 1);
  return row;
}

QLineEdit* namededit(const char* name, const QString& text) {
  auto* e = withname(new QLineEdit(text), name);
  e->setMaximumWidth(90);
  return e;
}

bool typedparameter(const QLineEdit* edit, double& value) {
  if (strictstrtofloat(edit->text().trimmed().toStdString(), decimalseparator(), value)) return true;
  platform::showerror(QStringLiteral("'%1' is not a valid floating point value").arg(edit->text()));
  return false;
}

// Text such as 3.5, or a number too large for int, fails and leaves value untouched.
bool wholenumber(const QString& text, int& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

}  // namespace lumo
