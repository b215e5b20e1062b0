// The script editor: plain text in "Courier New" (or its metric twin) with Pascal colouring, tab
// width 4, marks on error lines, completion after "." and parameter hints for the two dialogs.
#pragma once

#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>

class QCompleter;

namespace lumo {

class TscriptStyler : public QSyntaxHighlighter {
  Q_OBJECT
public:
  explicit TscriptStyler(QTextDocument* doc);

protected:
  void highlightBlock(const QString& text) override;
};

class TscriptEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TscriptEditor(QWidget* parent = nullptr);
  // Marks or unmarks a zero-based line, as a break point is shown.
  void SetBreakPoint(int line, bool on);
  const QSet<int>& markedlines() const { return marked_; }
  QCompleter* completer() const { return completer_; }
  // The parameter hint open now, empty when none.
  const QString& currenthint() const { return hint_; }

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void showmarks();
  void insertcompletion(const QString& item);
  QSet<int> marked_;
  QCompleter* completer_;
  QString hint_;
};

}  // namespace lumo
