#include "fileio/importfileUnit.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "fileio/filetext.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"

namespace lumo {

namespace {

namespace importfileunit {
// The spreadsheet an import may make, attribute cells included.
constexpr qint64 maxgridcells = 20000000;
}  // namespace importfileunit

bool isblankortab(QChar c) { return c == u' ' || c == u'\t'; }

QString trimmedright(QString s) {
  qsizetype n = s.size();
  while (n > 0 && isblankortab(s[n - 1]))
    --n;
  s.truncate(n);
  return s;
}

// Lines end at CR LF, LF or CR; a line end at the end of the text starts no further line.
QStringList splitlines(const QString& text) {
  QStringList lines;
  qsizetype start = 0, n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    lines.append(text.mid(start, i - start));
    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

}  // namespace

QStringList cuttextline(const QString& line, QChar separator) {
  QStringList cells;
  const qsizetype n = line.size();
  if (separator == u' ') {
    qsizetype i = 0;
    while (true) {
      while (i < n && isblankortab(line[i]))
        ++i;
      if (i >= n) break;
      qsizetype start = i;
      while (i < n && !isblankortab(line[i]))
        ++i;
      cells.append(line.mid(start, i - start));
    }
    return cells;
  }
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i)
    if (line[i] == separator) {
      cells.append(trimmedright(line.mid(start, i - start)));
      start = i + 1;
    }
  if (start < n) cells.append(trimmedright(line.mid(start)));
  return cells;
}

TimportfileForm::TimportfileForm(QWidget* owner, Ttextimporthost host)
    : QWidget(owner, Qt::Window), layout(this), host_(std::move(host)) {
  setObjectName(QStringLiteral("importfileForm"));
  setWindowTitle(QStringLiteral("Import text file"));
  setAttribute(Qt::WA_DeleteOnClose);

  separatorGroup = choicegroup(this, "separatorGroup", "Separator");
  tabRadio = addchoice(separatorGroup, "tabRadio", "Tab");
  whitespaceRadio = addchoice(separatorGroup, "whitespaceRadio", "Whitespace");
  commaRadio = addchoice(separatorGroup, "commaRadio", "Comma");
  tabRadio->setChecked(true);

  okButton = new QPushButton(QStringLiteral("Import"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));

  layout.arrange(this, {separatorGroup}, okButton, cancelButton);
  resize(520, 200);

  connect(okButton, &QPushButton::clicked, this, &TimportfileForm::okButtonClick);
  connect(cancelButton, &QPushButton::clicked, this, &TimportfileForm::cancelButtonClick);
}

TimportfileForm::~TimportfileForm() { FormDestroy(); }

void TimportfileForm::execute(const QString& fname) {
  filename = fname;
  QFile file(fname);
  slist = file.open(QIODevice::ReadOnly) ? splitlines(decodetext(file.readAll())) : QStringList();
  show();
}

void TimportfileForm::okButtonClick() {
  if (!host_.grid) return;
  Tgridmodel& grid = *host_.grid;
  const int c0 = layout.firstgridcolumn(), r0 = layout.firstgridrow();
  const QChar separator = whitespaceRadio->isChecked() ? QChar(u' ')
                          : commaRadio->isChecked()    ? QChar(u',')
                                                       : QChar(u'\t');

  std::vector<QStringList> lines;
  lines.reserve(slist.size());
  qsizetype width = 0;
  for (const QString& line : slist) {
    lines.push_back(cuttextline(line, separator));
    width = std::max(width, lines.back().size());
  }
  // The type and name rows stay, also for a file of fewer lines than they take.
  const qint64 rows = std::max<qint64>(static_cast<qint64>(lines.size()) + r0, firstdatarow);
  const qint64 cols = std::max<qint64>(grid.colcount(), c0 + width);
  if (rows * cols > importfileunit::maxgridcells) {
    platform::showerror(QStringLiteral("The file is too large for the spreadsheet"));
    return;
  }

  {
    Tgridupdate bracket(grid);
    grid.setsize(static_cast<int>(cols), static_cast<int>(rows));
    for (int r = firstdatarow; r < grid.rowcount(); ++r) {
      grid.setcell(colorcol, r, QStringLiteral("Black"));
      grid.setcell(symbolcol, r, QStringLiteral("Dot"));
      grid.setcell(namecol, r, QString::number(r - 2));
      for (int c = firstdatacol; c < grid.colcount(); ++c)
        grid.setcell(c, r, QString());
    }
    for (int c = firstdatacol; c < grid.colcount(); ++c) {
      grid.setcell(c, typerow, QStringLiteral("-"));
      grid.setcell(c, namerow, QString::number(c - 3));
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const int r = static_cast<int>(k) + r0;
      int c = c0;
      for (const QString& text : lines[k])
        grid.setcell(c++, r, text);
    }
    grid.setcell(0, 0, QString());
  }
  grid.fixgrid();
  imported_ = true;
  if (host_.imported) host_.imported();
  close();
}

void TimportfileForm::cancelButtonClick() { close(); }

void TimportfileForm::closeEvent(QCloseEvent* event) {
  if (!imported_ && host_.abandoned) host_.abandoned();
  event->accept();
}

void TimportfileForm::FormDestroy() { slist.clear(); }

}  // namespace lumo
