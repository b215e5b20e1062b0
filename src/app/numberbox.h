// A number box: an edit that holds a number within a range, shown in the general format with the
// program's decimal separator. A text that is no number leaves the value as it was.
#pragma once

#include <QLineEdit>

namespace lumo {

class Tnumberbox : public QLineEdit {
  Q_OBJECT
public:
  Tnumberbox(double min, double max, double value, QWidget* parent = nullptr);

  double value() const { return value_; }
  double min() const { return min_; }
  double max() const { return max_; }
  // Clamped to the range; changed is signalled when the value differs.
  void setvalue(double v);
  // Takes a text as typed: its number becomes the value, a text that is no number restores the
  // text of the value.
  void settext(const QString& text);

signals:
  void changed();

private:
  double min_, max_, value_;
};

}  // namespace lumo
