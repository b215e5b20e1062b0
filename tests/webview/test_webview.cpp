// The browser views on a real display (an X server of the test's own): started as root would start
// them, the help window and the map view show their pages and the program and its sheet go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_webview {

// Runs events until done() holds, for at most ms.
template <class F>
bool waitfor(workbench& bench, F done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    bench.processevents();
  }
  return true;
}

QString sheettext(TmainForm& main) {
  QString s;
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) s += main.grid().cell(c, r) + u'|';
  return s;
}

TEST(webview, helpandmapasrootleavetheprogramrunning) {
  ASSERT_NE(QGuiApplication::platformName(), "offscreen");
  // Root's start: the sandbox would refuse to start and take the program with it.
  preparewebengine({true, true, false});
  ASSERT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  static QTemporaryDir settingsdir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsdir.path());
  QSettings().remove("help/base");
  ASSERT_TRUE(browserdisplay());

  workbench bench;
  TmainForm& main = bench.mainform();
  bench.fill("59.9\t10.7\n48.1\t11.6\n\t12.5");
  const QString before = sheettext(main);
  main.show();

  // Help > Open Help: the installed index, with no network.
  ASSERT_EQ(bench.command("Help/Open Help").status, workbench::outcome::ran);
  ThelpForm* help = main.findChild<ThelpForm*>();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(waitfor(bench, [&] { return help->WebBrowser1 != nullptr; }));
  // The title is the page's own: the page was found and shown.
  ASSERT_TRUE(waitfor(bench, [&] { return help->WebBrowser1->title() == "Lumo manual"; }));
  EXPECT_EQ(help->WebBrowser1->url(), QUrl("qrc:/manual/index.html"));
  EXPECT_TRUE(help->message().isEmpty());

  // A page of a window, then one that is not there: the window's own message, not an error page.
  ThelpForm* pca = openhelp(&main, "pca.html");
  ASSERT_NE(pca->WebBrowser1, nullptr);
  ASSERT_TRUE(waitfor(bench, [&] { return pca->WebBrowser1->title() == "Principal components analysis"; }));
  EXPECT_EQ(pca->WebBrowser1->url(), QUrl("qrc:/manual/pca.html"));
  EXPECT_TRUE(pca->message().isEmpty());

  ThelpForm* missing = openhelp(&main, "nosuchpage.html");
  ASSERT_NE(missing->WebBrowser1, nullptr);
  bool loaded = false;
  QObject::connect(missing->WebBrowser1, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
  ASSERT_TRUE(waitfor(bench, [&] { return loaded; }));
  EXPECT_TRUE(missing->message().contains("qrc:/manual/nosuchpage.html"));
  // The answers of the page come back later; they write into storage that outlives this test.
  auto text = std::make_shared<QString>();
  missing->WebBrowser1->page()->toPlainText([text](const QString& t) { *text = t; });
  ASSERT_TRUE(waitfor(bench, [&] { return !text->isEmpty(); }));
  EXPECT_TRUE(text->contains("The help page could not be loaded")) << text->toStdString();
  EXPECT_TRUE(text->contains("qrc:/manual/nosuchpage.html"));

  // A base address that cannot be reached (a closed port, no network needed): the window's own
  // message once the load fails, not the engine's error page.
  QSettings().setValue("help/base", "http://127.0.0.1:9/manual/");
  ThelpForm* away = openhelp(&main, "pca.html");
  ASSERT_NE(away->WebBrowser1, nullptr);
  EXPECT_EQ(away->address(), "http://127.0.0.1:9/manual/pca.html");
  ASSERT_TRUE(waitfor(bench, [&] { return !away->message().isEmpty(); }));
  auto awaytext = std::make_shared<QString>();
  ASSERT_TRUE(waitfor(bench, [&] {
    away->WebBrowser1->page()->toPlainText([awaytext](const QString& t) { *awaytext = t; });
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 100) bench.processevents();
    return awaytext->contains("The help page could not be loaded");
  }));
  EXPECT_TRUE(awaytext->contains("http://127.0.0.1:9/manual/pca.html"));
  QSettings().remove("help/base");

  // The map view, on the located rows.
  ASSERT_TRUE(bench.select("A1:B3"));
  ASSERT_EQ(bench.command("Geometry/Open Street Maps").status, workbench::outcome::ran);
  QWidget* map = bench.commandwindow();
  ASSERT_NE(map, nullptr);
  QWebEngineView* view = nullptr;
  ASSERT_TRUE(waitfor(bench, [&] { return (view = map->findChild<QWebEngineView*>("mapView")) != nullptr; }));
  // The page has run its script: Leaflet's map object is there.
  auto kind = std::make_shared<QString>();
  ASSERT_TRUE(waitfor(bench, [&] {
    view->page()->runJavaScript("typeof lumomap", [kind](const QVariant& v) { *kind = v.toString(); });
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 100 && *kind != "object") bench.processevents();
    return *kind == "object";
  }));

  // Still here, the sheet as it was.
  bench.processevents();
  EXPECT_EQ(sheettext(main), before);
  map->close();
  bench.processevents();
}

}  // namespace test_webview
