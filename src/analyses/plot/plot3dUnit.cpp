#include "analyses/plot/plot3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "analyses/plot/view3dpanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "graph/graxes.h"
#include "graph/grcolors.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr double missing = 2147483647.0;
constexpr int ovaltag = 1000000;     // added to an "Oval" marker's point number
constexpr int segmenttag = 1000000;  // the line segments
enum plottype { bubbles = 0, bubblesticks = 1, bars = 2, colours = 3 };

QString numtext(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// The lit material of a point: its colour, and half of it as the ambient colour without alpha.
void pointcolour(Tmaterial3d& m, Talphacolor c) {
  m.diffuse = c;
  m.ambient = (((c >> 16) & 0xFF) / 2) << 16 | (((c >> 8) & 0xFF) / 2) << 8 | (c & 0xFF) / 2;
}

bool markercylinder(const Tobject3d& o) {
  return o.kind == Tshape3d::cylinder && o.tag >= 1 && o.tag < ovaltag;
}

// The ticks niceticks gives for lo..hi with at least count of them; a step of 0 is taken as 1.
std::vector<double> ticks(double lo, double hi, int count, double& step) {
  double first, last;
  bool degenerate, exponent, largerange;
  int decimals;
  step = 1;
  niceticks(lo, hi, count, first, step, last, degenerate, decimals, exponent, largerange);
  if (step == 0) step = 1;
  std::vector<double> v;
  for (int k = 0; k < 10000; ++k) {
    double t = first + k * step;
    if (t > last + step * 1e-9) break;
    // A sum of steps that should be 0 writes as 0, not as a rounding residue.
    if (std::fabs(t) < step * 1e-9) t = 0;
    v.push_back(t);
  }
  return v;
}

}  // namespace

Tplot3dForm::Tplot3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tview3dlayout l = makeview3dlayout(this, "plot3dForm", QStringLiteral("3D plot"));
  Layout1 = l.Layout1;
  Viewport3D1 = l.Viewport3D1;
  bottomPanel = l.bottomPanel;
  savejpgButton = l.savejpgButton;
  QVBoxLayout* panel = l.panel;
  QWidget* p = panel->parentWidget();

  AziDial = addazimuthdial(panel, -90);
  eleTrack = addtrack(panel, "eleTrack", QStringLiteral("Elevation:"), -20, 89, 20, "eLabel", eLabel);
  zoomTrack = addtrack(panel, "zoomTrack", QStringLiteral("Zoom:"), 10, 100, 70, "zoomLabel", zoomLabel);
  lightelTrack = addtrack(panel, "lightelTrack", QStringLiteral("Light elevation:"), 0, 180, 120,
                          "lightelLabel", lightelLabel);
  sizeTrack = addtrack(panel, "sizeTrack", QStringLiteral("Bubble/bar size (%):"), 10, 500, 100, "sizeLabel",
                       sizeLabel);
  typeComboBox = new QComboBox(p);
  typeComboBox->setObjectName(QStringLiteral("typeComboBox"));
  typeComboBox->addItems({QStringLiteral("Bubbles"), QStringLiteral("Bubbles+sticks"), QStringLiteral("Bars"),
                          QStringLiteral("Colors")});
  panel->addWidget(typeComboBox);
  linesCheck = new QCheckBox(QStringLiteral("Lines"), p);
  linesCheck->setObjectName(QStringLiteral("linesCheck"));
  panel->addWidget(linesCheck);
  colorCombo = new QComboBox(p);
  colorCombo->setObjectName(QStringLiteral("colorCombo"));
  colorCombo->addItems({QStringLiteral("Cold-hot"), QStringLiteral("Grayscale"), QStringLiteral("Flame"),
                        QStringLiteral("Autumn"), QStringLiteral("Correlation"),
                        QStringLiteral("Blue-yellow")});
  panel->addWidget(colorCombo);
  panel->addStretch();
  eLabel->setText(QString::number(eleTrack->value()));
  zoomLabel->setText(numtext(zoom(), 3));
  lightelLabel->setText(QString::number(lightelTrack->value()));
  sizeLabel->setText(QString::number(sizeTrack->value()));

  design();

  connect(AziDial, &QDial::valueChanged, this, [this] { setcamera(); });
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
  connect(zoomTrack, &QSlider::valueChanged, this, [this] {
    zoomLabel->setText(numtext(zoom(), 3));
    setcamera();
  });
  connect(lightelTrack, &QSlider::valueChanged, this, &Tplot3dForm::lightelTrackChange);
  connect(sizeTrack, &QSlider::valueChanged, this, [this](int v) {
    sizeLabel->setText(QString::number(v));
    setspheresize();
    setsticksize();
    Viewport3D1->repaint3d();
  });
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &Tplot3dForm::typeComboBoxChange);
  connect(linesCheck, &QCheckBox::toggled, this, &Tplot3dForm::linesCheckChange);
  connect(colorCombo, &QComboBox::currentIndexChanged, this, &Tplot3dForm::colorComboChange);
}

