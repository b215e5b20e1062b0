/*
 * Shows pages of the manual in a window that keeps its own history, and decides whether and how a
 * browser view can run in this process. A request sets the address and history first; the view is
 * made only in showEvent, which then loads the remembered address or the message standing in for
 * it. Later moves go through load, while pages reached inside the browser come back through
 * urlChanged and followed. The address, the history position and the message are shared by these
 * paths and have to change together. The engine's environment must be prepared before the first
 * view exists, which browserdisplay sees to.
 */
#include "app/helpUnit.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace lumo {

namespace {

// The first line of a file of /proc/sys, or fallback when there is none.
QByteArray sysvalue(const char* path, const QByteArray& fallback) {
  QFile f(QString::fromLatin1(path));
  if (!f.open(QIODevice::ReadOnly)) return fallback;
  // Trimming matters because callers compare with "0", while the line read normally ends in a
  // newline.
  return f.readLine().trimmed();
}

// Whether the page at url is known to be missing: only files and resources can be looked at
// before loading; other addresses are known when the load fails.
bool knownmissing(const QUrl& url) {
  const QUrl u = url.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveQuery | QUrl::RemoveFragment);
  // Qt's file classes know resources by a leading colon, so "qrc:/manual/index.html" is looked up
  // as ":/manual/index.html". A folder is no file and counts as missing.
  if (u.scheme() == QLatin1String("qrc")) return !QFileInfo(u':' + u.path()).isFile();
  if (u.isLocalFile()) return !QFileInfo(u.toLocalFile()).isFile();
  return false;
}

}  // namespace

Twebenginehost currentwebenginehost() {
  Twebenginehost host;
  host.root = geteuid() == 0;
  // Either file says no when user namespaces are off for ordinary users; a missing file says nothing.
  host.usernamespaces = sysvalue("/proc/sys/user/max_user_namespaces", "1") != "0" &&
                        sysvalue("/proc/sys/kernel/unprivileged_userns_clone", "1") != "0";
  host.sandboxoff =
      qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
      qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
  return host;
}

bool webenginenosandbox(const Twebenginehost& host) {
  // When the user has already turned the sandbox off the answer is false, since there is nothing
  // left to set; preparewebengine then leaves the environment alone.
  return !host.sandboxoff && (host.root || (!host.usernamespaces));
}

