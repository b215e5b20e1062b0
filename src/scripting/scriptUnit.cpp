/*
 * Builds the script window, teaches its engine the program's vocabulary and carries a run from the
 * Run button to its result. The table pairs each script name with a member function of the form,
 * and FormCreate registers those pairs along with the classes, dialogs and constants, so this must
 * happen before the first run. A run passes the editor's text to the engine, which calls back into
 * the form for routines, errors and idle time. The idle callback handles window events in the
 * middle of a run, so a click handler here can be entered while runSpeedButtonClick is still on
 * the stack. The selection copy and the state of the Run and Stop buttons belong to one run and
 * are put back when it ends.
 */
#include "scripting/scriptUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/helpUnit.h"
#include "fileio/filetext.h"
#include "platform/dialogs.h"
#include "platform/residentwindow.h"
#include "scripting/scriptclasses.h"
#include "scripting/scripteditor.h"
#include "scripting/scriptoutputUnit.h"

namespace lumo {

using script::resultkind;

namespace {

// The program's routines for scripts, in their order of registration.
struct scriptprocrow {
  // The word a script writes, which need not match the handler's name: "normal" is served by
  // gaussProc.
  const char* name;
  // Handlers read their arguments by index from 0, so this must cover the highest index they use:
  // drawline takes 5 and reads 0 to 4.
  int argcount;
  // Besides the type of the result, this decides in FormCreate whether the result is checked as a
  // floating-point number; that is asked for real and for no other kind.
  resultkind kind;
  void (TscriptForm::*handler)(script::machine&);
};

// A new routine needs a row here, a handler declared in the form and a new count in the assertion
// below the table.
const scriptprocrow scriptprocs[] = {
    {"textout", 1, resultkind::string, &TscriptForm::textoutProc},
    {"cleartext", 0, resultkind::none, &TscriptForm::cleartextProc},
    {"sleep", 1, resultkind::none, &TscriptForm::sleepProc},
    {"cleargraphic", 0, resultkind::none, &TscriptForm::cleargraphicProc},
    {"redraw", 0, resultkind::none, &TscriptForm::redrawProc},
    {"savegraphic", 1, resultkind::none, &TscriptForm::savegraphicProc},
    {"setaxes", 4, resultkind::none, &TscriptForm::setaxesProc},
    {"drawline", 5, resultkind::none, &TscriptForm::drawlineProc},
    {"drawpolyline", 3, resultkind::none, &TscriptForm::drawpolylineProc},
    {"drawtext", 4, resultkind::none, &TscriptForm::drawtextProc},
    {"drawpoints", 3, resultkind::none, &TscriptForm::drawpointsProc},
    {"drawconvexhull", 3, resultkind::none, &TscriptForm::drawconvexhullProc},
    {"drawsymbols", 4, resultkind::none, &TscriptForm::drawsymbolsProc},
    {"drawmatrix", 2, resultkind::none, &TscriptForm::drawmatrixProc},
    {"drawhistogram", 4, resultkind::none, &TscriptForm::drawhistogramProc},
    {"drawbars", 2, resultkind::none, &TscriptForm::drawbarsProc},
    {"drawboxplot", 3, resultkind::none, &TscriptForm::drawboxplotProc},
    {"drawrose", 4, resultkind::none, &TscriptForm::drawroseProc},
    {"drawellipse", 6, resultkind::none, &TscriptForm::drawellipseProc},
    {"drawrectangle", 5, resultkind::none, &TscriptForm::drawrectangleProc},
    {"tablesize", 2, resultkind::none, &TscriptForm::tablesizeProc},
    {"tableout", 3, resultkind::none, &TscriptForm::tableoutProc},
    {"vector", 1, resultkind::variant, &TscriptForm::vectorProc},
    {"array", 2, resultkind::variant, &TscriptForm::arrayProc},
    {"nrows", 1, resultkind::integer, &TscriptForm::nrowsProc},
    {"ncols", 1, resultkind::integer, &TscriptForm::ncolsProc},
    {"row", 2, resultkind::variant, &TscriptForm::rowProc},
    {"column", 2, resultkind::variant, &TscriptForm::columnProc},
    {"mean", 1, resultkind::real, &TscriptForm::meanProc},
    {"skew", 1, resultkind::real, &TscriptForm::skewProc},
    {"kurtosis", 1, resultkind::real, &TscriptForm::kurtosisProc},
    {"median", 1, resultkind::real, &TscriptForm::medianProc},
    {"spreadsheet_array", 0, resultkind::variant, &TscriptForm::spreadsheetarrayProc},
    {"spreadsheet_groups", 1, resultkind::variant, &TscriptForm::spreadsheetgroupsProc},
    {"spreadsheet_symbols", 0, resultkind::variant, &TscriptForm::spreadsheetsymbolsProc},
    {"spreadsheet_rowlabels", 0, resultkind::variant, &TscriptForm::spreadsheetrowlabelsProc},
    {"spreadsheet_columnlabels", 0, resultkind::variant, &TscriptForm::spreadsheetcolumnlabelsProc},
    {"spreadsheet_column", 1, resultkind::variant, &TscriptForm::spreadsheetcolumnProc},
    {"spreadsheet_set", 3, resultkind::none, &TscriptForm::spreadsheetsetProc},
    {"arrabs", 1, resultkind::variant, &TscriptForm::arrabsProc},
    {"arrcos", 1, resultkind::variant, &TscriptForm::arrcosProc},
    {"arrsin", 1, resultkind::variant, &TscriptForm::arrsinProc},
    {"arrtan", 1, resultkind::variant, &TscriptForm::arrtanProc},
    {"arrsqrt", 1, resultkind::variant, &TscriptForm::arrsqrtProc},
    {"arrln", 1, resultkind::variant, &TscriptForm::arrlnProc},
    {"arrexp", 1, resultkind::variant, &TscriptForm::arrexpProc},
    {"inv", 1, resultkind::variant, &TscriptForm::invProc},
    {"arrmult", 2, resultkind::variant, &TscriptForm::arrmultProc},
    {"svd", 1, resultkind::variant, &TscriptForm::svdProc},
    {"eig", 1, resultkind::variant, &TscriptForm::eigProc},
    {"cov", 1, resultkind::variant, &TscriptForm::covProc},
    {"tan", 1, resultkind::real, &TscriptForm::tanProc},
    {"arctan2", 2, resultkind::real, &TscriptForm::arctan2Proc},
    {"fresnel", 1, resultkind::variant, &TscriptForm::fresnelProc},
    {"normal", 2, resultkind::real, &TscriptForm::gaussProc},
    {"gamma", 1, resultkind::real, &TscriptForm::gammaProc},
    {"invnorm", 1, resultkind::real, &TscriptForm::invnormProc},
    {"cumulnorm", 2, resultkind::real, &TscriptForm::cumulnormProc},
    {"invchi2", 2, resultkind::real, &TscriptForm::invchi2Proc},
    {"linfit", 2, resultkind::variant, &TscriptForm::linfitProc},
    {"studentp", 2, resultkind::real, &TscriptForm::studentpProc},
    {"pearsonr", 2, resultkind::real, &TscriptForm::pearsonrProc},
    {"spearmanrs", 2, resultkind::real, &TscriptForm::spearmanrsProc},
    {"clickmenu", 1, resultkind::string, &TscriptForm::clickmenuProc},
};
// Stops the build when a row is added or lost without this count being changed on purpose.
static_assert(std::size(scriptprocs) == 64);

// The vertical policy lets a button fill the height it is given, so Run and Stop span the whole
// panel while paired buttons share it. The parent owns the button.
QToolButton* speedbutton(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QLatin1String(caption));
  b->setObjectName(QLatin1String(name));
  b->setAutoRaise(true);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  b->setMinimumWidth(64);
  return b;
}

// The layout is returned without a parent; addLayout in the constructor takes ownership of it.
// With a panel of 72 pixels, margins of 4 above and below and 2 between the buttons, 62 pixels are
// left, or 31 for each.
QVBoxLayout* pair(QToolButton* a, QToolButton* b) {
  auto* l = new QVBoxLayout;
  l->setSpacing(2);
  l->addWidget(a);
  l->addWidget(b);
  return l;
}

}  // namespace

