#include "analyses/sheet/expressionUnit.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "app/mainUnit.h"
#include "app/transformrun.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/residentwindow.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

namespace lumo {

namespace {

using TT = Tmathparser::TokenTypes;

// Parser states. Each stack entry carries the state reached by pushing it.
enum : int {
  sStart = 0,    // bottom of the stack: an operand is expected
  sExpr = 1,     // expression at the top level
  sTerm = 2,     // term (from an operand position)
  sModterm = 3,  // modterm: only here may MOD follow
  sUnary = 4,    // unary: "^" may follow
  sNeg = 5,      // unary minus
  sPower = 6,    // power, to become a modterm
  sPrimary = 7,  // primary, to become a unary
  sNum = 8,      // number or variable
  sOParen = 9,   // "("
  sFunc = 10,    // function name
  sFuncOParen = 11,
  sPlus = 12,
  sMinus = 13,
  sTimes = 14,
  sDivide = 15,
  sExpo = 16,
  sMod = 17,
  sParenExpr = 18,  // expression inside "(" ")"
  sArgExpr = 19,    // expression inside a function's parentheses
  sCParen = 20,
  sArgCParen = 21,
  sAddTerm = 22,  // term after "expression +"
  sSubTerm = 23,  // term after "expression -"
  sMulPower = 24,
  sDivPower = 25,
  sExpoPower = 26,
  sModPower = 27,
  sNegPrimary = 28,
};

// Productions, reduced with the evaluation they stand for.
enum : int {
  pAdd = 1,     // expression := expression + term
  pSub,         // expression := expression - term
  pExprTerm,    // expression := term
  pMul,         // term := term * power
  pDiv,         // term := term / power
  pTermMod,     // term := modterm
  pMod,         // modterm := modterm MOD power
  pModPower,    // modterm := power
  pExpo,        // power := unary ^ power
  pPowerUnary,  // power := unary
  pNeg,         // unary := - primary
  pUnaryPrim,   // unary := primary
  pPrimNum,     // primary := number
  pPrimFunc,    // primary := function ( expression )
  pPrimParen,   // primary := ( expression )
};

bool operandstate(int s) {
  switch (s) {
  case sStart:
  case sOParen:
  case sFuncOParen:
  case sPlus:
  case sMinus:
  case sTimes:
  case sDivide:
  case sExpo:
  case sMod:
    return true;
  default:
    return false;
  }
}

bool isnamechar(QChar ch) { return ch.isLetter() || (ch >= u'0' && ch <= u'9') || ch == u'_'; }

const char16_t* const functions[] = {u"ABS", u"ATAN", u"ASIN", u"COS", u"EXP",   u"LN",   u"ROUND",
                                     u"SIN", u"SQRT", u"SQR",  u"TAN", u"GTZER", u"TRUNC"};

// Halves go to the even neighbour, as in the round-to-nearest mode the program runs in.
double roundeven(double a) { return a - std::remainder(a, 1.0); }

}  // namespace

Tmathparser::Tmathparser(Tvarlookup lookup, Terrorreport report)
    : lookup_(std::move(lookup)), report_(std::move(report)) {
  if (!report_) report_ = [](const QString& text) { platform::showerror(text); };
}

QString Tmathparser::errortext(int code) {
  switch (code) {
  case 1:
    return QStringLiteral("Parser stack overflow");
  case 3:
    return QStringLiteral("Expected expression");
  case 4:
    return QStringLiteral("Expected operator");
  case 5:
    return QStringLiteral("Expected opening parenthesis");
  case 6:
    return QStringLiteral("Expected operator or closing parenthesis.");
  default:
    return {};
  }
}

QChar Tmathparser::at(int pos) const { return pos >= 1 && pos <= FInput.size() ? FInput[pos - 1] : QChar(0); }

bool Tmathparser::IsFunc(const QString& S) {
  int end = Position;
  while (isnamechar(at(end)))
    ++end;
  // The whole identifier must match, so SQRT is never read as SQR.
  if (end - Position != S.size() || FInput.mid(Position - 1, end - Position).toUpper() != S) return false;
  CurrToken.FuncName = S;
  TokenLen = static_cast<int>(S.size());
  Position = end;
  return true;
}

bool Tmathparser::IsVar(double& Value) {
  int end = Position;
  while (isnamechar(at(end)) || at(end) == u'%')
    ++end;
  const QString name = FInput.mid(Position - 1, end - Position).toUpper();
  TokenLen = end - Position;
  Position = end;
  bool found = false;
  if (resolve_) {
    Value = 0;
    const int id = (*resolve_)(name);
    found = id >= 0;
    if (found) record(Tmathprogram::Op::variable, id);
    return found;
  }
  MathParserGetVar(name, Value, found);
  return found;
}

void Tmathparser::record(Tmathprogram::Op op, int arg, double value) {
  if (!record_) return;
  using O = Tmathprogram::Op;
  record_->steps.push_back({op, arg, value});
  // What each step leaves on the values' stack: an operand one more, a binary operation one less.
  if (op == O::number || op == O::variable)
    record_->depth = std::max(record_->depth, ++recorddepth_);
  else if (op != O::neg && op != O::function && op != O::fail)
    --recorddepth_;
}

void Tmathparser::MathParserGetVar(const QString& VarName, double& Value, bool& Found) {
  Value = 0;
  Found = lookup_ && lookup_(VarName, Value);
}

Tmathparser::TokenTypes Tmathparser::NextToken() {
  while (at(Position) == u' ')
    ++Position;
  TokenLen = 0;
  if (Position > FInput.size()) return TT::EOL;
  const QChar ch = at(Position).toUpper();
  if (ch == u'!') return TT::ERR;
  if ((ch >= u'0' && ch <= u'9') || ch == u'.') {
    const int start = Position;
    bool point = false;
    while ((at(Position) >= u'0' && at(Position) <= u'9') || (at(Position) == u'.' && !point)) {
      if (at(Position) == u'.') point = true;
      ++Position;
    }
    if (Position - start == 1 && point) return TT::Bad;
    if (at(Position).toUpper() == u'E') {
      ++Position;
      if (at(Position) == u'+' || at(Position) == u'-') ++Position;
      for (int d = 0; d < 4 && at(Position) >= u'0' && at(Position) <= u'9'; ++d)
        ++Position;
    }
    QString text = FInput.mid(start - 1, Position - start);
    if (text.startsWith(u'.')) text.prepend(u'0');
    TokenLen = Position - start;
    double value = 0;
    if (!strictstrtofloat(text.toStdString(), '.', value) || !std::isfinite(value)) {
      MathError = true;
      TokenError = 7;
      return TT::EOL;
    }
    CurrToken.Value = value;
    record(Tmathprogram::Op::number, 0, value);
    return TT::Num;
  }
  if (ch.isLetter() || ch == u'%') {
    for (const char16_t* f : functions)
      if (IsFunc(QString::fromUtf16(f))) return TT::Func;
    if (IsFunc(QStringLiteral("MOD"))) return TT::Modu;
    double value = 0;
    if (IsVar(value)) {
      CurrToken.Value = value;
      return TT::Num;
    }
    TokenLen = 0;
    return TT::Bad;
  }
  TokenLen = 1;
  ++Position;
  switch (ch.unicode()) {
  case u'(':
    return TT::OParen;
  case u')':
    return TT::CParen;
  case u'*':
    return TT::Times;
  case u'+':
    return TT::Plus;
  case u'-':
    return TT::Minus;
  case u'/':
    return TT::Divide;
  case u'^':
    return TT::Expo;
  default:
    TokenLen = 0;
    return TT::Bad;
  }
}

void Tmathparser::Push(const TokenRec& Token) {
  if (StackTop == stacksize) {
    TokenError = 1;
    return;
  }
  Stack[++StackTop] = Token;
}

void Tmathparser::Pop(TokenRec& Token) {
  Token = Stack[StackTop];
  if (StackTop > 0) --StackTop;
}

void Tmathparser::Shift(int State) {
  CurrToken.State = State;
  Push(CurrToken);
  if (TokenError == 0) TokenType = NextToken();
}

int Tmathparser::GotoState(int Production) {
  const int s = Stack[StackTop].State;
  switch (Production) {
  case pAdd:
  case pSub:
  case pExprTerm:
    return s == sOParen ? sParenExpr : s == sFuncOParen ? sArgExpr : sExpr;
  case pMul:
  case pDiv:
  case pTermMod:
    return s == sPlus ? sAddTerm : s == sMinus ? sSubTerm : sTerm;
  case pMod:
  case pModPower:
    return sModterm;
  case pExpo:
  case pPowerUnary:
    switch (s) {
    case sTimes:
      return sMulPower;
    case sDivide:
      return sDivPower;
    case sExpo:
      return sExpoPower;
    case sMod:
      return sModPower;
    default:
      return sPower;
    }
  case pNeg:
  case pUnaryPrim:
    return sUnary;
  default:  // the primaries
    return s == sNeg ? sNegPrimary : sPrimary;
  }
}

void Tmathparser::Reduce(int Reduction) {
  TokenRec t1, t2, op;
  double value = 0;
  switch (Reduction) {
  case pAdd:
  case pSub:
  case pMul:
  case pDiv:
  case pMod:
  case pExpo: {
    Pop(t2);
    Pop(op);
    Pop(t1);
    const Tmathprogram::Op o = Reduction == pAdd   ? Tmathprogram::Op::add
                               : Reduction == pSub ? Tmathprogram::Op::sub
                               : Reduction == pMul ? Tmathprogram::Op::mul
                               : Reduction == pDiv ? Tmathprogram::Op::div
                               : Reduction == pMod ? Tmathprogram::Op::mod
                                                   : Tmathprogram::Op::expo;
    value = operate(o, t1.Value, t2.Value, MathError);
    record(o);
    break;
  }
  case pNeg:
    Pop(t1);
    Pop(op);
    value = operate(Tmathprogram::Op::neg, t1.Value, 0, MathError);
    record(Tmathprogram::Op::neg);
    break;
  case pPrimFunc: {
    Pop(op);  // ")"
    Pop(t1);
    Pop(op);  // "("
    TokenRec f;
    Pop(f);
    int k = 0;
    while (f.FuncName != QStringView(functions[k]))
      ++k;
    value = function(k, t1.Value, MathError);
    record(Tmathprogram::Op::function, k);
    break;
  }
  case pPrimParen:
    Pop(op);
    Pop(t1);
    Pop(op);
    value = t1.Value;
    break;
  default:  // the one-entry rules pass their value on
    Pop(t1);
    value = t1.Value;
    break;
  }
  CurrToken.Value = value;
  CurrToken.FuncName.clear();
  CurrToken.State = GotoState(Reduction);
  Push(CurrToken);
}

double Tmathparser::operate(Tmathprogram::Op op, double a, double b, bool& matherror) {
  using O = Tmathprogram::Op;
  if (ismissing(a) || (op != O::neg && ismissing(b))) return missingvalue;
  auto fail = [&matherror] {
    matherror = true;
    return 0.0;
  };
  switch (op) {
  case O::add:
    return a + b;
  case O::sub:
    return a - b;
  case O::mul:
    return a * b;
  case O::div:
    return b == 0 ? fail() : a / b;
  case O::mod: {
    const double ra = roundeven(a), rb = roundeven(b);
    return rb == 0 ? fail() : std::fmod(ra, rb);
  }
  case O::neg:
    return -a;
  default:  // the power
    if ((a == 0 && b < 0) || (a < 0 && b != std::trunc(b))) return fail();
    return std::pow(a, b);
  }
}

// f counts in the order of the parser's list of names.
double Tmathparser::function(int f, double a, bool& matherror) {
  if (ismissing(a)) return missingvalue;
  auto fail = [&matherror] {
    matherror = true;
    return 0.0;
  };
  switch (f) {
  case 0:  // ABS
    return std::fabs(a);
  case 1:  // ATAN
    return std::atan(a);
  case 2:  // ASIN
    return a < -1 || a > 1 ? fail() : std::asin(a);
  case 3:  // COS
    return a < -9e18 || a > 9e18 ? fail() : std::cos(a);
  case 4:  // EXP
    return a < -11356 || a > 11356 ? fail() : std::exp(a);
  case 5:  // LN
    return a <= 0 ? fail() : std::log(a);
  case 6:  // ROUND
    return a < -1e9 || a > 1e9 ? fail() : roundeven(a);
  case 7:  // SIN
    return a < -9e18 || a > 9e18 ? fail() : std::sin(a);
  case 8:  // SQRT
    return a < 0 ? fail() : std::sqrt(a);
  case 9:  // SQR
    return a * a;
  case 10:  // TAN
    return std::tan(a);
  case 11:  // GTZER
    return a > 0 ? 1 : 0;
  default:  // TRUNC
    return a < -1e9 || a > 1e9 ? fail() : std::trunc(a);
  }
}

void Tmathparser::MathParserParseError(int ParseError) {
  if (!record_) report_(errortext(ParseError) + QStringLiteral(" - aborting"));
}

Tmathprogram Tmathparser::compile(const Tvarresolve& resolve) {
  Tmathprogram program;
  record_ = &program;
  recorddepth_ = 0;
  resolve_ = &resolve;
  Parse();
  program.tokenerror = TokenError;
  record_ = nullptr;
  resolve_ = nullptr;
  return program;
}

void Tmathparser::Run(const Tmathprogram& program, const Tvarread& read) {
  using O = Tmathprogram::Op;
  MathError = false;
  values_.resize(static_cast<std::size_t>(program.depth) + 1);
  double* top = values_.data();  // the top value; entry 0 stays below the first
  for (const Tmathprogram::Tstep& step : program.steps) {
    switch (step.op) {
    case O::number:
      *++top = step.value;
      break;
    case O::variable:
      *++top = read(step.arg, MathError);
      break;
    case O::neg:
      *top = operate(O::neg, *top, 0, MathError);
      break;
    case O::function:
      *top = function(step.arg, *top, MathError);
      break;
    case O::fail:  // "!" where an operand belongs ends the parse
      MathError = true;
      break;
    default:
      --top;
      *top = operate(step.op, *top, top[1], MathError);
      break;
    }
  }
  TokenError = program.tokenerror;
  // A malformed number is a math error of the cell as well.
  if (TokenError == 7) MathError = true;
  if (TokenError != 0) {
    report_(errortext(TokenError) + QStringLiteral(" - aborting"));
    ParseError = true;
    ParseValue = 0;
  } else {
    ParseError = MathError;
    ParseValue = MathError ? 0 : *top;
  }
}

void Tmathparser::Parse() {
  Position = 1;
  StackTop = 0;
  TokenError = 0;
  MathError = false;
  ParseError = false;
  ParseValue = 0;
  bool accepted = false;
  Push(TokenRec{sStart, 0, {}});
  TokenType = NextToken();
  // Where a token cannot be used the error names what was expected; the token is given back.
  auto expect = [this](int code) {
    TokenError = code;
    Position -= TokenLen;
  };
  while (!accepted && TokenError == 0) {
    const int s = Stack[StackTop].State;
    if (operandstate(s) || s == sNeg) {
      if (TokenType == TT::Num)
        Shift(sNum);
      else if (TokenType == TT::Func)
        Shift(sFunc);
      else if (TokenType == TT::OParen)
        Shift(sOParen);
      else if (TokenType == TT::Minus && s != sNeg)
        Shift(sNeg);
      else if (TokenType == TT::ERR && s != sNeg) {
        record(Tmathprogram::Op::fail);
        MathError = true;
        accepted = true;
      } else
        expect(3);
      continue;
    }
    switch (s) {
    case sExpr:
      if (TokenType == TT::EOL)
        accepted = true;
      else if (TokenType == TT::Plus)
        Shift(sPlus);
      else if (TokenType == TT::Minus)
        Shift(sMinus);
      else
        expect(4);
      break;
    case sParenExpr:
    case sArgExpr:
      if (TokenType == TT::Plus)
        Shift(sPlus);
      else if (TokenType == TT::Minus)
        Shift(sMinus);
      else if (TokenType == TT::CParen)
        Shift(s == sParenExpr ? sCParen : sArgCParen);
      else
        expect(6);
      break;
    case sTerm:
    case sAddTerm:
    case sSubTerm:
      if (TokenType == TT::Times)
        Shift(sTimes);
      else if (TokenType == TT::Divide)
        Shift(sDivide);
      else
        Reduce(s == sTerm ? pExprTerm : s == sAddTerm ? pAdd : pSub);
      break;
    case sModterm:
      if (TokenType == TT::Modu)
        Shift(sMod);
      else
        Reduce(pTermMod);
      break;
    case sUnary:
      if (TokenType == TT::Expo)
        Shift(sExpo);
      else
        Reduce(pPowerUnary);
      break;
    case sFunc:
      if (TokenType == TT::OParen)
        Shift(sFuncOParen);
      else
        expect(5);
      break;
    case sPower:
      Reduce(pModPower);
      break;
    case sPrimary:
      Reduce(pUnaryPrim);
      break;
    case sNum:
      Reduce(pPrimNum);
      break;
    case sCParen:
      Reduce(pPrimParen);
      break;
    case sArgCParen:
      Reduce(pPrimFunc);
      break;
    case sMulPower:
      Reduce(pMul);
      break;
    case sDivPower:
      Reduce(pDiv);
      break;
    case sExpoPower:
      Reduce(pExpo);
      break;
    case sModPower:
      Reduce(pMod);
      break;
    case sNegPrimary:
      Reduce(pNeg);
      break;
    default:
      expect(3);
      break;
    }
  }
  if (TokenError != 0) {
    MathParserParseError(TokenError);
    ParseError = true;
    ParseValue = 0;
  } else if (MathError) {
    ParseError = true;
    ParseValue = 0;
  } else {
    ParseValue = Stack[StackTop].Value;
  }
}

// The window.

TexpressionForm::TexpressionForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Evaluate expression"), QStringLiteral("expressionForm"));

