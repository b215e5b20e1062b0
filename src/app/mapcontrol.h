// The map control the map view draws on: markers with SVG pictures, circles, polygons and lines over
// web map tiles. The window talks to this interface only; the web engine stays inside mapweb.cpp.
// Tests install a control of their own through setmapcontrolfactory.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace lumo {

struct Tmapcoord {
  double lat = 0, lon = 0;
};

// A marker's picture: the image URL, its size in pixels and the pixel of the picture that stands
// on the marker's position.
struct Tmapicon {
  QString url;
  double width = 0, height = 0;
  double anchorx = 0, anchory = 0;
};

class Tmapcontrol : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~Tmapcontrol() override = default;

  // The widget that shows the map (owned by the control's parent widget).
  virtual QWidget* widget() = 0;
  virtual void beginupdate() = 0;
  virtual void endupdate() = 0;
  // Removes every marker, polygon, polyline and circle.
  virtual void clearall() = 0;
  virtual void addmarker(Tmapcoord at, const QString& title, const Tmapicon& icon) = 0;
  // radius in metres; colours in any CSS colour text ("rgb(r,g,b)").
  virtual void addcircle(Tmapcoord centre, double radius, double fillopacity, const QString& fillcolor,
                         const QString& strokecolor, double strokewidth, const QString& name) = 0;
  virtual void addpolygon(const std::vector<Tmapcoord>& points, double fillopacity, const QString& fillcolor,
                          const QString& strokecolor, double strokewidth) = 0;
  virtual void addpolyline(const std::vector<Tmapcoord>& points, const QString& strokecolor,
                           double strokewidth) = 0;
  virtual void setzoom(int level) = 0;
  // Asks for the visible bounds; the answer comes later through the bounds signal.
  virtual void requestbounds() = 0;

signals:
  void bounds(lumo::Tmapcoord northeast, lumo::Tmapcoord southwest);
};

using Tmapcontrolfactory = std::function<Tmapcontrol*(QWidget* parent)>;
// Makes the control a map window shows, a child of parent: the installed factory's, else the web map.
Tmapcontrol* makemapcontrol(QWidget* parent);
// Installs a factory (an empty one puts the web map back); returns the previous one.
Tmapcontrolfactory setmapcontrolfactory(Tmapcontrolfactory factory);

// The JavaScript statement that runs one call of the page's map object: "lumomap.NAME(...args);",
// the arguments JSON-encoded with "<" written as \u003c, so that no data is ever script text.
QString mapscriptcall(const QString& name, const QVariantList& args);
// The page that holds the map: Leaflet from the program's resources, the map at latitude 40.689247,
// longitude 0, zoom 2 without zoom buttons, one tile layer from tiletemplate with its attribution.
QString mappage(const QString& tiletemplate, const QString& attribution);
// The tile template of the setting "map/tiles", the public OpenStreetMap tiles when it is unset.
QString maptiletemplate();

}  // namespace lumo
