#include "app/reportview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/outputscope.h"
#include "app/reporttext.h"
#include "numlib/colornames.h"

namespace lumo {

namespace {

// "claBrown", "Brown" or "#AARRGGBB" as the platform names colours; HTML's "#RRGGBB" too.
QColor markupcolor(QString name) {
  if (name.startsWith(QLatin1String("cla"), Qt::CaseInsensitive)) name = name.mid(3);
  if (name.startsWith(u'#') && name.size() == 7) return QColor(name);
  if (auto c = colorfromtext(name.toStdString())) return QColor::fromRgba(*c);
  return {};
}

QString decodeentities(QStringView text) {
  static const std::pair<const char*, char16_t> entities[] = {
      {"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&nbsp;", u'\u00A0'}};
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    QChar ch = text[i];
    if (ch == u'\r') {
      ++i;
      continue;
    }
    if (ch == u'\n') ch = u' ';  // a line end in the markup is white space, as in HTML
    bool decoded = false;
    if (ch == u'&')
      for (auto [name, value] : entities)
        if (text.mid(i).startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
          out += QChar(value);
          i += qsizetype(qstrlen(name));
          decoded = true;
          break;
        }
    if (!decoded) {
      out += ch;
      ++i;
    }
  }
  return out;
}

struct fontstate {
  QColor color;
  double size = 0;
};

// Lays the markup out in a document: every line (ended by "<br>") is a block of its own, so that its
// tab stops are its own.
class reportbuilder {
public:
  explicit reportbuilder(QTextDocument& doc) : cursor_(&doc) { doc.clear(); }

  void build(const QString& markup) {
    qsizetype i = 0, runstart = 0;
    while (i < markup.size()) {
      if (markup[i] != u'<') {
        ++i;
        continue;
      }
      qsizetype close = tagend(markup, i);
      if (close < 0) break;  // no tag: the rest is text
      text(QStringView(markup).mid(runstart, i - runstart));
      tag(QStringView(markup).mid(i + 1, close - i - 1));
      i = runstart = close + 1;
    }
    text(QStringView(markup).mid(runstart));
  }

private:
  void text(QStringView t) {
    if (!t.isEmpty()) cursor_.insertText(decodeentities(t), charformat());
  }

  void tag(QStringView body) {
    static const QRegularExpression nameex(QStringLiteral("^\\s*(/?)\\s*([A-Za-z]+)"));
    QRegularExpressionMatch m = nameex.match(body);
    if (!m.hasMatch()) return;
    bool closing = !m.capturedView(1).isEmpty();
    QString name = m.captured(2).toLower();
    int step = closing ? -1 : 1;
    if (name == u"b") {
      bold_ = std::max(0, bold_ + step);
    } else if (name == u"i") {
      italic_ = std::max(0, italic_ + step);
    } else if (name == u"sup") {
      sup_ = std::max(0, sup_ + step);
    } else if (name == u"sub") {
      sub_ = std::max(0, sub_ + step);
    } else if (name == u"br") {
      newblock();
    } else if (name == u"hr") {
      if (!cursor_.block().text().isEmpty()) newblock();
      QTextBlockFormat ruler = cursor_.blockFormat();
      ruler.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                        QTextLength(QTextLength::PercentageLength, 100));
      cursor_.setBlockFormat(ruler);
      newblock();
    } else if (name == u"p") {
      if (!cursor_.block().text().isEmpty()) newblock();
      if (closing) {
        if (!aligns_.empty()) aligns_.pop_back();
      } else {
        aligns_.push_back(attribute(body, u"align").compare(u"center", Qt::CaseInsensitive) == 0
                              ? Qt::AlignHCenter
                              : Qt::AlignLeft);
      }
      QTextBlockFormat f = cursor_.blockFormat();
      f.setAlignment(alignment());
      cursor_.setBlockFormat(f);
    } else if (name == u"ind" && !closing) {
      bool ok = false;
      double x = attribute(body, u"x").toDouble(&ok);
      if (ok && x >= 0) addtabstop(x);
      cursor_.insertText(QStringLiteral("\t"), charformat());
    } else if (name == u"font") {
      if (closing) {
        if (!fonts_.empty()) fonts_.pop_back();
      } else {
        fontstate f = fonts_.empty() ? fontstate{} : fonts_.back();
        QString color = attribute(body, u"color");
        if (!color.isEmpty())
          if (QColor c = markupcolor(color); c.isValid()) f.color = c;
        bool ok = false;
        double size = attribute(body, u"size").toDouble(&ok);
        if (ok && size > 0) f.size = size;
        fonts_.push_back(f);
      }
    }
  }