  auto listgroup = [this](const QString& caption, const QString& name, QListWidget*& list,
                          const QStringList& items) {
    auto* group = new QGroupBox(caption, this);
    list = new QListWidget(group);
    list->setObjectName(name);
    list->addItems(items);
    auto* l = new QVBoxLayout(group);
    l->addWidget(list);
    return group;
  };
  colGroup = listgroup(QStringLiteral("Columns"), QStringLiteral("colListBox"), colListBox, {});
  valGroup =
      listgroup(QStringLiteral("Values"), QStringLiteral("valListBox"), valListBox,
                {"x (current cell)", "l (left cell, or 0)", "r (right cell, or 0)", "u (cell above, or 0)",
                 "d (cell below, or 0)", "i (row index)", "j (column index)", "n (cells in column)",
                 "mean (of current column)", "stdev (standard deviation)", "median (of column)",
                 "iqr (interquartile range)", "min (minimum)", "max (maximum)", "random (uniform 0-1)",
                 "normal (gauss random)", "integral (running sum)", "sum (column total)", "pi"});
  funGroup = listgroup(QStringLiteral("Functions"), QStringLiteral("funListBox"), funListBox,
                       {"abs ()", "atan ()", "asin ()", "cos ()", "exp ()", "gtzer ()", "ln ()", "round ()",
                        "sin ()", "sqr ()", "sqrt ()", "tan ()", "trunc ()"});
  opsGroup = listgroup(QStringLiteral("Operators"), QStringLiteral("opsListBox"), opsListBox,
                       {"+", "-", "*", "/", "^", "mod"});

