// The browser views on a real display (an X server of the test's own): started as root would start
// them, the help window and the map view show their pages and the program and its sheet go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEngineView>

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
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 4; ++c) s += main.grid().cell(c, r) + u'|';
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
  bench.fill("Name\tLat\tLon\nA\t59.9\t10.7\nB\t48.1\t11.6\nC\t\t12.5");
  const QString before = sheettext(main);
  main.show();

  // Help > Open Help: the installed index, with no network.
  ASSERT_EQ(bench.command("Help/Open Help").status, workbench::outcome::ran);
  ThelpForm* help = main.findChild<ThelpForm*>();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(waitfor(bench, [&] { return help->WebBrowser1 != nullptr; }));
  bool loaded = false, ok = false;
  QObject::connect(help->WebBrowser1, &QWebEngineView::loadFinished, [&](bool b) { loaded = true, ok = b; });
  ASSERT_TRUE(waitfor(bench, [&] { return loaded; }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(help->WebBrowser1->url(), QUrl("qrc:/manual/index.html"));
  EXPECT_TRUE(help->message().isEmpty());
  EXPECT_EQ(help->WebBrowser1->title(), "Lumo manual");

  // A page of a window, then one that is not there: the window's own message, not an error page.
  for (const QString page : {"pca.html", "nosuchpage.html"}) {
    ThelpForm* h = openhelp(&main, page);
    ASSERT_TRUE(waitfor(bench, [&] { return h->WebBrowser1 != nullptr; }));
    loaded = false;
    QObject::connect(h->WebBrowser1, &QWebEngineView::loadFinished, [&](bool b) { loaded = true, ok = b; });
    ASSERT_TRUE(waitfor(bench, [&] { return loaded; }));
    if (page == "pca.html") {
      EXPECT_EQ(h->WebBrowser1->url(), QUrl("qrc:/manual/pca.html"));
      EXPECT_TRUE(h->message().isEmpty());
    } else {
      EXPECT_TRUE(h->message().contains("qrc:/manual/nosuchpage.html"));
    }
  }

  // The map view, on the located rows.
  ASSERT_TRUE(bench.select("A1:C3"));
  ASSERT_EQ(bench.command("Geometry/Open Street Maps").status, workbench::outcome::ran);
  QWidget* map = bench.commandwindow();
  ASSERT_NE(map, nullptr);
  QWebEngineView* view = nullptr;
  ASSERT_TRUE(waitfor(bench, [&] { return (view = map->findChild<QWebEngineView*>("mapView")) != nullptr; }));
  loaded = false;
  QObject::connect(view, &QWebEngineView::loadFinished, [&](bool b) { loaded = true, ok = b; });
  ASSERT_TRUE(waitfor(bench, [&] { return loaded; }));
  EXPECT_TRUE(ok);

  // Still here, the sheet as it was.
  bench.processevents();
  EXPECT_EQ(sheettext(main), before);
  map->close();
  bench.processevents();
}

}  // namespace test_webview