// Qt::Window gives the form a frame of its own although it has an owner. The owner still matters
// as its parent: outputform() looks for the output window among the owner's children.
TscriptForm::TscriptForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Scripting"), QStringLiteral("scriptForm"));
  TMSFMXMemo1 = new TscriptEditor(this);
  TMSFMXMemo1->setObjectName(QStringLiteral("TMSFMXMemo1"));
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(72);
  runSpeedButton = speedbutton("Run", "runSpeedButton", Panel1);
  openSpeedButton = speedbutton("Open", "openSpeedButton", Panel1);
  saveSpeedButton = speedbutton("Save", "saveSpeedButton", Panel1);
  copySpeedButton = speedbutton("Copy", "copySpeedButton", Panel1);
  pasteSpeedButton = speedbutton("Paste", "pasteSpeedButton", Panel1);
  undoSpeedButton = speedbutton("Undo", "undoSpeedButton", Panel1);
  redoSpeedButton = speedbutton("Redo", "redoSpeedButton", Panel1);
  stopSpeedButton = speedbutton("Stop", "stopSpeedButton", Panel1);
  closeSpeedButton = speedbutton("Close", "closeSpeedButton", Panel1);
  helpSpeedButton = speedbutton("Help", "helpSpeedButton", Panel1);
  // Run and Stop are enabled in turn; runSpeedButtonClick swaps them and its guard swaps them
  // back.
  stopSpeedButton->setEnabled(false);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 4, 4, 4);
  row->addWidget(runSpeedButton);
  row->addLayout(pair(openSpeedButton, saveSpeedButton));
  row->addLayout(pair(copySpeedButton, pasteSpeedButton));
  row->addLayout(pair(undoSpeedButton, redoSpeedButton));
  row->addWidget(stopSpeedButton);
  row->addStretch();
  row->addWidget(helpSpeedButton);
  row->addWidget(closeSpeedButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch of 1 gives the editor all the height beyond the fixed panel when the window grows.
  layout->addWidget(TMSFMXMemo1, 1);
  layout->addWidget(Panel1);
  resize(586, 440);

  connect(runSpeedButton, &QToolButton::clicked, this, &TscriptForm::runSpeedButtonClick);
  connect(openSpeedButton, &QToolButton::clicked, this, &TscriptForm::openSpeedButtonClick);
  connect(saveSpeedButton, &QToolButton::clicked, this, &TscriptForm::saveSpeedButtonClick);
  connect(copySpeedButton, &QToolButton::clicked, this, &TscriptForm::copySpeedButtonClick);
  connect(pasteSpeedButton, &QToolButton::clicked, this, &TscriptForm::pasteSpeedButtonClick);
  connect(undoSpeedButton, &QToolButton::clicked, this, &TscriptForm::undoSpeedButtonClick);
  connect(redoSpeedButton, &QToolButton::clicked, this, &TscriptForm::redoSpeedButtonClick);
  connect(stopSpeedButton, &QToolButton::clicked, this, &TscriptForm::stopSpeedButtonClick);
  connect(closeSpeedButton, &QToolButton::clicked, this, &TscriptForm::closeSpeedButtonClick);
  connect(helpSpeedButton, &QToolButton::clicked, this, &TscriptForm::helpSpeedButtonClick);
  // Comes last because addscriptclasses is handed this form, whose widgets exist by now.
  FormCreate();
}

