// Records every message the program shows and answers its questions, prompts and dialogs from a
// queue, so that no test ever blocks. A dialog with no answer queued fails the test.
#pragma once

#include <QString>
#include <QThread>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/dialogs.h"

namespace lumo::test {

struct recordedmessage {
  platform::msgkind kind;
  QString text;
  QThread* thread;  // the thread it was shown on
  QString title;    // as the message box is titled
};

struct cancel {};  // answers a prompt or file dialog with Cancel, a question with No
// Answers a save dialog with a file name and the file type chosen (one type of its filter).
struct savefile {
  QString path, filter;
};
// Answers one of the program's own modal dialogs: sets its controls and closes it as a user would.
// Any other answer leaves the dialog as it opened.
using dialogaction = std::function<void(QDialog&)>;
// The print dialog takes true (print as set up), false or cancel, or a path: print to that PDF file.
using answer = std::variant<bool, QString, cancel, dialogaction, savefile>;

class messagecapture : public platform::dialoghandler {
public:
  std::vector<recordedmessage> messages;
  std::deque<answer> answers;
  std::vector<QString> questions;  // the texts of the questions asked, in order
  std::vector<QString> dialogs;    // the captions of the modal dialogs shown, in order
  std::vector<QString> prompts;    // "caption / prompt" of the input queries, in order
  std::vector<QString> filters;    // the filters of the file dialogs shown, in order
  std::vector<QString> initials;   // their initial paths

  void queue(answer a) { answers.push_back(std::move(a)); }
  // "Error: text" lines, for readable assertions.
  std::vector<QString> texts() const;
  void clear() { messages.clear(); }

  void message(platform::msgkind kind, const QString& text) override;
  bool question(const QString& text) override;
  bool inputquery(const QString& caption, const QString& prompt, QString& value) override;
  QString openfilename(const QString& caption, const QString& filter, const QString& initial) override;
  QString savefilename(const QString& caption, const QString& filter, const QString& initial,
                       QString& selectedfilter) override;
  bool printdialog(QPrinter& printer) override;
  int execdialog(QDialog& dialog) override;

private:
  bool next(const QString& what, answer& a);
};

// Installs a capture for the life of the object and puts the previous handler back after.
class scopedcapture {
public:
  scopedcapture();
  // Installs a capture of a class of one's own (lumo-probe prints and answers from its arguments).
  explicit scopedcapture(std::unique_ptr<messagecapture> capture);
  ~scopedcapture();
  messagecapture& operator*() { return *capture_; }
  messagecapture* operator->() { return capture_; }

private:
  messagecapture* capture_;
  std::unique_ptr<platform::dialoghandler> previous_;
};

// The handler of a test program outside any capture: every message or dialog fails the test.
std::unique_ptr<platform::dialoghandler> makestricthandler();

}  // namespace lumo::test
