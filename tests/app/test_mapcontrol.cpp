/*
 * Checks the text handed to the map's web page and the choice of tile server. Script calls are
 * parsed back out of their JSON, and the page is searched for its resource links, start view and
 * outside addresses. The last test works on the stored setting, which outlives the run, so it puts
 * back what it found.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>

#include "app/mapcontrol.h"

using namespace lumo;

// Every argument reaches the page as JSON; a "<" never appears, so no text can end a script element.
TEST(mapcontrol, scriptcallscarrydataasjson) {
  const QString name = "</script><script>x()</script>", quote = "a<b & \"c\"#%\\";
  const QString call = mapscriptcall("marker", {45.76, -8.61, name, quote, 12});
  const QString head = "lumomap.marker.apply(lumomap, ";
  ASSERT_TRUE(call.startsWith(head)) << call.toStdString();
  ASSERT_TRUE(call.endsWith(");"));
  EXPECT_FALSE(call.contains('<'));
  // The call is the head, a JSON array and ");". Cutting the head and then two characters leaves
  // just the array for the parser.
  QString json = call.mid(head.size());
  json.chop(2);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  const QJsonArray a = doc.array();
  ASSERT_EQ(a.size(), 5);
  EXPECT_EQ(a[0].toDouble(), 45.76);
  EXPECT_EQ(a[1].toDouble(), -8.61);
  EXPECT_EQ(a[2].toString(), name);
  EXPECT_EQ(a[3].toString(), quote);
  EXPECT_EQ(a[4].toInt(), 12);
  EXPECT_EQ(mapscriptcall("clear", {}), "lumomap.clear.apply(lumomap, []);");
}

// The page runs Leaflet from the resources, starts where the map should and fetches nothing but
// the tiles.
TEST(mapcontrol, page) {
  const QString page = mappage("https://tiles.example/{z}/{x}/{y}.png", "&copy; OpenStreetMap contributors");
  EXPECT_TRUE(page.contains(R"(<script src="qrc:/map/leaflet.js"></script>)"));
  EXPECT_TRUE(page.contains(R"(<link rel="stylesheet" href="qrc:/map/leaflet.css">)"));
  EXPECT_TRUE(page.contains("setView([40.689247, 0], 2)"));
  EXPECT_TRUE(page.contains("zoomControl: false"));
  const QRegularExpression address(R"((https?:)?//[^"' )]+)");
  QStringList addresses;
  for (const auto& m : address.globalMatch(page))
    addresses << m.captured(0);
  // Comparing whole lists also fixes the count: the template stands in the page once.
  EXPECT_EQ(addresses, QStringList{"https://tiles.example/{z}/{x}/{y}.png"});
  // A hostile setting stays a JSON string.
  EXPECT_FALSE(mappage("</script><script>x()", "").contains("</script><script>x()"));
  // The resources are compiled in.
  for (const char* f : {":/map/leaflet.js", ":/map/leaflet.css"}) {
    QFile file{QString::fromLatin1(f)};
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f;
    EXPECT_GT(file.size(), 1000);
  }
}

TEST(mapcontrol, tilesetting) {
  QSettings settings;
  const QVariant kept = settings.value("map/tiles");
  settings.remove("map/tiles");
  EXPECT_EQ(maptiletemplate(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
  // The blanks around the address must be gone from the result.
  settings.setValue("map/tiles", " https://tiles.example/{z}/{x}/{y}.png ");
  EXPECT_EQ(maptiletemplate(), "https://tiles.example/{z}/{x}/{y}.png");
  // An invalid variant means the key was absent, so it is removed again rather than stored empty.
  if (kept.isValid())
    settings.setValue("map/tiles", kept);
  else
    settings.remove("map/tiles");
}