Tplot3dForm::~Tplot3dForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void Tplot3dForm::design() {
  Tscene3d& s = Viewport3D1->scene;
  s.camera.angle = 45;
  s.light.colour = 0xFFFFFFFF;
  s.light.rotation = {0, 180, 0};
  Tobject3d& c = s.add(Tshape3d::dummy);
  c.name = QStringLiteral("centerDummy");
  c.fixed = true;
  centerDummy = c.id;
  Tobject3d& d = s.add(Tshape3d::dummy);
  d.name = QStringLiteral("Dummy1");
  d.fixed = true;
  Dummy1 = d.id;
  s.camera.target = centerDummy;
  Tmaterial3d text;
  text.kind = Tmaterialkind::colour;
  text.colour = 0xFF000000;
  text.fixed = true;
  textMaterial = s.addmaterial(text);
  Tmaterial3d black;
  black.ambient = black.diffuse = 0;
  black.fixed = true;
  blackMaterial = s.addmaterial(black);
}

double Tplot3dForm::zoom() const { return zoomTrack->value() / 10.0; }

void Tplot3dForm::execute() {
  if (!mainForm()->replacearray(arr, false)) return;
  const int M = arr->numrows, N = arr->numcolumns;
  if ((M == 1 && N < 6) || (N % 3 != 0 && N != 4)) {
    platform::showerror(
        QStringLiteral("Need one or more rows, and either a multiple of 3 or exactly 4 columns"));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  hasbubble = N == 4;
  const int maxpoints = hasbubble ? M : M * (N / 3);
  vecx = TarrayD(maxpoints + 1);
  vecy = TarrayD(maxpoints + 1);
  vecz = TarrayD(maxpoints + 1);
  vecbub = TarrayD(hasbubble ? maxpoints + 1 : 0);
  colors = TarrayCol(maxpoints + 1);
  symbols.clear();
  num = 0;
  const TarrayDD& a = arr->arr;
  auto addpoint = [&](int i, double x, double y, double z) {
    ++num;
    vecx[num] = x;
    vecy[num] = y;
    vecz[num] = z;
    colors[num] = arr->rowcolors.at(i);
    symbols << arr->rowsymbols.value(i - 1);
  };
  for (int i = 1; i <= M; ++i) {
    if (hasbubble) {
      if (a.at(i, 1) == missing || a[i][2] == missing || a[i][3] == missing || a[i][4] == missing) continue;
      addpoint(i, a[i][1], a[i][2], a[i][3]);
      vecbub[num] = a[i][4];
      minw = num == 1 ? a[i][4] : std::min(minw, a[i][4]);
      maxw = num == 1 ? a[i][4] : std::max(maxw, a[i][4]);
    } else {
      for (int k = 0; k < N / 3; ++k) {
        const double x = a.at(i, 3 * k + 1), y = a[i][3 * k + 2], z = a[i][3 * k + 3];
        if (x == missing || y == missing || z == missing) continue;
        addpoint(i, x, y, z);
      }
    }
  }
  if (auto* items = qobject_cast<QStandardItemModel*>(typeComboBox->model()))
    items->item(colours)->setEnabled(hasbubble);
  colorCombo->setEnabled(hasbubble);
  // A new scene shows markers in their row colours, without sticks and lines: the options say so.
  {
    const QSignalBlocker b1(typeComboBox), b2(linesCheck);
    typeComboBox->setCurrentIndex(bubbles);
    linesCheck->setChecked(false);
  }
  if (!runguarded([this] { plotpoints(); })) {
    Viewport3D1->scene.clear();
    hide();
    return;
  }
  setcamera();
  lightelTrackChange();
  show();
  Viewport3D1->repaint3d();
}

int Tplot3dForm::tickmarks(double x) const {
  const int n = static_cast<int>(std::trunc(6 * x / boundsphere_radius));
  return n == 0 ? 1 : n;
}

void Tplot3dForm::plotpoints() {
  Tscene3d& s = Viewport3D1->scene;
  s.clear();
  if (num == 0) return;
  double minx = vecx[1], maxx = vecx[1], miny = vecy[1], maxy = vecy[1], minz = vecz[1], maxz = vecz[1];
  for (int i = 2; i <= num; ++i) {
    minx = std::min(minx, vecx[i]);
    maxx = std::max(maxx, vecx[i]);
    miny = std::min(miny, vecy[i]);
    maxy = std::max(maxy, vecy[i]);
    minz = std::min(minz, vecz[i]);
    maxz = std::max(maxz, vecz[i]);
  }
  cx = (minx + maxx) / 2;
  cy = (miny + maxy) / 2;
  cz = (minz + maxz) / 2;
  const double hx = 1.1 * (maxx - minx) / 2, hy = 1.1 * (maxy - miny) / 2, hz = 1.1 * (maxz - minz) / 2;
  minx2 = cx - hx;
  maxx2 = cx + hx;
  miny2 = cy - hy;
  maxy2 = cy + hy;
  minz2 = cz - hz;
  maxz2 = cz + hz;
  // Points that all coincide have no extent; the unit then stays 1 so that the scene is defined.
  boundsphere_radius = std::max({hx, hy, hz});
  if (boundsphere_radius == 0) boundsphere_radius = 1;
  const double R = boundsphere_radius;
  def_size = 0.04;
  const double d = def_size;
  auto X = [&](double v) { return (v - cx) / R; };
  auto Y = [&](double v) { return (cz - v) / R; };
  auto Z = [&](double v) { return (v - cy) / R; };
  auto scenepoint = [&](int i) { return Tvec3{X(vecx[i]), Y(vecz[i]), Z(vecy[i])}; };

  std::vector<int> material(num + 1);
  for (int i = 1; i <= num; ++i) {
    Tmaterial3d m;
    pointcolour(m, colors[i]);
    material[i] = s.addmaterial(m);
    const Tvec3 p = scenepoint(i);
    const QString& sym = symbols[i - 1];
    auto part = [&](Tshape3d kind, int tag, Tvec3 rotation = {}) {
      Tobject3d& o = s.add(kind, tag, p);
      o.rotation = rotation;
      o.material = material[i];
    };
    if (sym == QLatin1String("Dot") || sym == QLatin1String("O")) {
      part(Tshape3d::sphere, i);
    } else if (sym == QLatin1String("Oval")) {
      part(Tshape3d::sphere, i + ovaltag);
    } else if (sym == QLatin1String("Square") || sym == QLatin1String("Fill square")) {
      part(Tshape3d::cube, i);
    } else if (sym == QLatin1String("Diamond") || sym == QLatin1String("Fill diamond")) {
      part(Tshape3d::cube, i, {45, 0, 0});
    } else if (sym == QLatin1String("Triangle") || sym == QLatin1String("Fill triang")) {
      part(Tshape3d::cone, i);
    } else if (sym == QLatin1String("Inv. triang") || sym == QLatin1String("Fill inv. tri")) {
      part(Tshape3d::cone, i, {180, 0, 0});
    } else if (sym == QLatin1String("Dash")) {
      part(Tshape3d::cylinder, i, {90, 0, 0});
    } else if (sym == QLatin1String("Bar")) {
      part(Tshape3d::cylinder, i);
    } else if (sym == QLatin1String("Plus") || sym == QLatin1String("X") || sym == QLatin1String("Star")) {
      if (sym != QLatin1String("X")) {
        part(Tshape3d::cylinder, i);
        part(Tshape3d::cylinder, i, {0, 0, 90});
      }
      if (sym != QLatin1String("Plus")) {
        part(Tshape3d::cylinder, i, {0, 0, -45});
        part(Tshape3d::cylinder, i, {0, 0, 45});
      }
    }
    // The stick, from the floor up to the point.
    Tobject3d& stick = s.add(Tshape3d::cylinder, -i, {p.x, (2 * cz - vecz[i] - minz2) / (2 * R), p.z});
    stick.width = stick.depth = 0.2 * d;
    stick.height = (vecz[i] - minz2) / R;
    stick.visible = false;
    stick.material = material[i];
    // The line from the point before; two equal points have none.
    if (i > 1)
      if (Tobject3d* seg = s.addsegment(scenepoint(i - 1), p, 0.2 * d, segmenttag, material[i]))
        seg->visible = false;
  }
  setspheresize();
  setsticksize();

  // The open box: edges along X and along the depth on the floor, and four uprights.
  const double left = X(minx2), right = X(maxx2), front = Z(miny2), back = Z(maxy2), floor = Y(minz2);
  auto edge = [&](Tvec3 at, double length, Tvec3 rotation) {
    Tobject3d& e = s.add(Tshape3d::cylinder, 0, at);
    e.width = e.depth = 0.2 * d;
    e.height = length;
    e.rotation = rotation;
    e.material = blackMaterial;
    return &e;
  };
  for (double z : {front, back})
    edge({0, floor, z}, (maxx2 - minx2) / R, {0, 0, 90});
  for (double x : {left, right})
    edge({x, floor, 0}, (maxy2 - miny2) / R, {90, 0, 0});
  for (double x : {left, right})
    for (double z : {front, back})
      edge({x, 0, z}, (maxz2 - minz2) / R, {});

  auto text = [&](const QString& t, Tvec3 at, Ttextalign align, Tvec3 rotation) {
    Tobject3d& o = s.add(Tshape3d::text, 0, at);
    o.text = t;
    o.align = align;
    o.width = 100;
    o.height = 10;
    o.depth = 0;
    o.scale = {0.23 * d, 0.23 * d, 0.23 * d};
    o.rotation = rotation;
    o.material = textMaterial;
  };
  auto tick = [&](Tvec3 at, Tvec3 rotation) {
    Tobject3d* t = edge(at, d, rotation);
    t->height = d;
  };
  double step;
  for (double v : ticks(minx2, maxx2, tickmarks(maxx2 - minx2), step))
    if (minx2 < v && v < maxx2) {
      text(numtext(v, 5), {X(v), floor, front - 13 * d}, Ttextalign::left, {0, 90, 90});
      tick({X(v), floor, front - 0.5 * d}, {90, 0, 0});
    }
  for (double v : ticks(miny2, maxy2, tickmarks(maxy2 - miny2), step))
    if (miny2 < v && v < maxy2) {
      text(numtext(v, 5), {right + 13 * d, floor, Z(v)}, Ttextalign::left, {-90, 0, 0});
      tick({right + 0.5 * d, floor, Z(v)}, {0, 0, 90});
    }
  for (double v : ticks(minz2, maxz2, tickmarks(maxz2 - minz2), step))
    if (minz2 + step <= v && v < maxz2) {
      text(numtext(v, 5), {right + 13 * d, Y(v), back}, Ttextalign::left, {});
      tick({right + 0.5 * d, Y(v), back}, {0, 0, 90});
    }
  text(arr->colnames.value(0), {0, floor, front - 10 * d}, Ttextalign::centre, {-90, 0, 0});
  text(arr->colnames.value(1), {right + 9 * d, floor, 0}, Ttextalign::centre, {0, 90, 90});
  text(arr->colnames.value(2), {right + 9 * d, 0, back}, Ttextalign::centre, {0, 0, 90});

  s.moveobject(centerDummy, {0, 0, 0});
  s.camera.target = centerDummy;
}

void Tplot3dForm::setcamera() {
  constexpr double rad = std::numbers::pi / 180;
  const double dist = 11 - zoom(), theta = eleTrack->value() * rad, phi = AziDial->value() * rad;
  Viewport3D1->scene.camera.position = {-dist * std::cos(theta) * std::cos(phi), -dist * std::sin(theta),
                                        dist * std::cos(theta) * std::sin(phi)};
  Viewport3D1->scene.camera.target = centerDummy;
  Viewport3D1->repaint3d();
}

double Tplot3dForm::basesize(int i) const {
  const double s = sizeTrack->value();
  if (hasbubble && typeComboBox->currentIndex() != colours) {
    // Fourth values all equal sit in the middle of the range, as the colour map puts them.
    const double t = maxw != minw ? (vecbub[i] - minw) / (maxw - minw) : 0.5;
    return (t + 0.2) * 0.1 * s / 100;
  }
  return 0.04 * s / 100;
}

void Tplot3dForm::setspheresize() {
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    const bool oval = o.tag > ovaltag && o.tag <= ovaltag + num;
    const int i = oval ? o.tag - ovaltag : o.tag;
    if (i < 1 || i > num) continue;
    const double b = basesize(i);
    switch (o.kind) {
    case Tshape3d::sphere:
      o.width = o.depth = oval ? 0.7 * b : b;
      o.height = oval ? 1.2 * b : b;
      break;
    case Tshape3d::cube:
    case Tshape3d::cone:
      o.width = o.height = o.depth = b;
      break;
    case Tshape3d::cylinder:
      if (!oval) {
        o.width = o.depth = 0.5 * b;
        o.height = 1.1 * b;
      }
      break;
    default:
      break;
    }
  }
}

