#include "app/helpUnit.h"

#include <QGuiApplication>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace lumo {

namespace {

const QString defaulthelpbase = QStringLiteral("https://lumo.example.org/manual/");

}  // namespace

bool browserdisplay() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

QString helpbase() {
  QString base = QSettings().value(QStringLiteral("help/base"), defaulthelpbase).toString().trimmed();
  if (base.isEmpty()) return defaulthelpbase;
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

ThelpForm::ThelpForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("helpForm"));
  setWindowTitle(QStringLiteral("Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  resize(800, 500);
}

void ThelpForm::execute(const QString& url) {
  address_ = helpbase() + url;
  if (WebBrowser1) WebBrowser1->load(QUrl(address_));
  show();
  raise();
  activateWindow();
}

void ThelpForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (WebBrowser1 || !browserdisplay()) return;
  WebBrowser1 = new QWebEngineView(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  QWebEngineSettings* s = WebBrowser1->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  layout()->addWidget(WebBrowser1);
  if (!address_.isEmpty()) WebBrowser1->load(QUrl(address_));
}

ThelpForm* openhelp(QWidget* owner, const QString& page) {
  auto* form = new ThelpForm(owner);
  form->execute(page);
  return form;
}

}  // namespace lumo
