// The help window: a page of the online manual in a browser. Every request makes a new window, owned
// by the window that asked for it and destroyed with it or when it is closed.
#pragma once

#include <QString>
#include <QWidget>

class QWebEngineView;

namespace lumo {

// False on the offscreen and minimal platforms of the tests, which have no display for a browser.
bool browserdisplay();

// The folder of the online manual, ending with "/": the setting "help/base" or the built-in default.
QString helpbase();

class ThelpForm : public QWidget {
  Q_OBJECT
public:
  explicit ThelpForm(QWidget* owner);

  // Shows the window with its browser at the help base address followed by url as it stands.
  void execute(const QString& url);
  // Where the browser points, or is to point once the window is on a display.
  const QString& address() const { return address_; }

  QWebEngineView* WebBrowser1 = nullptr;  // made on first showing on a real display

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString address_;
};

// A new help window owned by owner, at page.
ThelpForm* openhelp(QWidget* owner, const QString& page);

}  // namespace lumo
