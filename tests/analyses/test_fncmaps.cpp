/*
 * Drives the map window through its menu command on small made-up sheets and checks what it draws,
 * without a real map: a recorder stands in for the page and keeps the calls it receives. A test
 * lays out its rows as tab-separated text, opens the window, changes options and reads back the
 * calls of the latest update. Marker pictures arrive as data URIs, so they are decoded and parsed
 * into a flat list of elements whose attributes and text can be compared. A bench has to open the
 * window before its recorded map can be read, and a test that wants the effect of one action alone
 * clears the recorded calls first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QXmlStreamReader>
#include <cmath>

#include "analyses/spatial/fncmapsUnit.h"
#include "numlib/numtext.h"
#include "support/commandbench.h"
#include "support/maprecorder.h"

using namespace lumo;
using namespace lumo::test;

namespace test_fncmaps {

const QString mapcommand = "Geometry/Open Street Maps";

// One parsed element. The nesting is dropped: a child simply follows its parent in the list, so
// tests address elements by position.
struct svgnode {
  QString name;
  std::vector<std::pair<QString, QString>> attributes;  // in document order
  QString text;
  QString nsuri;
  // Returns the first match, or a null string when the attribute is absent. A null string compares
  // equal to an empty one, so comparing with a non-empty value also proves that the attribute is
  // there.
  QString attribute(const QString& a) const {
    for (const auto& [k, v] : attributes)
      if (k == a) return v;
    return {};
  }
};

// The elements of a marker's picture in document order; fails the test when the URL is no SVG data
// URI or its text no well-formed XML.
std::vector<svgnode> svgof(const QString& url) {
  const QString prefix = "data:image/svg+xml;utf8,";
  // The checks are EXPECT rather than ASSERT because the function returns a value, and a fatal
  // assertion can only be used in a function returning void. Decoding therefore goes on after a
  // failure.
  EXPECT_TRUE(url.startsWith(prefix)) << url.toStdString();
  // Percent-encoded throughout: nothing left that would end or garble the URI.
  const QString rest = url.mid(prefix.size());
  EXPECT_FALSE(rest.contains('#') || rest.contains('<') || rest.contains('"') || rest.contains(' '));
  // The encoded URI is plain ASCII, so Latin-1 loses nothing. The decoded bytes are UTF-8 and have
  // to be read as such for names outside ASCII.
  const QString svg = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.toLatin1()));
  QXmlStreamReader xml(svg);
  std::vector<svgnode> nodes;
  // A stack of indexes into nodes, innermost element last. Pointers would not do, since push_back
  // may move the nodes.
  std::vector<std::size_t> open;
  // atEnd() also turns true on a parse error, so malformed text ends the loop and is reported by
  // the hasError() check below.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      svgnode n{xml.name().toString(), {}, {}, xml.namespaceUri().toString()};
      for (const QXmlStreamAttribute& a : xml.attributes())
        n.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
      open.push_back(nodes.size());
      nodes.push_back(n);
    } else if (xml.isCharacters() && !open.empty()) {
      // Text may come in several pieces, so it is appended. It belongs to the innermost open
      // element; once a child has closed, further text goes to its parent again.
      nodes[open.back()].text += xml.text().toString();
    } else if (xml.isEndElement()) {
      open.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << ": " << svg.toStdString();
  return nodes;
}

using attrs = std::vector<std::pair<QString, QString>>;

// A sheet of rows (colour, symbol, name, values...) under the column names; a "Group" column name
// starting with "*" is a group column.
QString mapsheet(const QStringList& columns, const std::vector<QStringList>& rows) {
  // The two leading tabs and the one before each column leave three empty cells above colour,
  // symbol and name. For {"lat", "*g"} the type row ends in "-", "Group" and the name row in
  // "lat", "g", both starting at the fourth cell, where a row's values start.
  QString types = "\t\t", names = "\t\t";
  for (const QString& c : columns) {
    types += c.startsWith('*') ? "\tGroup" : "\t-";
    names += "\t" + (c.startsWith('*') ? c.mid(1) : c);
  }
  QString s = types + "\n" + names;
  for (const QStringList& r : rows)
    s += "\n" + r.join('\t');
  return s;
}

// Ties a command bench to a map recorder of the same lifetime, so each test starts with its own
// recorded calls.
struct mapbench : commandbench<TfncmapsForm> {
  scopedmaprecorder recorder;
  mapbench() : commandbench<TfncmapsForm>(mapcommand) {}
  // Pending events are processed before returning, so that calls made from the event loop are
  // recorded by the time a test looks.
  TfncmapsForm* open(const QStringList& columns, const std::vector<QStringList>& rows) {
    fill(mapsheet(columns, rows), 1, 1);
    TfncmapsForm* w = run();
    processevents();
    return w;
  }
  // Needs a map that has already been recorded, so call it only after the window has been opened.
  maprecorder& map() { return *recorder.last; }
};

// The colour cells are empty, which the tests expect to give black. With only two value columns
// there is nothing to size a bubble or cut a pie from.
const std::vector<QStringList> cities = {{"", "Dot", "Lyon", "45.76", "4.84"},
                                         {"", "Dot", "Porto", "41.15", "-8.61"}};

// Symbols: one marker per located row inside one update after the removal, its picture the
// symbol's path in the row's style.
TEST(fncmaps, symbolmarkers) {
  mapbench bench;
  TfncmapsForm* w = bench.open({"lat", "lon"}, cities);
  ASSERT_TRUE(w && w->isVisible());
  const std::vector<mapcall> update = bench.map().lastupdate();
  // Begin, clear, two markers and end. The assertion is fatal because the indexes below rely on
  // it.
  ASSERT_EQ(update.size(), 5u);
  EXPECT_EQ(update[1].what, mapcall::clear);
  ASSERT_EQ(update[2].what, mapcall::marker);
  EXPECT_EQ(update[2].title, "Lyon");
  EXPECT_DOUBLE_EQ(update[2].points[0].lat, 45.76);
  EXPECT_DOUBLE_EQ(update[2].points[0].lon, 4.84);
  EXPECT_EQ(update[3].title, "Porto");
  EXPECT_DOUBLE_EQ(update[3].points[0].lat, 41.15);
  EXPECT_DOUBLE_EQ(update[3].points[0].lon, -8.61);
  // The picture's origin stands on the position.
  EXPECT_EQ(update[2].icon.width, 100);
  EXPECT_EQ(update[2].icon.height, 20);
  // The view box starts at (-50, -11), so the drawing's point (0, 0) lies 50 pixels right of and
  // 11 below the picture's corner. The anchor must be that same pixel or the symbol would sit
  // beside its place.
  EXPECT_EQ(update[2].icon.anchorx, 50);
  EXPECT_EQ(update[2].icon.anchory, 11);

  const auto svg = svgof(update[2].icon.url);
  ASSERT_EQ(svg.size(), 2u);
  EXPECT_EQ(svg[0].name, "svg");
  // A browser draws a stand-alone SVG image only with this namespace. The reader reports the
  // declaration here and not among the attributes, which is why the list below lacks it.
  EXPECT_EQ(svg[0].nsuri, "http://www.w3.org/2000/svg");
  // Vectors of pairs are compared, so the order of the attributes counts as well as their values.
  EXPECT_EQ(
      svg[0].attributes,
      (attrs{{"width", "100px"}, {"height", "20px"}, {"viewBox", "-50 -11 100 20"}, {"version", "1.1"}}));
  EXPECT_EQ(svg[1].name, "path");
  // Two half circles of radius 5, from (-5, 0) to (5, 0) and back, make the dot.
  EXPECT_EQ(svg[1].attributes, (attrs{{"d", "M -5 0 A 5 5 0 0 1 5 0 A 5 5 0 0 1 -5 0 Z"},
                                      {"stroke", "none"},
                                      {"fill", "rgb(0,0,0)"},
                                      {"transform", "scale(1)"}}));

  // An outline symbol; a symbol with no path; labels in the row colour.
  bench.fill(mapsheet({"lat", "lon"}, {{"Red", "Square", "Lyon", "45.76", "4.84"},
                                       {"", "Label text", "Porto", "41.15", "-8.61"}}),
             1, 1);
  bench.run();
  auto markers = bench.map().drawn(mapcall::marker);
  ASSERT_EQ(markers.size(), 2u);
  auto square = svgof(markers[0].icon.url);
  ASSERT_EQ(square.size(), 2u);
  // For an outline symbol the row colour goes to the stroke and the fill is off, the reverse of
  // the dot above.
  EXPECT_EQ(square[1].attributes, (attrs{{"d", "M -4 -4 H 4 V 4 H -4 Z"},
                                         {"stroke", "rgb(255,0,0)"},
                                         {"fill", "none"},
                                         {"stroke-width", "2.5"},
                                         {"transform", "scale(1)"}}));
  // The root element alone: the row still gets its marker, with an empty picture until labels are
  // switched on.
  EXPECT_EQ(svgof(markers[1].icon.url).size(), 1u);
  bench.setoption("labelsCheck", "true");
  markers = bench.map().drawn(mapcall::marker);
  ASSERT_EQ(markers.size(), 2u);
  square = svgof(markers[0].icon.url);
  ASSERT_EQ(square.size(), 3u);
  EXPECT_EQ(square[2].name, "text");
  EXPECT_EQ(square[2].attributes, (attrs{{"x", "8"},
                                         {"y", "5"},
                                         {"font-family", "sans-serif"},
                                         {"font-size", "12"},
                                         {"fill", "rgb(255,0,0)"}}));
  EXPECT_EQ(square[2].text, "Lyon");
  const auto label = svgof(markers[1].icon.url);
  ASSERT_EQ(label.size(), 2u);
  EXPECT_EQ(label[1].text, "Porto");
}

// The size factor 10^((size - 50)/50), written with "." whatever the separator; the zoom bar and its
// buttons.
TEST(fncmaps, sizeandzoom) {
  mapbench bench;
  TfncmapsForm* w = bench.open({"lat", "lon"}, cities);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TMSFMXTrackBar1->value(), 2);
  EXPECT_EQ(bench.map().calls.back().what, mapcall::zoom);  // the opening sets zoom 2 last
  EXPECT_EQ(bench.map().calls.back().level, 2);
  // Decodes the first marker anew at each call, because a change of size draws new pictures.
  // Element 1 is the symbol's path, after the root.
  auto scaleof = [&] {
    return svgof(bench.map().drawn(mapcall::marker).at(0).icon.url).at(1).attribute("transform");
  };
  // 10^((0 - 50)/50) = 10^-1 = 0.1. The default size leaves the factor at 1, as the first test's
  // scale(1) shows.
  bench.setoption("bubbleComboTrackBar", "0");
  EXPECT_EQ(scaleof(), "scale(0.1)");
  // The separator is shared by the whole process, so it is kept here and put back below; otherwise
  // it would carry over into other tests.
  const char separator = decimalseparator();
  setdecimalseparator(',');
  bench.setoption("bubbleComboTrackBar", "60");
  EXPECT_EQ(scaleof(), "scale(1.58489)");  // 10^0.2
  setdecimalseparator(separator);

  // Cleared so that front() is the first call the slider causes: the zoom comes first, then the
  // markers are drawn again.
  bench.map().calls.clear();
  w->TMSFMXTrackBar1->setValue(7);
  ASSERT_FALSE(bench.map().calls.empty());
  EXPECT_EQ(bench.map().calls.front().what, mapcall::zoom);
  EXPECT_EQ(bench.map().calls.front().level, 7);
  EXPECT_EQ(bench.map().drawn(mapcall::marker).size(), 2u);
  w->TMSFMXTrackBar1->setValue(1);
  // Cleared after moving the slider to its lowest level, so that only the click is judged: it must
  // neither change the value nor reach the map. The upper end, 18, is tested the same way.
  bench.map().calls.clear();
  EXPECT_TRUE(bench.click("minusButton"));
  EXPECT_EQ(w->TMSFMXTrackBar1->value(), 1);
  EXPECT_TRUE(bench.map().calls.empty());
  w->TMSFMXTrackBar1->setValue(18);
  bench.map().calls.clear();
  EXPECT_TRUE(bench.click("plusButton"));
  EXPECT_EQ(w->TMSFMXTrackBar1->value(), 18);
  EXPECT_TRUE(bench.map().calls.empty());
  EXPECT_TRUE(bench.click("minusButton"));
  // No clearing is needed before this click, as the list was just found empty.
  EXPECT_EQ(bench.map().calls.front().level, 17);
}

// Bubbles of radius trunc(v * 1000) * s, 1 * s for a missing value; polygons and lines per group
// of three located rows or more.
TEST(fncmaps, bubblesandgroups) {
  {
    // The inner scope ends this bench and its recorder before the next one is made.
    mapbench bench;
    TfncmapsForm* w = bench.open({"lat", "lon"}, cities);
    ASSERT_TRUE(w);
    for (const char* kind : {"bubbleRadio", "pieRadio"}) {
      bench.setoption(kind, "true");
      const auto update = bench.map().lastupdate();
      ASSERT_EQ(update.size(), 3u) << kind;  // begin, clear, end
      EXPECT_EQ(update[1].what, mapcall::clear);
    }
  }
  mapbench bench;
  // Group A has four rows, of which x has no latitude, leaving three located; B has two. The rows
  // of the groups are interleaved, so points must be gathered by group and not by runs of
  // neighbouring rows.
  TfncmapsForm* w = bench.open({"lat", "lon", "w", "*g"}, {{"Blue", "Dot", "a1", "10", "20", "0.25", "A"},
                                                           {"Red", "Dot", "a2", "11", "21", "?", "A"},
                                                           {"", "Dot", "b1", "12", "22", "3", "B"},
                                                           {"", "Dot", "a3", "13", "23", "5", "A"},
                                                           {"", "Dot", "b2", "14", "24", "4", "B"},
                                                           {"", "Dot", "x", "?", "25", "6", "A"}});
  ASSERT_TRUE(w);
  bench.setoption("bubbleRadio", "true");
  const auto circles = bench.map().drawn(mapcall::circle);
  // Row x has no position and so no circle. The others keep the sheet's order: a1, a2, b1, a3, b2.
  ASSERT_EQ(circles.size(), 5u);
  // trunc(0.25 * 1000) * 1 = 250. Truncating before multiplying would give 0.
  EXPECT_DOUBLE_EQ(circles[0].radius, 250);
  EXPECT_DOUBLE_EQ(circles[0].fillopacity, 0.5);
  EXPECT_EQ(circles[0].fillcolor, "rgb(0,0,255)");
  EXPECT_EQ(circles[0].strokecolor, "rgb(0,0,255)");
  EXPECT_DOUBLE_EQ(circles[0].strokewidth, 2);
  EXPECT_EQ(circles[0].title, "a1");
  // The weight of a2 is missing, so its radius falls back to 1 and the row still shows.
  EXPECT_DOUBLE_EQ(circles[1].radius, 1);
  EXPECT_DOUBLE_EQ(circles[2].radius, 3000);
  bench.setoption("bubbleComboTrackBar", "0");
  // 250 * 0.1. The factor comes from a power, hence the tolerance.
  EXPECT_NEAR(bench.map().drawn(mapcall::circle)[0].radius, 25, 1e-12);
  bench.setoption("bubbleComboTrackBar", "50");
  EXPECT_TRUE(bench.map().drawn(mapcall::marker).empty());
  bench.setoption("labelsCheck", "true");
  const auto labels = bench.map().drawn(mapcall::marker);
  // Bubbles are circles without a picture, so each label needs a marker of its own that holds only
  // the text.
  ASSERT_EQ(labels.size(), 5u);
  const auto label = svgof(labels[0].icon.url);
  EXPECT_EQ(label[0].attribute("viewBox"), "-100 0 200 30");
  EXPECT_EQ(label[1].attribute("x"), "10");
  EXPECT_EQ(label[1].attribute("y"), "25");
  bench.setoption("labelsCheck", "false");

  bench.setoption("polygonRadio", "true");
  auto polygons = bench.map().drawn(mapcall::polygon);
  ASSERT_EQ(polygons.size(), 1u);  // B has two located rows
  ASSERT_EQ(polygons[0].points.size(), 3u);
  // The third point is a3, although b1 stands between a2 and a3 in the sheet.
  EXPECT_DOUBLE_EQ(polygons[0].points[2].lat, 13);
  EXPECT_DOUBLE_EQ(polygons[0].points[2].lon, 23);
  // The style is that of the group's first row, a1: blue, whatever the colour of a2.
  EXPECT_EQ(polygons[0].fillcolor, "rgb(0,0,255)");
  EXPECT_EQ(polygons[0].strokecolor, "rgb(0,0,255)");
  EXPECT_DOUBLE_EQ(polygons[0].fillopacity, 0.5);
  EXPECT_DOUBLE_EQ(polygons[0].strokewidth, 0);  // trunc(0.25)
  bench.setoption("lineRadio", "true");
  auto lines = bench.map().drawn(mapcall::polyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 3u);
  EXPECT_TRUE(bench.map().drawn(mapcall::polygon).empty());
}

// Two columns, or a missing third value in the group's first row: stroke width 2.
TEST(fncmaps, groupwidths) {
  for (const QStringList& columns : {QStringList{"lat", "lon", "*g"}, QStringList{"lat", "lon", "w", "*g"}}) {
    // The cells are joined with tabs later, so "20\t?" turns into two cells, longitude 20 and a
    // missing w. With three columns nothing is added and "A" still falls under g.
    const QString w3 = columns.size() == 4 ? "\t?" : "";
    std::vector<QStringList> rows;
    for (int k = 0; k < 3; ++k)
      rows.push_back(QStringList{"", "Dot", QString("a%1").arg(k), QString::number(10 + k),
                                 QString::number(20 + k) + w3, "A"});
    mapbench bench;
    ASSERT_TRUE(bench.open(columns, rows));
    bench.setoption("lineRadio", "true");
    const auto lines = bench.map().drawn(mapcall::polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].strokewidth, 2);
  }
}

// Pies: the sectors of 1, 1, 4 and the legend, at (0, 0) first and at the reported south-west corner
// after "Move to low left".
TEST(fncmaps, piesandlegend) {
  mapbench bench;
  TfncmapsForm* w = bench.open({"lat", "lon", "a", "b", "c"}, {{"", "Dot", "p", "45", "5", "1", "1", "4"},
                                                               {"", "Dot", "z", "46", "6", "0", "0", "?"}});
  ASSERT_TRUE(w);
  // Set before the pies are drawn, so the legend's first place at (0, 0) shows that the corner is
  // not used until the button asks for it.
  bench.map().southwest = {-30.5, -60.25};
  bench.setoption("pieRadio", "true");
  auto markers = bench.map().drawn(mapcall::marker);
  ASSERT_EQ(markers.size(), 2u);  // the row summing to 0 has no pie
  const auto pie = svgof(markers[0].icon.url);
  // The root and three sectors. The values 1, 1, 4 add up to 6, giving angles of 60, 60 and 240
  // degrees.
  ASSERT_EQ(pie.size(), 4u);
  EXPECT_EQ(pie[0].attribute("width"), "200px");
  EXPECT_EQ(pie[0].attribute("height"), "26px");
  EXPECT_EQ(pie[0].attribute("viewBox"), "-100 -13 200 26");
  // 12 (cos 60, sin 60) = (6, 10.3923).
  EXPECT_EQ(pie[1].attribute("d"), "M 0 0 L 6 10.3923 A 12 12 0 0 0 12 0 L 0 0");
  EXPECT_EQ(pie[1].attribute("stroke-width"), "0.5");
  EXPECT_EQ(pie[1].attribute("stroke"), "rgb(0,0,0)");
  EXPECT_EQ(pie[1].attribute("transform"), "scale(1)");
  // The third sector covers two thirds: from 120 degrees to a full turn.
  const QStringList third = pie[3].attribute("d").split(' ');
  // M and its point take 3 parts, L and its point 3, A with seven arguments 8 and the closing L 3,
  // in all 17. Part 10 is the large-arc flag, and 12 and 13 are the arc's end.
  ASSERT_EQ(third.size(), 17);
  // 240 degrees is more than a half turn; with a 0 here the arc would take the short way round.
  EXPECT_EQ(third[10], "1");
  // The arc runs back to the sector's starting angle: 12 (cos 120, sin 120) = (-6, 10.3923).
  EXPECT_EQ(third[12], "-6");
  EXPECT_EQ(third[13], "10.3923");
  EXPECT_NE(pie[1].attribute("fill"), pie[2].attribute("fill"));

  ASSERT_EQ(markers[1].title, "legend");
  EXPECT_DOUBLE_EQ(markers[1].points[0].lat, 0);
  EXPECT_DOUBLE_EQ(markers[1].points[0].lon, 0);
  EXPECT_EQ(markers[1].icon.anchorx, 0);
  // The anchor is the picture's lower left corner, so a legend placed at the map's south-west
  // corner lies wholly inside the map.
  EXPECT_EQ(markers[1].icon.anchory, 52);
  const auto legend = svgof(markers[1].icon.url);
  // The root, the frame and a rectangle with its text for each of three columns: 1 + 1 + 3 * 2 =
  // 8.
  ASSERT_EQ(legend.size(), 8u);
  EXPECT_EQ(legend[0].attribute("width"), "240px");
  EXPECT_EQ(legend[0].attribute("height"), "52px");
  EXPECT_EQ(legend[0].attribute("viewBox"), "0 0 240 52");
  EXPECT_EQ(legend[1].attributes,
            (attrs{{"d", "M 0 0 H 240 V 52 H 0 Z"}, {"fill", "white"}, {"stroke", "black"}}));
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    // For i = 1 these are elements 4 and 5, the rectangle at y = 19 and the text at y = 28. The
    // fill must match sector i of the pie, or the legend would name the wrong column.
    const svgnode& rect = legend[2 + 2 * i];
    const svgnode& text = legend[3 + 2 * i];
    EXPECT_EQ(rect.name, "rect");
    EXPECT_EQ(rect.attribute("x"), "128");
    EXPECT_EQ(rect.attribute("y"), QString::number(14 * (i + 1) - 9));
    EXPECT_EQ(rect.attribute("fill"), pie[1 + i].attribute("fill"));
    EXPECT_EQ(text.attribute("x"), "142");
    EXPECT_EQ(text.attribute("y"), QString::number(14 * (i + 1)));
    EXPECT_EQ(text.attribute("fill"), "black");
    EXPECT_EQ(text.text, names[i]);
  }
  EXPECT_TRUE(bench.click("updateButton"));
  // Lets a redraw that waits for the reported corner finish before the markers are read.
  bench.processevents();
  markers = bench.map().drawn(mapcall::marker);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_DOUBLE_EQ(markers[1].points[0].lat, -30.5);
  EXPECT_DOUBLE_EQ(markers[1].points[0].lon, -60.25);
}

// Names from a data file stay text: inside the pictures and in what goes to the page.
TEST(fncmaps, hostilenames) {
  // Between them the names hold characters special to XML (<, &, quotes), to a URI (#, %) and to a
  // script element. Each serves as a row name and as a column name, since points and bubbles are
  // labelled by row and the pie legend by column.
  const QString amp = "a<b & \"c\"#%", script = "</script><script>x()</script>";
  mapbench bench;
  TfncmapsForm* w = bench.open({"lat", "lon", amp, script}, {{"", "Dot", amp, "1", "2", "1", "2"},
                                                             {"", "Dot", script, "3", "4", "2", "1"}});
  ASSERT_TRUE(w);
  bench.setoption("labelsCheck", "true");
  for (const char* kind : {"pointsRadio", "pieRadio", "bubbleRadio"}) {
    bench.setoption(kind, "true");
    std::vector<QString> texts;
    for (const mapcall& m : bench.map().drawn(mapcall::marker))
      for (const svgnode& n : svgof(m.icon.url))
        if (n.name == "text") texts.push_back(n.text);
    // The parser has undone the escaping, so finding the exact name shows that it was written as
    // text; unescaped, "<" would have started an element or broken the XML.
    EXPECT_NE(std::find(texts.begin(), texts.end(), amp), texts.end()) << kind;
    EXPECT_NE(std::find(texts.begin(), texts.end(), script), texts.end()) << kind;
  }
  const QString call = mapscriptcall("marker", {1.0, 2.0, script, amp});
  EXPECT_FALSE(call.contains("</script>"));
  EXPECT_FALSE(call.contains('<'));
  EXPECT_TRUE(call.contains(R"("a\u003cb & \"c\"#%")")) << call.toStdString();
}

// A selection error leaves the window open on an empty map.
TEST(fncmaps, nothingselected) {
  mapbench bench;
  bench.fill(mapsheet({"lat", "lon"}, cities), 1, 1);
  EXPECT_TRUE(bench.select("H1"));  // an empty cell beside the block
  bench.command(mapcommand);
  bench.processevents();
  auto* w = qobject_cast<TfncmapsForm*>(bench.commandwindow());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(bench.messages().messages.empty());
  EXPECT_FALSE(w->havedata);
  const auto update = bench.map().lastupdate();
  // Begin, clear and end: the map is still updated, only with nothing on it.
  ASSERT_EQ(update.size(), 3u);
}

}  // namespace test_fncmaps
