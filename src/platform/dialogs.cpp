/*
 * Sends messages and dialogs to one installed handler and decides which messages are said again.
 * On the UI thread, showmessage goes straight to the handler outside a scope; inside one, the text
 * is filtered and errors and warnings are checked against the action's list. Another thread's
 * messages go to its sink or are queued. The wrappers for questions, prompts and file dialogs
 * clear that list first. The handler and the scope state are statics without a lock, meant for the
 * UI thread; the sink is kept per thread.
 */
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QThread>
#include <cstdio>
#include <utility>

namespace lumo::platform {

namespace {

// Until the application installs its dialogs: messages go to standard error, every dialog is cancelled.
class consolehandler : public dialoghandler {
public:
  void message(msgkind kind, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(msgkindname(kind)), qPrintable(text));
  }
  bool question(const QString&) override { return false; }
  bool inputquery(const QString&, const QString&, QString&) override { return false; }
  QString openfilename(const QString&, const QString&, const QString&) override { return {}; }
  QString savefilename(const QString&, const QString&, const QString&, QString&) override { return {}; }
  bool printdialog(QPrinter&) override { return false; }
  int execdialog(QDialog&) override { return 0; }
};

// Built on first use and not null afterwards, since sethandler turns a null into a new
// consolehandler; handler() relies on this when it dereferences unchecked.
std::unique_ptr<dialoghandler>& current() {
  static std::unique_ptr<dialoghandler> h = std::make_unique<consolehandler>();
  return h;
}

// What one user action has shown, and the command it ran, named in the titles of its messages.
struct Tshownlist {
  QList<QPair<int, QString>> list;
  QString command;
};

// shown is set while depth is above 0, and showmessage reads the list unchecked on that ground.
// Scopes and continuations must therefore end in the reverse order of their start.
struct messagescopestate {
  int depth = 0;
  messagefilter filter = nullptr;
  // In the outermost scope (or the action it continues), since the user last answered a dialog.
  std::shared_ptr<Tshownlist> shown;
  int every = 0;  // live Tshoweverymessage scopes
};

messagescopestate& scopestate() {
  static messagescopestate state;
  return state;
}

// Without an application object there is no UI thread to queue to, so the calling thread counts as
// it.
bool onuithread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

QString msgkindname(msgkind kind) {
  switch (kind) {
  case msgkind::error:
    return QStringLiteral("Error");
  case msgkind::warning:
    return QStringLiteral("Warning");
  case msgkind::information:
    break;
  }
  return QStringLiteral("Information");
}

std::unique_ptr<dialoghandler> sethandler(std::unique_ptr<dialoghandler> h) {
  if (!h) h = std::make_unique<consolehandler>();
  std::swap(current(), h);
  return h;
}

dialoghandler& handler() { return *current(); }

void setmessagefilter(messagefilter filter) { scopestate().filter = filter; }

Tmessagescope::Tmessagescope() {
  if (scopestate().depth++ == 0) scopestate().shown = std::make_shared<Tshownlist>();
}

// A token from currentaction() shares the list, which then outlives this reset for as long as the
// token is held.
Tmessagescope::~Tmessagescope() {
  if (--scopestate().depth == 0) scopestate().shown.reset();
}

// A count, so that these may nest. Messages shown meanwhile are not put into the list, so one of
// them can be shown once more after the last of these ends.
Tshoweverymessage::Tshoweverymessage() { ++scopestate().every; }

Tshoweverymessage::~Tshoweverymessage() { --scopestate().every; }

Tmessageaction currentaction() { return scopestate().shown; }

void setactioncommand(const QString& caption) {
  if (scopestate().shown) scopestate().shown->command = caption;
}

QString actioncommand() { return scopestate().shown ? scopestate().shown->command : QString(); }

QString messagetitle(msgkind kind) {
  const QString command = actioncommand();
  return command.isEmpty() ? msgkindname(kind) : msgkindname(kind) + QStringLiteral(" - ") + command;
}

// Takes effect only inside a scope and with a token; otherwise was_ stays empty and the destructor
// restores nothing. The cast back from void is unchecked, so the token must come from
// currentaction().
Tcontinueaction::Tcontinueaction(const Tmessageaction& action) {
  messagescopestate& state = scopestate();
  if (!action || state.depth == 0) return;
  was_ = state.shown;
  state.shown = std::static_pointer_cast<Tshownlist>(action);
}

Tcontinueaction::~Tcontinueaction() {
  if (was_) scopestate().shown = std::static_pointer_cast<Tshownlist>(was_);
}

namespace {
thread_local const Tmessagesink* threadsink = nullptr;
}  // namespace

// Only the pointer is kept, so the sink must live until another one, or null, is set.
const Tmessagesink* setthreadmessagesink(const Tmessagesink* sink) { return std::exchange(threadsink, sink); }

void showmessage(msgkind kind, const QString& text) {
  if (onuithread()) {
    messagescopestate& state = scopestate();
    if (state.depth == 0) {
      handler().message(kind, text);
      return;
    }
    // Filtered before the check below, so two texts reworded alike count as one.
    const QString shown = state.filter ? state.filter(kind, text) : text;
    // Errors and warnings once; information is what the user (or a script) asked to be told.
    if (kind != msgkind::information && state.every == 0) {
      // The kind is part of the key: a text shown as a warning is still shown as an error.
      const QPair<int, QString> key(static_cast<int>(kind), shown);
      if (state.shown->list.contains(key)) return;
      // Recorded before the handler runs, so the same message raised while its box is open is
      // dropped.
      state.shown->list.append(key);
    }
    handler().message(kind, shown);
    return;
  }
  // Both ways off the UI thread skip the filter and the list: the sink gets the raw text, and the
  // queued call goes directly to the handler.
  if (threadsink) {
    (*threadsink)(kind, text);
    return;
  }
  // Not blocking: the UI thread may itself be waiting for this worker.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [kind, text] { handler().message(kind, text); }, Qt::QueuedConnection);
}

QString notinteger(const QString& text) {
  return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// " 12 " gives 12; "1.5", an empty text or 3000000000, too large for an int, shows the error with
// the untrimmed text and leaves value as it was.
bool readinteger(const QString& text, int& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) {
    showerror(notinteger(text));
    return false;
  }
  value = v;
  return true;
}

namespace {

// The user's answer to a dialog is a new step of the action: what it meets is said again.
dialoghandler& answered() {
  // Cleared in place before the dialog opens, whatever the answer will be, so holders of this
  // action's token see the emptied list too. The command stays.
  if (scopestate().shown) scopestate().shown->list.clear();
  return handler();
}

}  // namespace

bool askquestion(const QString& text) { return answered().question(text); }
bool inputquery(const QString& caption, const QString& prompt, QString& value) {
  return answered().inputquery(caption, prompt, value);
}
QString getopenfilename(const QString& caption, const QString& filter, const QString& initial) {
  return answered().openfilename(caption, filter, initial);
}
QString getsavefilename(const QString& caption, const QString& filter, const QString& initial) {
  // Empty on entry, so no type is preselected; the one chosen is dropped.
  QString selected;
  return answered().savefilename(caption, filter, initial, selected);
}
QString getsavefilename(const QString& caption, const QString& filter, const QString& initial,
                        QString& selectedfilter) {
  return answered().savefilename(caption, filter, initial, selectedfilter);
}
bool printdialog(QPrinter& printer) { return answered().printdialog(printer); }
int execdialog(QDialog& dialog) { return answered().execdialog(dialog); }

}  // namespace lumo::platform