  exprGroup = new QGroupBox(
      QStringLiteral("Expression (type and/or click in lists, arrow up-down for history)"), this);
  Edit1 = new QLineEdit(exprGroup);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->installEventFilter(this);
  auto* el = new QVBoxLayout(exprGroup);
  el->addWidget(Edit1);

  computeButton = new QPushButton(QStringLiteral("Compute"), this);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));

  auto* lists = new QHBoxLayout;
  for (QGroupBox* g : {colGroup, valGroup, funGroup, opsGroup})
    lists->addWidget(g);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(computeButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addWidget(exprGroup);
  layout->addLayout(buttons);
  resize(530, 544);

  connect(colListBox, &QListWidget::itemClicked, this, &TexpressionForm::colListBoxItemClick);
  connect(valListBox, &QListWidget::itemClicked, this, &TexpressionForm::valListBoxItemClick);
  connect(funListBox, &QListWidget::itemClicked, this, &TexpressionForm::funListBoxItemClick);
  connect(opsListBox, &QListWidget::itemClicked, this, &TexpressionForm::opsListBoxItemClick);
  connect(computeButton, &QPushButton::clicked, this, &TexpressionForm::computeButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TexpressionForm::closeButtonClick);
}

void TexpressionForm::execute() {
  cols.reset();
  colListBox->clear();
  if (TmainForm* main = mainForm()) {
    const Tgridmodel& grid = main->grid();
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      colListBox->addItem(QStringLiteral("%") + grid.cell(c, namerow));
  }
  show();
  raise();
  activateWindow();
}

