// lumo-probe: the workbench from a shell. Opens a file as File > Open does, selects a block, runs a
// menu command, changes controls, presses buttons and prints what the command window shows.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/busyguard.h"
#include "app/mainUnit.h"
#include "app/menutable.h"
#include "app/pooltask.h"
#include "fileio/importfileUnit.h"
#include "platform/dialogs.h"
#include "platform/question3.h"
#include "scripting/scriptoutputUnit.h"
#include "sheet/gridmodel.h"
#include "support/workbench.h"

namespace {

// Printed to stdout with status 0 for --help, and to stderr with status 2 when the arguments do
// not parse.
const char* usage =
    "usage: lumo-probe FILE [--select A1:C10|all|rows:3-7|cols:B,D] --command \"Menu/Sub/Item\"\n"
    "                  [--set NAME=VALUE ...] [--click NAME ...] [--answer TEXT ...]\n"
    "                  [--type NAME=TEXT ...] [--stop-after MS] [--clipboard FILE]\n"
    "                  [--svg DIR] [--pdf DIR] [--png DIR] [--sheet]\n"
    "\n"
    "Opens FILE as File > Open does, selects the block (data cells: column letters from A for the\n"
    "first data column, rows from 1 for the first data row; 'all', the default, is the used block;\n"
    "'rows:3-7' selects whole rows and 'cols:B,D' whole columns, as the grid's headers select them),\n"
    "runs the command as from the menu, then sets each control by objectName and presses each button,\n"
    "in the order given (a button that makes a control, such as a chart's \"Add panel\", before it).\n"
    "A file no reader takes opens in the text import window, which takes the --type values naming\n"
    "its boxes ('commaRadio=true', 'whitespaceRadio=true', 'rownameRadio=true', ...) and imports.\n"
    "--set NAME=VALUE changes the control NAME as a user would (a combo or list box by item text, a\n"
    "check box or radio button by true or false, an edit or number box by its text); --click NAME\n"
    "presses the button, or the tool-bar action, NAME. Both reach the command's window and the\n"
    "windows it owns and shows (a graph's settings); with a command that shows no window of its own,\n"
    "the main window. A NAME none of them has ends the run with status 2.\n"
    "--clipboard FILE puts the text of FILE (UTF-8) on the clipboard before the command runs, for\n"
    "Paste and the windows that read the clipboard.\n"
    "--answer values answer the questions, prompts and dialogs in order: 'yes' or 'no' (and 'cancel'\n"
    "for a Yes/No/Cancel question), the text a prompt takes, or a file name for a file dialog. A save\n"
    "dialog takes the file type the name's extension names, when it offers that type ('out.txt' is\n"
    "saved as 'Text (*.txt)'); else the type it proposes.\n"
    "--type NAME=TEXT types TEXT into a modal dialog when it opens: into the box of objectName NAME\n"
    "of one of the program's dialogs, which is then closed with OK (a box the dialog lacks cancels\n"
    "it), or into the prompt whose caption or question is NAME ('Fill selected area=0', 'Value:=0'),\n"
    "or chooses the file type TEXT of the save dialog whose caption is NAME ('Save=Excel (*.xls)').\n"
    "Each --type is used once, by the first dialog that has its box; a dialog with none is cancelled.\n"
    "--stop-after MS presses the window's Stop MS milliseconds after the run of the last step starts\n"
    "(the command's own run, or that of the last --set or --click; the steps before run to their\n"
    "end), as a user stops a long run, and prints what the window then shows.\n"
    "Before it changes or prints anything the probe waits up to two minutes for the background work\n"
    "of the windows to end, and for every window to be busy no more (its run ended, its controls\n"
    "enabled again); work still running then is reported by a line '## still running'.\n"
    "Prints every message as 'message: KIND: TEXT', then '## grid NAME' with each grid's text and\n"
    "'## report NAME' with each report's plain text, then '## label TAB/NAME' with the text of every\n"
    "named label, line edit, spin box and read-only text the window shows, on any of its tabs (the\n"
    "values shown outside grids and reports, such as eigenvalues or a stress), in the order the\n"
    "window made them. TAB is the caption of the tab the control is on ('Shepard plot/stressLabel';\n"
    "'OUTER/INNER/NAME' on a tab within a tab); a control on no tab is '## label NAME'.\n"
    "When the script output window is shown (a script ran), '## window Script output' follows, then\n"
    "'## text Memo1' with the lines the script wrote and the window's table and labels as above; its\n"
    "graph is written with the window's by --svg, --pdf and --png.\n"
    "--svg DIR, --pdf DIR and --png DIR write every graph of the window, on every tab, as\n"
    "DIR/NAME.svg, .pdf or .png through the program's own exports (NAME is the graph's objectName;\n"
    "a repeated name gets _2, _3), and every 3-D view as DIR/NAME.svg, .pdf or .png, drawn from\n"
    "its camera with a painter, since nothing renders OpenGL here (at the view's size; a view on a\n"
    "tab not shown, never laid out, at 640 x 480).\n"
    "--sheet then prints '## sheet' and the used block of the spreadsheet from its header row and\n"
    "column on (TAB between cells, CR LF after each row), for commands that write into it.\n"
    "Exit status: 0 the command ran, 1 it ended with an error message or a graph could not be\n"
    "written, 2 bad arguments (a control or button the window lacks among them).\n";

// Filled by parse and read by main. Steps keep --set and --click in one list, since their order
// relative to each other matters.
struct probeargs {
  QString file, select = QStringLiteral("all"), command, svgdir, pdfdir, pngdir, clipboard;
  // The --set and --click steps in their order; first: whether the step sets a control.
  QList<std::pair<bool, QString>> steps;
  QStringList answers, types;
  int stopafter = -1;  // milliseconds; none when negative
  bool sheet = false;
};

// Prints messages as they come and answers dialogs from the --answer list.
class probehandler : public lumo::test::messagecapture, public lumo::platform::question3handler {
public:
  probehandler(const QStringList& answers, const QStringList& types)
      : answers_(answers.begin(), answers.end()) {
    for (const QString& t : types) {
      // Splits at the first '=', so the text may hold more of them: "Value:=0" becomes the name
      // "Value:" and the text "0". parse has already refused entries without a name or an '='.
      const int eq = int(t.indexOf(u'='));
      types_.push_back({t.left(eq), t.mid(eq + 1)});
    }
  }
  // Set by the first error message and never cleared. main reads it after opening the file, to
  // give up, and at the end for the exit status.
  bool sawerror = false;

