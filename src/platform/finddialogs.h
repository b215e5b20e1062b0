// The modeless find and replace dialogs of the spreadsheet. They only collect the search text, the
// replacement and the options and signal their buttons; the owner does the searching.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lumo::platform {

class Tfinddialog : public QDialog {
  Q_OBJECT
public:
  explicit Tfinddialog(QWidget* owner = nullptr);
  // The text in "Find what:"; asking for it puts it into the list of earlier texts.
  QString findtext();

  QComboBox* findEdit;
  QCheckBox *caseCheck, *closeiffoundCheck, *wholewordCheck;
  QPushButton *findButton, *previousButton, *closeButton;

signals:
  void find();
  void findprevious();
};

class Treplacedialog : public QDialog {
  Q_OBJECT
public:
  explicit Treplacedialog(QWidget* owner = nullptr);
  QString findtext();
  QString replacetext();
  // Puts a text into the list of earlier search texts, leaving "Find what:" as it is.
  void addsearchtext(const QString& text);

  QComboBox *findEdit, *replaceEdit;
  QCheckBox *caseCheck, *wholewordCheck;
  QPushButton *replaceButton, *closeButton;

signals:
  void replace();
};

}  // namespace lumo::platform
