// The "Deformations" scene of the 3-D landmark windows: a sphere at every landmark's shown
// position, a stick with a cone from its reference position to there, the landmark links between
// the shown positions, and three axis sticks along the reference configuration's box; the camera
// and light controls, "Vectors", "Links" and "Save JPG image" beside it. Each window gives the
// reference (its mean shape) and the shown position of each landmark for its current controls.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "graph/scatter3dparts.h"
#include "numlib/arrays.h"

class QCheckBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace lumo {

class Tcamerapanel;
class Tview3d;

class Tlandviewport : public QWidget {
  Q_OBJECT
public:
  explicit Tlandviewport(QWidget* parent = nullptr);

  static constexpr int linkbase = 100000;  // a link's tag: linkbase + 10000 a + b

  // The shown position Q_k of landmark k (1..n) in data units, for the window's current controls.
  std::function<Tvec3(int k)> shown;

  // Empties the scene but for its fixed objects and builds it from the reference configuration
  // (meanshape, N coordinates from 1; N div 3 landmarks) and the links of polygons; with
  // spheresbyvector the spheres share the vectors' blue material. Then the camera and the light.
  void plotpoints(const TarrayD& meanshape, int N, const std::vector<std::vector<int>>& polygons,
                  bool spheresbyvector = false);
  // Moves spheres, vectors and links to the shown positions and shows them as the check boxes say;
  // creates nothing, and touches neither the box nor the axes.
  void setsticksize();
  void setspheresize();
  void setcamera();

  // Reference positions P_k from 1, the box and the scene unit of the last build.
  TarrayD vecx, vecy, vecz;
  int n = 0;
  Tscatterbox3d box;
  double boundsphere_radius = 1, def_size = 0.04;

  // The window's own controls go here, above "Links" and "Vectors".
  QVBoxLayout* controls;
  Tview3d* Viewport3D1;
  Tcamerapanel* camera;
  QDial* AziDial;
  QSlider *eleTrack, *zoomTrack, *lightelTrack;
  QLabel *eLabel, *zoomLabel, *lightelLabel;
  QCheckBox *linkCheck, *vectorCheck;
  QPushButton* savejpgButton;
  int centerDummy = 0;

private:
  Tvec3 scene(const Tvec3& data) const { return box.at(data.x, data.y, data.z); }
};

}  // namespace lumo
