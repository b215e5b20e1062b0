/*
 * Connects code that must not depend on the windows to Qt and the main window. One handler object
 * answers the platform layer's requests for messages, questions, file names and printing with
 * modal Qt dialogs. The numeric library's messages go through that same platform layer, so startup
 * puts the handler in place before the hooks. Opening the file named on the command line is a
 * separate call for later, because it needs a main window.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "app/mainUnit.h"
#include "app/mixeddistUnit.h"
#include "app/programicon.h"
#include "graph/basketmergeUnit.h"
#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "platform/question3.h"

namespace lumo {

namespace {

class productionhandler : public platform::dialoghandler, public platform::question3handler {
public:
  // Any kind other than error or warning keeps the information icon. With no active window the
  // parent is null, and the box stands on its own.
  void message(platform::msgkind kind, const QString& text) override {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == platform::msgkind::error) icon = QMessageBox::Critical;
    if (kind == platform::msgkind::warning) icon = QMessageBox::Warning;
    QMessageBox box(icon, platform::messagetitle(kind), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
  }
  // Enter answers Yes. Escape answers No, since Qt takes the only button with the No role as the
  // escape button.
  bool question(const QString& text) override {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
  }
  platform::answer3 question3(const QString& text, platform::answer3 defaultanswer) override {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setDefaultButton(defaultanswer == platform::answer3::yes  ? QMessageBox::Yes
                         : defaultanswer == platform::answer3::no ? QMessageBox::No
                                                                  : QMessageBox::Cancel);
    // Escape and closing the box count as Cancel whatever the default button is, so dismissing the
    // question never picks yes or no.
    box.setEscapeButton(QMessageBox::Cancel);
    const int r = box.exec();
    if (r == QMessageBox::Yes) return platform::answer3::yes;
    if (r == QMessageBox::No) return platform::answer3::no;
    return platform::answer3::cancel;
  }
  bool inputquery(const QString& caption, const QString& prompt, QString& value) override {
    bool ok = false;
    QString answer =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // Cancel leaves the caller's value untouched; an empty text that was accepted still returns
    // true.
    if (ok) value = answer;
    return ok;
  }
  QString openfilename(const QString& caption, const QString& filter, const QString& initial) override {
    // Qt takes the initial path before the filter, the reverse of this method's order. Both are
    // strings, so a swap would compile unnoticed.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, initial, filter);
  }
  QString savefilename(const QString& caption, const QString& filter, const QString& initial,
                       QString& selectedfilter) override {
    // selectedfilter works both ways: it preselects a filter and receives the one the user chose.
    // Cancel returns a null string.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, initial, filter,
                                        &selectedfilter);
  }
  bool printdialog(QPrinter& printer) override {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  }
  int execdialog(QDialog& dialog) override { return dialog.exec(); }
};

platform::msgkind tomsgkind(messagekind kind) {
  switch (kind) {
  case messagekind::error:
    return platform::msgkind::error;
  case messagekind::warning:
    return platform::msgkind::warning;
  case messagekind::information:
    break;
  }
  return platform::msgkind::information;
}

}  // namespace

void installproductiondialogs() { platform::sethandler(std::make_unique<productionhandler>()); }

void installnumlibhook() {
  setmessagehook([](messagekind kind, const std::string& text) {
    platform::showmessage(tomsgkind(kind), QString::fromStdString(text));
  });
  // Pending events include user input, so other handlers can run in the middle of a numeric loop.
  setprocessmessageshook([] { QCoreApplication::processEvents(); });
  installmixeddistchooser();
}

void installgraphhooks() {
  // The main window is looked up at each print, not captured here; without one the request does
  // nothing.
  setbasketprinthook([](QWidget* layout) {
    if (TmainForm* form = mainForm()) form->printform(layout);
  });
}

void installhooks() {
  installnumlibhook();
  installgraphhooks();
}

void readformatsettings() {
  QString sep = QLocale().decimalPoint();
  // The size test comes first, so an empty string is never indexed. A comma passes, while a
  // separator outside ASCII, such as the Arabic U+066B, falls back to the point.
  setdecimalseparator(sep.size() == 1 && sep[0].unicode() < 0x80 ? sep[0].toLatin1() : '.');
}

void openstartupfile(TmainForm& form, const QStringList& arguments) {
  if (arguments.size() > 1) form.openfile(arguments[1]);
}

void startup() {
  QApplication::setApplicationName(QStringLiteral("Lumo"));
  QApplication::setOrganizationName(QStringLiteral("Lumo"));  // settings in ~/.config/Lumo/Lumo.conf
  QApplication::setWindowIcon(programicon());
  installproductiondialogs();
  installhooks();
  readformatsettings();
}

}  // namespace lumo
