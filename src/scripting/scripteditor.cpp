/*
 * Colours Pascal script text and provides the editor around it, with marked lines, a completion
 * list and call hints. The styler works on one line at a time and carries an open comment to the
 * next line through the block state. The editor keeps marked line numbers in a set and redraws
 * them all after a change to the set or the document. A key press normally reaches the text first;
 * the character typed then decides whether the list opens or a hint appears or goes.
 */
#include "scripting/scripteditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>
#include <QTextBlock>
#include <QToolTip>

namespace lumo {

namespace {

// The word is lowered before the lookup because Pascal ignores case: BEGIN and Begin both match.
// New entries must therefore be in lower case.
bool ispascalkeyword(const QString& w) {
  static const QSet<QString> words = {"and",         "array",
                                      "as",          "begin",
                                      "break",       "case",
                                      "class",       "const",
                                      "constructor", "continue",
                                      "destructor",  "div",
                                      "do",          "downto",
                                      "else",        "end",
                                      "except",      "exit",
                                      "external",    "finally",
                                      "for",         "forward",
                                      "function",    "goto",
                                      "if",          "implementation",
                                      "in",          "inherited",
                                      "interface",   "is",
                                      "label",       "mod",
                                      "nil",         "not",
                                      "object",      "of",
                                      "or",          "out",
                                      "private",     "procedure",
                                      "program",     "property",
                                      "public",      "published",
                                      "raise",       "record",
                                      "repeat",      "set",
                                      "shl",         "shr",
                                      "string",      "then",
                                      "to",          "try",
                                      "type",        "unit",
                                      "until",       "uses",
                                      "var",         "while",
                                      "with",        "xor"};
  return words.contains(w.toLower());
}

QTextCharFormat charformat(const QColor& c, bool bold = false, bool italic = false) {
  QTextCharFormat f;
  f.setForeground(c);
  if (bold) f.setFontWeight(QFont::Bold);
  f.setFontItalic(italic);
  return f;
}

// plain is -1 because Qt reports that value for the line before the first and for lines with no
// state yet. The two comment styles need separate states, since each ends only at its own closing
// mark.
enum blockstate { plain = -1, inbrace = 1, inparen = 2 };

}  // namespace

TscriptStyler::TscriptStyler(QTextDocument* doc) : QSyntaxHighlighter(doc) {}

// Finishes a comment left open by the line before, then scans from left to right, each branch
// moving i past what it coloured. The state stored at the end matters beyond this line: when it
// changes, Qt highlights the next line again.
void TscriptStyler::highlightBlock(const QString& text) {
  static const QTextCharFormat keyword = charformat(QColor(0x00, 0x80, 0x00));
  static const QTextCharFormat comment = charformat(QColor(0x00, 0x00, 0x80), false, true);
  static const QTextCharFormat parencomment = charformat(Qt::black);
  static const QTextCharFormat number = charformat(QColor(0xFF, 0x00, 0xFF), true);
  static const QTextCharFormat string = charformat(Qt::blue);
  static const QTextCharFormat symbol = charformat(Qt::red);
  static const QString symbols = QStringLiteral(",;:.(){}[]=+-*/^%<>#");
  const int n = int(text.size());
  int i = 0;
  int state = previousBlockState();
  // Colours from i to the end of the comment and moves i behind it. For "{a} b" with i at 0 the
  // brace is found at 2, three characters are coloured and i becomes 3. If the comment does not
  // end here, the rest of the line is coloured and the result is false.
  auto closecomment = [&](bool brace, const QTextCharFormat& f) {
    const int start = i;
    const int end = brace ? int(text.indexOf('}', i)) : int(text.indexOf(QLatin1String("*)"), i));
    if (end < 0) {
      setFormat(start, n - start, f);
      i = n;
      return false;
    }
    i = end + (brace ? 1 : 2);
    setFormat(start, i - start, f);
    return true;
  };
  // A line that lies wholly inside a comment must pass the state on, or the next line would be
  // coloured as code.
  if (state == inbrace && !closecomment(true, comment)) return setCurrentBlockState(inbrace);
  if (state == inparen && !closecomment(false, parencomment)) return setCurrentBlockState(inparen);
  state = plain;
  while (i < n) {
    const QChar c = text[i];
    // The comment tests come before the symbol test, because the slash, brace and parenthesis that
    // open comments are symbols too.
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      setFormat(i, n - i, comment);
      break;
    }
    if (c == '{') {
      if (!closecomment(true, comment)) {
        state = inbrace;
        break;
      }
      continue;
    }
    if (c == '(' && i + 1 < n && text[i + 1] == '*') {
      if (!closecomment(false, parencomment)) {
        state = inparen;
        break;
      }
      continue;
    }
    if (c == '\'' || c == '"') {
      // An unclosed string ends with the line, and the min keeps the length inside it: 'ab without
      // its end quote gives j = 3 and colours 3 characters, not 4. A doubled quote reads as two
      // strings side by side, coloured alike.
      int j = i + 1;
      while (j < n && text[j] != c)
        ++j;
      setFormat(i, std::min(j + 1, n) - i, string);
      i = j + 1;
      continue;
    }
    // A dollar sign starts a number only before a hex digit, so $1F is coloured as a whole while a
    // lone $ is passed over.
    if (c.isDigit() || (c == '$' && i + 1 < n && isxdigit(text[i + 1].toLatin1()))) {
      int j = i + 1;
      while (j < n && (text[j].isDigit() || text[j] == '.' || (c == '$' && isxdigit(text[j].toLatin1()))))
        ++j;
      setFormat(i, j - i, number);
      i = j;
      continue;
    }
    if (c.isLetter() || c == '_') {
      // Takes the whole identifier before the lookup, so the end in endpoint is not coloured and
      // the digit in x1 does not start a number.
      int j = i + 1;
      while (j < n && (text[j].isLetterOrNumber() || text[j] == '_'))
        ++j;
      if (ispascalkeyword(text.mid(i, j - i))) setFormat(i, j - i, keyword);
      i = j;
      continue;
    }
    if (symbols.contains(c)) setFormat(i, 1, symbol);
    ++i;
  }
  setCurrentBlockState(state);
}

