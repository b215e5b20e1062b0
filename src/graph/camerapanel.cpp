/*
 * Builds the controls beside a 3D view and turns their values into camera and light positions.
 * addviewport makes the view and the column that the other helpers fill, designscene sets up the
 * object the camera aims at, and Tcamerapanel ties a dial and three sliders to the view's scene. A
 * moved control updates its label, if it has one, then recomputes the camera or light from the
 * current values and repaints.
 */
#include "graph/camerapanel.h"

#include <QDial>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "graph/view3d.h"
#include "numlib/numtext.h"

namespace lumo {

QSlider* addtrack(QVBoxLayout* panel, const char* name, const QString& caption, int lo, int hi, int start,
                  const char* labelname, QLabel*& label) {
  // The panel must already belong to a widget, as that widget becomes the parent of the controls.
  // The value label is handed back empty for the caller to fill.
  QWidget* parent = panel->parentWidget();
  panel->addWidget(new QLabel(caption, parent));
  auto* row = new QHBoxLayout;
  auto* track = new QSlider(Qt::Horizontal, parent);
  track->setObjectName(QLatin1String(name));
  track->setRange(lo, hi);
  track->setValue(start);
  row->addWidget(track, 1);
  label = new QLabel(parent);
  label->setObjectName(QLatin1String(labelname));
  label->setMinimumWidth(30);
  row->addWidget(label);
  panel->addLayout(row);
  return track;
}

QDial* addazimuthdial(QVBoxLayout* panel, int start) {
  QWidget* parent = panel->parentWidget();
  panel->addWidget(new QLabel(QStringLiteral("Azimuth:"), parent));
  auto* dial = new QDial(parent);
  dial->setObjectName(QStringLiteral("AziDial"));
  dial->setRange(-180, 180);
  // Wrapping joins the two ends, so the dial can be turned past 180 on to -180 without a stop.
  dial->setWrapping(true);
  dial->setValue(start);
  dial->setFixedSize(80, 80);
  panel->addWidget(dial, 0, Qt::AlignHCenter);
  return dial;
}

// Returns the view and hands back the column through panel. The view takes the spare width; the
// column stays 152 pixels wide.
Tview3d* addviewport(QWidget* host, QVBoxLayout*& panel) {
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  auto* view = new Tview3d(host);
  view->setObjectName(QStringLiteral("Viewport3D1"));
  row->addWidget(view, 1);
  auto* options = new QWidget(host);
  options->setFixedWidth(152);
  panel = new QVBoxLayout(options);
  row->addWidget(options);
  return view;
}

QPushButton* addsavejpgbutton(QVBoxLayout* panel, Tview3d* view) {
  auto* b = new QPushButton(QStringLiteral("Save JPG image"), panel->parentWidget());
  b->setObjectName(QStringLiteral("savejpgButton"));
  b->setAutoDefault(false);
  panel->addWidget(b);
  // With the view as context object, the connection ends when the view is destroyed, so the
  // captured pointer is not used afterwards.
  QObject::connect(b, &QPushButton::clicked, view, [view] { view->savejpg(); });
  return b;
}

int designscene(Tscene3d& s) {
  s.camera.angle = 45;
  s.light.colour = 0xFFFFFFFF;
  s.light.rotation = {0, 180, 0};
  Tobject3d& c = s.add(Tshape3d::dummy);
  // setcamera looks the target up by this name, so the two must stay the same.
  c.name = QStringLiteral("centerDummy");
  c.fixed = true;
  s.camera.target = c.id;
  return c.id;
}

namespace {

// Whole degrees as the labels show them: halves go to the even neighbour.
QString rounded(double v) { return QString::number(static_cast<long long>(std::nearbyint(v))); }

}  // namespace

// The view is the parent, so the panel goes when the view does. Signals are connected after the
// starting values are set, so the labels are filled by hand, and the scene keeps its own camera
// and light until setcamera and setlight run.
Tcamerapanel::Tcamerapanel(QVBoxLayout* panel, Tview3d* view, int azimuth) : QObject(view), view_(view) {
  AziDial = addazimuthdial(panel, azimuth);
  // Sliders hold whole numbers, so elevation and zoom are kept in tenths: -200 to 890 means -20 to
  // 89 degrees, starting at 20. Stopping below 90 keeps cos(e) above zero, so the azimuth still
  // moves the camera.
  eleTrack = addtrack(panel, "eleTrack", QStringLiteral("Elevation:"), -200, 890, 200, "eLabel", eLabel);
  zoomTrack = addtrack(panel, "zoomTrack", QStringLiteral("Zoom:"), 10, 100, 70, "zoomLabel", zoomLabel);
  lightelTrack = addtrack(panel, "lightelTrack", QStringLiteral("Light elevation:"), 0, 180, 120,
                          "lightelLabel", lightelLabel);
  eLabel->setText(rounded(elevation()));
  zoomLabel->setText(QString::fromStdString(formatg(zoom(), 3)));
  lightelLabel->setText(rounded(lightelevation()));
  connect(AziDial, &QDial::valueChanged, this, [this] { setcamera(); });
  connect(eleTrack, &QSlider::valueChanged, this, [this] {
    eLabel->setText(rounded(elevation()));
    setcamera();
  });
  connect(zoomTrack, &QSlider::valueChanged, this, [this] {
    zoomLabel->setText(QString::fromStdString(formatg(zoom(), 3)));
    setcamera();
  });
  connect(lightelTrack, &QSlider::valueChanged, this, [this] {
    lightelLabel->setText(rounded(lightelevation()));
    setlight();
  });
}

double Tcamerapanel::azimuth() const { return AziDial->value(); }
double Tcamerapanel::elevation() const { return eleTrack->value() / 10.0; }
double Tcamerapanel::zoom() const { return zoomTrack->value() / 10.0; }
double Tcamerapanel::lightelevation() const { return lightelTrack->value(); }
// Rounds to the nearest tenth: 20.07 becomes 201. The slider clamps values outside its range, so
// 95 degrees ends at 89, and a changed value moves the camera through the connected handler.
void Tcamerapanel::setelevation(double degrees) {
  eleTrack->setValue(static_cast<int>(std::lround(degrees * 10)));
}
void Tcamerapanel::setzoom(double z) { zoomTrack->setValue(static_cast<int>(std::lround(z * 10))); }

void Tcamerapanel::setcamera() {
  constexpr double rad = std::numbers::pi / 180;
  // Zoom 1 to 10 gives a distance of 10 down to 1, so it never reaches zero. At zoom 7, elevation
  // 20 and azimuth 0 the distance is 4 and the position about (-3.76, -1.37, 0); a higher
  // elevation makes y more negative.
  const double r = 11 - zoom(), e = elevation() * rad, a = azimuth() * rad;
  Tscene3d& s = view_->scene;
  s.camera.position = {-r * std::cos(e) * std::cos(a), -r * std::sin(e), r * std::cos(e) * std::sin(a)};
  const Tobject3d* centre = s.named(QStringLiteral("centerDummy"));
  // Looked up again at each move, so a scene whose objects have been replaced still gets the right
  // id.
  s.camera.target = centre ? centre->id : -1;
  view_->repaint3d();
}

void Tcamerapanel::setlight() {
  // The slider's 0 to 180 becomes a rotation of 90 to 270 degrees; the starting 120 gives 210.
  view_->scene.light.rotation.x = lightelevation() + 90;
  view_->scene.light.rotation.y = 180;
  view_->repaint3d();
}

}  // namespace lumo
