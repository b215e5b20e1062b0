/*
 * Turns a block of numbers into a coloured 3D height field and keeps the scene in step with the
 * controls. execute() checks and copies the block, builds the mesh and the colour strip, then runs
 * the control handlers once by hand to bring the scene to the controls' current state before
 * showing the window. After that each handler changes just its own part of the scene and repaints.
 * The mesh is built once per run; exaggeration, colours, camera and light work on top of it
 * through the object ids kept in design.
 */
#include "analyses/plot/surfaceUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "analyses/plot/view3dpanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "graph/view3d.h"
#include "numlib/numtext.h"

namespace lumo {

TsurfaceForm::TsurfaceForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tview3dlayout l =
      makeview3dlayout(this, "surfaceForm", QStringLiteral("Surface plot"), QStringLiteral("plot3d.html"));
  Layout1 = l.Layout1;
  Viewport3D1 = l.Viewport3D1;
  bottomPanel = l.bottomPanel;
  savejpgButton = l.savejpgButton;
  QVBoxLayout* panel = l.panel;
  QWidget* p = panel->parentWidget();

  AziDial = addazimuthdial(panel, 0);
  eleTrack = addtrack(panel, "eleTrack", QStringLiteral("Elevation:"), -10, 90, 45, "eLabel", eLabel);
  exaTrack =
      addtrack(panel, "exaTrack", QStringLiteral("Vertical exaggeration:"), 1, 40, 10, "exaLabel", exaLabel);
  panel->addWidget(new QLabel(QStringLiteral("Style"), p));
  ComboBox1 = newstylecombo(p);
  panel->addWidget(ComboBox1);
  lightelTrack = addtrack(panel, "lightelTrack", QStringLiteral("Light elevation:"), 0, 90, 30,
                          "lightelLabel", lightelLabel);
  panel->addWidget(new QLabel(QStringLiteral("Color map"), p));
  colorCombo = new QComboBox(p);
  colorCombo->setObjectName(QStringLiteral("colorCombo"));
  colorCombo->addItems({QStringLiteral("Cold-hot"), QStringLiteral("Grayscale"), QStringLiteral("Flame"),
                        QStringLiteral("Autumn"), QStringLiteral("Correlation"),
                        QStringLiteral("Blue-yellow")});
  panel->addWidget(colorCombo);
  invertCheck = new QCheckBox(QStringLiteral("Invert"), p);
  invertCheck->setObjectName(QStringLiteral("invertCheck"));
  panel->addWidget(invertCheck);
  panel->addStretch();
  // The handlers that write these labels are connected further down, so the starting values are
  // written here.
  eLabel->setText(QString::number(eleTrack->value()));
  exaLabel->setText(QString::fromStdString(formatg(exaTrack->value() / 10.0, 3)));
  lightelLabel->setText(QString::number(lightelTrack->value()));

  // The scene objects are made before the signals are connected, as the handlers look them up
  // through design.
  design = makesurfacedesign(Viewport3D1->scene, 0xFF000000, true);

  connect(AziDial, &QDial::valueChanged, this, [this] { setcamera(); });
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
  connect(exaTrack, &QSlider::valueChanged, this, &TsurfaceForm::exaTrackChange);
  connect(lightelTrack, &QSlider::valueChanged, this, &TsurfaceForm::lightelTrackChange);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TsurfaceForm::ComboBox1Change);
  connect(colorCombo, &QComboBox::currentIndexChanged, this, &TsurfaceForm::colorComboChange);
  connect(invertCheck, &QCheckBox::toggled, this, &TsurfaceForm::invertCheckChange);
}

TsurfaceForm::~TsurfaceForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TsurfaceForm::execute() {
  if (!takesurfaceblock(arr)) return hide();
  colorscheme = colorCombo->currentIndex();
  exag = 1;
  // Mesh and strip are only built here; ComboBox1Change() below puts the strip into the materials.
  if (!runguarded([this] {
        GenerateMesh();
        generatetexture();
      }))
    return hide();
  // The exaggeration starts at 1 with the mesh; the track bar shows it.
  {
    // Moving the slider would run exaTrackChange() by signal, but not if it already stands at 10.
    // Blocking the signal and calling the handler explicitly below runs it exactly once in both
    // cases.
    const QSignalBlocker block(exaTrack);
    exaTrack->setValue(10);
  }
  exaTrackChange();
  ComboBox1Change();
  lightelTrackChange();
  setcamera();
  show();
  Viewport3D1->repaint3d();
}

