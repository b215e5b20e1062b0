// The script window as a user drives it: the editor, Run and Stop, the error box and mark, Open and
// Save, and the dialogs a script builds or shows.
#include <gtest/gtest.h>

#include <QCompleter>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "app/mainUnit.h"
#include "scripting/scriptUnit.h"
#include "scripting/scripteditor.h"
#include "scripting/scriptoutputUnit.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_scriptwindow {

// Each test builds its own bench, so printed output, messages and the error mark start fresh. The
// form pointer is found among the main window's children, and a closed script window is hidden but
// kept, so the pointer can still be read after closing.
struct scriptbench {
  workbench bench;
  TscriptForm* form = nullptr;
  std::vector<QString> printed;

  scriptbench() {
    // EXPECT is used here because gtest's fatal ASSERT macros return from the function and cannot
    // be used in a constructor.
    EXPECT_EQ(bench.command("Script/Open scripting").status, workbench::outcome::ran);
    form = bench.mainform().findChild<TscriptForm*>();
    // Takes one argument and gives no result. Arguments are recorded as text, so print(mrOk +
    // mrCancel) stores "3". The lambda holds this, so a scriptbench must stay where it was built
    // and not be copied.
    form->Scripter->defineroutine("print", 1, script::resultkind::none, [this](script::machine& m) {
      printed.push_back(QString::fromStdString(m.argstring(0)));
    });
  }
  // Returns when the script has ended, failed or been stopped, so a test can check its results on
  // the next line. Anything that has to happen during the run must be queued or put on a timer
  // beforehand.
  void run(const QString& text) {
    form->TMSFMXMemo1->setPlainText(text);
    bench.click("runSpeedButton");
  }
  TscriptoutputForm* output() { return bench.mainform().findChild<TscriptoutputForm*>(); }
};

TEST(ScriptWindow, HasItsCaptionSizeAndButtons) {
  scriptbench s;
  EXPECT_TRUE(s.form->isVisible());
  EXPECT_EQ(s.form->windowTitle(), "Scripting");
  EXPECT_EQ(s.form->Panel1->height(), 72);
  for (const char* name :
       {"runSpeedButton", "openSpeedButton", "saveSpeedButton", "copySpeedButton", "pasteSpeedButton",
        "undoSpeedButton", "redoSpeedButton", "closeSpeedButton", "stopSpeedButton"})
    EXPECT_NE(s.form->findChild<QToolButton*>(name), nullptr) << name;
  // Stop is enabled during a run alone; StopEndsARunningLoopSilently checks the other half.
  EXPECT_FALSE(s.form->stopSpeedButton->isEnabled());
  s.bench.click("closeSpeedButton");
  EXPECT_FALSE(s.form->isVisible());
  EXPECT_NE(s.bench.mainform().findChild<TscriptForm*>(), nullptr);  // hidden, not destroyed
}

TEST(ScriptWindow, ColourCodesAndConstants) {
  // Codes 0 to 7 have colours of their own. The neighbours just outside, 8 and -1, both fall back
  // to opaque black.
  const std::vector<std::pair<int, QRgb>> colours = {
      {0, 0xFF000000}, {1, 0xFFFF0000}, {2, 0xFF0000FF}, {3, 0xFF008000}, {4, 0xFF800080},
      {5, 0xFFFFFF00}, {6, 0xFF808080}, {7, 0xFFA52A2A}, {8, 0xFF000000}, {-1, 0xFF000000}};
  for (auto& [code, rgb] : colours)
    EXPECT_EQ(TscriptForm::inttocolor(code), rgb) << code;
  scriptbench s;
  // The colour names stand for the codes 0 to 7, so their sum is 28; two swapped names would give
  // the same sum. mrOk is 1 and mrCancel 2, giving 3, and pi prints with 15 significant digits.
  s.run(
      "print(mrOk + mrCancel); print(black + red + blue + green + purple + yellow + gray + brown); "
      "print(pi); "
      "print(mrYes + mrNo)");
  EXPECT_EQ(s.printed, (std::vector<QString>{"3", "28", "3.14159265358979", "13"}));
}

