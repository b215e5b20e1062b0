// Plot > 3D plots > "Scatter/bubble/line": the points (x, y, z) of the selection as solid markers in
// an open box with ticks and axis titles; a fourth column sizes or colours them; sticks, bars and
// lines on demand; the view turned by azimuth, elevation and zoom.
#pragma once

#include <QStringList>
#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tcamerapanel;
class Tview3d;

class Tplot3dForm : public QWidget {
  Q_OBJECT
public:
  explicit Tplot3dForm(QWidget* owner);
  ~Tplot3dForm() override;

  void execute();
  void plotpoints();
  void setcamera();
  void setspheresize();
  void setsticksize();
  void setcolors();
  Talphacolor color_map(double val) const;
  int tickmarks(double x) const;

  void typeComboBoxChange();
  void linesCheckChange();
  void colorComboChange();
  void lightelTrackChange();

  TmyarrayP arr;
  TarrayD vecx, vecy, vecz, vecbub;
  TarrayCol colors;
  QStringList symbols;
  int num = 0;
  bool hasbubble = false;
  double cx = 0, cy = 0, cz = 0;
  double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;
  double boundsphere_radius = 1, def_size = 0.04;
  double minw = 0, maxw = 0;

  QWidget* Layout1;
  Tview3d* Viewport3D1;
  QDial* AziDial;
  Tcamerapanel* camera;
  QSlider *eleTrack, *zoomTrack, *lightelTrack, *sizeTrack;  // eleTrack and zoomTrack in tenths
  QLabel *eLabel, *zoomLabel, *lightelLabel, *sizeLabel;
  QLabel* keyLabel;  // the key of the rows' groups, when they have some
  QComboBox *typeComboBox, *colorCombo;
  QCheckBox* linesCheck;
  QPushButton* savejpgButton;
  Tbottompanel* bottomPanel;
  // Ids of the designed objects and materials.
  int centerDummy = 0, Dummy1 = 0, textMaterial = 0, blackMaterial = 0;

  double zoom() const;
  // The base size b of point i's marker.
  double basesize(int i) const;

private:
  void design();
  void showkey();
};

}  // namespace lumo
