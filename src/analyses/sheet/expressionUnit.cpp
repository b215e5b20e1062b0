#include "analyses/sheet/expressionUnit.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cfenv>
#include <cmath>

#include "app/mainUnit.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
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
  MathParserGetVar(name, Value, found);
  return found;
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
    const double a = t1.Value, b = t2.Value;
    if (ismissing(a) || ismissing(b)) {
      value = missingvalue;
    } else if (Reduction == pAdd) {
      value = a + b;
    } else if (Reduction == pSub) {
      value = a - b;
    } else if (Reduction == pMul) {
      value = a * b;
    } else if (Reduction == pDiv) {
      if (b == 0)
        MathError = true;
      else
        value = a / b;
    } else if (Reduction == pMod) {
      const double ra = roundeven(a), rb = roundeven(b);
      if (rb == 0)
        MathError = true;
      else
        value = std::fmod(ra, rb);
    } else {
      if (a == 0 && b < 0)
        MathError = true;
      else if (a < 0 && b != std::trunc(b))
        MathError = true;
      else
        value = std::pow(a, b);
    }
    break;
  }
  case pNeg:
    Pop(t1);
    Pop(op);
    value = ismissing(t1.Value) ? missingvalue : -t1.Value;
    break;
  case pPrimFunc: {
    Pop(op);  // ")"
    Pop(t1);
    Pop(op);  // "("
    TokenRec f;
    Pop(f);
    const double a = t1.Value;
    const QString& n = f.FuncName;
    auto fail = [this] { MathError = true; };
    if (ismissing(a))
      value = missingvalue;
    else if (n == u"ABS")
      value = std::fabs(a);
    else if (n == u"ATAN")
      value = std::atan(a);
    else if (n == u"ASIN")
      a<-1 || a> 1 ? fail() : void(value = std::asin(a));
    else if (n == u"COS")
      a<-9e18 || a> 9e18 ? fail() : void(value = std::cos(a));
    else if (n == u"SIN")
      a<-9e18 || a> 9e18 ? fail() : void(value = std::sin(a));
    else if (n == u"EXP")
      a<-11356 || a> 11356 ? fail() : void(value = std::exp(a));
    else if (n == u"LN")
      a <= 0 ? fail() : void(value = std::log(a));
    else if (n == u"ROUND")
      a<-1e9 || a> 1e9 ? fail() : void(value = roundeven(a));
    else if (n == u"TRUNC")
      a<-1e9 || a> 1e9 ? fail() : void(value = std::trunc(a));
    else if (n == u"SQRT")
      a < 0 ? fail() : void(value = std::sqrt(a));
    else if (n == u"SQR")
      value = a * a;
    else if (n == u"TAN")
      value = std::tan(a);
    else  // GTZER
      value = a > 0 ? 1 : 0;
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

void Tmathparser::MathParserParseError(int ParseError) {
  report_(errortext(ParseError) + QStringLiteral(" - aborting"));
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

TexpressionForm::TexpressionForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      parser_([this](const QString& name, double& value) { return getvar(name, value); }) {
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

// Value at the grid row of column c (from 1) of the selection as it was before the run; 0 outside
// its span, for a String column and where there is no such column.
double TexpressionForm::neighbour(int c, int row) const {
  if (c < 1 || c > N) return 0;
  const Tcolumn& col = *cols->columnlist[static_cast<std::size_t>(c - 1)];
  const int k = row - col.firstrow + 1;
  if (col.vec.length() == 0 || k < 1 || k > col.nall) return 0;
  return col.vec[k];
}

// The named column's cell in the current row, read now, so it shows what this run has written.
double TexpressionForm::columncell(const QString& name) {
  TmainForm* main = mainForm();
  const auto it = colbyname_.find(name);
  if (!main || it == colbyname_.end()) return 0;
  double held = 0;
  if (main->grid().storednumber(it->second, row_, held)) return held;  // what its text reads as
  QString text = main->grid().cell(it->second, row_);
  if (text.isEmpty() || text == u"?") return missingvalue;
  const QChar sep = QChar(decimalseparator());
  text.replace(u'.', sep).replace(u',', sep);
  double value = 0;
  if (!cellnumber(text, value)) {
    parser_.MathError = true;
    return 0;
  }
  return value;
}

bool TexpressionForm::getvar(const QString& name, double& value) {
  if (name.startsWith(u'%')) {
    value = columncell(name.mid(1));
    return true;
  }
  static const std::unordered_map<QString, int> names = {
      {"X", 0},    {"L", 1},         {"R", 2},       {"U", 3},       {"D", 4},    {"I", 5},    {"J", 6},
      {"N", 7},    {"MEAN", 8},      {"STDEV", 9},   {"MEDIAN", 10}, {"IQR", 11}, {"MIN", 12}, {"MAX", 13},
      {"SUM", 14}, {"INTEGRAL", 15}, {"RANDOM", 16}, {"NORMAL", 17}, {"PI", 18}};
  const auto it = names.find(name);
  if (it == names.end()) return false;
  const double fixed[] = {pvarx, pvarxl, pvarxr,  pvarxu, pvarxd, pvari, pvarj, pn,
                          pmean, pstdev, pmedian, piqr,   pmin,   pmax,  psum,  pintegral};
  if (it->second < 16)
    value = fixed[it->second];
  else if (it->second == 16)
    value = secondrandom();
  else if (it->second == 17)
    value = normalrandom();
  else
    value = 3.141592653589793;
  return true;
}

void TexpressionForm::computeButtonClick() {
  TmainForm* main = mainForm();
  if (!main) return;
  main->MainGrid->finishediting();
  if (!main->getcolumns(cols)) return;
  Tgridmodel& grid = main->grid();
  N = static_cast<int>(cols->columnlist.size());

  // No name changes during a run, so the column a "%" name reads is found once; the first match wins.
  colbyname_.clear();
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    colbyname_.try_emplace(grid.cell(c, namerow).toUpper(), c);

  const QString text = QString(Edit1->text()).replace(u',', u'.');
  bool errors = false, aborted = false;
  {
    Tgridupdate bracket(grid);
    for (int c = 1; c <= N && !aborted; ++c) {
      const Tcolumn& col = *cols->columnlist[static_cast<std::size_t>(c - 1)];
      if (col.vec.length() == 0) continue;  // a String column has no values to evaluate
      M = col.nall;
      const TarrayD& x = col.vec;

      TarrayD known(col.n + 1, 0.0);
      int n = 0;
      for (int k = 1; k <= M; ++k)
        if (!ismissing(x[k])) known[++n] = x[k];
      known.setlength(n + 1);
      pmean = mean(known);
      pstdev = stdev(known);
      pmedian = median(known);
      sortvector(n, known);
      piqr = percentile(known, 0.75) - percentile(known, 0.25);
      pmin = n > 0 ? known[1] : 0;
      pmax = n > 0 ? known[n] : 0;
      pn = n;
      psum = pn * pmean;
      pintegral = 0;

      for (int k = 1; k <= M; ++k) {
        if (ismissing(x[k])) continue;
        row_ = col.firstrow + k - 1;
        pintegral += x[k];
        pvarx = x[k];
        pvarxu = k > 1 ? x[k - 1] : 0;
        pvarxd = k < M ? x[k + 1] : 0;
        pvarxl = neighbour(c - 1, row_);
        pvarxr = neighbour(c + 1, row_);
        pvari = k;
        pvarj = c;
        parser_.FInput = text;
        // The cell's own floating-point faults are its math errors, never the end of the command.
        std::feclearexcept(FE_ALL_EXCEPT);
        parser_.Parse();
        const bool fpfault = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        // A syntax error is the same for every cell and stops the run before anything is written,
        // even where a math error came before it; a malformed number only spoils its cell.
        const bool syntax = parser_.TokenError != 0 && parser_.TokenError != 7;
        if (syntax) {
          aborted = true;
          break;
        }
        if (parser_.MathError || fpfault || !std::isfinite(parser_.ParseValue)) {
          grid.setcell(col.colnum, row_, QStringLiteral("Error"));
          errors = true;
        } else if (ismissing(parser_.ParseValue)) {
          grid.setcell(col.colnum, row_, QStringLiteral("?"));
        } else {
          grid.setcellnumber(col.colnum, row_, parser_.ParseValue);
        }
      }
    }
  }
  if (aborted) {
    freecolumns(cols);
    return;
  }
  if (errors) platform::showwarning(QStringLiteral("There were math errors, cells marked with \"Error\""));
  main->dirtyflag = true;
  main->undosave(true);
  freecolumns(cols);
  history.append(Edit1->text());
  historypos = static_cast<int>(history.size()) - 1;
}

}  // namespace lumo
