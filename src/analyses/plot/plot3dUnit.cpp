/*
 * Turns rows of three coordinates, with an optional fourth value, into a 3-D scene of markers,
 * sticks, bars and connecting lines. execute copies the selection, packs the complete points into
 * one-based vectors and has plotpoints build all objects at once; the options afterwards change
 * sizes, visibility and materials of objects that already exist. An object finds its point through
 * its tag: i for a marker, i + ovaltag for an oval one, -i for a stick, while the lines share
 * segmenttag. A point's objects also share one material, so that a single change recolours them
 * together. design has to run before plotpoints, which uses the ids it stores.
 */
#include "analyses/plot/plot3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "analyses/plot/view3dpanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "graph/camerapanel.h"
#include "graph/graxes.h"
#include "graph/grcolors.h"
#include "graph/groverlays.h"
#include "graph/grrender.h"
#include "graph/scatter3dparts.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr int ovaltag = 1000000;     // added to an "Oval" marker's point number
// Equal to ovaltag without a clash: ovals start at ovaltag + 1, so the value itself is free for
// the lines. Plain marker tags must stay below it, which holds while there are fewer than 1000000
// points.
constexpr int segmenttag = 1000000;  // the line segments
// The values are compared with typeComboBox's current index, so they must keep the order of the
// items added in the constructor.
enum plottype { bubbles = 0, bubblesticks = 1, bars = 2, colours = 3 };

QString numtext(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// Tells a cylinder that is a marker from the other cylinders: the connecting lines carry
// segmenttag and the sticks negative tags, and both fall outside the range tested here.
bool markercylinder(const Tobject3d& o) {
  return o.kind == Tshape3d::cylinder && o.tag >= 1 && o.tag < ovaltag;
}

}  // namespace

Tplot3dForm::Tplot3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tview3dlayout l =
      makeview3dlayout(this, "plot3dForm", QStringLiteral("3D plot"), QStringLiteral("plot3d.html"));
  Layout1 = l.Layout1;
  Viewport3D1 = l.Viewport3D1;
  bottomPanel = l.bottomPanel;
  savejpgButton = l.savejpgButton;
  QVBoxLayout* panel = l.panel;
  QWidget* p = panel->parentWidget();

  camera = new Tcamerapanel(panel, Viewport3D1);
  // The dials, sliders and labels belong to the camera panel; the form keeps direct pointers to
  // them beside its own controls.
  AziDial = camera->AziDial;
  eleTrack = camera->eleTrack;
  zoomTrack = camera->zoomTrack;
  lightelTrack = camera->lightelTrack;
  eLabel = camera->eLabel;
  zoomLabel = camera->zoomLabel;
  lightelLabel = camera->lightelLabel;
  // A percentage that basesize divides by 100, so that 100 leaves the built-in sizes as they are.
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
  // The key of the rows' groups stands beside the view: the 3-D picture is a window of its own,
  // which nothing can be drawn over.
  keyLabel = new QLabel(p);
  keyLabel->setObjectName(QStringLiteral("keyLabel"));
  keyLabel->hide();
  panel->addWidget(keyLabel);
  panel->addStretch();
  sizeLabel->setText(QString::number(sizeTrack->value()));

  design();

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

