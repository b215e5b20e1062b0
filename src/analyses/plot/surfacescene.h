// What the surface plot and the parametric surface share: their designed scene (the mesh object,
// three grid planes, a lit and a texture material), the colour strip, the drawing styles, the
// camera on its sphere about the mesh, and the check that refuses a block.
#pragma once

#include <QImage>
#include <functional>

#include "graph/scene3d.h"
#include "sheet/selectioncopy.h"

class QComboBox;

namespace lumo {

struct Tsurfacedesign {
  int Dummy1 = 0, Mesh1 = 0, Grid3D1 = 0, Grid3D2 = 0, Grid3D3 = 0;
  int LightMaterialSource1 = 0, TextureMaterialSource1 = 0;
};

// Adds the design to an empty scene: grid lines in gridcolour at opacity 0.5, shown or hidden.
Tsurfacedesign makesurfacedesign(Tscene3d& scene, Talphacolor gridcolour, bool gridsvisible);

// The strip of 1 x 360 pixels whose row i has the colour of i/360.
QImage colourstrip(const std::function<Talphacolor(double)>& map);

// The surface's colour at t: white outside 0..1; "Invert" reverses the scale; "Grayscale" runs from
// black to white here, every other scheme as on the graphs.
Talphacolor surfacecolour(int scheme, bool invert, double t);

enum class Tsurfacestyle { coloured = 0, lighted = 1, colouredlighted = 2 };
// "Colored": the strip unlit; "Lighted": the grey lit material; "Colored+lighted": the lit
// material with the strip as its texture.
void setsurfacestyle(Tscene3d& scene, const Tsurfacedesign& d, Tsurfacestyle style, const QImage& strip);

// The camera at distance from the mesh, elevation and azimuth in degrees, aimed at the mesh.
void setsurfacecamera(Tscene3d& scene, const Tsurfacedesign& d, double distance, double elevation,
                      double azimuth);

// The selection copied into arr (an earlier copy freed) and checked as both windows check it; false,
// the message shown and the copy freed, for a block they refuse (or an empty selection).
bool takesurfaceblock(TmyarrayP& arr);

// The style combo box, "Colored", "Lighted", "Colored+lighted", on the last.
QComboBox* newstylecombo(QWidget* parent);

}  // namespace lumo