TEST(ScriptWindow, AnErrorShowsOneBoxAndMarksItsLineUntilTheNextRun) {
  scriptbench s;
  int finished = 0;
  QObject::connect(s.form, &TscriptForm::runfinished, [&] { ++finished; });
  // The third line has no expression after :=, so compiling fails and not even the valid
  // statements run: printed stays empty and runfinished is not emitted.
  s.run("x := 1;\ny := 2;\nz := ;\nprint(x)");
  ASSERT_EQ(s.bench.messages().messages.size(), 1u);
  EXPECT_EQ(s.bench.messages().messages[0].kind, platform::msgkind::error);
  EXPECT_TRUE(s.bench.messages().messages[0].text.endsWith("; Line 3"))
      << s.bench.messages().messages[0].text.toStdString();
  EXPECT_EQ(s.form->lasterrorline, 2);
  EXPECT_EQ(s.form->TMSFMXMemo1->markedlines(), QSet<int>{2});
  EXPECT_TRUE(s.printed.empty());
  EXPECT_EQ(finished, 0);
  // The next run takes the mark away before it compiles; a run-time error marks its own line.
  s.bench.messages().clear();
  s.run("x := 1;\ny := x div 0");
  EXPECT_EQ(s.form->TMSFMXMemo1->markedlines(), QSet<int>{1});
  ASSERT_EQ(s.bench.messages().messages.size(), 1u);
  EXPECT_EQ(s.bench.messages().messages[0].text, "Division by zero; Line 2");
  s.bench.messages().clear();
  // Undeclared variables are allowed.
  s.run("undeclared := 4;\nprint(undeclared * 2)");
  EXPECT_TRUE(s.form->TMSFMXMemo1->markedlines().isEmpty());
  EXPECT_EQ(s.form->lasterrorline, 1);  // kept until the next error
  EXPECT_TRUE(s.bench.messages().messages.empty());
  EXPECT_EQ(s.printed, std::vector<QString>{"8"});
  // Three runs were started, but a compile error and a run-time error do not count as finished;
  // the last one does.
  EXPECT_EQ(finished, 1);
}

TEST(ScriptWindow, AnEmptyEditorRunsNothingAndShowsTheOutputWindow) {
  scriptbench s;
  int finished = 0;
  QObject::connect(s.form, &TscriptForm::runfinished, [&] { ++finished; });
  // The output window already exists, hidden, once the script window is open. A run with no text
  // still brings it up and counts as finished.
  ASSERT_NE(s.output(), nullptr);
  EXPECT_FALSE(s.output()->isVisible());
  s.run("");
  EXPECT_TRUE(s.output()->isVisible());
  EXPECT_TRUE(s.bench.messages().messages.empty());
  EXPECT_EQ(finished, 1);
}

TEST(ScriptWindow, StopEndsARunningLoopSilently) {
  scriptbench s;
  int finished = 0;
  QObject::connect(s.form, &TscriptForm::runfinished, [&] { ++finished; });
  bool rundisabled = false, stopenabled = false;
  // The timer has to be set before the run, because run() does not return while the loop is going.
  // It fires inside that call, which works because a running script lets Qt events through. The
  // button states are noted here and checked afterwards, when they have changed back.
  QTimer::singleShot(150, s.form, [&] {
    rundisabled = !s.form->runSpeedButton->isEnabled();
    stopenabled = s.form->stopSpeedButton->isEnabled();
    s.bench.click("stopSpeedButton");
  });
  s.run("while True do ;");
  EXPECT_TRUE(rundisabled);
  EXPECT_TRUE(stopenabled);
  EXPECT_TRUE(s.bench.messages().messages.empty());
  EXPECT_TRUE(s.form->TMSFMXMemo1->markedlines().isEmpty());
  // -1 means that no error has occurred yet: a stop is not recorded as an error, nor as a finished
  // run.
  EXPECT_EQ(s.form->lasterrorline, -1);
  EXPECT_TRUE(s.form->runSpeedButton->isEnabled());
  EXPECT_FALSE(s.form->stopSpeedButton->isEnabled());
  EXPECT_FALSE(s.form->running());
  EXPECT_EQ(finished, 0);
}

TEST(ScriptWindow, ClosingTheMainWindowStopsARun) {
  scriptbench s;
  // The close arrives while the endless loop is running; if it did not stop the script, run()
  // would not return.
  QTimer::singleShot(100, &s.bench.mainform(), [&] { s.bench.mainform().close(); });
  s.run("while True do ;");
  EXPECT_FALSE(s.form->running());
  EXPECT_TRUE(s.bench.messages().messages.empty());
}

TEST(ScriptWindow, AScriptBuildsAModalDialogAndReadsItsAnswer) {
  scriptbench s;
  // Queued before the run because ShowModal waits for an answer. The action plays the user: it
  // types 42 and clicks the button, whose ModalResult closes the dialog.
  s.bench.messages().queue(dialogaction([](QDialog& d) {
    auto* edit = d.findChild<QLineEdit*>();
    auto* button = d.findChild<QPushButton*>();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(edit->isVisibleTo(&d));
    EXPECT_EQ(button->pos(), QPoint(20, 60));
    edit->setText("42");
    button->click();
  }));
  s.run(
      "f := TscriptForm.Create(nil);\n"
      "f.Caption := 'Answer';\n"
      "f.Width := 300; f.Height := 200;\n"
      "e := TEdit.Create(f); e.Parent := f;\n"
      "b := TButton.Create(f); b.Parent := f; b.Text := 'OK'; b.ModalResult := mrOk;\n"
      "b.Position.X := 20; b.Position.Y := 60;\n"
      "print(f.ShowModal); print(e.Text); print(b.Position.X);\n"
      "c := TCheckBox.Create(f); c.IsChecked := True; print(c.IsChecked);\n"
      "f.Free;\n"
      "print(e.Text)");
  ASSERT_EQ(s.bench.messages().dialogs.size(), 1u);
  EXPECT_EQ(s.bench.messages().dialogs[0], "Answer");
  EXPECT_EQ(s.printed, (std::vector<QString>{"1", "42", "20", "True"}));
  // The edit went with its form: using it is an error of the run.
  ASSERT_EQ(s.bench.messages().messages.size(), 1u);
  EXPECT_EQ(s.bench.messages().messages[0].text, "Object has been freed; Line 10");
}

