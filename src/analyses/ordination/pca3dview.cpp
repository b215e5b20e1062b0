/*
 * Builds and steers a 3-D scene of row scores on three components. A build empties the scene,
 * scales the scores, measures their box, then adds markers, sticks, the box, the loading vectors
 * and the axes, so that later option changes need just a walk over the finished objects. That walk
 * tells the objects apart by tag and shape: negative tags are sticks, 1 to 999999 are row markers,
 * and larger ones are ovals and the biplot. The controls themselves hold the current settings, and
 * each build applies them again.
 */
#include "analyses/ordination/pca3dview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/camerapanel.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

// The values equal the positions of the items in typeComboBox, whose index is compared with them
// directly; the two orders must change together.
enum plottype { bubbles = 0, bubblesticks = 1, bars = 2 };

// The tag range leaves out sticks, which are cylinders too but carry -i, and the biplot cylinders
// at 1000000. Without it a cylinder marker could not be told from either.
bool symbolsolid(const Tobject3d& o) {
  return o.tag >= 1 && o.tag <= 999999 &&
         (o.kind == Tshape3d::sphere || o.kind == Tshape3d::cube || o.kind == Tshape3d::cone ||
          o.kind == Tshape3d::cylinder);
}

}  // namespace

Tscatterbox3d pca3dbox(const TarrayD& s1, const TarrayD& s2, const TarrayD& s3, int M) {
  Tscatterbox3d b;
  double lo[3], hi[3];
  const TarrayD* s[3] = {&s1, &s2, &s3};
  // Element 1 seeds both extremes, so M must be at least 1; plotpoints3d returns before the call
  // when it is not.
  for (int k = 0; k < 3; ++k) {
    lo[k] = hi[k] = (*s[k])[1];
    for (int i = 2; i <= M; ++i) {
      lo[k] = std::min(lo[k], (*s[k])[i]);
      hi[k] = std::max(hi[k], (*s[k])[i]);
    }
  }
  double* centre[3] = {&b.cx, &b.cy, &b.cz};
  double* wlo[3] = {&b.minx2, &b.miny2, &b.minz2};
  double* whi[3] = {&b.maxx2, &b.maxy2, &b.maxz2};
  for (int k = 0; k < 3; ++k) {
    *centre[k] = (lo[k] + hi[k]) / 2;
    // Scores from -2 to 4 give centre 1 and h = 1.1 * 6 / 2 = 3.3, so the box runs from -2.3 to
    // 4.3 and no point lies on a wall.
    const double h = 1.1 * (hi[k] - lo[k]) / 2;
    *wlo[k] = *centre[k] - h;
    *whi[k] = *centre[k] + h;
  }
  // The tests read the widened bounds, the new values the unwidened extremes: a later axis only
  // takes over when its widened half range beats the one in hand.
  double R = std::fabs(b.minx2 - b.cx);
  if (std::fabs(b.maxx2 - b.cx) > R) R = std::fabs(hi[0] - b.cx);
  // With R at 3.3 from the first axis, a second axis from -5 to 5 has a widened half range of 5.5,
  // which beats 3.3, and R becomes the unwidened 5.
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(*wlo[k] - *centre[k]) > R) R = std::fabs(lo[k] - *centre[k]);
    if (std::fabs(*whi[k] - *centre[k]) > R) R = std::fabs(hi[k] - *centre[k]);
  }
  // Scores without extent would divide by zero; the unit then stays 1, as in the 3-D scatter plot.
  b.R = R > 0 ? R : 1;
  b.def_size = 0.04;
  return b;
}

QString pca3dticklabel(double t, double first, double last) {
  // Stepping along an axis can leave a tiny residue at the origin: on an axis from -2 to 2 a tick
  // at 1e-16 is far below a thousandth of the length 4 and reads "0" instead of an exponent.
  if (std::fabs(t / (last - first)) < 0.001) return QStringLiteral("0");
  return QString::fromStdString(formatg(t, 5));
}