TscriptEditor::TscriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
  QFont f;
  f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
  f.setStyleHint(QFont::Monospace);
  f.setPointSize(10);
  setFont(f);
  // Four spaces measured in the font just chosen, so a change of font has to come before this
  // line.
  setTabStopDistance(4 * QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // The document becomes the styler's parent and deletes it, so no pointer is kept.
  new TscriptStyler(document());
  completer_ = new QCompleter(
      new QStringListModel({QStringLiteral("ShowMessage()"), QStringLiteral("MessageDlg()")}, this), this);
  completer_->setWidget(this);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  // Shows both entries whatever has been typed, as no prefix is ever handed to the completer.
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
          &TscriptEditor::insertcompletion);
  // Editing moves lines, and with them the marks.
  connect(document(), &QTextDocument::contentsChanged, this, &TscriptEditor::showmarks);
}

// line counts from 0, as showmarks looks it up as a block number. Setting a mark twice or removing
// one that is not there changes nothing.
void TscriptEditor::SetBreakPoint(int line, bool on) {
  if (on)
    marked_.insert(line);
  else
    marked_.remove(line);
  showmarks();
}

// Rebuilds the whole list, since setExtraSelections replaces what was shown before. A number past
// the end of the text is skipped but stays in marked_, so its mark shows again once the document
// is long enough.
void TscriptEditor::showmarks() {
  QList<QTextEdit::ExtraSelection> marks;
  for (int line : marked_) {
    const QTextBlock b = document()->findBlockByNumber(line);
    if (!b.isValid()) continue;
    QTextEdit::ExtraSelection s;
    s.format.setBackground(QColor(0xFF, 0xC0, 0xC0));
    // The cursor selects nothing, so this property is what stretches the background across the
    // line.
    s.format.setProperty(QTextFormat::FullWidthSelection, true);
    s.cursor = QTextCursor(b);
    marks.push_back(s);
  }
  setExtraSelections(marks);
}

void TscriptEditor::insertcompletion(const QString& item) { insertPlainText(item); }

void TscriptEditor::keyPressEvent(QKeyEvent* e) {
  if (completer_->popup()->isVisible()) {
    switch (e->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
      // Handled by the editor, Enter would break the line and Tab would insert a tab while the
      // list is open.
      e->ignore();
      return;  // the completer takes these
    default:
      break;
    }
  }
  // Runs first, so the text and cursor read below already include the new character.
  QPlainTextEdit::keyPressEvent(e);
  const QString typed = e->text();
  if (typed == QLatin1String(".")) {
    QRect r = cursorRect();
    // The popup takes its width from this rectangle, and the cursor's own is far too narrow for
    // the entries.
    r.setWidth(160);
    completer_->complete(r);
  } else if (typed == QLatin1String("(")) {
    // The - 1 drops the parenthesis just typed. From "x := MessageDlg(" the loop walks back to the
    // M, and the lowered word is messagedlg.
    QString line = textCursor().block().text().left(textCursor().positionInBlock() - 1);
    int j = int(line.size());
    while (j > 0 && (line[j - 1].isLetterOrNumber() || line[j - 1] == '_'))
      --j;
    const QString word = line.mid(j).toLower();
    // Emptied first, so a parenthesis after any other name leaves no hint for a later closing one
    // to act on.
    hint_.clear();
    if (word == QLatin1String("showmessage"))
      hint_ = QStringLiteral("ShowMessage(const Msg: string);");
    else if (word == QLatin1String("messagedlg"))
      hint_ = QStringLiteral(
          "MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): "
          "Integer);");
    if (!hint_.isEmpty()) QToolTip::showText(mapToGlobal(cursorRect().bottomLeft()), hint_, this);
  } else if (typed == QLatin1String(")") && !hint_.isEmpty()) {
    hint_.clear();
    QToolTip::hideText();
  }
}

}  // namespace lumo