// The array came from the main form and goes back to it, provided that the main form still exists
// at this point.
Tplot3dForm::~Tplot3dForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Sets up what does not depend on the data. plotpoints clears the scene on every run and then goes
// on using centerDummy, textMaterial and blackMaterial, so these entries have to outlast a clear
// and their ids must stay valid.
void Tplot3dForm::design() {
  Tscene3d& s = Viewport3D1->scene;
  centerDummy = designscene(s);
  Tobject3d& d = s.add(Tshape3d::dummy);
  d.name = QStringLiteral("Dummy1");
  d.fixed = true;
  Dummy1 = d.id;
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

double Tplot3dForm::zoom() const { return camera->zoom(); }

// Checks the shape of the selection, gathers the points, resets the options and builds the scene.
// The form is shown only when all of that succeeds; on a wrong shape or a failed build it is
// hidden.
void Tplot3dForm::execute() {
  if (!mainForm()->replacearray(arr, false)) return;
  const int M = arr->numrows, N = arr->numcolumns;
  // A single row needs at least six columns, that is two triples, so one row of three or four
  // columns is refused. From two rows on, any multiple of 3 or exactly 4 will do.
  if ((M == 1 && N < 6) || (N % 3 != 0 && N != 4)) {
    platform::showerror(
        QStringLiteral("Need one or more rows, and either a multiple of 3 or exactly 4 columns"));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  // Four is no multiple of 3, so the column count alone decides between one point with a value per
  // row and several triples per row.
  hasbubble = N == 4;
  // An upper bound, as incomplete points are left out later: 10 rows of 9 columns give room for 30
  // points. Element 0 of each vector stays unused, hence the + 1 below.
  const int maxpoints = hasbubble ? M : M * (N / 3);
  vecx = TarrayD(maxpoints + 1);
  vecy = TarrayD(maxpoints + 1);
  vecz = TarrayD(maxpoints + 1);
  vecbub = TarrayD(hasbubble ? maxpoints + 1 : 0);
  colors = TarrayCol(maxpoints + 1);
  symbols.clear();
  num = 0;
  const TarrayDD& a = arr->arr;
  // Appends a point under the next number, so vectors and colors have no gaps. The row's colour is
  // looked up one-based and its symbol zero-based; symbols is zero-based too, so point num has its
  // symbol at num - 1.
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
      if (a.at(i, 1) == missingvalue || a[i][2] == missingvalue || a[i][3] == missingvalue ||
          a[i][4] == missingvalue)
        continue;
      addpoint(i, a[i][1], a[i][2], a[i][3]);
      vecbub[num] = a[i][4];
      // The first point kept starts the range afresh, so nothing of an earlier run's minimum and
      // maximum remains. Rows skipped above do not count towards it.
      minw = num == 1 ? a[i][4] : std::min(minw, a[i][4]);
      maxw = num == 1 ? a[i][4] : std::max(maxw, a[i][4]);
    } else {
      // Triple k takes columns 3k + 1 to 3k + 3, for k = 1 columns 4, 5 and 6. The triples of a
      // row get consecutive numbers, so the connecting lines run through one row before going on
      // to the next.
      for (int k = 0; k < N / 3; ++k) {
        const double x = a.at(i, 3 * k + 1), y = a[i][3 * k + 2], z = a[i][3 * k + 3];
        if (x == missingvalue || y == missingvalue || z == missingvalue) continue;
        addpoint(i, x, y, z);
      }
    }
  }
  // "Colors" and the colour schemes work on the fourth value, so without one they cannot be
  // chosen.
  if (auto* items = qobject_cast<QStandardItemModel*>(typeComboBox->model()))
    items->item(colours)->setEnabled(hasbubble);
  colorCombo->setEnabled(hasbubble);
  // A new scene shows markers in their row colours, without sticks and lines: the options say so.
  {
    // The scene still holds the previous run's objects while num and the vectors are already new.
    // Unblocked, these resets would run the change handlers on that mixture.
    const QSignalBlocker b1(typeComboBox), b2(linesCheck);
    typeComboBox->setCurrentIndex(bubbles);
    linesCheck->setChecked(false);
  }
  // Rows of a Group column: their groups' names beside the symbol and colour of each first row.
  keyLabel->setPixmap(QPixmap::fromImage(
      groupkeyimage(groupkeysof(arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors))));
  // Comes after the reset of the type, because showkey looks at the type to decide whether the key
  // applies.
  showkey();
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

// Makes the number of ticks proportional to a length, six for one boundsphere_radius, but never 0.
// Half a radius gives 3; a tenth gives 0.6, which truncates to 0 and becomes 1.
int Tplot3dForm::tickmarks(double x) const {
  const int n = static_cast<int>(std::trunc(6 * x / boundsphere_radius));
  return n == 0 ? 1 : n;
}

// Builds the scene anew from the vectors. With no points it stops after the clear, before vecx[1]
// is read as the start of the ranges.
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
  // Half the range of each axis plus a tenth, so that no extreme point lies on a wall of the box.
  // For x from 0 to 10, cx is 5 and hx 5.5, and the box runs from -0.5 to 10.5.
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
  Tscatterbox3d box{cx, cy, cz, minx2, maxx2, miny2, maxy2, minz2, maxz2, R, def_size};
  auto scenepoint = [&](int i) { return box.at(vecx[i], vecy[i], vecz[i]); };

  std::vector<int> material(num + 1);
  for (int i = 1; i <= num; ++i) {
    Tmaterial3d m;
    pointmaterial(m, colors[i]);
    // One material per point, handed to its marker, its stick and the line that arrives at it.
    // setcolors depends on this sharing.
    material[i] = s.addmaterial(m);
    const Tvec3 p = scenepoint(i);
    addmarker(s, symbols[i - 1], i, i + ovaltag, p, material[i]);
    // The negative tag leads back to the point while keeping sticks apart from markers in the
    // loops that resize and recolour.
    addstick3d(s, box, p, vecz[i], -i, material[i]);
    // The line from the point before; two equal points have none.
    if (i > 1)
      if (Tobject3d* seg = s.addsegment(scenepoint(i - 1), p, 0.2 * d, segmenttag, material[i]))
        seg->visible = false;
  }
  // Both walk the objects by tag, so they can set sizes only after the loop has added markers and
  // sticks.
  setspheresize();
  setsticksize();

  addbox3d(s, box, blackMaterial);
  // With several triples per row the axes take the names of the first triple's columns.
  const QString titles[3] = {arr->colnames.value(0), arr->colnames.value(1), arr->colnames.value(2)};
  addaxes3d(
      s, box, titles, [this](double x) { return tickmarks(x); },
      [](double t, double first, double last) {
        // A sum of steps that should be 0 writes as 0, not as a rounding residue.
        return numtext(std::fabs(t) < 1e-9 * (last - first) ? 0 : t, 5);
      },
      blackMaterial, textMaterial);

  s.moveobject(centerDummy, {0, 0, 0});
  s.camera.target = centerDummy;
}