  void message(lumo::platform::msgkind kind, const QString& text) override {
    messagecapture::message(kind, text);
    if (kind == lumo::platform::msgkind::error) sawerror = true;
    std::printf("message: %s: %s\n", qPrintable(lumo::platform::msgkindname(kind)), qPrintable(text));
    // Flushed at once so messages keep their place among the lines written to stderr, even when
    // stdout is a pipe or a file.
    std::fflush(stdout);
  }
  bool question(const QString& text) override {
    questions.push_back(text);
    QString a = next(text);
    // Anything but "yes" counts as no, including the empty string next returns when the answers
    // have run out.
    return a.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
  }
  // A Yes/No/Cancel question takes "yes", "no" or "cancel"; anything else, or none left, cancels.
  lumo::platform::answer3 question3(const QString& text, lumo::platform::answer3) override {
    questions.push_back(text);
    const QString a = next(text);
    if (a.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0) return lumo::platform::answer3::yes;
    if (a.compare(QStringLiteral("no"), Qt::CaseInsensitive) == 0) return lumo::platform::answer3::no;
    return lumo::platform::answer3::cancel;
  }
  bool inputquery(const QString& caption, const QString& prompt, QString& value) override {
    // A --type naming the caption or the prompt goes before the --answer list and uses up no
    // answer. The entry is erased, so a second prompt of the same name needs its own.
    for (auto it = types_.begin(); it != types_.end(); ++it)
      if (it->first == caption || it->first == prompt) {
        value = it->second;
        types_.erase(it);
        return true;
      }
    if (answers_.empty()) return nomore(caption);
    value = next(caption);
    return true;
  }
  QString openfilename(const QString& caption, const QString&, const QString&) override {
    // With no answers left the name is empty, which cancels the dialog.
    return next(caption);
  }
  // The type is the one --type chooses for the dialog's caption, else the one the name's extension
  // names, when the dialog offers it; else the one the dialog proposes.
  QString savefilename(const QString& caption, const QString& filter, const QString&,
                       QString& selectedfilter) override {
    const QStringList offered = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (auto it = types_.begin(); it != types_.end(); ++it)
      if (it->first == caption) {
        const QString type = it->second;
        types_.erase(it);
        // The type must equal one of the offered entries exactly, as in "Text (*.txt)". If it does
        // not, the dialog is cancelled before an answer is taken, so the file name meant for it
        // stays in the list.
        if (!offered.contains(type)) {
          std::printf("message: Information: the dialog \"%s\" offers no type \"%s\"; cancelled\n",
                      qPrintable(caption), qPrintable(type));
          return {};
        }
        selectedfilter = type;
        return next(caption);
      }
    // Without a --type the suffix decides: "out.txt" looks for "*.txt", ignoring case, and the
    // first offered type with that pattern wins. A name without a suffix, or with one no type
    // lists, leaves selectedfilter at the dialog's proposal.
    const QString name = next(caption);
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
      for (const QString& type : offered)
        if (typepatterns(type).contains(QStringLiteral("*.") + suffix, Qt::CaseInsensitive)) {
          selectedfilter = type;
          break;
        }
    return name;
  }
  // Printing is refused without a message and without using an answer.
  bool printdialog(QPrinter&) override { return false; }
  // The program's own dialogs take what --type has for their boxes, and are closed with OK; one
  // with none of them is closed as it opens.
  int execdialog(QDialog& dialog) override {
    // The entries are taken out of types_ before the dialog is filled, so they are spent even if
    // typing them fails.
    std::vector<std::pair<QString, QString>> boxes = takeboxes(dialog);
    if (boxes.empty()) return dialog.result();
    QString error;
    // typeintodialog returns an action, which is run on the dialog straight away; no modal loop is
    // started here. A failure comes back in error and is reported below.
    lumo::test::typeintodialog(std::move(boxes), &error)(dialog);
    if (!error.isEmpty())
      std::printf("message: Information: %s; \"%s\" cancelled\n", qPrintable(error),
                  qPrintable(dialog.windowTitle()));
    return dialog.result();
  }
  // The --type values naming boxes of window, each once, taken from those left.
  std::vector<std::pair<QString, QString>> takeboxes(const QWidget& window) {
    std::vector<std::pair<QString, QString>> boxes;
    for (auto it = types_.begin(); it != types_.end();) {
      // A name is taken once per window, so with two entries for the same box the second stays for
      // a later dialog.
      const bool mine =
          window.findChild<QWidget*>(it->first) != nullptr &&
          std::none_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == it->first; });
      if (mine) {
        boxes.push_back(*it);
        // erase returns the entry after the removed one, so the iterator must not be advanced as
        // well.
        it = types_.erase(it);
      } else {
        ++it;
      }
    }
    return boxes;
  }

