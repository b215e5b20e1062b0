/*
 * Turns the selected part of one grid row into a tally counter and puts the counts back into the
 * grid. execute() checks the selection, builds one Tcpanel per data column and reads each starting
 * count from its cell. Button clicks and keys meet in plusbuttonclick, which, like
 * minusbuttonclick, changes the panel's count and totalcount together, then refreshes the shares,
 * the log and the total. writeback() runs when the window closes and before execute() replaces the
 * panels; it relies on row, colstart and cpanels still describing the same row.
 */
#include "analyses/sheet/counterUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/tone.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

// The steps exceed the panel size, leaving gaps of 7 pixels across and 18 down between panels.
constexpr int panelwidth = 115, panelheight = 127, panelstepx = 122, panelstepy = 145, perline = 8;

void setfontsize(QWidget* w, int points) {
  QFont f = w->font();
  f.setPointSize(points);
  w->setFont(f);
}

// "+ 1" .. "+ 9", "+ 0", "+ A" .. "+ Z": the key that counts the panel; "+" alone once keys run out.
QString pluscaption(int j) {
  // This numbering must agree with keyPressEvent: panel 12 shows "+ B", and the key b gives 1 + 11
  // = 12 there.
  if (j <= 9) return QStringLiteral("+ %1").arg(j);
  if (j == 10) return QStringLiteral("+ 0");
  if (j <= 36) return QStringLiteral("+ ") + QChar(u'A' + (j - 11));
  return QStringLiteral("+");
}

// The integer part of the cell's number (cut toward zero), 0 for a cell that does not read.
int startcount(const QString& text) {
  // 3.7 starts at 3 and -2.5 at -2. The clamp comes before the cast because converting a double
  // outside the range of int is undefined.
  double value = 0;
  if (!cellnumber(text, value) || !std::isfinite(value)) return 0;
  value = std::trunc(value);
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

Tcpanel::Tcpanel(QWidget* parent, int index) : QFrame(parent), index(index) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // Panels fill rows of eight: index 9 lands in column 1 of row 1, at x = 126 and y = 149.
  setGeometry((index % perline) * panelstepx + 4, (index / perline) * panelstepy + 4, panelwidth,
              panelheight);
  namelabel = new QLabel(this);
  namelabel->setObjectName(QStringLiteral("namelabel"));
  namelabel->setGeometry(10, 0, panelwidth - 10, 32);
  progressbar = new QProgressBar(this);
  progressbar->setObjectName(QStringLiteral("progressbar"));
  progressbar->setRange(0, 100);
  progressbar->setValue(0);
  progressbar->setGeometry(0, 32, panelwidth, 20);
  edit = new QLineEdit(this);
  edit->setObjectName(QStringLiteral("edit"));
  edit->setReadOnly(true);
  setfontsize(edit, 14);
  edit->setGeometry(0, 52, panelwidth, 27);
  plusbutton = new QPushButton(this);
  plusbutton->setObjectName(QStringLiteral("plusbutton"));
  plusbutton->setGeometry(0, 79, panelwidth, 30);
  minusbutton = new QPushButton(QStringLiteral("-"), this);
  minusbutton->setObjectName(QStringLiteral("minusbutton"));
  minusbutton->setGeometry(0, 109, panelwidth, panelheight - 109);
  // The keys count, so nothing inside a panel may take the keyboard from the window.
  for (QWidget* w :
       {static_cast<QWidget*>(edit), static_cast<QWidget*>(plusbutton), static_cast<QWidget*>(minusbutton)})
    w->setFocusPolicy(Qt::NoFocus);
}

