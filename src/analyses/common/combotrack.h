// A number beside a slider, kept in step: the user types the value or drags it. One control for
// the plot windows' sizes and scales, so that either half changes the value the same way and the
// window hears of each change once.
#pragma once

#include <QString>
#include <QWidget>

class QSlider;

namespace lumo {

class Tnumberbox;

class Tcombotrack : public QWidget {
  Q_OBJECT
  // The value as the user types it; what the workbench and scripts set the control by.
  Q_PROPERTY(QString valuetext READ valuetext WRITE setvaluetext USER true)
public:
  // decimals: the places the value keeps; the slider moves in steps of 10^-decimals.
  Tcombotrack(double min, double max, double value, int decimals, QWidget* parent = nullptr);

  double value() const { return value_; }
  // Clamped to the range and rounded to the control's places.
  void setvalue(double v);
  QString valuetext() const;
  // A text as typed into the number: one that is no number leaves the value as it was.
  void setvaluetext(const QString& text);

  Tnumberbox* edit;
  QSlider* slider;

signals:
  void changed();

private:
  double rounded(double v) const;
  void take(double v);

  double scale_;  // slider steps per unit
  double value_;
};

}  // namespace lumo