void Tplot3dForm::setsticksize() {
  const bool asbars = typeComboBox->currentIndex() == bars;
  for (Tobject3d& o : Viewport3D1->scene.objects)
    if (o.tag < 0 && -o.tag <= num) o.width = o.depth = asbars ? basesize(-o.tag) : 0.2 * def_size;
}

Talphacolor Tplot3dForm::color_map(double val) const {
  if (val == missing) return 0xFFFFFFFF;
  double t = maxw != minw ? (val - minw) / (maxw - minw) : 0.5;
  t = std::clamp(t, 0.0, 1.0);
  return schemecolor(colorCombo->currentIndex(), t);
}

void Tplot3dForm::setcolors() {
  Tscene3d& s = Viewport3D1->scene;
  const bool bycolourmap = typeComboBox->currentIndex() == colours && hasbubble;
  for (const Tobject3d& o : s.objects) {
    if (o.tag == 0 || o.tag >= ovaltag || o.material < 0) continue;
    const int i = std::abs(o.tag);
    if (i > num) continue;
    pointcolour(s.materials[o.material], bycolourmap ? color_map(vecbub[i]) : colors[i]);
  }
}

void Tplot3dForm::typeComboBoxChange() {
  setsticksize();
  setspheresize();
  setcolors();
  const int type = typeComboBox->currentIndex();
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    if (o.tag < 0 && -o.tag <= num) {
      o.visible = type == bubblesticks || type == bars;
    } else if (markercylinder(o) && o.tag <= num) {
      o.visible = type == bubbles || type == bubblesticks;
    } else if ((o.tag >= 1 && o.tag <= num) || (o.tag > ovaltag && o.tag <= ovaltag + num)) {
      if (o.kind == Tshape3d::sphere || o.kind == Tshape3d::cube || o.kind == Tshape3d::cone)
        o.visible = type != bars;
    }
  }
  Viewport3D1->repaint3d();
}

void Tplot3dForm::linesCheckChange() {
  for (Tobject3d& o : Viewport3D1->scene.objects)
    if (o.tag == segmenttag && o.kind == Tshape3d::cylinder) o.visible = linesCheck->isChecked();
  Viewport3D1->repaint3d();
}

void Tplot3dForm::colorComboChange() {
  setcolors();
  Viewport3D1->repaint3d();
}

void Tplot3dForm::lightelTrackChange() {
  lightelLabel->setText(QString::number(lightelTrack->value()));
  Viewport3D1->scene.light.rotation.x = lightelTrack->value() + 90;
  Viewport3D1->repaint3d();
}

}  // namespace lumo
