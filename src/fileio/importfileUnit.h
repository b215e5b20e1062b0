// The "Import text file" window: cuts the lines of a text file into cells at a separator and fills
// the spreadsheet with them, from the grid cell its layout choices give. It is not modal; it lives
// from the open command that found no reader for the file until Import or Cancel closes it.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <limits>
#include <vector>

#include "fileio/layoutchoice.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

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
  QTableWidget* previewGrid;  // the first rows as the separator chosen cuts them

  QString filename;   // the file being imported
  QStringList slist;  // its lines

  // Loads the file's lines (decoded by a byte-order mark, else in the code page), chooses the
  // separator the file shows (Comma for a .csv), and shows the window with its preview. A file that
  // is no text, or too large for the sheet, is refused with a message, the window closed and false
  // returned.
  bool execute(const QString& fname);
  void okButtonClick();
  void cancelButtonClick();
  void FormDestroy();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Fills slist; empty on success, else why the file cannot be imported.
  QString loadlines(const QString& fname);

  QChar separator() const;
  void showpreview();
  Ttextimporthost host_;
  bool imported_ = false;
};

// The records of a text and their cells (at most `most` records). TAB or comma ends a cell at each
// separator; blank ("Whitespace") cuts at runs of blanks and TABs and passes over those at the start.
// A separator that ends the line adds no cell; each cell loses its trailing blanks and TABs. A cell
// in double quotes is one cell, line ends and separators inside it included, a doubled quote one
// quote, the quotes removed; an unquoted NA is a missing value (an empty cell).
std::vector<QStringList> cuttextrecords(const QString& text, QChar separator,
                                        qsizetype most = std::numeric_limits<qsizetype>::max());
// The cells of the first record of a line.
QStringList cuttextline(const QString& line, QChar separator);
// The separator a file shows: Comma for a .csv, or when its first lines hold no TAB and cut into
// the same number of cells at commas; else TAB.
QChar guessseparator(const QString& fname, const QStringList& lines);

}  // namespace lumo
