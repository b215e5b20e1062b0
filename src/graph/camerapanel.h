// The camera and light controls beside a 3-D viewport: the azimuth dial and the elevation, zoom and
// light-elevation track bars with their value labels. The camera circles the scene's centre object
// at 11 - zoom units; the light turns about X with its elevation. The scatter and landmark views
// share it, so that their controls act alike.
#pragma once

#include <QObject>
#include <QString>

class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tscene3d;
class Tview3d;

// A viewport named Viewport3D1 filling host left of a 152-pixel option column, whose layout is
// handed back in panel.
Tview3d* addviewport(QWidget* host, QVBoxLayout*& panel);
// "Save JPG image" at the end of panel, saving what view shows.
QPushButton* addsavejpgbutton(QVBoxLayout* panel, Tview3d* view);
// The designed part of a scene: the camera's 45-degree view, the white light turned 180 degrees
// about Y, and the fixed "centerDummy" the camera looks at, whose id is returned.
int designscene(Tscene3d& s);

// A track bar of a panel under its caption, with its value label (objectName labelname) beside it;
// values lo..hi in whole steps.
QSlider* addtrack(QVBoxLayout* panel, const char* name, const QString& caption, int lo, int hi, int start,
                  const char* labelname, QLabel*& label);
// The azimuth dial in degrees (-180 to 180, wrapping, its value shown) under its caption.
QDial* addazimuthdial(QVBoxLayout* panel, int start);

class Tcamerapanel : public QObject {
  Q_OBJECT
public:
  // The controls added to panel: "Azimuth:" at azimuth, "Elevation:" -20..89 at 20, "Zoom:" 1..10 at
  // 7 (both in tenths), "Light elevation:" 0..180 at 120. The camera looks at the scene's object
  // named "centerDummy" (the origin when there is none).
  Tcamerapanel(QVBoxLayout* panel, Tview3d* view, int azimuth = -90);

  QDial* AziDial;
  QSlider *eleTrack, *zoomTrack, *lightelTrack;  // eleTrack and zoomTrack in tenths
  QLabel *eLabel, *zoomLabel, *lightelLabel;

  double azimuth() const;
  double elevation() const;
  double zoom() const;
  double lightelevation() const;
  void setelevation(double degrees);
  void setzoom(double zoom);

  // X = -r cos e cos a, Y = -r sin e, Z = r cos e sin a with r = 11 - zoom (the scene's Y down).
  void setcamera();
  // The light turned lightelevation + 90 degrees about X and 180 about Y.
  void setlight();

private:
  Tview3d* view_;
};

}  // namespace lumo