void TexpressionForm::insert(const QString& text) {
  Edit1->insert(text);
  Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TexpressionForm::colListBoxItemClick(QListWidgetItem* item) { insert(item->text()); }
void TexpressionForm::funListBoxItemClick(QListWidgetItem* item) { insert(item->text()); }
void TexpressionForm::opsListBoxItemClick(QListWidgetItem* item) { insert(item->text()); }

void TexpressionForm::valListBoxItemClick(QListWidgetItem* item) {
  const QString text = item->text();
  const qsizetype cut = text.indexOf(QStringLiteral(" ("));
  insert(cut < 0 ? text : text.left(cut));
}

void TexpressionForm::closeButtonClick() { close(); }

bool TexpressionForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up && !history.isEmpty() && historypos > 0) {
      --historypos;
      Edit1->setText(history[historypos]);
      return true;
    }
    if (key == Qt::Key_Down && !history.isEmpty() && historypos < history.size()) {
      ++historypos;
      Edit1->setText(historypos == history.size() ? QString() : history[historypos]);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// The variables by number: the names the evaluator knows; then a "%" name that names no column; then
// the columns "%" names read, in the order the text first names them.
enum : int { varrandom = 16, varnormal = 17, varpi = 18, varnocolumn = 19, varcolumn = 20 };

int namedvariable(const QString& name) {
  static const std::unordered_map<QString, int> names = {
      {"X", 0},    {"L", 1},         {"R", 2},       {"U", 3},       {"D", 4},    {"I", 5},    {"J", 6},
      {"N", 7},    {"MEAN", 8},      {"STDEV", 9},   {"MEDIAN", 10}, {"IQR", 11}, {"MIN", 12}, {"MAX", 13},
      {"SUM", 14}, {"INTEGRAL", 15}, {"RANDOM", 16}, {"NORMAL", 17}, {"PI", 18}};
  const auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}

// What a "%" name reads from a cell: its number, the missing value for "?" or an empty cell, else its
// text (its decimal separator made the program's) read as a number; false for a text that is none.
bool cellreading(const Tsheetcell& cell, double& value) {
  if (cell.isnumber()) {
    value = cell.number();
    return true;
  }
  QString text = cell.text();
  if (text.isEmpty() || text == u"?") {
    value = missingvalue;
    return true;
  }
  const QChar sep = QChar(decimalseparator());
  text.replace(u'.', sep).replace(u',', sep);
  return cellnumber(text, value);
}

constexpr int fpfaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// Cells evaluated between two steps of the bar.
constexpr std::int64_t stepcells = 4096;

}  // namespace

