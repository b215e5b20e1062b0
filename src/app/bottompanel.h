// The bottom panel of a command window: "Close", "Copy", "Print" and "Help", room at its right end
// for the window's own controls there, and a slot for the progress bar of a long computation.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QProgressBar;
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
  // The window's progress bar, made on the first call with that objectName: after the buttons and
  // the window's own controls, hidden, without text, 0 to 100. Later calls return the same bar.
  QProgressBar* progressbar(const QString& name);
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
  QProgressBar* bar_ = nullptr;
};

// The text that Copy puts on the clipboard for the first result grid or report shown in layout (its
// gridtotext or richtexttoplain); false when none is shown.
bool shownresulttext(QWidget* layout, QString& text);

}  // namespace lumo