Tpca3dview::Tpca3dview(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* panel;
  Viewport3D1 = addviewport(this, panel);
  QWidget* options = panel->parentWidget();

  camera = new Tcamerapanel(panel, Viewport3D1);
  AziDial = camera->AziDial;
  eleTrack = camera->eleTrack;
  zoomTrack = camera->zoomTrack;
  lightelTrack = camera->lightelTrack;
  eLabel = camera->eLabel;
  zoomLabel = camera->zoomLabel;
  lightelLabel = camera->lightelLabel;
  sizeTrack = addtrack(panel, "sizeTrack", QStringLiteral("Bubble/bar size (%):"), 10, 500, 100, "sizeLabel",
                       sizeLabel);
  sizeLabel->setText(QString::number(sizeTrack->value()));
  typeComboBox = new QComboBox(options);
  typeComboBox->setObjectName(QStringLiteral("typeComboBox"));
  typeComboBox->addItems(
      {QStringLiteral("Bubbles"), QStringLiteral("Bubbles+sticks"), QStringLiteral("Bars")});
  panel->addWidget(typeComboBox);
  linesCheck = new QCheckBox(QStringLiteral("Biplot"), options);
  linesCheck->setObjectName(QStringLiteral("linesCheck"));
  panel->addWidget(linesCheck);
  savejpgButton = addsavejpgbutton(panel, Viewport3D1);
  panel->addStretch();

  Tscene3d& s = Viewport3D1->scene;
  centerDummy = designscene(s);
  Tmaterial3d text;
  text.kind = Tmaterialkind::colour;
  text.colour = 0xFF000000;
  text.fixed = true;
  // The index is kept in textMaterial and used again by each build, although columnsplot3d clears
  // the scene first; hence the fixed mark on the material.
  textMaterial = s.addmaterial(text);

  // Connected last because filling typeComboBox already changes its index, and the handler reads
  // linesCheck, which does not exist at that point.
  connect(sizeTrack, &QSlider::valueChanged, this, &Tpca3dview::sizeTrackChange);
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &Tpca3dview::typeComboBoxChange);
  connect(linesCheck, &QCheckBox::toggled, this, &Tpca3dview::linesCheckChange);
}

// With a radius of 5, x = 5 gives 6 and x = 0.5 gives 0.6, cut to 0 and raised to 1, so a short
// axis still gets a count it can use. boundsphere_radius must belong to the present build.
int Tpca3dview::tickmarks(double x) const {
  const int n = static_cast<int>(std::trunc(6 * x / boundsphere_radius));
  return std::max(n, 1);
}

// The slider is a percentage of 0.04 scene units: 100 gives 0.04, 500 gives 0.2.
double Tpca3dview::basesize() const { return sizeTrack->value() * 0.04 / 100; }

// Visibility is set after the build because plotpoints3d creates the sticks whatever the plot type
// and the biplot hidden; applyvisibility then brings both in line with the controls.
void Tpca3dview::columnsplot3d(const Tpca3dinput& in) {
  Viewport3D1->scene.clear();
  plotpoints3d(in);
  applyvisibility();
  camera->setcamera();
  camera->setlight();
}

