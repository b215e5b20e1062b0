// Edit > "Counter ...": one spreadsheet row as a tally counter, as used when counting specimens by
// category under a microscope. Every selected data column of the row gets a panel with its name, its
// count, its share of the total and plus and minus buttons; number and letter keys count too.
// Closing the window writes the changed counts back into the row.
#pragma once

#include <QFrame>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace lumo {

class Tcpanel : public QFrame {
  Q_OBJECT
public:
  Tcpanel(QWidget* parent, int index);

  QLabel* namelabel;
  QProgressBar* progressbar;
  QLineEdit* edit;
  QPushButton *plusbutton, *minusbutton;
  int count = 0;
  int index;      // 0 for the first counted column
  int start = 0;  // the count read from the cell, so that an unchanged cell is left as it was
};

class TcounterForm : public QWidget {
  Q_OBJECT
public:
  explicit TcounterForm(QWidget* owner = nullptr);
  void execute();

  void plusbuttonclick(Tcpanel* panel);
  void minusbuttonclick(Tcpanel* panel);
  void updateprogress();
  void changefonts();
  void closeButtonClick();

  // Panel j (from 1) counts grid column colstart + j - 1.
  Tcpanel* panel(int j) const { return cpanels.at(static_cast<std::size_t>(j - 1)); }

  QWidget* Panel1;
  QPushButton* closeButton;
  QCheckBox *beepCheck, *beep10Check;
  QLabel* Label1;
  QLineEdit* Edit1;
  QScrollArea* ScrollBox1;
  QWidget* Rectangle1;
  QPlainTextEdit* Memo1;

  std::vector<Tcpanel*> cpanels;
  int totalcount = 0;
  int N = 0;
  int row = 0;
  int colstart = 0;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void showtotal();
  void writeback();
};

}  // namespace lumo
