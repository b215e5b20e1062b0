// What the 3-D scatter scenes share: the row materials, the marker solids of the plot symbols, the
// sticks from the floor, the open box, and the ticks, tick labels and titles along its edges. The
// scene keeps the data's third axis vertical: a point (x, y, z) sits at ((x - cx)/R, (cz - z)/R,
// (y - cy)/R), the scene's Y pointing down.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "graph/scene3d.h"

namespace lumo {

// The centre, the bounds widened by 10 %, the scene unit R and the base size of a scatter scene.
struct Tscatterbox3d {
  double cx = 0, cy = 0, cz = 0;
  double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;
  double R = 1, def_size = 0.04;

  Tvec3 at(double x, double y, double z) const { return {(x - cx) / R, (cz - z) / R, (y - cy) / R}; }
  double floor() const { return (cz - minz2) / R; }
};

// The lit material of a point: its colour, and each channel of it halved as the ambient colour,
// alpha 0.
void pointmaterial(Tmaterial3d& m, Talphacolor c);

// The solids of a plot symbol at p, with tag (ovaltag for "Oval") and the material: a sphere, a cube
// (turned for the diamonds), a cone (turned for the inverted triangles) or one to four cylinders;
// nothing for another name.
void addmarker(Tscene3d& s, const QString& symbol, int tag, int ovaltag, const Tvec3& p, int material);
// A marker solid at base size b: spheres b (an oval 0.7b wide, 1.2b high), cubes and cones b, the
// symbol cylinders 0.5b wide and 1.1b high.
void sizemarker(Tobject3d& o, double b, bool oval);

// The stick of a point of height z at scene x, z: from the floor up to the point, hidden.
Tobject3d& addstick3d(Tscene3d& s, const Tscatterbox3d& box, const Tvec3& p, double z, int tag, int material);

// The box: its twelve edges (the floor's rectangle, the lid's and four uprights at the corners),
// 0.2 def_size thick, tag 0.
void addbox3d(Tscene3d& s, const Tscatterbox3d& box, int material);

// A 3-D text (front face only, 100 x 10 x 0, scaled 0.23 def_size) at p, tag.
Tobject3d& addtext3d(Tscene3d& s, const Tscatterbox3d& box, const QString& text, const Tvec3& p,
                     Ttextalign align, const Tvec3& rotation, int material, int tag = 0);

// The ticks niceticks gives for lo..hi with count of them: first .. last in steps of step (a step
// of 0 is taken as 1).
std::vector<double> ticks3d(double lo, double hi, int count, double& step, double& first, double& last);

// Ticks, labels and titles along the front (x), the right (y) and the back right upright (z): ticks
// strictly inside the widened bounds, the vertical ones from one step above the floor. count(range)
// gives the requested number of ticks of an axis, label(t, first, last) a tick's text.
void addaxes3d(Tscene3d& s, const Tscatterbox3d& box, const QString (&titles)[3],
               const std::function<int(double)>& count,
               const std::function<QString(double, double, double)>& label, int tickmaterial,
               int textmaterial);

}  // namespace lumo
