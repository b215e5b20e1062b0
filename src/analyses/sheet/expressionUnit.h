// Transform > "Evaluate expression": an arithmetic expression over the current cell, its neighbours,
// its position, statistics of its column, random numbers and other columns by name, applied to every
// known value of the selected columns. The window is made at start and kept for the whole run.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sheet/selectioncopy.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumo {

// One parse of an expression as the steps the parser took, in its order: each number and variable
// as it was read, each operation as it was reduced. Running the steps for a cell reads its variables,
// draws its random numbers and meets its errors as parsing the text for that cell does, so a text is
// parsed once for all the cells it is evaluated for.
struct Tmathprogram {
  enum class Op : std::uint8_t { number, variable, add, sub, mul, div, mod, expo, neg, function, fail };
  struct Tstep {
    Op op;
    int arg = 0;  // the variable's or the function's number
    double value = 0;
  };
  std::vector<Tstep> steps;
  int depth = 0;       // of the values' stack
  int tokenerror = 0;  // the parse error that ended the parse, 0 for none
};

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

  // The number of the variable a name stands for, -1 for none; it reads nothing.
  using Tvarresolve = std::function<int(const QString& name)>;
  // Parses FInput into its steps, reading no variable and reporting nothing.
  Tmathprogram compile(const Tvarresolve& resolve);
  // The value of a variable read for the current cell; it may set matherror.
  using Tvarread = std::function<double(int id, bool& matherror)>;
  // Runs program as Parse parses its text for the current cell: ParseError, ParseValue and MathError,
  // and the report of a parse error. The steps between the variables are those of the text.
  void Run(const Tmathprogram& program, const Tvarread& read);

  // The arithmetic of the steps: a binary operation, the unary minus, function number f of the
  // list the parser knows. The missing value passes through; a value that cannot be had sets
  // matherror and gives 0.
  static double operate(Tmathprogram::Op op, double a, double b, bool& matherror);
  static double function(int f, double a, bool& matherror);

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

  void record(Tmathprogram::Op op, int arg = 0, double value = 0);

  Tvarlookup lookup_;
  Terrorreport report_;
  Tmathprogram* record_ = nullptr;  // while compile runs
  const Tvarresolve* resolve_ = nullptr;
  int recorddepth_ = 0;
  std::vector<double> values_;  // Run's stack, from 1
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

  int N = 0;
  TcolumnsP cols;  // the selection while a computation starts; its run holds it from then on
  QStringList history;
  int historypos = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void insert(const QString& text);
};

}  // namespace lumo