void TsurfaceForm::GenerateMesh() {
  const int R = arr->numrows, C = arr->numcolumns;
  const TarrayDD& a = arr->arr;
  // Cell (1, 1) exists and is a real value, because takesurfaceblock() refuses blocks under 2 x 2
  // and blocks with missing cells.
  double lo = a.at(1, 1), hi = lo;
  for (int j = 1; j <= R; ++j)
    for (int m = 1; m <= C; ++m) {
      lo = std::min(lo, a[j][m]);
      hi = std::max(hi, a[j][m]);
    }
  // One step e serves both directions, so cells stay square, and the grid is centred on zero. For
  // 4 rows and 2 columns e is min(10, 20) = 10, x runs from -15 to 15 and z from -5 to 5.
  const double e = std::min(40.0 / R, 40.0 / C);
  Tmesh3d mesh = gridmesh(R, C, [&](int j, int m, double& x, double& y, double& z, double& v) {
    x = e * (j - R / 2.0 - 0.5);
    z = e * (m - C / 2.0 - 0.5);
    // A block of one value is a flat surface halfway up.
    v = hi > lo ? (a[j][m] - lo) / (hi - lo) : 0.5;
    // Up is negative y in this scene: the smallest value lies at 10, level with the floor grid,
    // and the largest at -10. v carries the same height as 0 to 1 for the colour strip.
    y = hi > lo ? (a[j][m] - lo) * -20 / (hi - lo) + 10 : 0;
  });
  Tscene3d& s = Viewport3D1->scene;
  // Mesh1 is looked up by its id right after the clearing, so the designed objects have to survive
  // it; they are marked fixed.
  s.clear();
  Tobject3d* m = s.find(design.Mesh1);
  m->mesh = s.addmesh(std::move(mesh));
  // The longer side gets 40 and the other its proportion: 50 rows by 20 columns give 40 and 40 *
  // 20 / 50 = 16. The 19 is multiplied by the exaggeration later, in exaTrackChange().
  if (C < R)
    m->scale = {40, 19, 40.0 * C / R};
  else
    m->scale = {40.0 * R / C, 19, 40};
}

Talphacolor TsurfaceForm::color_map(double val) const {
  return surfacecolour(colorscheme, invertCheck->isChecked(), val);
}

void TsurfaceForm::generatetexture() {
  BMP = colourstrip([this](double t) { return color_map(t); });
}

// The combo box index is used directly as a Tsurfacestyle, so the items must keep the order of the
// enum.
void TsurfaceForm::ComboBox1Change() {
  setsurfacestyle(Viewport3D1->scene, design, Tsurfacestyle(ComboBox1->currentIndex()), BMP);
  Viewport3D1->repaint3d();
}

void TsurfaceForm::colorComboChange() {
  // color_map() reads this field while the strip is being made, so it is set first.
  colorscheme = colorCombo->currentIndex();
  generatetexture();
  ComboBox1Change();
}

void TsurfaceForm::invertCheckChange() {
  // The check box is read directly by color_map(), so a new strip is enough, handed over by the
  // style call.
  generatetexture();
  ComboBox1Change();
}

void TsurfaceForm::exaTrackChange() {
  exag = exaTrack->value() / 10.0;
  exaLabel->setText(QString::fromStdString(formatg(exag, 3)));
  Tscene3d& s = Viewport3D1->scene;
  // Mesh and walls stretch about y = 0, so the floor must move to stay at the foot of the walls. A
  // slider value of 25 gives exag 2.5, a mesh scale of 47.5, walls of 50 and the floor at 25, half
  // the walls' height.
  s.find(design.Mesh1)->scale.y = 19 * exag;
  s.find(design.Grid3D1)->scale.y = 20 * exag;
  s.find(design.Grid3D2)->scale.y = 20 * exag;
  s.find(design.Grid3D3)->position.y = 10 * exag;
  Viewport3D1->repaint3d();
}

void TsurfaceForm::lightelTrackChange() {
  lightelLabel->setText(QString::number(lightelTrack->value()));
  Viewport3D1->scene.light.rotation.x = lightelTrack->value();
  Viewport3D1->repaint3d();
}

void TsurfaceForm::setcamera() {
  // Both angles are read from the controls each time, so either control's handler can call this
  // without passing its value.
  setsurfacecamera(Viewport3D1->scene, design, 80, eleTrack->value(), AziDial->value());
  Viewport3D1->repaint3d();
}

}  // namespace lumo