void Tpca3dview::plotpoints3d(const Tpca3dinput& in) {
  Tscene3d& s = Viewport3D1->scene;
  const int M = in.M;
  if (M < 1) return;
  const TarrayD& d = *in.d;
  const TarrayDD& V = *in.V;
  // Scaling divides a score by the root of its eigenvalue: an eigenvalue of 4 gives the weight
  // 0.5. A zero eigenvalue gives 0, which flattens that axis instead of dividing by zero. Index 0
  // is unused.
  double w[4] = {1, 1, 1, 1};
  if (in.scaled)
    for (int k = 1; k <= 3; ++k)
      w[k] = d[k] != 0 ? 1 / std::sqrt(d[k]) : 0;
  TarrayD sc[3] = {TarrayD(M + 1), TarrayD(M + 1), TarrayD(M + 1)};
  for (int i = 1; i <= M; ++i)
    for (int k = 0; k < 3; ++k)
      sc[k][i] = w[k + 1] * in.score(i, k + 1);
  box = pca3dbox(sc[0], sc[1], sc[2], M);
  // Set before addaxes3d below, whose tick counts come from tickmarks and so from this radius.
  boundsphere_radius = box.R;
  def_size = box.def_size;
  const double ds = def_size;

  for (int i = 1; i <= M; ++i) {
    Tmaterial3d m;
    pointmaterial(m, in.colours->at(i));
    const int material = s.addmaterial(m);
    const Tvec3 p = box.at(sc[0][i], sc[1][i], sc[2][i]);
    addmarker(s, in.symbols.value(i - 1), i, i + ovaltag, p, material);
    // Each row gets its stick even when bubbles alone are shown, so that a change of plot type is
    // a matter of width and visibility.
    addstick3d(s, box, p, sc[2][i], -i, material);
  }
  setspheresize();
  setsticksize();

  Tmaterial3d none;
  none.ambient = none.diffuse = 0;
  addbox3d(s, box, s.addmaterial(none));

  Tmaterial3d blackm;
  blackm.ambient = blackm.diffuse = 0xFF000000;
  const int black = s.addmaterial(blackm);
  // The vectors take 0.7 of the widened range of component 2 as the length of a coefficient of 1:
  // a range of 10 and a coefficient of 0.5 reach 3.5. They carry the same weights as the scores.
  const double L0 = 0.7 * (box.maxy2 - box.miny2);
  for (int j = 1; j <= in.p; ++j) {
    const double a = L0 * w[1] * V[j][1], b = L0 * w[2] * V[j][2], c = L0 * w[3] * V[j][3];
    // Height l/R, centred at half the tip, turned 90 - atan2(b, a) about Y and -acos(c/l) about X.
    Tobject3d& v = s.add(Tshape3d::cylinder, biplottag);
    placesegment(v, box.at(0, 0, 0), box.at(a, b, c));
    v.width = v.depth = 0.2 * ds;
    v.material = black;
    v.visible = false;
    addtext3d(s, box, in.names.value(j - 1), box.at(a, b, c), Ttextalign::centre, {}, textMaterial, biplottag)
        .visible = false;
  }

  const QString titles[3] = {QStringLiteral("PC 1"), QStringLiteral("PC 2"), QStringLiteral("PC 3")};
  addaxes3d(
      s, box, titles, [this](double x) { return tickmarks(x); }, pca3dticklabel, black, textMaterial);

  s.moveobject(centerDummy, {0, 0, 0});
  s.camera.target = centerDummy;
}

void Tpca3dview::setcamera() { camera->setcamera(); }

void Tpca3dview::setspheresize() {
  const double b = basesize();
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    if (o.tag > 999999 && o.kind == Tshape3d::sphere)
      sizemarker(o, b, true);
    else if (symbolsolid(o))
      sizemarker(o, b, false);
  }
}

// Bars are the sticks drawn as wide as the size slider says; as sticks they keep 0.2 * 0.04 =
// 0.008 whatever the slider.
void Tpca3dview::setsticksize() {
  const bool asbars = typeComboBox->currentIndex() == bars;
  for (Tobject3d& o : Viewport3D1->scene.objects)
    if (o.tag < 0 && o.kind == Tshape3d::cylinder) o.width = o.depth = asbars ? basesize() : 0.2 * def_size;
}

void Tpca3dview::applyvisibility() {
  const int type = typeComboBox->currentIndex();
  const bool biplot = linesCheck->isChecked();
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    if (o.tag < 0)
      o.visible = type != bubbles;
    else if (symbolsolid(o))
      o.visible = type != bars;
    else if (o.tag == biplottag && (o.kind == Tshape3d::cylinder || o.kind == Tshape3d::text))
      o.visible = biplot;
  }
}

// Both sizes are renewed because the slider also governs the sticks while they stand as bars.
void Tpca3dview::sizeTrackChange() {
  sizeLabel->setText(QString::number(sizeTrack->value()));
  setspheresize();
  setsticksize();
  Viewport3D1->repaint3d();
}

void Tpca3dview::typeComboBoxChange() {
  setsticksize();
  applyvisibility();
  Viewport3D1->repaint3d();
}

void Tpca3dview::linesCheckChange() {
  applyvisibility();
  Viewport3D1->repaint3d();
}

}  // namespace lumo
