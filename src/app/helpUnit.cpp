#include "app/helpUnit.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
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
  return f.readLine().trimmed();
}

// Whether the page at url is known to be missing: only files and resources can be looked at
// before loading; other addresses are known when the load fails.
bool knownmissing(const QUrl& url) {
  const QUrl u = url.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveQuery | QUrl::RemoveFragment);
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
  host.sandboxoff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                    qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
  return host;
}

bool webenginenosandbox(const Twebenginehost& host) {
  return !host.sandboxoff && (host.root || (!host.usernamespaces));
}

void preparewebengine(const Twebenginehost& host) {
  if (webenginenosandbox(host)) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool browserdisplay() {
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
  if (QDir::isAbsolutePath(base) && !base.contains(QLatin1String("://")) && !base.startsWith(QLatin1String("qrc:")))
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
  messageLabel = new QLabel(this);
  messageLabel->setObjectName(QStringLiteral("messageLabel"));
  messageLabel->setWordWrap(true);
  messageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  messageLabel->hide();
  layout->addWidget(messageLabel);
  resize(800, 500);
}

void ThelpForm::execute(const QString& url) {
  address_ = helpbase() + url;
  load();
  show();
  raise();
  activateWindow();
}

void ThelpForm::load() {
  message_.clear();
  const QUrl url(address_);
  if (knownmissing(url)) {
    showmessage(pagenotfoundhtml(address_));
    return;
  }
  if (WebBrowser1) WebBrowser1->load(url);
}

void ThelpForm::showmessage(const QString& html) {
  message_ = html;
  if (WebBrowser1) {
    WebBrowser1->setHtml(html);
    return;
  }
  messageLabel->setText(html);
  messageLabel->show();
}

void ThelpForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (WebBrowser1) return;
  if (!browserdisplay()) {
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
  layout()->addWidget(WebBrowser1);
  if (!message_.isEmpty())
    WebBrowser1->setHtml(message_);
  else if (!address_.isEmpty())
    WebBrowser1->load(QUrl(address_));
}

ThelpForm* openhelp(QWidget* owner, const QString& page) {
  auto* form = new ThelpForm(owner);
  form->execute(page);
  return form;
}

}  // namespace lumo
