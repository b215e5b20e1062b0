/*
 * Records the map calls a view makes, as one flat list in call order, so a test can ask what the
 * last finished update drew. Updates are marked just by begin and end entries in that list, and
 * lastupdate and drawn work the grouping out afterwards. scopedmaprecorder swaps in a factory that
 * makes these recorders and puts the earlier factory back when it goes.
 */
#include "support/maprecorder.h"

#include <QMetaObject>

namespace lumo::test {

// The box is a child of parent, not of the recorder, so the widget tree owns and deletes it.
maprecorder::maprecorder(QWidget* parent) : Tmapcontrol(parent), box_(new QWidget(parent)) {
  box_->setObjectName(QStringLiteral("TMSFNCMaps1"));
}

// Searches backwards for the last end, then for the nearest begin before it. With begin, marker,
// end, begin, circle the unfinished second update is passed over and entries 0 to 2 are returned.
std::vector<mapcall> maprecorder::lastupdate() const {
  for (std::size_t e = calls.size(); e-- > 0;) {
    if (calls[e].what != mapcall::end) continue;
    for (std::size_t b = e; b-- > 0;)
      if (calls[b].what == mapcall::begin)
        return {calls.begin() + static_cast<std::ptrdiff_t>(b),
                calls.begin() + static_cast<std::ptrdiff_t>(e) + 1};
    // An end with no begin before it yields an empty result; older updates are not tried.
    break;
  }
  return {};
}

std::vector<mapcall> maprecorder::drawn(mapcall::kind what) const {
  std::vector<mapcall> out;
  for (const mapcall& c : lastupdate())
    if (c.what == what) out.push_back(c);
  return out;
}

void maprecorder::addmarker(Tmapcoord at, const QString& title, const Tmapicon& icon) {
  mapcall c = mapcall::of(mapcall::marker);
  c.points = {at};
  c.title = title;
  c.icon = icon;
  calls.push_back(c);
}

void maprecorder::addcircle(Tmapcoord centre, double radius, double fillopacity, const QString& fillcolor,
                            const QString& strokecolor, double strokewidth, const QString& name) {
  mapcall c = mapcall::of(mapcall::circle);
  c.points = {centre};
  c.radius = radius;
  c.fillopacity = fillopacity;
  c.fillcolor = fillcolor;
  c.strokecolor = strokecolor;
  c.strokewidth = strokewidth;
  c.title = name;
  calls.push_back(c);
}

void maprecorder::addpolygon(const std::vector<Tmapcoord>& points, double fillopacity,
                             const QString& fillcolor, const QString& strokecolor, double strokewidth) {
  mapcall c = mapcall::of(mapcall::polygon);
  c.points = points;
  c.fillopacity = fillopacity;
  c.fillcolor = fillcolor;
  c.strokecolor = strokecolor;
  c.strokewidth = strokewidth;
  calls.push_back(c);
}

void maprecorder::addpolyline(const std::vector<Tmapcoord>& points, const QString& strokecolor,
                              double strokewidth) {
  mapcall c = mapcall::of(mapcall::polyline);
  c.points = points;
  c.strokecolor = strokecolor;
  c.strokewidth = strokewidth;
  calls.push_back(c);
}

void maprecorder::setzoom(int level) {
  mapcall c = mapcall::of(mapcall::zoom);
  c.level = level;
  calls.push_back(c);
}

void maprecorder::requestbounds() {
  calls.push_back(mapcall::of(mapcall::boundsrequest));
  // The corners are read when the queued call runs, not when bounds are requested, so a test may
  // still set them until events are processed. With this as context, the call is dropped if the
  // recorder is deleted first.
  QMetaObject::invokeMethod(
      this, [this] { emit bounds(northeast, southwest); }, Qt::QueuedConnection);
}

scopedmaprecorder::scopedmaprecorder() {
  // The factory captures this, so it must not stay installed after the object is gone; the
  // destructor sees to that.
  previous_ = setmapcontrolfactory([this](QWidget* parent) {
    last = new maprecorder(parent);
    return last;
  });
}

scopedmaprecorder::~scopedmaprecorder() { setmapcontrolfactory(std::move(previous_)); }

}  // namespace lumo::test
