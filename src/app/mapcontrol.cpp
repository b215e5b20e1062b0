/*
 * Picks the control a map window gets and builds the text that drives the web map: one HTML page
 * and the script statements run against it. A factory slot shared by the whole program decides
 * between an installed control and the web one. The page defines a global object, lumomap, and
 * each statement calls one of its functions, so statements work only once the page's script has
 * run. Data enters both page and statements through one JSON encoder.
 */
#include "app/mapcontrol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace lumo {

Tmapcontrol* makewebmapcontrol(QWidget* parent);  // mapweb.cpp

namespace {

// The static is built on first use, and the reference lets callers both read and replace the one
// slot. An empty function tests false, which selects the web map.
Tmapcontrolfactory& installed() {
  static Tmapcontrolfactory f;
  return f;
}

const QString defaulttiles = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");

// JSON text that is also safe inside a script element of the page.
QString scriptjson(const QJsonArray& a) {
  QString s = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
  s.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
  return s;
}

}  // namespace

Tmapcontrol* makemapcontrol(QWidget* parent) {
  if (installed()) return installed()(parent);
  return makewebmapcontrol(parent);
}

Tmapcontrolfactory setmapcontrolfactory(Tmapcontrolfactory factory) {
  // The old factory is moved out before the slot is overwritten, so a caller can hand it back
  // later to restore it.
  Tmapcontrolfactory previous = std::move(installed());
  installed() = std::move(factory);
  return previous;
}

// For example, "zoom" with the argument 5 gives lumomap.zoom.apply(lumomap, [5]); where apply
// spreads the array into parameters. The name is inserted unencoded, so it must be a function of
// the page's object, with arguments in that function's order.
QString mapscriptcall(const QString& name, const QVariantList& args) {
  return QStringLiteral("lumomap.") + name + QStringLiteral(".apply(lumomap, ") +
         scriptjson(QJsonArray::fromVariantList(args)) + QStringLiteral(");");
}

QString maptiletemplate() {
  // Read afresh on each call; a value of blanks alone counts as unset.
  const QString t = QSettings().value(QStringLiteral("map/tiles")).toString().trimmed();
  return t.isEmpty() ? defaulttiles : t;
}

QString mappage(const QString& tiletemplate, const QString& attribution) {
  // Both texts travel as one array, read in the page as tiles[0] and tiles[1]. Drawn items go into
  // the layer group "shown", so clear leaves the tile layer in place.
  const QString tiles = scriptjson(QJsonArray{tiletemplate, attribution});
  // Names reach the page only as text: marker titles as attributes, tooltips as text nodes.
  return QStringLiteral(R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<link rel="stylesheet" href="qrc:/map/leaflet.css">
<script src="qrc:/map/leaflet.js"></script>
<style>html, body, #map { margin: 0; height: 100%; width: 100%; }</style>
</head>
<body>
<div id="map"></div>
<script>
var lumomap = (function () {
  var tiles = )") +
         tiles + QStringLiteral(R"(;
  var map = L.map('map', { zoomControl: false }).setView([40.689247, 0], 2);
  L.tileLayer(tiles[0], { attribution: tiles[1], maxZoom: 19 }).addTo(map);
  var shown = L.layerGroup().addTo(map);
  function textnode(s) { var e = document.createElement('span'); e.textContent = s; return e; }
  function latlngs(points) { return points.map(function (p) { return [p[0], p[1]]; }); }
  return {
    clear: function () { shown.clearLayers(); },
    marker: function (lat, lon, title, url, w, h, ax, ay) {
      L.marker([lat, lon], { title: title, alt: title,
        icon: L.icon({ iconUrl: url, iconSize: [w, h], iconAnchor: [ax, ay] }) }).addTo(shown);
    },
    circle: function (lat, lon, radius, opacity, fill, stroke, width, name) {
      var c = L.circle([lat, lon], { radius: radius, fillOpacity: opacity, fillColor: fill, color: stroke,
                                     weight: width });
      if (name !== '') c.bindTooltip(textnode(name));
      c.addTo(shown);
    },
    polygon: function (points, opacity, fill, stroke, width) {
      L.polygon(latlngs(points), { fillOpacity: opacity, fillColor: fill, color: stroke, weight: width })
        .addTo(shown);
    },
    polyline: function (points, stroke, width) {
      L.polyline(latlngs(points), { color: stroke, weight: width }).addTo(shown);
    },
    zoom: function (level) { map.setZoom(level); },
    bounds: function () {
      var b = map.getBounds();
      return [b.getNorth(), b.getEast(), b.getSouth(), b.getWest()];
    }
  };
})();
</script>
</body>
</html>
)");
}

}  // namespace lumo
