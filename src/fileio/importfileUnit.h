// The "Import text file" window: cuts the lines of a text file into cells at a separator and fills
// the spreadsheet with them, from the grid cell its layout choices give. It is not modal; it lives
// from the open command that found no reader for the file until Import or Cancel closes it.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "fileio/layoutchoice.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumo {

class Tgridmodel;

// The document the window fills, and what it is told when the window closes.
struct Ttextimporthost {
  Tgridmodel* grid = nullptr;
  // Once the file's cells are known to fit: the sheet goes back to its start layout (without it the
  // grid alone is emptied).
  std::function<void()> prepare;
  // After the grid was filled: records the whole grid as an undo state and marks it unchanged.
  std::function<void()> imported;
  // The window closed without an import: recording of undo states goes on again.
  std::function<void()> abandoned;
};

class TimportfileForm : public QWidget {
  Q_OBJECT
public:
  TimportfileForm(QWidget* owner, Ttextimporthost host);
  ~TimportfileForm() override;

  Tlayoutchoice layout;
  QGroupBox* separatorGroup;
  QRadioButton *tabRadio, *whitespaceRadio, *commaRadio;
  QPushButton *okButton, *cancelButton;

  QString filename;   // the file being imported
  QStringList slist;  // its lines

  // Loads the file's lines (decoded by a byte-order mark, else in the code page) and shows the window.
  // A file that is no text, or too large for the sheet, is refused with a message, the window closed
  // and false returned.
  bool execute(const QString& fname);
  void okButtonClick();
  void cancelButtonClick();
  void FormDestroy();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Fills slist; empty on success, else why the file cannot be imported.
  QString loadlines(const QString& fname);

  Ttextimporthost host_;
  bool imported_ = false;
};

// The cells of one line: TAB or comma ends a cell at each separator; blank ("Whitespace") cuts at
// runs of blanks and TABs and passes over those at the start. A separator that ends the line adds no
// cell; each cell loses its trailing blanks and TABs; quotes are ordinary characters.
QStringList cuttextline(const QString& line, QChar separator);

}  // namespace lumo