// One computation: the program of the text, evaluated for every known value of the selection's copy
// column by column and value by value, as the cells would be parsed and written one after another.
// A "%" name reads the cells it names as they stood at the start, each replaced by what the run
// has written into it by the time it is read, so that it reads what the grid would hold then.
struct Texpressionrun {
  std::shared_ptr<const Tcolumns> cols;
  Tmathprogram program;
  struct Treadcolumn {
    int gridcol = 0;
    std::vector<Tsheetcell> cells;  // grid rows firstrow .. the last evaluated
  };
  std::vector<Treadcolumn> read;  // variable varcolumn + k reads entry k
  int firstrow = 0;
  bool errors = false;  // some cell got "Error"

  // The variables of the current cell, as the window's fields would hold them.
  int M = 0;
  double pvarx = 0, pvarxl = 0, pvarxr = 0, pvarxu = 0, pvarxd = 0;
  double pvari = 0, pvarj = 0;
  double pmean = 0, pmax = 0, pmin = 0, pn = 0, pintegral = 0, pstdev = 0, psum = 0, pmedian = 0, piqr = 0;
  int row = 0;  // grid row of the cell being evaluated

  // Value at the grid row of column c (from 1) of the copy; 0 outside its span, for a String column
  // and where there is no such column.
  double neighbour(int c, int r) const {
    if (c < 1 || c > static_cast<int>(cols->columnlist.size())) return 0;
    const Tcolumn& col = *cols->columnlist[static_cast<std::size_t>(c - 1)];
    const int k = r - col.firstrow + 1;
    if (col.vec.length() == 0 || k < 1 || k > col.nall) return 0;
    return col.vec[k];
  }

