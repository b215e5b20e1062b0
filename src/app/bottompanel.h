// The bottom panel of a command window: "Close", "Copy", "Print" and "Help", and room at its right end
// for the window's own controls there.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace lumo {

class Tbottompanel : public QWidget {
  Q_OBJECT
public:
  enum buttons { closebutton = 1, copybutton = 2, printbutton = 4, helpbutton = 8, standardbuttons = 15 };

  // window: what Close closes and what owns the help windows; layout: what Print prints and where
  // Copy looks; helppage: the window's page of the manual. The panel is a child of window.
  Tbottompanel(QWidget* window, QWidget* layout, const QString& helppage, int which = standardbuttons);

  // Further controls of the window, after the buttons.
  QHBoxLayout* row() const { return row_; }
  // What Copy does when the window has its own rule (a graph's bitmap, say); by default Copy puts
  // the result grid or report in view (the current tab's) on the clipboard as text.
  std::function<void()> copyhandler;

  void closeButtonClick();
  void copyButtonClick();
  void printButtonClick();
  void helpButtonClick();

  QPushButton *closeButton = nullptr, *copyButton = nullptr, *printButton = nullptr, *helpButton = nullptr;

private:
  QWidget *window_, *layout_;
  QString helppage_;
  QHBoxLayout* row_;
};

// The text that Copy puts on the clipboard for the first result grid or report shown in layout (its
// gridtotext or richtexttoplain); false when none is shown.
bool shownresulttext(QWidget* layout, QString& text);

}  // namespace lumo
