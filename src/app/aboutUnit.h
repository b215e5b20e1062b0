// The about box of Help > "About Lumo": the program's name, version, home page, authors and how to
// cite it, with the icon fading in on a red disc. There is at most one (through getform).
#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace lumo {

class TaboutForm : public QWidget {
  Q_OBJECT
public:
  explicit TaboutForm(QWidget* owner);

  // Fills the box, starts the icon's fade-in from fully transparent and shows the box in front.
  void execute();
  void closeButtonClick();

  QLabel* HTMLText;
  QWidget* Circle1;  // the red disc holding the icon, inside HTMLText
  QPropertyAnimation* FloatAnimation1;
  QPushButton* closeButton;
};

}  // namespace lumo
