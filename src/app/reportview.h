// The report view of the command windows: a read-only text that shows a report written in the report
// markup and copies it as plain text.
#pragma once

#include <QString>
#include <QTextEdit>

namespace lumo {

class Treportview : public QTextEdit {
  Q_OBJECT
public:
  explicit Treportview(QWidget* parent = nullptr);

  // Shows the report; "<b>", "<i>", "<br>", "<hr>", "<sup>", "<sub>", "<font color=claBrown size=12>",
  // "<p align=left|center>" and the tab stop "<ind x=100>" (100 px from the left of its line). Tags
  // are matched in any letter case; "&lt;", "&gt;", "&amp;", "&quot;" and "&nbsp;" are decoded.
  void settext(const QString& markup);
  const QString& text() const { return markup_; }
  QString plaintext() const;  // richtexttoplain of the report
  void copytoclipboard() const;

private:
  QString markup_;
  unsigned savedmark_ = 0;  // the output scope that saved the report last
};

}  // namespace lumo
