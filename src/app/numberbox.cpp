/*
 * Keeps a number and its displayed text in step: typed text is parsed when editing finishes, then
 * clamped, stored and written back.
 */
#include "app/numberbox.h"

#include <algorithm>

#include "numlib/numtext.h"

namespace lumo {

Tnumberbox::Tnumberbox(double min, double max, double value, QWidget* parent)
    : QLineEdit(parent), min_(min), max_(max), value_(std::clamp(value, min, max)) {
  setText(QString::fromStdString(formatg(value_)));
  connect(this, &QLineEdit::editingFinished, this, [this] { settext(text()); });
}

void Tnumberbox::setvalue(double v) {
  v = std::clamp(v, min_, max_);
  bool differs = v != value_;
  value_ = v;
  // Rewritten even when the value is unchanged: in a 0 to 10 box already at 10, a typed 25 must
  // turn back into 10.
  setText(QString::fromStdString(formatg(value_)));
  if (differs) emit changed();
}

void Tnumberbox::settext(const QString& text) {
  double v = 0;
  if (strictstrtofloat(text.trimmed().toStdString(), decimalseparator(), v))
    setvalue(v);
  else
    setText(QString::fromStdString(formatg(value_)));
}

}  // namespace lumo
