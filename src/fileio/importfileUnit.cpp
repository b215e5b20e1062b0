#include "fileio/importfileUnit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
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
// The start layout's column count, which an import keeps when the file is narrower.
int startcolumns() {
  static const int cols = [] {
    Tgridmodel fresh;
    fresh.initializeGrid();
    return fresh.colcount();
  }();
  return cols;
}

// What one pass over the file's bytes tells before anything is decoded or cut: its lines, and for
// each separator the fewest cells its widest line can give. Only for text whose line ends and
// separators are single bytes (the code page, UTF-8).
struct Tbytecounts {
  qint64 lines = 0;
  qint64 widest = 0;  // over the separators, the least of the widest line's cells
  bool binary = false;
};

Tbytecounts countbytes(QFile& file) {
  Tbytecounts n;
  qint64 tabs = 0, commas = 0, runs = 0;           // in the current line
  qint64 widetab = 0, widecomma = 0, widerun = 0;  // over the lines
  bool inrun = false, open = false, aftercr = false;
  auto endline = [&] {
    ++n.lines;
    widetab = std::max(widetab, tabs);
    widecomma = std::max(widecomma, commas);
    widerun = std::max(widerun, runs);
    tabs = commas = runs = 0;
    inrun = open = false;
  };
  QByteArray chunk;
  while (!(chunk = file.read(1 << 20)).isEmpty()) {
    for (char ch : chunk) {
      if (ch == '\n' && aftercr) {
        aftercr = false;
        continue;
      }
      aftercr = ch == '\r';
      if (ch == '\r' || ch == '\n') {
        endline();
        continue;
      }
      if (ch == '\0') n.binary = true;
      open = true;
      if (ch == '\t') ++tabs;
      if (ch == ',') ++commas;
      const bool blank = ch == ' ' || ch == '\t';
      if (!blank && !inrun) ++runs;
      inrun = !blank;
    }
  }
  if (open) endline();
  // Each TAB or comma ends a cell, so a line has at least as many cells as separators.
  n.widest = std::min({widetab, widecomma, widerun});
  return n;
}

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

bool TimportfileForm::execute(const QString& fname) {
  filename = fname;
  slist.clear();
  QString error = loadlines(fname);
  if (!error.isEmpty()) {
    platform::showerror(error);
    close();
    return false;
  }
  show();
  return true;
}

QString TimportfileForm::loadlines(const QString& fname) {
  const QString shown = QFileInfo(fname).fileName();
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Could not open file");
  int mark = 0;
  const Ttextencoding encoding = byteordermark(file.peek(4), mark);
  if (encoding != Ttextencoding::utf16le && encoding != Ttextencoding::utf16be) {
    // The size is known from one pass over the bytes, before the file is held or cut: a file too
    // large for the sheet is refused at once, in little memory.
    const importfileunit::Tbytecounts n = importfileunit::countbytes(file);
    if (n.binary) return QStringLiteral("\"%1\" is not a text file").arg(shown);
    const qint64 rows = std::max<qint64>(n.lines + 1, firstdatarow);
    const qint64 cols = std::max<qint64>(importfileunit::startcolumns(), n.widest + 1);
    if (QString refusal = sheetsizeerror(rows, cols, true); !refusal.isEmpty()) return refusal;
    file.seek(0);
  }
  const QByteArray bytes = file.readAll();
  if (bytes.size() != file.size()) return QStringLiteral("Could not read file \"%1\"").arg(shown);
  slist = splitlines(decodetext(bytes));
  return QString();
}

void TimportfileForm::okButtonClick() {
  if (!host_.grid) return;
  Tgridmodel& grid = *host_.grid;
  const int c0 = layout.firstgridcolumn(), r0 = layout.firstgridrow();
  const QChar separator = whitespaceRadio->isChecked() ? QChar(u' ')
                          : commaRadio->isChecked()    ? QChar(u',')
                                                       : QChar(u'\t');

  // A counting pass first: the cells are cut once the sheet is known to hold them.
  qsizetype width = 0;
  for (const QString& line : slist)
    width = std::max(width, cuttextline(line, separator).size());
  // The type and name rows stay, also for a file of fewer lines than they take.
  const qint64 rows = std::max<qint64>(static_cast<qint64>(slist.size()) + r0, firstdatarow);
  const qint64 cols = std::max<qint64>(importfileunit::startcolumns(), c0 + width);
  if (QString error = sheetsizeerror(rows, cols, true); !error.isEmpty()) {
    platform::showerror(error);
    return;
  }

  {
    // The sheet the user had is given up only now that the file's cells are known to fit.
    if (host_.prepare)
      host_.prepare();
    else
      grid.initializeGrid();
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
    for (qsizetype k = 0; k < slist.size(); ++k) {
      const int r = static_cast<int>(k) + r0;
      int c = c0;
      for (const QString& text : cuttextline(slist[k], separator))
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
