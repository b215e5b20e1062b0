#include "fileio/importfileUnit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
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

namespace {

bool islineend(QChar c) { return c == u'\n' || c == u'\r'; }

// Cuts a text into records and cells. A cell that begins with a double quote, when a quote follows
// somewhere, runs to the closing quote: separators and line ends inside belong to it and a doubled
// quote stands for one (what comes after the closing quote up to the separator is kept as well).
// Every other cell reads as the plain rules say; an unquoted NA is a missing value, an empty cell.
class Trecordcutter {
public:
  Trecordcutter(const QString& text, QChar separator)
      : t_(text), n_(text.size()), sep_(separator), lastquote_(text.lastIndexOf(u'"')) {}

  bool ended() const { return i_ >= n_; }

  QStringList record() {
    QStringList cells;
    if (sep_ == u' ') {
      for (;;) {
        while (i_ < n_ && isblankortab(t_[i_]))
          ++i_;
        if (i_ >= n_ || islineend(t_[i_])) break;
        cells.append(cell([](QChar c) { return isblankortab(c); }));
      }
    } else {
      const QChar sep = sep_;
      while (i_ < n_ && !islineend(t_[i_])) {
        cells.append(cell([sep](QChar c) { return c == sep; }));
        if (i_ < n_ && t_[i_] == sep_) ++i_;
      }
    }
    // The line end: CR LF counts once.
    if (i_ < n_ && t_[i_] == u'\r') ++i_;
    if (i_ < n_ && t_[i_] == u'\n') ++i_;
    return cells;
  }

private:
  template <class Tends>
  QString cell(Tends ends) {
    QString value;
    if (t_[i_] == u'"' && lastquote_ > i_) {
      ++i_;
      for (; i_ < n_; ++i_) {
        if (t_[i_] != u'"') {
          value += t_[i_];
        } else if (i_ + 1 < n_ && t_[i_ + 1] == u'"') {
          value += u'"';
          ++i_;
        } else {
          ++i_;
          break;
        }
      }
      const qsizetype start = i_;
      while (i_ < n_ && !ends(t_[i_]) && !islineend(t_[i_]))
        ++i_;
      return value + trimmedright(t_.mid(start, i_ - start));
    }
    const qsizetype start = i_;
    while (i_ < n_ && !ends(t_[i_]) && !islineend(t_[i_]))
      ++i_;
    value = trimmedright(t_.mid(start, i_ - start));
    if (value == QLatin1String("NA")) value.clear();
    return value;
  }

  const QString& t_;
  qsizetype i_ = 0;
  const qsizetype n_;
  const QChar sep_;
  const qsizetype lastquote_;
};

}  // namespace

std::vector<QStringList> cuttextrecords(const QString& text, QChar separator, qsizetype most) {
  std::vector<QStringList> records;
  Trecordcutter cutter(text, separator);
  while (!cutter.ended() && static_cast<qsizetype>(records.size()) < most)
    records.push_back(cutter.record());
  return records;
}

QStringList cuttextline(const QString& line, QChar separator) {
  std::vector<QStringList> records = cuttextrecords(line, separator, 1);
  return records.empty() ? QStringList() : records.front();
}

QChar guessseparator(const QString& fname, const QStringList& lines) {
  if (fname.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return u',';
  // Comma when the first lines hold no TAB and each cuts into the same number of cells, more than one.
  qsizetype cells = -1;
  int seen = 0;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    if (line.contains(u'\t')) return u'\t';
    const qsizetype k = cuttextline(line, u',').size();
    if (k < 2 || (cells >= 0 && k != cells)) return u'\t';
    cells = k;
    if (++seen == 20) break;
  }
  return seen > 0 ? QChar(u',') : QChar(u'\t');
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

  previewGrid = new QTableWidget(this);
  previewGrid->setObjectName(QStringLiteral("previewGrid"));
  previewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout.arrange(this, {separatorGroup}, okButton, cancelButton);
  // The preview takes the room between the choices and the buttons.
  if (auto* main = qobject_cast<QVBoxLayout*>(this->QWidget::layout())) {
    main->insertWidget(1, previewGrid, 1);
    if (QLayoutItem* stretch = main->takeAt(2)) delete stretch;
  }
  resize(520, 360);
  for (QRadioButton* r : {tabRadio, whitespaceRadio, commaRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showpreview();
    });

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
  const QChar separator = guessseparator(fname, slist.mid(0, 20));
  (separator == u',' ? commaRadio : tabRadio)->setChecked(true);
  showpreview();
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

QChar TimportfileForm::separator() const {
  return whitespaceRadio->isChecked() ? QChar(u' ') : commaRadio->isChecked() ? QChar(u',') : QChar(u'\t');
}

void TimportfileForm::showpreview() {
  constexpr int previewrows = 10;
  const std::vector<QStringList> records =
      cuttextrecords(slist.mid(0, 50 * previewrows).join(u'\n'), separator(), previewrows);
  qsizetype width = 0;
  for (const QStringList& r : records)
    width = std::max(width, r.size());
  previewGrid->clear();
  previewGrid->setRowCount(static_cast<int>(records.size()));
  previewGrid->setColumnCount(static_cast<int>(std::min<qsizetype>(width, 200)));
  for (int r = 0; r < previewGrid->rowCount(); ++r)
    for (int c = 0; c < previewGrid->columnCount() && c < records[static_cast<std::size_t>(r)].size(); ++c)
      previewGrid->setItem(r, c, new QTableWidgetItem(records[static_cast<std::size_t>(r)][c]));
}

void TimportfileForm::okButtonClick() {
  if (!host_.grid) return;
  Tgridmodel& grid = *host_.grid;
  const int c0 = layout.firstgridcolumn(), r0 = layout.firstgridrow();
  // Quoted cells may hold line ends, so the records are cut from the whole text. The file's size
  // was checked against the sheet when it was loaded.
  const std::vector<QStringList> lines = cuttextrecords(slist.join(u'\n'), separator());
  qsizetype width = 0;
  for (const QStringList& line : lines)
    width = std::max(width, line.size());
  // The type and name rows stay, also for a file of fewer lines than they take.
  const qint64 rows = std::max<qint64>(static_cast<qint64>(lines.size()) + r0, firstdatarow);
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