TEST(ScriptWindow, ShowMessageAndMessageDlg) {
  scriptbench s;
  QStringList buttons;
  // MessageDlg opens a real dialog and needs a queued answer, whereas ShowMessage is simply
  // recorded with its kind in front of the text.
  s.bench.messages().queue(dialogaction([&](QDialog& d) {
    for (auto* b : d.findChildren<QPushButton*>())
      buttons << b->text();
    d.findChild<QPushButton*>("No")->click();
  }));
  s.run("ShowMessage('hi');\nprint(MessageDlg('Go?', mtConfirmation, [mbYes, mbNo], 0))");
  ASSERT_EQ(s.bench.messages().texts(), std::vector<QString>{"Information: hi"});
  EXPECT_EQ(s.bench.messages().dialogs, std::vector<QString>{"Confirm"});
  EXPECT_EQ(buttons, (QStringList{"Yes", "No"}));
  // Clicking No makes MessageDlg return mrNo, which is 7.
  EXPECT_EQ(s.printed, std::vector<QString>{"7"});
}

TEST(ScriptWindow, SaveWritesTheCodePageWithCrLfAndOpenReadsItBack) {
  scriptbench s;
  QTemporaryDir dir;
  const QString path = dir.filePath("script.pas");
  const QString text = QString::fromUtf8("x := 'ä';\nprint(x);\n// end");
  s.form->TMSFMXMemo1->setPlainText(text);
  // The file dialog takes its answer from the queue, so the path must be there before the click.
  s.bench.messages().queue(path);
  s.bench.click("saveSpeedButton");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The umlaut is the single byte E4, not the two bytes of UTF-8. Each line break becomes CR LF,
  // and no break is added after the last line.
  EXPECT_EQ(f.readAll(), QByteArray("x := '\xe4';\r\nprint(x);\r\n// end"));
  // Replaces the text so that the comparison below can succeed only if Open really loads the file,
  // with its CR LF turned back into plain line feeds.
  s.form->TMSFMXMemo1->setPlainText("other");
  s.bench.messages().queue(path);
  s.bench.click("openSpeedButton");
  EXPECT_EQ(s.form->TMSFMXMemo1->toPlainText(), text);
  // Cancelled dialogs change nothing.
  s.bench.messages().queue(cancel{});
  s.bench.click("openSpeedButton");
  EXPECT_EQ(s.form->TMSFMXMemo1->toPlainText(), text);
}

TEST(ScriptWindow, EditorColoursCompletionAndHints) {
  scriptbench s;
  TscriptEditor* ed = s.form->TMSFMXMemo1;
  ed->setPlainText("begin x := 12; { note } s := 'a' end");
  ed->document()->firstBlock();
  // Highlighting colours are kept in the block's layout, not in the document's own character
  // formats, so they are read from there.
  const auto formats = ed->document()->firstBlock().layout()->formats();
  auto colourat = [&](int pos) {
    for (auto& r : formats)
      if (pos >= r.start && pos < r.start + r.length) return r.format.foreground().color().rgb();
    // A position without a format gives transparent 0, which cannot equal the opaque colours
    // expected below.
    return QRgb(0);
  };
  EXPECT_EQ(colourat(0), qRgb(0, 0x80, 0));      // begin
  EXPECT_EQ(colourat(11), qRgb(0xFF, 0, 0xFF));  // 12
  EXPECT_EQ(colourat(17), qRgb(0, 0, 0x80));     // the comment
  EXPECT_EQ(colourat(29), qRgb(0, 0, 0xFF));     // 'a'
  EXPECT_EQ(colourat(9), qRgb(0xFF, 0, 0));      // ":="
  // QFontInfo tells which font is really used, which may differ from the one asked for.
  EXPECT_EQ(QFontInfo(ed->font()).fixedPitch(), true);
  ed->setPlainText("");
  ed->setFocus();
  QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, ".");
  QCoreApplication::sendEvent(ed, &dot);
  auto* model = qobject_cast<QStringListModel*>(ed->completer()->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->stringList(), (QStringList{"ShowMessage()", "MessageDlg()"}));
  ed->setPlainText("ShowMessage");
  // setPlainText leaves the cursor at the start. It must stand behind the name, or the parenthesis
  // would be typed in front of it and there would be no routine to hint at.
  ed->moveCursor(QTextCursor::End);
  QKeyEvent open(QEvent::KeyPress, Qt::Key_ParenLeft, Qt::NoModifier, "(");
  QCoreApplication::sendEvent(ed, &open);
  EXPECT_EQ(ed->currenthint(), "ShowMessage(const Msg: string);");
  QKeyEvent close(QEvent::KeyPress, Qt::Key_ParenRight, Qt::NoModifier, ")");
  QCoreApplication::sendEvent(ed, &close);
  EXPECT_TRUE(ed->currenthint().isEmpty());
}

}  // namespace test_scriptwindow