  double variable(int id, bool& matherror) {
    if (id >= varcolumn) {
      double value = 0;
      if (cellreading(
              read[static_cast<std::size_t>(id - varcolumn)].cells[static_cast<std::size_t>(row - firstrow)],
              value))
        return value;
      matherror = true;
      return 0;
    }
    switch (id) {
    case varrandom:
      return secondrandom();
    case varnormal:
      return normalrandom();
    case varpi:
      return 3.141592653589793;
    case varnocolumn:
      return 0;
    default: {
      const double fixed[] = {pvarx, pvarxl, pvarxr,  pvarxu, pvarxd, pvari, pvarj, pn,
                              pmean, pstdev, pmedian, piqr,   pmin,   pmax,  psum,  pintegral};
      return fixed[id];
    }
    }
  }

  void evaluate(Ttransformplan& plan, const Tstepfunction& step);
};

void Texpressionrun::evaluate(Ttransformplan& plan, const Tstepfunction& step) {
  QString reported;
  bool told = false;
  Tmathparser parser({}, [&reported](const QString& text) { reported = text; });
  const Tmathparser::Tvarread readvariable = [this](int id, bool& matherror) {
    return variable(id, matherror);
  };
  const std::size_t columns = cols->columnlist.size();
  std::int64_t total = 0, done = 0;
  int lastrow = firstrow - 1;
  for (const TcolumnP& col : cols->columnlist)
    if (col->vec.length() > 0) {
      total += col->nall;
      lastrow = std::max(lastrow, col->firstrow + col->nall - 1);
    }
  auto stepto = [&](double share) {
    if (step) step(share, 1);
    // What the bar's step did is no fault of the next cell.
    if (std::fetestexcept(fpfaults)) std::feclearexcept(FE_ALL_EXCEPT);
  };
  // Each column's own figures come from its copied values alone (never from cells written since), so
  // they are made for all columns at once on all cores; their faults are no cell's.
  struct Tcolumnfigures {
    double mean = 0, stdev = 0, median = 0, iqr = 0, min = 0, max = 0;
    int n = 0;
  };
  std::vector<Tcolumnfigures> figures(columns);
  parallelfor(static_cast<std::int64_t>(columns), [&](std::int64_t j) {
    const Tcolumn& col = *cols->columnlist[static_cast<std::size_t>(j)];
    if (col.vec.length() == 0) return;
    Tcolumnfigures& f = figures[static_cast<std::size_t>(j)];
    TarrayD known(col.n + 1, 0.0);
    int n = 0;
    for (int k = 1; k <= col.nall; ++k)
      if (!ismissing(col.vec[k])) known[++n] = col.vec[k];
    known.setlength(n + 1);
    f.mean = mean(known);
    f.stdev = stdev(known);
    f.median = median(known);
    sortvector(n, known);
    f.iqr = percentile(known, 0.75) - percentile(known, 0.25);
    f.min = n > 0 ? known[1] : 0;
    f.max = n > 0 ? known[n] : 0;
    f.n = n;
  });
  // The value of each evaluated cell: its number, the missing value for "?", NaN for "Error".
  std::vector<std::vector<double>> results(columns);
  for (std::size_t j = 0; j < columns; ++j) {
    const Tcolumn& col = *cols->columnlist[j];
    if (col.vec.length() == 0) continue;  // a String column has no values to evaluate
    const int c = static_cast<int>(j) + 1;
    M = col.nall;
    const TarrayD& x = col.vec;

    const Tcolumnfigures& f = figures[j];
    pmean = f.mean;
    pstdev = f.stdev;
    pmedian = f.median;
    piqr = f.iqr;
    pmin = f.min;
    pmax = f.max;
    pn = f.n;
    psum = pn * pmean;
    pintegral = 0;

    // The cells this column writes are read by "%" names of the later columns.
    Treadcolumn* written = nullptr;
    for (Treadcolumn& r : read)
      if (r.gridcol == col.colnum) written = &r;
    std::vector<double>& out = results[j];
    out.assign(static_cast<std::size_t>(M), 0.0);
    // The cell's own floating-point faults are its math errors, never the end of the command.
    std::feclearexcept(FE_ALL_EXCEPT);
    for (int k = 1; k <= M; ++k) {
      if ((done + k) % stepcells == 0)
        stepto(0.5 * static_cast<double>(done + k) / static_cast<double>(total));
      if (ismissing(x[k])) continue;
      row = col.firstrow + k - 1;
      pintegral += x[k];
      pvarx = x[k];
      pvarxu = k > 1 ? x[k - 1] : 0;
      pvarxd = k < M ? x[k + 1] : 0;
      pvarxl = neighbour(c - 1, row);
      pvarxr = neighbour(c + 1, row);
      pvari = k;
      pvarj = c;
      parser.Run(program, readvariable);
      const bool fpfault = std::fetestexcept(fpfaults) != 0;
      if (fpfault) std::feclearexcept(FE_ALL_EXCEPT);
      // A syntax error is the same for every cell and stops the run before anything is written,
      // even where a math error came before it; a malformed number only spoils its cell.
      if (parser.TokenError != 0 && parser.TokenError != 7) {
        plan.writes = Tcellwrites();
        plan.error = reported;
        return;
      }
      // A malformed number's message comes once: an action shows the same error once however often
      // its cells meet it.
      if (parser.TokenError == 7 && !told) {
        platform::showerror(reported);
        told = true;
      }
      double& result = out[static_cast<std::size_t>(k - 1)];
      if (parser.MathError || fpfault || !std::isfinite(parser.ParseValue)) {
        result = std::numeric_limits<double>::quiet_NaN();
        errors = true;
      } else {
        result = parser.ParseValue;
      }
      if (written) {
        Tsheetcell& cell = written->cells[static_cast<std::size_t>(row - firstrow)];
        cell = std::isnan(result)  ? Tsheetcell(QStringLiteral("Error"))
               : ismissing(result) ? Tsheetcell(QStringLiteral("?"))
                                   : Tgridmodel::numbercell(result);
        if (std::fetestexcept(fpfaults)) std::feclearexcept(FE_ALL_EXCEPT);
      }
    }
    done += M;
  }
  read.clear();

  // The cells listed grid row by grid row, so that the hand-over fills the sheet's rows one after
  // another.
  plan.writes.reserve(static_cast<std::size_t>(total));
  const QString error = QStringLiteral("Error");
  for (int r = firstrow; r <= lastrow; ++r) {
    if ((r - firstrow) % 1024 == 0) stepto(0.5 + 0.5 * (r - firstrow) / (lastrow - firstrow + 1));
    for (std::size_t j = 0; j < columns; ++j) {
      const Tcolumn& col = *cols->columnlist[j];
      const int k = r - col.firstrow + 1;
      if (col.vec.length() == 0 || k < 1 || k > col.nall || ismissing(col.vec[k])) continue;
      const double result = results[j][static_cast<std::size_t>(k - 1)];
      if (std::isnan(result))
        plan.writes.text(col.colnum, r, error);
      else if (ismissing(result))
        plan.writes.missing(col.colnum, r);
      else
        plan.writes.number(col.colnum, r, result);
    }
  }
  cols.reset();
}

