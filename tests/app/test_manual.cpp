// The manual compiled into the program: a page for every page name a window's Help button uses, an
// index linking them all, the same sections on every page, and no link or image that leads nowhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>

#include "app/helpUnit.h"
#include "support/helpbase.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;

namespace test_manual {

using lumo::test::helptest;

const QString manual = QStringLiteral(":/manual/");

QString readtext(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The page names of the program's sources: every quoted "name.html", file by file.
std::map<QString, QString> sourcepagenames() {
  const QString src = QDir(QString::fromUtf8(LUMO_TEST_DATA) + "/../../src").absolutePath();
  static const QRegularExpression quoted(QStringLiteral("\"([A-Za-z0-9_.-]+\\.html)\""));
  std::map<QString, QString> names;  // name -> the first file that uses it
  QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    for (const QRegularExpressionMatch& m : quoted.globalMatch(readtext(path)))
      names.emplace(m.captured(1), QDir(src).relativeFilePath(path));
  }
  return names;
}

// The manual's pages, by name.
std::set<QString> manualpages() {
  std::set<QString> pages;
  for (const QString& name : QDir(manual).entryList({"*.html"}, QDir::Files)) pages.insert(name);
  return pages;
}

std::vector<QString> attributes(const QString& html, const char* name) {
  const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(QLatin1String(name)));
  std::vector<QString> out;
  for (const QRegularExpressionMatch& m : re.globalMatch(html)) out.push_back(m.captured(1));
  return out;
}

TEST(manual, everyhelppagenameofthesourceisapageandindexed) {
  const std::map<QString, QString> names = sourcepagenames();
  ASSERT_FALSE(names.empty());
  ASSERT_TRUE(names.count("pca.html"));  // the scan sees the windows' sources
  const std::vector<QString> links = attributes(readtext(manual + "index.html"), "href");
  const std::set<QString> indexed(links.begin(), links.end());
  for (const auto& [name, file] : names) {
    EXPECT_TRUE(QFileInfo(manual + name).isFile()) << name.toStdString() << " (" << file.toStdString()
                                                   << ") has no page in docs/manual";
    if (name != "index.html")
      EXPECT_TRUE(indexed.count(name)) << name.toStdString() << " is not linked from index.html";
  }
}

TEST(manual, everypagehasthesectionsofthepattern) {
  const char* sections[] = {"purpose", "selection", "options", "output", "missing", "limits", "method"};
  const std::set<QString> pages = manualpages();
  ASSERT_TRUE(pages.count("index.html"));
  for (const QString& page : pages) {
    const QString html = readtext(manual + page);
    EXPECT_TRUE(html.contains("<link rel=\"stylesheet\" href=\"style.css\">")) << page.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>"))) << page.toStdString();
    if (page == "index.html") continue;
    int last = -1;
    for (const char* id : sections) {
      const int at = html.indexOf(QStringLiteral("<h2 id=\"%1\"").arg(QLatin1String(id)));
      EXPECT_GT(at, last) << page.toStdString() << ": section " << id << " missing or out of order";
      last = std::max(last, at);
    }
    // The method names its published sources: author and year.
    const int method = html.indexOf("<h2 id=\"method\"");
    EXPECT_TRUE(html.mid(method).contains(QRegularExpression("\\((1[6-9]|20)\\d\\d[a-z]?\\)")))
        << page.toStdString() << ": no reference with its year";
  }
}

TEST(manual, everylinkandimageinsidethemanualresolves) {
  for (const QString& page : manualpages()) {
    const QString html = readtext(manual + page);
    std::vector<QString> targets = attributes(html, "href");
    for (const QString& s : attributes(html, "src")) targets.push_back(s);
    for (const QString& target : targets) {
      const QUrl url(target);
      if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto") continue;
      EXPECT_TRUE(url.scheme().isEmpty()) << page.toStdString() << ": " << target.toStdString();
      const QString file = url.path().isEmpty() ? page : QDir::cleanPath(url.path());
      EXPECT_TRUE(QFileInfo(manual + file).isFile()) << page.toStdString() << " links to " << target.toStdString();
      if (url.hasFragment())
        EXPECT_TRUE(readtext(manual + file).contains(QStringLiteral("id=\"%1\"").arg(url.fragment())))
            << page.toStdString() << " links to " << target.toStdString();
    }
  }
}

// With no setting the Help buttons open the installed manual; no network is needed to find the page.
TEST_F(helptest, helpopenstheinstalledpage) {
  QSettings().remove("help/base");
  test::workbench bench;
  QWidget owner;
  for (const QString page : {"pca.html", "anova.html", "index.html"}) {
    ThelpForm* help = openhelp(&owner, page);
    EXPECT_EQ(help->address(), "qrc:/manual/" + page);
    EXPECT_TRUE(help->message().isEmpty()) << page.toStdString();
    const QUrl url(help->address());
    EXPECT_TRUE(QFileInfo(":" + url.path()).isFile()) << page.toStdString();
    EXPECT_TRUE(QFileInfo(QString::fromUtf8(LUMO_TEST_DATA) + "/../../docs/manual/" + page).isFile());
  }
}

// A page that is not there shows the window's own message with the address tried.
TEST_F(helptest, missingpageshowsitsaddress) {
  test::workbench bench;
  QWidget owner;
  const struct {
    QString base, page, address;
  } cases[] = {
      {"", "nosuchpage.html", "qrc:/manual/nosuchpage.html"},
      {"/nonexistent/manual", "pca.html", "file:///nonexistent/manual/pca.html"},
      {"file:///nonexistent/manual/", "pca.html", "file:///nonexistent/manual/pca.html"},
  };
  for (const auto& c : cases) {
    QSettings().setValue("help/base", c.base);
    ThelpForm* help = openhelp(&owner, c.page);
    EXPECT_EQ(help->address(), c.address);
    EXPECT_TRUE(help->message().contains(c.address)) << help->message().toStdString();
    EXPECT_TRUE(help->messageLabel->isVisible());
    EXPECT_TRUE(help->messageLabel->text().contains(c.address));
  }
  // A folder given as a file address holding the page is shown as it is.
  QSettings().setValue("help/base", QUrl::fromLocalFile(QString::fromUtf8(LUMO_TEST_DATA) + "/../../docs/manual").toString());
  ThelpForm* help = openhelp(&owner, "pca.html");
  EXPECT_TRUE(help->address().startsWith("file:///"));
  EXPECT_TRUE(help->message().isEmpty());
}

// The engine's sandbox ends the program when it cannot start: it is turned off as root and without user
// namespaces, unless the user has done so already.
TEST(webengine, sandboxoffwhereitcannotstart) {
  const struct {
    bool root, namespaces, off, expected;
  } cases[] = {
      {false, true, false, false}, {true, true, false, true}, {false, false, false, true},
      {true, false, false, true},  {true, true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(webenginenosandbox({c.root, c.namespaces, c.off}), c.expected) << c.root << c.namespaces << c.off;

  const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  preparewebengine({false, true, false});
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  preparewebengine({true, true, false});
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  EXPECT_TRUE(currentwebenginehost().sandboxoff);
  if (saved.isNull()) qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  else qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

}  // namespace test_manual