TscriptForm::~TscriptForm() = default;

void TscriptForm::FormCreate() {
  Scripter = std::make_unique<script::engine>();
  addscriptclasses(*Scripter, this);
  addscriptdialogs(*Scripter);
  // These differ from QDialog's codes, where Rejected is 0, so a Qt dialog result cannot be
  // compared with mrCancel as it stands.
  Scripter->addconstant("mrOk", script::value(1));
  Scripter->addconstant("mrCancel", script::value(2));
  // The callbacks hold a plain pointer to the form. That works because the form owns the engine.
  Scripter->oncompileerror = [this](const script::scripterror& e) { compileError(e); };
  Scripter->onruntimeerror = [this](const script::scripterror& e) { runtimeError(e); };
  // A name's place in this list is its colour code and must agree with the table in inttocolor:
  // "blue" is third, so it becomes 2, and entry 2 there is 0xFF0000FF.
  static const char* colours[] = {"black", "red", "blue", "green", "purple", "yellow", "gray", "brown"};
  for (int k = 0; k < 8; ++k)
    Scripter->addconstant(colours[k], script::value(k));
  Scripter->addconstant("pi", script::value(3.141592653589793));
  // A routine giving a number treats a NaN, or an infinity from finite arguments, as the engine's
  // own numeric functions do: as a floating-point error of the run.
  for (const auto& row : scriptprocs) {
    // The handler is copied into the callback, which then does not depend on the loop variable.
    auto h = row.handler;
    Scripter->defineroutine(
        row.name, row.argcount, row.kind, [this, h](script::machine& m) { (this->*h)(m); },
        row.kind == resultkind::real);
  }
  // Stop and the window's own repaints are handled while a script runs.
  Scripter->onidle = [this] {
    // Text goes out before the events are handled, so that the repaint they bring can already show
    // it. Stop works through this call as well: its click is delivered here and leaves a request
    // with the engine. Open and Paste stay enabled too, but they change the editor and not the
    // source the engine was given.
    if (TscriptoutputForm* out = outputform()) out->flushtext();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  };
  lasterrorline = -1;
}

QRgb TscriptForm::inttocolor(int64_t col) {
  static const QRgb colours[] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF008000,
                                 0xFF800080, 0xFFFFFF00, 0xFF808080, 0xFFA52A2A};
  // The bounds are tested on the full 64-bit code before it is used as an index, so -1, 8 or a
  // huge value all end at entry 0.
  return col >= 0 && col < 8 ? colours[col] : colours[0];
}

// The language and every routine a script can call are on one page of the manual.
void TscriptForm::helpSpeedButtonClick() { openhelp(this, QStringLiteral("scripts.html")); }

