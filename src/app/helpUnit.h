// The help window: a page of the manual in a browser. Every request makes a new window, owned by the
// window that asked for it and destroyed with it or when it is closed. The manual is compiled into the
// program (the folder "qrc:/manual/"); the setting "help/base" points it elsewhere.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace lumo {

// What the web engine's start depends on in this process.
struct Twebenginehost {
  bool root = false;           // the effective user is root
  bool usernamespaces = true;  // the system lets an ordinary user make user namespaces
  bool sandboxoff = false;     // the user has already turned the engine's sandbox off
};

// The host of this process, read from the system.
Twebenginehost currentwebenginehost();

// Whether the engine must start without its sandbox: its sandbox refuses to start as root and cannot
// start without user namespaces, and either ends the whole program at once.
bool webenginenosandbox(const Twebenginehost& host);

// Sets the environment the engine reads when its first page is made (QTWEBENGINE_DISABLE_SANDBOX
// when webenginenosandbox says so). Run before the first browser view of the process; later calls
// change nothing once a view has been made.
void preparewebengine(const Twebenginehost& host);

// Whether a browser view can be shown: false on the offscreen and minimal platforms of the tests and
// on any platform without a display. Prepares the engine for the current host the first time.
bool browserdisplay();

// Why no browser can be shown, for the message that stands in its place.
QString nobrowsertext();

// The folder of the manual, ending with "/": the setting "help/base" or the installed manual. A
// setting that is a local folder ("/usr/share/doc/lumo/manual") is taken as a file address.
QString helpbase();

// The installed manual: a folder of the program's resources.
QString installedhelpbase();

// The help window's own page for an address that could not be loaded.
QString pagenotfoundhtml(const QString& address);

class ThelpForm : public QWidget {
  Q_OBJECT
public:
  explicit ThelpForm(QWidget* owner);

  // Shows the window with its browser at the help base address followed by url as it stands.
  void execute(const QString& url);
  // Goes to an address as a followed link does: what lies ahead of the current page is dropped.
  void go(const QString& address);
  // The pages shown in this window, oldest first, and the one in view.
  const QStringList& history() const { return history_; }
  int historyindex() const { return at_; }
  // Where the browser points, or is to point once the window is on a display.
  const QString& address() const { return address_; }
  // Empty while the page is there to show; else the text shown in its place.
  const QString& message() const { return message_; }

  QWebEngineView* WebBrowser1 = nullptr;  // made on first showing on a real display
  QLabel* messageLabel = nullptr;         // shown instead of the browser when there is none
  QPushButton *backButton = nullptr, *forwardButton = nullptr, *indexButton = nullptr, *findButton = nullptr;
  QLineEdit* findEdit = nullptr;  // the text Find looks for in the page

  void backButtonClick();
  void forwardButtonClick();
  void indexButtonClick();
  void findButtonClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void load();
  void showmessage(const QString& html);
  void enablebuttons();
  // A page the browser reached by a link is a step of the history as well.
  void followed(const QString& address);

  QString address_, message_;
  QStringList history_;
  int at_ = -1;
};

// A new help window owned by owner, at page.
ThelpForm* openhelp(QWidget* owner, const QString& page);

// A "Help" button (objectName "helpButton") that opens page in a help window owned by window: for the
// small dialogs that have no bottom panel. The caller places it.
QPushButton* helpbutton(QWidget* window, const QString& page);

}  // namespace lumo