private:
  // Gives the next --answer, or reports that none is left and gives an empty string. Callers read
  // the empty string as no or cancel.
  QString next(const QString& what) {
    if (answers_.empty()) {
      nomore(what);
      return {};
    }
    QString a = answers_.front();
    answers_.pop_front();
    return a;
  }
  // The patterns of one type of a filter: "*.txt" of "Text (*.txt)", all of "Images (*.png *.jpg)".
  static QStringList typepatterns(const QString& type) {
    // The last pair of brackets is used, so a description may contain brackets of its own: "Text
    // (old) (*.txt)" still gives "*.txt". A type without brackets gives an empty list and matches
    // no suffix.
    const qsizetype open = type.lastIndexOf(u'('), close = type.lastIndexOf(u')');
    if (open < 0 || close < open) return {};
    return type.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
  }
  // Returns false so that inputquery can report and cancel in one statement.
  bool nomore(const QString& what) {
    std::printf("message: Information: no --answer left for \"%s\"; cancelled\n", qPrintable(what));
    return false;
  }
  std::deque<QString> answers_;
  std::vector<std::pair<QString, QString>> types_;
};

// Returns false at the first argument it cannot use, and p may then be half filled. A file and a
// command are both required; a repeated option such as --select keeps its last value, while --set,
// --click, --type and --answer add up.
bool parse(const QStringList& args, probeargs& p) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Steps i on to the option's value, so the loop does not see it again. The value is taken as
    // it stands, even if it starts with "--"; an option at the very end has none and fails.
    auto value = [&](QString& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    QString v;
    if (a == "--select") {
      if (!value(p.select)) return false;
    } else if (a == "--command") {
      if (!value(p.command)) return false;
    } else if (a == "--clipboard") {
      if (!value(p.clipboard)) return false;
    } else if (a == "--svg") {
      if (!value(p.svgdir)) return false;
    } else if (a == "--pdf") {
      if (!value(p.pdfdir)) return false;
    } else if (a == "--png") {
      if (!value(p.pngdir)) return false;
    } else if (a == "--type") {
      // An index below 1 covers both a missing '=' (-1) and an empty name (0).
      if (!value(v) || v.indexOf(u'=') < 1) return false;
      p.types << v;
    } else if (a == "--set") {
      if (!value(v) || !v.contains('=')) return false;
      p.steps.append({true, v});
    } else if (a == "--click") {
      if (!value(v)) return false;
      p.steps.append({false, v});
    } else if (a == "--answer") {
      if (!value(v)) return false;
      p.answers << v;
    } else if (a == "--stop-after") {
      bool ok = false;
      // toInt gives 0 for text that is no number, so the sign test alone would let it pass; ok
      // catches it. 0 itself is valid and means as soon as events are processed.
      if (!value(v) || (p.stopafter = v.toInt(&ok)) < 0 || !ok) return false;
    } else if (a == "--sheet") {
      p.sheet = true;
    } else if (a.startsWith("--")) {
      return false;
    } else if (p.file.isEmpty()) {
      p.file = a;
    } else {
      // A second bare word is refused, so a file name with spaces must be quoted in the shell.
      return false;
    }
  }
  return !p.file.isEmpty() && !p.command.isEmpty();
}