TcounterForm::TcounterForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("counterForm"));
  setWindowTitle(QStringLiteral("Counter"));
  // Closing destroys the window, so the counts have to be written back in closeEvent.
  setAttribute(Qt::WA_DeleteOnClose);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(48);
  closeButton = new QPushButton(QStringLiteral("Close"), Panel1);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  beepCheck = new QCheckBox(QStringLiteral("Beep each"), Panel1);
  beepCheck->setObjectName(QStringLiteral("beepCheck"));
  beep10Check = new QCheckBox(QStringLiteral("Beep every 10"), Panel1);
  beep10Check->setObjectName(QStringLiteral("beep10Check"));
  Label1 = new QLabel(QStringLiteral("Total:"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(QStringLiteral("0"), Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  setfontsize(Edit1, 18);
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->addWidget(closeButton);
  bottom->addWidget(beepCheck);
  bottom->addWidget(beep10Check);
  bottom->addWidget(helpbutton(this, QStringLiteral("counter.html")));
  bottom->addStretch(1);
  bottom->addWidget(Label1);
  bottom->addWidget(Edit1);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  Rectangle1 = new QWidget;
  Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
  Rectangle1->setAutoFillBackground(true);
  QPalette pal = Rectangle1->palette();
  pal.setColor(QPalette::Window, QColor(0x2F, 0x4F, 0x4F));  // dark slate grey
  Rectangle1->setPalette(pal);
  ScrollBox1->setWidget(Rectangle1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFixedWidth(100);

  for (QWidget* w : {static_cast<QWidget*>(closeButton), static_cast<QWidget*>(beepCheck),
                     static_cast<QWidget*>(beep10Check), static_cast<QWidget*>(Edit1),
                     static_cast<QWidget*>(ScrollBox1), static_cast<QWidget*>(Memo1)})
    w->setFocusPolicy(Qt::NoFocus);
  // The window itself takes the keyboard, so that keys arrive in keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(ScrollBox1, 1);
  top->addWidget(Memo1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top, 1);
  layout->addWidget(Panel1);
  // The width is the panels' own; the bottom row's controls may crowd rather than widen it.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  resize(540, 400);

  connect(closeButton, &QPushButton::clicked, this, &TcounterForm::closeButtonClick);
}

void TcounterForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  // Ends an edit still open in the grid before the selection and the cells are read.
  main->MainGrid->finishediting();
  const Tgridselection& sel = main->MainGrid->selection();
  // Columns left of firstdatacol are cut off rather than refused; the last test fails when no data
  // column remains after the cut.
  const QString problem = sel.top() != sel.bottom()  ? QStringLiteral("Must select one row only")
                          : sel.top() < firstdatarow ? QStringLiteral("Must select one data row")
                          : sel.right() - std::max(sel.left(), firstdatacol) + 1 < 1
                              ? QStringLiteral("Must select one row and at least one data column")
                              : QString();
  if (!problem.isEmpty()) {
    platform::showerror(problem);
    // A counter that never counted is of no use; one already counting keeps its counts.
    if (!isVisible()) deleteLater();
    return;
  }
  // Counting a new row in the same window: the old row keeps what was counted for it.
  writeback();
  // The write-back above needs the old panels, so it must precede their deletion. qDeleteAll
  // leaves dangling pointers in the vector, hence the clear.
  qDeleteAll(cpanels);
  cpanels.clear();
  Memo1->clear();

  const Tgridmodel& grid = main->grid();
  row = sel.top();
  colstart = std::max(sel.left(), firstdatacol);
  // At least 1, since the checks above refused a selection without data columns.
  N = sel.right() - colstart + 1;
  const int w = std::min(N, perline) * panelstepx;
  resize(std::max(w + 140, 400), height());
  // Ten panels need two rows: 1 * 145 + 149 = 294 pixels, while the second row ends at 149 + 127 =
  // 276.
  Rectangle1->setFixedSize(w + 1, (N / perline) * panelstepy + 149);
  setWindowTitle(QStringLiteral("Counter, row ") + grid.cell(0, row));

  totalcount = 0;
  for (int j = 1; j <= N; ++j) {
    const int c = colstart + j - 1;
    auto* p = new Tcpanel(Rectangle1, j - 1);
    p->namelabel->setText(grid.cell(c, namerow));
    p->plusbutton->setText(pluscaption(j));
    // Both start equal; writeback later compares them to find the cells that were counted.
    p->count = p->start = startcount(grid.cell(c, row));
    totalcount += p->count;
    p->edit->setText(QString::number(p->count));
    // Deleting a panel deletes its buttons and with them these connections, so the captured p does
    // not outlive its panel here.
    connect(p->plusbutton, &QPushButton::clicked, this, [this, p] { plusbuttonclick(p); });
    connect(p->minusbutton, &QPushButton::clicked, this, [this, p] { minusbuttonclick(p); });
    // A child added to a parent that is already visible stays hidden until shown, which matters
    // when the window is reused for another row.
    p->show();
    cpanels.push_back(p);
  }
  showtotal();
  // Has to wait until the loop ends, because each share divides by the complete total.
  updateprogress();
  changefonts();
  show();
  setFocus();
}

// Reached from the panel's button and from keyPressEvent. The total is raised before
// updateprogress, since one more count shifts the shares of the other panels as well.
void TcounterForm::plusbuttonclick(Tcpanel* p) {
  ++p->count;
  p->edit->setText(QString::number(p->count));
  ++totalcount;
  updateprogress();
  Memo1->appendPlainText(p->namelabel->text());
  // The total includes the starting counts: from 7, the third count reaches 10 and beeps. The
  // pitch rises a semitone per panel, from 440 Hz at index 0 to 880 Hz at index 12.
  if (beepCheck->isChecked() || (beep10Check->isChecked() && totalcount % 10 == 0))
    platform::beep(static_cast<int>(440.0 * std::pow(2.0, p->index / 12.0)), 130);
  showtotal();
}

void TcounterForm::minusbuttonclick(Tcpanel* p) {
  // A click at 0 changes nothing and leaves no line in the log.
  if (p->count == 0) return;
  --p->count;
  p->edit->setText(QString::number(p->count));
  --totalcount;
  updateprogress();
  // A correction is logged as a line of its own; the earlier line for the count stays.
  Memo1->appendPlainText(p->namelabel->text() + QStringLiteral(" -"));
  showtotal();
}

void TcounterForm::updateprogress() {
  // Shares are whole percentages cut down: 3 of 8 shows 37. The product is made in long long
  // because count * 100 would overflow int above about 21 million, and a total of 0 is kept out of
  // the division.
  for (Tcpanel* p : cpanels)
    p->progressbar->setValue(
        totalcount == 0 ? 0 : static_cast<int>(static_cast<long long>(p->count) * 100 / totalcount));
}

void TcounterForm::changefonts() {
  for (Tcpanel* p : cpanels)
    for (QWidget* w : {static_cast<QWidget*>(p->namelabel), static_cast<QWidget*>(p->plusbutton),
                       static_cast<QWidget*>(p->minusbutton)})
      setfontsize(w, 14);
}

void TcounterForm::showtotal() { Edit1->setText(QString::number(totalcount)); }

// Digits 1 to 9 count panels 1 to 9, 0 counts panel 10 and a to z count panels 11 to 36; later
// panels have just their buttons. A key without a panel goes on to the base class.
void TcounterForm::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  int j = 0;
  if (text.size() == 1) {
    const char16_t ch = text[0].unicode();
    if (ch >= u'1' && ch <= u'9')
      j = ch - u'0';
    else if (ch == u'0')
      j = 10;
    else if (ch >= u'a' && ch <= u'z')
      j = ch - u'a' + 11;
  }
  if (j >= 1 && j <= N) {
    plusbuttonclick(panel(j));
    return;
  }
  QWidget::keyPressEvent(event);
}

void TcounterForm::closeButtonClick() { close(); }

// Covers the Close button and the window's own close control alike, since both arrive as a close
// event.
void TcounterForm::closeEvent(QCloseEvent* event) {
  writeback();
  QWidget::closeEvent(event);
}

// Only the cells whose count changed are written: a cell holding 3.7 or a text that was never
// counted keeps what it holds.
void TcounterForm::writeback() {
  TmainForm* main = mainForm();
  if (!main) return;
  // Compares net results, so a plus followed by a minus leaves the cell untouched.
  const auto changed = [](const Tcpanel* p) { return p->count != p->start; };
  // With nothing changed, the sheet is not marked dirty and undosave is not called.
  if (std::none_of(cpanels.begin(), cpanels.end(), changed)) return;
  Tgridmodel& grid = main->grid();
  {
    // The inner block ends this bracket before undosave is called below.
    Tgridupdate bracket(grid);
    for (int j = 1; j <= static_cast<int>(cpanels.size()); ++j) {
      Tcpanel* p = panel(j);
      if (!changed(p)) continue;
      const int c = colstart + j - 1;
      // The grid may have lost rows or columns while the window was open; a cell outside it is
      // skipped.
      if (c < grid.colcount() && row < grid.rowcount()) grid.setcell(c, row, QString::number(p->count));
      // The written count becomes the new reference, so a second write-back of the same panels
      // does not write it again.
      p->start = p->count;
    }
  }
  main->dirtyflag = true;
  main->undosave(true);
}

}  // namespace lumo
