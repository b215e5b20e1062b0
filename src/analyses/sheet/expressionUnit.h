// Transform > "Evaluate expression": an arithmetic expression over the current cell, its neighbours,
// its position, statistics of its column, random numbers and other columns by name, applied to every
// known value of the selected columns. The window is made at start and kept for the whole run.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <unordered_map>

#include "sheet/selectioncopy.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumo {

// A table-driven shift-reduce parser that evaluates while it reduces. Values are doubles; the missing
// value propagates through the arithmetic. Variables reach it through a lookup, so it runs without
// the window.
class Tmathparser {
public:
  enum class TokenTypes { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };
  struct TokenRec {
    int State = 0;
    double Value = 0;
    QString FuncName;  // upper-cased, for a Func token
  };
  // Name upper-cased; false when no variable has that name. It may set MathError for a value that
  // cannot be had.
  using Tvarlookup = std::function<bool(const QString& name, double& value)>;
  using Terrorreport = std::function<void(const QString& text)>;

  static constexpr int stacksize = 15;

  explicit Tmathparser(Tvarlookup lookup, Terrorreport report = {});

  // Parses FInput: ParseError and ParseValue.
  void Parse();

  QString FInput;
  TokenRec CurrToken;
  bool MathError = false;
  std::array<TokenRec, stacksize + 1> Stack;  // entries 1..StackTop
  int StackTop = 0;
  int TokenError = 0;
  int TokenLen = 0;
  TokenTypes TokenType = TokenTypes::EOL;
  int Position = 1;  // of the next character, from 1
  bool ParseError = false;
  double ParseValue = 0;

  // "Parser stack overflow" and the others; "" for a malformed number.
  static QString errortext(int code);

private:
  TokenTypes NextToken();
  bool IsFunc(const QString& S);
  bool IsVar(double& Value);
  void MathParserGetVar(const QString& VarName, double& Value, bool& Found);
  void Shift(int State);
  void Reduce(int Reduction);
  int GotoState(int Production);
  void Push(const TokenRec& Token);
  void Pop(TokenRec& Token);
  void MathParserParseError(int ParseError);
  QChar at(int pos) const;  // character pos (from 1), 0 past the end

  Tvarlookup lookup_;
  Terrorreport report_;
};

class TexpressionForm : public QWidget {
  Q_OBJECT
public:
  explicit TexpressionForm(QWidget* owner = nullptr);
  void execute();

  void colListBoxItemClick(QListWidgetItem* item);
  void valListBoxItemClick(QListWidgetItem* item);
  void funListBoxItemClick(QListWidgetItem* item);
  void opsListBoxItemClick(QListWidgetItem* item);
  void computeButtonClick();
  void closeButtonClick();

  QGroupBox *colGroup, *valGroup, *funGroup, *opsGroup, *exprGroup;
  QListWidget *colListBox, *valListBox, *funListBox, *opsListBox;
  QLineEdit* Edit1;
  QPushButton *computeButton, *closeButton;

  int M = 0, N = 0;
  TcolumnsP cols;
  double pvarx = 0, pvarxl = 0, pvarxr = 0, pvarxu = 0, pvarxd = 0;
  double pvari = 0, pvarj = 0;
  double pmean = 0, pmax = 0, pmin = 0, pn = 0, pintegral = 0, pstdev = 0, psum = 0, pmedian = 0, piqr = 0;
  QStringList history;
  int historypos = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void insert(const QString& text);
  bool getvar(const QString& name, double& value);
  double neighbour(int c, int row) const;
  double columncell(const QString& name);

  Tmathparser parser_;
  std::unordered_map<QString, int> colbyname_;  // upper-cased name -> grid column, for one run
  int row_ = 0;                                 // grid row of the cell being evaluated
};

}  // namespace lumo
