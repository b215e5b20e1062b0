// Every message box, question, input prompt, file dialog and print dialog of the program goes
// through here, so that tests can record and answer them instead of blocking on a modal window.
#pragma once

#include <functional>

#include <QString>
#include <memory>

class QDialog;
class QPrinter;

namespace lumo::platform {

enum class msgkind { error, warning, information };
QString msgkindname(msgkind kind);  // "Error", "Warning", "Information"

class dialoghandler {
public:
  virtual ~dialoghandler() = default;
  virtual void message(msgkind kind, const QString& text) = 0;
  // Yes/No, Yes the default; true for Yes.
  virtual bool question(const QString& text) = 0;
  // value holds the default on entry and the answer on return; false when cancelled.
  virtual bool inputquery(const QString& caption, const QString& prompt, QString& value) = 0;
  // The chosen path, or an empty string when cancelled.
  virtual QString openfilename(const QString& caption, const QString& filter, const QString& initial) = 0;
  // The filter's types are separated by ";;"; selectedfilter holds the preselected one on entry and
  // the one chosen on return.
  virtual QString savefilename(const QString& caption, const QString& filter, const QString& initial,
                               QString& selectedfilter) = 0;
  virtual bool printdialog(QPrinter& printer) = 0;
  // A modal dialog of the program's own; returns its result code.
  virtual int execdialog(QDialog& dialog) = 0;
};

// The handler in force; the previous one is returned so that a test can put it back.
std::unique_ptr<dialoghandler> sethandler(std::unique_ptr<dialoghandler> handler);
dialoghandler& handler();

// A message raised off the UI thread is queued to the UI thread and shown there.
void showmessage(msgkind kind, const QString& text);
// Where the messages of the calling (non-UI) thread go while sink is set: a background task collects
// them for its hand-over, so that they are said within the action that started the run and not at
// all when the run is stopped. Without a sink they are queued to the UI thread as they come. The
// sink in force before is returned, so that a piece of work may collect its own and put it back.
using Tmessagesink = std::function<void(msgkind kind, const QString& text)>;
const Tmessagesink* setthreadmessagesink(const Tmessagesink* sink);
inline void showerror(const QString& text) { showmessage(msgkind::error, text); }
inline void showwarning(const QString& text) { showmessage(msgkind::warning, text); }
inline void showinformation(const QString& text) { showmessage(msgkind::information, text); }

// While a scope lives (one user action; the outermost one counts), the messages shown on the UI
// thread pass through the filter set for it, which may reword them in the user's terms, and each
// error or warning is shown once: a fault that a redraw or a second step meets again says nothing
// new. A dialog the user answers starts the count anew.
using messagefilter = QString (*)(msgkind kind, const QString& text);
void setmessagefilter(messagefilter filter);
class Tmessagescope {
public:
  Tmessagescope();
  ~Tmessagescope();
  Tmessagescope(const Tmessagescope&) = delete;
  Tmessagescope& operator=(const Tmessagescope&) = delete;
};

// While one lives, every message is shown however often it comes: a script's calls are each the
// user's own request.
class Tshoweverymessage {
public:
  Tshoweverymessage();
  ~Tshoweverymessage();
  Tshoweverymessage(const Tshoweverymessage&) = delete;
  Tshoweverymessage& operator=(const Tshoweverymessage&) = delete;
};

// The messages an action has shown, so that the results of a run it started, handed back in a
// later event, belong to it: inside a Tcontinueaction of its token a message it showed is not shown
// again. The token is empty outside a scope.
using Tmessageaction = std::shared_ptr<void>;
Tmessageaction currentaction();
// The command the current action runs (a menu item's caption), kept with the action so that the
// messages of a run it started, handed back later, name it too; nothing outside a scope.
void setactioncommand(const QString& caption);
QString actioncommand();
// A message box's title: its kind, and the command of the action that shows it ("Error - K-means").
QString messagetitle(msgkind kind);
class Tcontinueaction {
public:
  explicit Tcontinueaction(const Tmessageaction& action);
  ~Tcontinueaction();
  Tcontinueaction(const Tcontinueaction&) = delete;
  Tcontinueaction& operator=(const Tcontinueaction&) = delete;

private:
  Tmessageaction was_;
};

// The conversion of a text into an integer, as every prompt and reader of the program does it:
// blanks around the number are allowed. A text that is no integer gives the conversion error, whose
// text notinteger makes: "'x' is not a valid integer value".
QString notinteger(const QString& text);
bool readinteger(const QString& text, int& value);

// The dialogs below are UI-thread only.
bool askquestion(const QString& text);
bool inputquery(const QString& caption, const QString& prompt, QString& value);
QString getopenfilename(const QString& caption, const QString& filter, const QString& initial = {});
QString getsavefilename(const QString& caption, const QString& filter, const QString& initial = {});
QString getsavefilename(const QString& caption, const QString& filter, const QString& initial,
                        QString& selectedfilter);
bool printdialog(QPrinter& printer);
int execdialog(QDialog& dialog);

}  // namespace lumo::platform