void Tplot3dForm::setcamera() { camera->setcamera(); }

// Gives a fixed 0.04, or with a fourth value 0.02 for the smallest up to 0.12 for the largest, all
// times the slider's percentage. For values from 10 to 30, a 20 gives t = 0.5 and so 0.07 at 100%.
// The added 0.2 keeps the smallest bubble from shrinking to nothing. "Colors" uses the fixed size,
// since colour then carries the value.
double Tplot3dForm::basesize(int i) const {
  const double s = sizeTrack->value();
  if (hasbubble && typeComboBox->currentIndex() != colours) {
    // Fourth values all equal sit in the middle of the range, as the colour map puts them.
    const double t = maxw != minw ? (vecbub[i] - minw) / (maxw - minw) : 0.5;
    return (t + 0.2) * 0.1 * s / 100;
  }
  return 0.04 * s / 100;
}

// Recovers the point number from the tag and passes over everything else: sticks are negative,
// untagged objects 0, and segmenttag lies above num.
void Tplot3dForm::setspheresize() {
  for (Tobject3d& o : Viewport3D1->scene.objects) {
    const bool oval = o.tag > ovaltag && o.tag <= ovaltag + num;
    const int i = oval ? o.tag - ovaltag : o.tag;
    if (i < 1 || i > num) continue;
    sizemarker(o, basesize(i), oval);
  }
}

void Tplot3dForm::setsticksize() {
  const bool asbars = typeComboBox->currentIndex() == bars;
  for (Tobject3d& o : Viewport3D1->scene.objects)
    if (o.tag < 0 && -o.tag <= num) o.width = o.depth = asbars ? basesize(-o.tag) : 0.2 * def_size;
}

// Maps a value's place between minw and maxw to the chosen scheme: with a range of 2 to 10, a 4
// gives t = 0.25. A range without width gives the middle colour, avoiding a division by zero, and
// a missing value gives white.
Talphacolor Tplot3dForm::color_map(double val) const {
  if (val == missingvalue) return 0xFFFFFFFF;
  double t = maxw != minw ? (val - minw) / (maxw - minw) : 0.5;
  t = std::clamp(t, 0.0, 1.0);
  // The scheme is chosen by the combo's index, so the order of its items matters.
  return schemecolor(colorCombo->currentIndex(), t);
}

// Changes the materials in place, not the objects, so the connecting lines follow without being
// visited. Tags from ovaltag up can be skipped for that reason; tag 0 marks objects that belong to
// no point.
void Tplot3dForm::setcolors() {
  Tscene3d& s = Viewport3D1->scene;
  const bool bycolourmap = typeComboBox->currentIndex() == colours && hasbubble;
  for (const Tobject3d& o : s.objects) {
    if (o.tag == 0 || o.tag >= ovaltag || o.material < 0) continue;
    const int i = std::abs(o.tag);
    if (i > num) continue;
    pointmaterial(s.materials[o.material], bycolourmap ? color_map(vecbub[i]) : colors[i]);
  }
}

void Tplot3dForm::showkey() {
  // "Colors" paints the points by their fourth value: the rows' colours are not shown then.
  const bool shown = !keyLabel->pixmap().isNull() && typeComboBox->currentIndex() != colours;
  keyLabel->setVisible(shown);
  // Copy and "Save JPG image" carry the key in the picture's corner.
  Viewport3D1->captureoverlay = shown ? keyLabel->pixmap().toImage() : QImage();
}

// Sizes come first because basesize and the stick width depend on the type. Connecting lines are
// left alone here, as their visibility belongs to linesCheck.
void Tplot3dForm::typeComboBoxChange() {
  setsticksize();
  setspheresize();
  setcolors();
  showkey();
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

void Tplot3dForm::lightelTrackChange() { camera->setlight(); }

}  // namespace lumo