void preparewebengine(const Twebenginehost& host) {
  if (webenginenosandbox(host)) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool browserdisplay() {
  // The static initialiser runs once per process, on the first call, whatever the answer below
  // turns out to be. showEvent asks here before it constructs a view, which keeps the environment
  // change ahead of the engine's start.
  static const bool prepared = [] {
    preparewebengine(currentwebenginehost());
    return true;
  }();
  (void)prepared;
  const QString p = QGuiApplication::platformName();
  if (p == QLatin1String("offscreen") || p == QLatin1String("minimal") || p.isEmpty()) return false;
  if (p == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  return true;
}

QString nobrowsertext() {
  return QStringLiteral("This window needs a web browser, which cannot be shown on the display \"%1\".")
      .arg(QGuiApplication::platformName());
}

QString installedhelpbase() { return QStringLiteral("qrc:/manual/"); }

QString helpbase() {
  QString base = QSettings().value(QStringLiteral("help/base")).toString().trimmed();
  if (base.isEmpty()) return installedhelpbase();
  if (QDir::isAbsolutePath(base) && !base.contains(QLatin1String("://")) &&
      !base.startsWith(QLatin1String("qrc:")))
    base = QUrl::fromLocalFile(base).toString();
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

QString pagenotfoundhtml(const QString& address) {
  return QStringLiteral(
             "<html><body style=\"font-family:sans-serif;margin:1.5em\"><h3>The help page could not be "
             "loaded</h3><p>Address tried: <code>%1</code></p><p>The folder of the manual is the setting "
             "<code>help/base</code>; without it the manual installed with the program is shown.</p>"
             "</body></html>")
      .arg(address.toHtmlEscaped());
}

ThelpForm::ThelpForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("helpForm"));
  setWindowTitle(QStringLiteral("Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 0);
  auto button = [&](QPushButton*& b, const char* name, const char* caption, void (ThelpForm::*click)()) {
    b = new QPushButton(QLatin1String(caption), this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, click);
    bar->addWidget(b);
  };
  button(backButton, "backButton", "Back", &ThelpForm::backButtonClick);
  button(forwardButton, "forwardButton", "Forward", &ThelpForm::forwardButtonClick);
  button(indexButton, "indexButton", "Index", &ThelpForm::indexButtonClick);
  bar->addStretch();
  findEdit = new QLineEdit(this);
  findEdit->setObjectName(QStringLiteral("findEdit"));
  findEdit->setPlaceholderText(QStringLiteral("Find in page"));
  connect(findEdit, &QLineEdit::returnPressed, this, &ThelpForm::findButtonClick);
  bar->addWidget(findEdit);
  button(findButton, "findButton", "Find", &ThelpForm::findButtonClick);
  layout->addLayout(bar);
  messageLabel = new QLabel(this);
  messageLabel->setObjectName(QStringLiteral("messageLabel"));
  messageLabel->setWordWrap(true);
  messageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  messageLabel->hide();
  layout->addWidget(messageLabel);
  // Needs the four buttons and the find field to exist already. With no view and an empty history,
  // only Index stays enabled.
  enablebuttons();
  resize(800, 500);
}

void ThelpForm::execute(const QString& url) {
  // The address is set before the window is shown because the first showEvent makes the view and
  // loads what is remembered by then.
  go(helpbase() + url);
  show();
  raise();
  activateWindow();
}

void ThelpForm::go(const QString& address) {
  // Drops the pages ahead of the current one: with A, B, C and B in view, going to D leaves A, B,
  // D and position 2. On a new window the position is -1, so the erase starts at the beginning of
  // an empty list.
  history_.erase(history_.begin() + (at_ + 1), history_.end());
  history_ << address;
  at_ = int(history_.size()) - 1;
  address_ = address;
  load();
  enablebuttons();
}

void ThelpForm::followed(const QString& address) {
  // A load started by go, Back or Forward also reports its address here; it matches the current
  // entry and must not be added again.
  if (at_ >= 0 && history_[at_] == address) return;
  // The browser's own back and forward land on pages this history holds already.
  if (at_ > 0 && history_[at_ - 1] == address) {
    address_ = history_[--at_];
  } else if (at_ + 1 < int(history_.size()) && history_[at_ + 1] == address) {
    address_ = history_[++at_];
  } else {
    history_.erase(history_.begin() + (at_ + 1), history_.end());
    history_ << address;
    at_ = int(history_.size()) - 1;
    address_ = address;
  }
  message_.clear();
  enablebuttons();
}

void ThelpForm::enablebuttons() {
  backButton->setEnabled(at_ > 0);
  forwardButton->setEnabled(at_ + 1 < int(history_.size()));
  findButton->setEnabled(WebBrowser1 != nullptr);
  findEdit->setEnabled(WebBrowser1 != nullptr);
}

void ThelpForm::backButtonClick() {
  // The bounds are checked here as well as through the button's enabled state, since the method is
  // public and can be called directly.
  if (at_ <= 0) return;
  address_ = history_[--at_];
  load();
  enablebuttons();
}

void ThelpForm::forwardButtonClick() {
  if (at_ + 1 >= int(history_.size())) return;
  address_ = history_[++at_];
  load();
  enablebuttons();
}

void ThelpForm::indexButtonClick() { go(helpbase() + QStringLiteral("index.html")); }

void ThelpForm::findButtonClick() {
  if (WebBrowser1) WebBrowser1->findText(findEdit->text());
}

void ThelpForm::load() {
  // Cleared before each attempt: loadFinished shows the not-found page only while no message is
  // set.
  message_.clear();
  const QUrl url(address_);
  if (knownmissing(url)) {
    showmessage(pagenotfoundhtml(address_));
    return;
  }
  if (WebBrowser1)
    WebBrowser1->load(url);
  else
    messageLabel->setText(nobrowsertext() + QStringLiteral("<br>Page: ") + address_.toHtmlEscaped());
}

void ThelpForm::showmessage(const QString& html) {
  message_ = html;
  if (WebBrowser1) {
    // The text is kept in message_ as well, so a view made later by showEvent can still show it,
    // and a failed load of this very page doesn't trigger another message.
    WebBrowser1->setHtml(html);
    return;
  }
  messageLabel->setText(html);
  messageLabel->show();
}

void ThelpForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events can come repeatedly in a window's life; the view is made once and keeps its page.
  if (WebBrowser1) return;
  if (!browserdisplay()) {
    // A message already set is in the label from showmessage and must not be overwritten by the
    // general text.
    if (message_.isEmpty())
      messageLabel->setText(nobrowsertext() + QStringLiteral("<br>Page: ") + address_.toHtmlEscaped());
    messageLabel->show();
    return;
  }
  messageLabel->hide();
  WebBrowser1 = new QWebEngineView(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  QWebEngineSettings* s = WebBrowser1->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  // A page that fails shows this window's own message, not the engine's error page.
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok && message_.isEmpty()) showmessage(pagenotfoundhtml(address_));
  });
  connect(WebBrowser1, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
    // The window's own message page has no address of the manual.
    if (url.scheme() != QLatin1String("data") && url.scheme() != QLatin1String("about") && !url.isEmpty())
      followed(url.toString());
  });
  layout()->addWidget(WebBrowser1);
  // Catches up with what was requested before the view existed; a pending message takes precedence
  // over the address, which load had found missing.
  if (!message_.isEmpty())
    WebBrowser1->setHtml(message_);
  else if (!address_.isEmpty())
    WebBrowser1->load(QUrl(address_));
  enablebuttons();
}

ThelpForm* openhelp(QWidget* owner, const QString& page) {
  // The form deletes itself on closing and is also destroyed with its owner, so the returned
  // pointer is good only until either happens.
  auto* form = new ThelpForm(owner);
  form->execute(page);
  return form;
}

QPushButton* helpbutton(QWidget* window, const QString& page) {
  auto* button = new QPushButton(QStringLiteral("Help"), window);
  button->setObjectName(QStringLiteral("helpButton"));
  // The page is captured by value to outlive this call, and window as the context object ends the
  // connection when it is destroyed.
  QObject::connect(button, &QPushButton::clicked, window, [window, page] { openhelp(window, page); });
  return button;
}

}  // namespace lumo