// Brings the window to the front with the keyboard focus, also when it is already open behind
// others. It does not run a script; that is the engine's execute().
void TscriptForm::execute() {
  show();
  raise();
  activateWindow();
}

// The output window is a sibling: a direct child of the same owner, found by type, since the empty
// name matches any object name. It is looked up on each call, so no pointer is kept that could
// outlive the window.
TscriptoutputForm* TscriptForm::outputform() const {
  if (!parentWidget()) return nullptr;
  return parentWidget()->findChild<TscriptoutputForm*>(QString(), Qt::FindDirectChildrenOnly);
}

// A missing output window is passed over here; a script that needs it gets a fault from the
// routine it calls.
void TscriptForm::showoutput() {
  if (TscriptoutputForm* out = outputform()) {
    out->show();
    out->raise();
  }
}

void TscriptForm::runSpeedButtonClick() {
  // Events are handled during a run, so this handler could be entered again; a second run must not
  // replace the source of the first.
  if (Scripter->running()) return;
  // The mark of the last error goes before the new run can set its own.
  if (lasterrorline >= 0) TMSFMXMemo1->SetBreakPoint(lasterrorline, false);
  Scripter->setsource(TMSFMXMemo1->toPlainText().toStdString());
  showoutput();
  // The spreadsheet routines then make a fresh copy on first use, from the selection as it is in
  // this run.
  selectedarr.reset();
  runSpeedButton->setEnabled(false);
  stopSpeedButton->setEnabled(true);
  // Every way out of the run frees the selection copy and gives the buttons back.
  struct afterrun {
    TscriptForm* f;
    // Being a destructor, this also runs on the early return below and when an exception leaves
    // the function.
    ~afterrun() {
      if (TscriptoutputForm* out = f->outputform()) out->flushtext();
      f->selectedarr.reset();
      f->runSpeedButton->setEnabled(true);
      f->stopSpeedButton->setEnabled(false);
    }
  } guard{this};
  const platform::Tshoweverymessage each;
  // After an error or a Stop the graph keeps the axes the script gave it, and no signal is sent;
  // the guard still does its work.
  if (Scripter->execute() != script::engine::outcome::finished) return;
  // A run that ends normally leaves its graph autoscaled, whatever setaxes set on the way.
  if (TscriptoutputForm* out = outputform()) out->redrawgraphic();
  // The guard has not run yet, so slots connected directly still find Run disabled and the
  // selection copy in place.
  emit runfinished();
}

void TscriptForm::stopSpeedButtonClick() { stoprun(); }

void TscriptForm::stoprun() {
  // This only leaves a request and returns at once; the run is still on the stack and ends later.
  if (Scripter->running()) Scripter->requeststop();
}

void TscriptForm::compileError(const script::scripterror& e) { reporterror(e); }
void TscriptForm::runtimeError(const script::scripterror& e) { reporterror(e); }

// Errors found in compiling and in running share this path, so both mark a line and are worded
// alike.
void TscriptForm::reporterror(const script::scripterror& e) {
  // What the script printed before the error is there to read beside the message.
  if (TscriptoutputForm* out = outputform()) out->flushtext();
  lasterrorline = e.line - 1;
  TMSFMXMemo1->SetBreakPoint(lasterrorline, true);
  platform::showerror(QString::fromStdString(e.message) + QStringLiteral("; Line ") +
                      QString::number(e.line));
}

void TscriptForm::openSpeedButtonClick() {
  const QString name = platform::getopenfilename(QStringLiteral("Open"), QString());
  // An empty name means that no file was chosen, and the editor keeps its text.
  if (name.isEmpty()) return;
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) {
    platform::showerror(QStringLiteral("Cannot open file ") + name);
    return;
  }
  QString text = decodetext(f.readAll());
  // Line ends are changed after decoding, on characters and not on raw bytes. The editor works
  // with a bare line feed; saving puts the pairs back.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  TMSFMXMemo1->setPlainText(text);
}

void TscriptForm::saveSpeedButtonClick() {
  const QString name = platform::getsavefilename(QStringLiteral("Save"), QString());
  if (name.isEmpty()) return;
  // Joining puts CR LF between lines and adds none at the end: "a\nb" becomes "a\r\nb", and a
  // final line end survives because the split yields an empty last piece.
  savetextfile(name, TMSFMXMemo1->toPlainText().split(QLatin1Char('\n')).join(QLatin1String("\r\n")));
}

void TscriptForm::copySpeedButtonClick() { TMSFMXMemo1->copy(); }
void TscriptForm::pasteSpeedButtonClick() { TMSFMXMemo1->paste(); }
void TscriptForm::undoSpeedButtonClick() { TMSFMXMemo1->undo(); }
void TscriptForm::redoSpeedButtonClick() { TMSFMXMemo1->redo(); }
void TscriptForm::closeSpeedButtonClick() { close(); }

}  // namespace lumo
