/*
 * Keeps a number box and a slider on one shared value. Both halves report to take(), as does
 * setvalue(), and it clamps, rounds, writes the result back to both and emits changed() when the
 * value differs. The slider works in whole steps, so scale_ converts between steps and values.
 */
#include "analyses/common/combotrack.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/numberbox.h"

namespace lumo {

Tcombotrack::Tcombotrack(double min, double max, double value, int decimals, QWidget* parent)
    : QWidget(parent), scale_(std::pow(10.0, decimals)) {
  value_ = rounded(std::clamp(value, min, max));
  edit = new Tnumberbox(min, max, value_, this);
  edit->setFixedWidth(44);
  slider = new QSlider(Qt::Horizontal, this);
  slider->setRange(static_cast<int>(std::lround(min * scale_)), static_cast<int>(std::lround(max * scale_)));
  // The slider gets its range and start value before the signals are connected, so construction
  // does not run take().
  slider->setValue(static_cast<int>(std::lround(value_ * scale_)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit);
  row->addWidget(slider, 1);
  connect(edit, &Tnumberbox::changed, this, [this] { take(edit->value()); });
  connect(slider, &QSlider::valueChanged, this, [this](int k) { take(k / scale_); });
}

double Tcombotrack::rounded(double v) const { return std::round(v * scale_) / scale_; }

void Tcombotrack::take(double v) {
  // With two decimals, 0.456 becomes 0.46 and the slider goes to step 46.
  v = rounded(std::clamp(v, edit->min(), edit->max()));
  {
    // Each half is set without its own signal, so one change is heard once.
    const QSignalBlocker quietedit(edit);
    const QSignalBlocker quietslider(slider);
    edit->setvalue(v);
    slider->setValue(static_cast<int>(std::lround(v * scale_)));
  }
  // Exact comparison works because both sides come out of rounded(). Typing 0.461 over 0.46
  // rewrites the box but emits nothing.
  if (v == value_) return;
  value_ = v;
  emit changed();
}

void Tcombotrack::setvalue(double v) { take(v); }

QString Tcombotrack::valuetext() const { return edit->text(); }

void Tcombotrack::setvaluetext(const QString& text) { edit->settext(text); }

}  // namespace lumo
