/*
 * Stands in for the program's dialogs during tests: what would be shown is written down, and what
 * a user would answer comes from the front of a queue. The overrides that need an answer go
 * through next, then read the variant by the kinds that make sense for that dialog. A second
 * handler, for use outside a capture, fails the test on any dialog at all. scopedcapture installs
 * a capture through platform::sethandler and later restores the handler it displaced, so nested
 * captures must end in reverse order.
 */
#include "support/messagecapture.h"

#include "platform/question3.h"
#include "support/question3capture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>

namespace lumo::test {

std::vector<QString> messagecapture::texts() const {
  std::vector<QString> out;
  for (const auto& m : messages)
    out.push_back(platform::msgkindname(m.kind) + ": " + m.text);
  return out;
}

void messagecapture::message(platform::msgkind kind, const QString& text) {
  // The current thread is stored so a test can check where the message was raised. Nothing here
  // locks, so messages must not arrive from two threads at once.
  messages.push_back({kind, text, QThread::currentThread(), platform::messagetitle(kind)});
}

// Takes the oldest answer. With an empty queue it records a test failure, leaves a as it was and
// returns false, which the callers turn into a cancelled dialog instead of blocking.
bool messagecapture::next(const QString& what, answer& a) {
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected dialog with no answer queued: " << what.toStdString();
    return false;
  }
  a = std::move(answers.front());
  answers.pop_front();
  return true;
}

bool messagecapture::question(const QString& text) {
  questions.push_back(text);
  answer a;
  if (!next("question: " + text, a)) return false;
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (std::holds_alternative<cancel>(a)) return false;
  // Reached by a text, dialog action or save file answer. The answer is already off the queue, so
  // the next dialog gets the one after it.
  ADD_FAILURE() << "a text answer queued for the question: " << text.toStdString();
  return false;
}

bool messagecapture::inputquery(const QString& caption, const QString& prompt, QString& value) {
  prompts.push_back(caption + " / " + prompt);
  answer a;
  if (!next("prompt: " + caption + " / " + prompt, a)) return false;
  // A text answer replaces value and accepts; true accepts with value untouched; false, cancel and
  // the other kinds reject.
  if (auto* s = std::get_if<QString>(&a)) {
    value = *s;
    return true;
  }
  if (auto* b = std::get_if<bool>(&a)) return *b;  // true keeps the default
  return false;
}

QString messagecapture::openfilename(const QString& caption, const QString& filter, const QString& initial) {
  filters.push_back(filter);
  initials.push_back(initial);
  answer a;
  if (!next("open file: " + caption, a)) return {};
  // Any answer but a text gives an empty name, which stands for Cancel.
  if (auto* s = std::get_if<QString>(&a)) return *s;
  return {};
}

QString messagecapture::savefilename(const QString& caption, const QString& filter, const QString& initial,
                                     QString& selectedfilter) {
  filters.push_back(filter);
  initials.push_back(initial);
  answer a;
  if (!next("save file: " + caption, a)) return {};
  // A plain text names the file and leaves selectedfilter as the caller set it; a savefile answer
  // changes both.
  if (auto* s = std::get_if<QString>(&a)) return *s;
  if (auto* f = std::get_if<savefile>(&a)) {
    selectedfilter = f->filter;
    return f->path;
  }
  return {};
}

bool messagecapture::printdialog(QPrinter& printer) {
  answer a;
  if (!next("print dialog", a)) return false;
  if (auto* b = std::get_if<bool>(&a)) return *b;
  // A path switches the caller's printer to PDF output, so what is then printed can be read back
  // from that file.
  if (auto* s = std::get_if<QString>(&a)) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*s);
    return true;
  }
  return false;
}

int messagecapture::execdialog(QDialog& dialog) {
  dialogs.push_back(dialog.windowTitle());
  answer a;
  if (!next("dialog: " + dialog.windowTitle(), a)) return dialog.result();
  // The dialog is never executed, so no event loop starts here. The action has to accept or reject
  // it; otherwise result() keeps its initial 0, the value of QDialog::Rejected.
  if (auto* act = std::get_if<dialogaction>(&a)) (*act)(dialog);
  return dialog.result();
}

namespace {

// The recording capture that also answers Yes/No/Cancel questions from the queue: true Yes, false No,
// cancel Cancel.
class recordingcapture : public messagecapture, public platform::question3handler {
public:
  // Takes from the queue itself because next is private to the base class. An empty queue or an
  // answer of the wrong kind fails the test and returns cancel.
  platform::answer3 question3(const QString& text, platform::answer3) override {
    questions.push_back(text);
    if (answers.empty()) {
      ADD_FAILURE() << "no answer queued for question: " << text.toStdString();
      return platform::answer3::cancel;
    }
    const answer a = answers.front();
    answers.pop_front();
    if (auto* b = std::get_if<bool>(&a)) return *b ? platform::answer3::yes : platform::answer3::no;
    if (!std::holds_alternative<cancel>(a))
      ADD_FAILURE() << "a text answer queued for the question: " << text.toStdString();
    return platform::answer3::cancel;
  }
};

}  // namespace

std::unique_ptr<messagecapture> makerecordingcapture() { return std::make_unique<recordingcapture>(); }

scopedcapture::scopedcapture() : scopedcapture(makerecordingcapture()) {}

scopedcapture::scopedcapture(std::unique_ptr<messagecapture> capture) {
  // The plain pointer is taken before the move empties capture; it stays usable while the
  // installed handler lives.
  capture_ = capture.get();
  previous_ = platform::sethandler(std::move(capture));
}

scopedcapture::~scopedcapture() { platform::sethandler(std::move(previous_)); }

namespace {

class stricthandler : public platform::dialoghandler {
public:
  void message(platform::msgkind kind, const QString& text) override {
    ADD_FAILURE() << "unexpected message: " << platform::msgkindname(kind).toStdString() << ": "
                  << text.toStdString();
  }
  bool question(const QString& text) override {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  bool inputquery(const QString& caption, const QString&, QString&) override {
    ADD_FAILURE() << "unexpected prompt: " << caption.toStdString();
    return false;
  }
  QString openfilename(const QString& caption, const QString&, const QString&) override {
    ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
    return {};
  }
  QString savefilename(const QString& caption, const QString&, const QString&, QString&) override {
    ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
    return {};
  }
  bool printdialog(QPrinter&) override {
    ADD_FAILURE() << "unexpected print dialog";
    return false;
  }
  int execdialog(QDialog& dialog) override {
    ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
    // 0 is QDialog::Rejected, so the caller goes on as if the user had cancelled.
    return 0;
  }
};

}  // namespace

std::unique_ptr<platform::dialoghandler> makestricthandler() { return std::make_unique<stricthandler>(); }

}  // namespace lumo::test