void TexpressionForm::computeButtonClick() {
  TmainForm* main = mainForm();
  if (!main) return;
  main->MainGrid->finishediting();
  if (!main->getcolumns(cols)) return;
  const Tgridmodel& grid = main->grid();
  N = static_cast<int>(cols->columnlist.size());
  auto run = std::make_shared<Texpressionrun>();

  // No name changes during a run, so the column a "%" name reads is found once; the first match wins.
  std::unordered_map<QString, int> colbyname;
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    colbyname.try_emplace(grid.cell(c, namerow).toUpper(), c);
  Tmathparser compiler({}, {});
  compiler.FInput = QString(Edit1->text()).replace(u',', u'.');
  run->program = compiler.compile([&](const QString& name) {
    if (!name.startsWith(u'%')) return namedvariable(name);
    const auto it = colbyname.find(name.mid(1));
    if (it == colbyname.end()) return static_cast<int>(varnocolumn);
    for (std::size_t k = 0; k < run->read.size(); ++k)
      if (run->read[k].gridcol == it->second) return varcolumn + static_cast<int>(k);
    run->read.push_back({it->second, {}});
    return varcolumn + static_cast<int>(run->read.size()) - 1;
  });

  // The named columns' cells over the rows the run evaluates.
  std::int64_t values = 0;
  int first = grid.rowcount(), last = -1;
  for (const TcolumnP& col : cols->columnlist)
    if (col->vec.length() > 0 && col->nall > 0) {
      values += col->nall;
      first = std::min(first, col->firstrow);
      last = std::max(last, col->firstrow + col->nall - 1);
    }
  run->firstrow = first;
  for (Texpressionrun::Treadcolumn& r : run->read)
    for (int row = first; row <= last; ++row)
      r.cells.push_back(grid.heldcell(r.gridcol, row));
  run->cols = std::shared_ptr<const Tcolumns>(std::move(cols));

  const QString entry = Edit1->text();
  QPointer<TexpressionForm> self(this);
  runtransform(
      *main, values, [run](Ttransformplan& plan, const Tstepfunction& step) { run->evaluate(plan, step); },
      [self, run, entry](bool written) {
        if (!written) return;
        if (run->errors)
          platform::showwarning(QStringLiteral("There were math errors, cells marked with \"Error\""));
        if (!self) return;
        self->history.append(entry);
        self->historypos = static_cast<int>(self->history.size()) - 1;
      });
}

}  // namespace lumo