  static QString attribute(QStringView body, QStringView name) {
    static const QRegularExpression attrex(
        QStringLiteral("([A-Za-z]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"']+))"));
    for (auto it = attrex.globalMatch(body); it.hasNext();) {
      QRegularExpressionMatch m = it.next();
      if (m.capturedView(1).compare(name, Qt::CaseInsensitive) != 0) continue;
      for (int k = 2; k <= 4; ++k)
        if (m.capturedStart(k) >= 0) return m.captured(k);
    }
    return {};
  }

  Qt::Alignment alignment() const { return aligns_.empty() ? Qt::AlignLeft : aligns_.back(); }

  void newblock() {
    QTextBlockFormat f;
    f.setAlignment(alignment());
    cursor_.insertBlock(f, charformat());
  }

  void addtabstop(double x) {
    QTextBlockFormat f = cursor_.blockFormat();
    // A line of columns is never wrapped: a narrow window scrolls it instead of putting a value
    // on a line of its own below its label.
    f.setNonBreakableLines(true);
    QList<QTextOption::Tab> tabs = f.tabPositions();
    tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
    std::sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    f.setTabPositions(tabs);
    cursor_.setBlockFormat(f);
  }

  QTextCharFormat charformat() const {
    QTextCharFormat f;
    if (bold_) f.setFontWeight(QFont::Bold);
    if (italic_) f.setFontItalic(true);
    if (sup_)
      f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (sub_)
      f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!fonts_.empty()) {
      if (fonts_.back().color.isValid()) f.setForeground(fonts_.back().color);
      if (fonts_.back().size > 0) f.setFontPointSize(fonts_.back().size);
    }
    return f;
  }

  QTextCursor cursor_;
  int bold_ = 0, italic_ = 0, sup_ = 0, sub_ = 0;
  std::vector<fontstate> fonts_;
  std::vector<Qt::Alignment> aligns_;
};

// Where each tab of the block starts, from the line's left, with its stops as they stand; laid out
// on its own, as the view may not have laid the document out yet.
std::vector<double> tabstarts(const QTextBlock& b, const QFont& font, const QList<QTextOption::Tab>& tabs) {
  QTextLayout layout(b.text(), font);
  layout.setFormats(b.textFormats());
  QTextOption option;
  option.setTabs(tabs);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  std::vector<double> out;
  if (!line.isValid()) return out;
  const QString text = b.text();
  for (int p = 0; p < text.size(); ++p)
    if (text[p] == u'\t') out.push_back(line.cursorToX(p) - line.cursorToX(0));
  return out;
}

// A label wider than its stop would push its value on to the next stop, out of the column the
// other lines keep: such a stop moves right, on every line that has it, to clear the widest label
// before it. A stop moved may push the next one on, so the lines are measured again (a few times
// at most: a report has few columns).
void alignstops(QTextDocument& doc) {
  constexpr double gap = 8;  // px between a label and its value
  for (int pass = 0; pass < 8; ++pass) {
    std::map<double, double> moved;  // stop -> where it moves
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
      if (tabs.isEmpty()) continue;
      const std::vector<double> starts = tabstarts(b, doc.defaultFont(), tabs);
      for (std::size_t k = 0; k < starts.size() && k < std::size_t(tabs.size()); ++k) {
        const double stop = tabs[qsizetype(k)].position;
        // The tabs after it stand where the moved stop will not leave them: measured next time.
        if (starts[k] + gap > stop) {
          moved[stop] = std::max(moved[stop], std::ceil(starts[k] + gap));
          break;
        }
      }
    }
    if (moved.empty()) return;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      QTextBlockFormat f = b.blockFormat();
      QList<QTextOption::Tab> tabs = f.tabPositions();
      bool changed = false;
      for (QTextOption::Tab& t : tabs)
        if (const auto it = moved.find(t.position); it != moved.end()) {
          t.position = it->second;
          changed = true;
        }
      if (!changed) continue;
      f.setTabPositions(tabs);
      QTextCursor(b).setBlockFormat(f);
    }
  }
}

}  // namespace

Treportview::Treportview(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
}

void Treportview::settext(const QString& markup) {
  if (outputneedssave(savedmark_) && markup != markup_)
    outputwillchange(this, savedmark_, [this, was = markup_] { settext(was); });
  outputshows(markup);
  markup_ = markup;
  reportbuilder(*document()).build(markup);
  alignstops(*document());
}

QString Treportview::plaintext() const { return richtexttoplain(markup_); }

void Treportview::copytoclipboard() const { QGuiApplication::clipboard()->setText(plaintext()); }

}  // namespace lumo
