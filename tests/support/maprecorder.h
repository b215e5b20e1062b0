// A map control that draws nothing and keeps every call, for the map view's tests: installed for the
// life of a scopedmaprecorder, it answers a bounds request with the corners the test set, by a queued
// signal as a real map does.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "app/mapcontrol.h"

namespace lumo::test {

struct mapcall {
  enum kind { begin, end, clear, marker, circle, polygon, polyline, zoom, boundsrequest } what = begin;
  std::vector<Tmapcoord> points;  // the marker's or circle's position, the polygon's or line's vertices
  QString title;                  // marker title, circle name
  Tmapicon icon;
  double radius = 0, fillopacity = 0, strokewidth = 0;
  QString fillcolor, strokecolor;
  int level = 0;

  static mapcall of(kind k) {
    mapcall c;
    c.what = k;
    return c;
  }
};

class maprecorder : public Tmapcontrol {
public:
  explicit maprecorder(QWidget* parent);

  std::vector<mapcall> calls;
  Tmapcoord northeast{0, 0}, southwest{0, 0};  // what a bounds request is answered with

  // The calls of the last complete update, from its begin to its end; empty when there was none.
  std::vector<mapcall> lastupdate() const;
  // The calls of one kind in the last complete update.
  std::vector<mapcall> drawn(mapcall::kind what) const;

  QWidget* widget() override { return box_; }
  void beginupdate() override { calls.push_back(mapcall::of(mapcall::begin)); }
  void endupdate() override { calls.push_back(mapcall::of(mapcall::end)); }
  void clearall() override { calls.push_back(mapcall::of(mapcall::clear)); }
  void addmarker(Tmapcoord at, const QString& title, const Tmapicon& icon) override;
  void addcircle(Tmapcoord centre, double radius, double fillopacity, const QString& fillcolor,
                 const QString& strokecolor, double strokewidth, const QString& name) override;
  void addpolygon(const std::vector<Tmapcoord>& points, double fillopacity, const QString& fillcolor,
                  const QString& strokecolor, double strokewidth) override;
  void addpolyline(const std::vector<Tmapcoord>& points, const QString& strokecolor,
                   double strokewidth) override;
  void setzoom(int level) override;
  void requestbounds() override;

private:
  QWidget* box_;
};

// Installs the recorder's factory while it lives; last is the recorder the latest window made.
class scopedmaprecorder {
public:
  scopedmaprecorder();
  ~scopedmaprecorder();
  maprecorder* last = nullptr;

private:
  Tmapcontrolfactory previous_;
};

}  // namespace lumo::test