// The header, attribute and data cells up to the last row and column holding data; the attribute
// rows and columns also on a sheet without data.
QString sheettext(const lumo::Tgridmodel& grid) {
  int maxrow = 0, maxcol = 0;
  grid.boundgrid(maxrow, maxcol);
  // The limits are inclusive indexes. The inner max brings in the attribute rows when there is no
  // data, and the outer min keeps the loop inside a grid smaller than that.
  maxrow = std::min(std::max(maxrow, lumo::namerow), grid.rowcount() - 1);
  maxcol = std::min(std::max(maxcol, lumo::namecol), grid.colcount() - 1);
  QString out;
  for (int r = 0; r <= maxrow; ++r) {
    for (int c = 0; c <= maxcol; ++c) {
      if (c > 0) out += u'\t';
      // cell takes the column first, then the row.
      out += grid.cell(c, r);
    }
    out += QStringLiteral("\r\n");
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for in the raw arguments before the application exists, so it is printed
  // whatever else is on the command line.
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]) == "--help" || QString::fromLocal8Bit(argv[i]) == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
  // Has to be set before the application is constructed, because Qt chooses its platform plugin
  // there. It lets the probe run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  lumo::Tapplication app(argc, argv);
  probeargs p;
  if (!parse(app.arguments(), p)) {
    std::fputs(usage, stderr);
    return 2;
  }
  auto handler = std::make_unique<probehandler>(p.answers, p.types);
  // The handler is moved into the bench on the next line, so this pointer is kept for takeboxes
  // and sawerror.
  probehandler* messages = handler.get();
  lumo::test::workbench bench(std::move(handler));
  // Writes the reason to stderr and hands the status back, so main can report and return in one
  // statement.
  auto fault = [](const QString& what, int status) {
    std::fprintf(stderr, "lumo-probe: %s\n", qPrintable(what));
    return status;
  };
  QString error;
  if (!QFileInfo(p.file).isReadable()) return fault(QStringLiteral("cannot read \"%1\"").arg(p.file), 2);
  bench.open(p.file);
  // A file no reader takes opens in the text import window, which takes the choices typed into it.
  if (auto* importwindow = bench.mainform().findChild<lumo::TimportfileForm*>()) {
    // Takes just the --type values naming boxes of this window; the others wait for dialogs that
    // open later. A value the control does not take ends the run with status 2.
    for (const auto& [name, value] : messages->takeboxes(*importwindow))
      if (!lumo::test::setcontrol(importwindow->findChild<QWidget*>(name), name, value, &error))
        return fault(error, 2);
    importwindow->okButtonClick();
    // Lets whatever the import has queued run before the error check and the selection below.
    bench.processevents();
  }
  // Covers both ways of opening: an error message from the readers or from the text import ends
  // the run here.
  if (messages->sawerror) return fault(QStringLiteral("\"%1\" could not be opened").arg(p.file), 1);

  if (!bench.select(p.select, &error)) return fault(error, 2);
  // The path is checked before anything runs, so a wrong one leaves everything as it was.
  if (!lumo::findmenuitem(p.command, &error)) return fault(error, 2);
  if (!p.clipboard.isEmpty()) {
    QFile text(p.clipboard);
    if (!text.open(QIODevice::ReadOnly))
      return fault(QStringLiteral("cannot read \"%1\"").arg(p.clipboard), 2);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.readAll()));
  }
  // --set and --click reach the command's own windows only.
  bench.confine();
  // Stop is pressed in the run of the last step, once that has gone on for the time given.
  QTimer stoptimer;
  stoptimer.setSingleShot(true);
  bool stopped = false;
  // stopped keeps what pressstop returns, so a timer that fires when there is nothing to stop
  // still counts as not stopped.
  QObject::connect(&stoptimer, &QTimer::timeout, [&] { stopped = bench.pressstop(); });
  const qsizetype steps = p.steps.size();
  qsizetype step = 0;
  auto startstep = [&] {
    // Called once for the command and once before every later step, so the count equals steps at
    // the last one. With two steps the calls see 0, 1 and 2 and the third starts the timer; with
    // none the command itself does.
    if (p.stopafter >= 0 && step++ == steps) stoptimer.start(p.stopafter);
  };
  // Background work ends before anything is changed or printed: the tasks of the pool, and the run
  // of any window that is still busy (its controls disabled, its close refused) after them, such as
  // one that a timer starts or that hands its result over in steps.
  auto settle = [&] {
    QElapsedTimer clock;
    clock.start();
    // The clock starts before this first wait, so the time it takes counts towards the two minutes
    // of the loop below.
    bool idle = bench.waitidle();
    while (idle && lumo::anywindowbusy()) {
      const qint64 left = 120000 - clock.elapsed();
      if (left <= 0) {
        idle = false;
        break;
      }
      // The busy windows need their timers and queued calls delivered to finish. The short sleep
      // keeps the loop from using a whole processor when no events are waiting.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (lumo::anywindowbusy()) QThread::msleep(2);
      // A window's run may have put new tasks in the pool, so the pool is waited for again, for no
      // longer than the time left.
      idle = bench.waitidle(int(left));
    }
    // Running out of time does not end the probe; it goes on with the state as it is.
    if (!idle) std::fputs("lumo-probe: background work did not end in time\n", stderr);
    bench.processevents();
  };
  // The timer is started before the step, so that it can fire while the step's own run is
  // processing events.
  startstep();
  auto result = bench.command(p.command);
  if (result.status != lumo::test::workbench::outcome::ran) return fault(result.error, 1);
  settle();
  for (const auto& [isset, s] : p.steps) {
    startstep();
    if (isset) {
      // Splits at the first '=', which parse has made sure is there, so the value may contain
      // others.
      const qsizetype eq = s.indexOf(u'=');
      if (!bench.set(s.left(eq), s.mid(eq + 1), &error)) return fault(error, 2);
    } else if (!bench.click(s, &error)) {
      return fault(error, 2);
    }
    // Each step is settled before the next, so a later --set or --click finds the controls enabled
    // and any panel the earlier one made.
    settle();
  }
  // The timer may still be pending if the run ended early; stopping it keeps it from firing during
  // the output. This is only a note on stderr and does not change the exit status.
  if (p.stopafter >= 0 && !stopped) {
    stoptimer.stop();
    std::fprintf(stderr, "lumo-probe: no run was left to stop after %d ms\n", p.stopafter);
  }
  // Checked afresh here instead of remembered from settle, so work that has ended since is not
  // reported.
  if (lumo::pendingpooltasks() > 0 || lumo::anywindowbusy()) std::fputs("## still running\n", stdout);
  bool graphsfailed = false;
  QList<QWidget*> windows;
  if (QWidget* window = bench.commandwindow()) {
    std::fputs(lumo::test::resultstext(window).toUtf8().constData(), stdout);
    windows << window;
  }
  // What the scripts write and draw is shown in a window of its own.
  if (auto* output = bench.mainform().findChild<lumo::TscriptoutputForm*>(); output && output->isVisible()) {
    std::fputs("## window Script output\n", stdout);
    std::fputs(lumo::test::scriptoutputtext(output).toUtf8().constData(), stdout);
    // Added after the command's window, so a single writegraphs call gets both and can number
    // repeated graph names across them.
    windows << output;
  }
  using lumo::exportformat;
  for (const auto& [dir, format] :
       {std::pair{p.svgdir, exportformat::svg}, std::pair{p.pdfdir, exportformat::pdf},
        std::pair{p.pngdir, exportformat::png}})
    if (!dir.isEmpty() && !windows.isEmpty() && !lumo::test::writegraphs(windows, dir, &error, format)) {
      // A format that fails is reported and the remaining ones are still tried; the exit status
      // becomes 1 at the end.
      std::fprintf(stderr, "lumo-probe: %s\n", qPrintable(error));
      graphsfailed = true;
    }
  if (p.sheet) {
    std::fputs("## sheet\n", stdout);
    // Read after all steps have settled, so it shows the cells as the command and the steps left
    // them.
    std::fputs(sheettext(bench.mainform().grid()).toUtf8().constData(), stdout);
  }
  // An error message from any step counts, not just one from the command. The condition is the
  // whole "or", giving 1 if either is true.
  return messages->sawerror || graphsfailed ? 1 : 0;
}
