/*
 * Builds a 3D mesh from a block of x, y, z triples and shows it with adjustable view, light and
 * style. execute() takes the block, has generateMesh() fill the scene and the colour strip, then
 * sets style, light and camera before the window is shown. Afterwards the controls change only
 * style, light or camera and repaint, while the mesh stays as it was built. The strip in BMP is
 * shared: generateMesh() makes it and the style calls read it, so the mesh must come first.
 */
#include "analyses/plot/paramsurfaceUnit.h"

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

namespace lumo {

TparamsurfaceForm::TparamsurfaceForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tview3dlayout l = makeview3dlayout(this, "paramsurfaceForm", QStringLiteral("Parametric surface"),
                                     QStringLiteral("plot3d.html"));
  Layout1 = l.Layout1;
  Viewport3D1 = l.Viewport3D1;
  bottomPanel = l.bottomPanel;
  savejpgButton = l.savejpgButton;
  QVBoxLayout* panel = l.panel;
  QWidget* p = panel->parentWidget();

  AziDial = addazimuthdial(panel, 0);
  eleTrack = addtrack(panel, "eleTrack", QStringLiteral("Elevation:"), -90, 90, 30, "eLabel", eLabel);
  panel->addWidget(new QLabel(QStringLiteral("Style"), p));
  ComboBox1 = newstylecombo(p);
  panel->addWidget(ComboBox1);
  lightelTrack = addtrack(panel, "lightelTrack", QStringLiteral("Light elevation:"), -90, 90, 30,
                          "lightelLabel", lightelLabel);
  panel->addStretch();
  // The sliders got their values before the signals are connected below, so the labels are filled
  // by hand.
  eLabel->setText(QString::number(eleTrack->value()));
  lightelLabel->setText(QString::number(lightelTrack->value()));

  design = makesurfacedesign(Viewport3D1->scene, 0x50505050, false);

  connect(AziDial, &QDial::valueChanged, this, [this] { setcamera(); });
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
  connect(lightelTrack, &QSlider::valueChanged, this, &TparamsurfaceForm::lightelTrackChange);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TparamsurfaceForm::ComboBox1Change);
}

TparamsurfaceForm::~TparamsurfaceForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TparamsurfaceForm::execute() {
  if (!takesurfaceblock(arr)) return hide();
  // Set before generateMesh(), which reads the scheme through color_map() when it paints the
  // strip.
  colorscheme = 0;
  exag = 1;
  if (!runguarded([this] { generateMesh(); })) return hide();
  // The window opens on the strip unlit, whatever the style box shows.
  setsurfacestyle(Viewport3D1->scene, design, Tsurfacestyle::coloured, BMP);
  lightelTrackChange();
  setcamera();
  show();
  Viewport3D1->repaint3d();
}

Talphacolor TparamsurfaceForm::color_map(double val) const { return surfacecolour(colorscheme, false, val); }

void TparamsurfaceForm::generateMesh() {
  // Three columns make one triple, and the integer division ignores a remainder: 7 columns give T
  // = 2. Triple k sits in columns 3k-2, 3k-1 and 3k, so triple 2 is columns 4, 5 and 6.
  const int R = arr->numrows, T = arr->numcolumns / 3;
  const TarrayDD& a = arr->arr;
  BMP = colourstrip([this](double t) { return color_map(t); });
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int j = 1; j <= R; ++j)
    for (int k = 1; k <= T; ++k)
      for (int c = 0; c < 3; ++c) {
        const double v = a.at(j, 3 * k - 2 + c);
        // The first point starts both limits; starting from the zeros would stretch the range of
        // data lying wholly above or below zero.
        lo[c] = j == 1 && k == 1 ? v : std::min(lo[c], v);
        hi[c] = j == 1 && k == 1 ? v : std::max(hi[c], v);
      }
  const double xc = (lo[0] + hi[0]) / 2, yc = (lo[1] + hi[1]) / 2, zc = (lo[2] + hi[2]) / 2;
  // Centres the surface on the origin and changes axes: the data's z becomes the scene's y with
  // its sign turned, and the data's y becomes the scene's z. For v, heights from 2 to 10 put a
  // height of 4 at 0.25 of the strip.
  Tmesh3d mesh = gridmesh(R, T, [&](int j, int k, double& x, double& y, double& z, double& v) {
    x = a[j][3 * k - 2] - xc;
    y = -(a[j][3 * k] - zc);
    z = a[j][3 * k - 1] - yc;
    // The colour follows the height; a surface without height is in the middle of the strip.
    v = hi[2] > lo[2] ? (a[j][3 * k] - lo[2]) / (hi[2] - lo[2]) : 0.5;
  });
  Tscene3d& s = Viewport3D1->scene;
  s.clear();
  // The object is used without a test, so design.Mesh1 must still name one after clear().
  Tobject3d* m = s.find(design.Mesh1);
  m->mesh = s.addmesh(std::move(mesh));
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  const double D = std::max({dx, dy, dz});
  // A grid without extent keeps the unit scale.
  m->scale = D > 0 ? Tvec3{dx / D, dz / D, dy / D} : Tvec3{1, 1, 1};
}

void TparamsurfaceForm::ComboBox1Change() {
  // The item's index is cast straight to the style, so the combo's order must match Tsurfacestyle.
  setsurfacestyle(Viewport3D1->scene, design, Tsurfacestyle(ComboBox1->currentIndex()), BMP);
  Viewport3D1->repaint3d();
}

void TparamsurfaceForm::lightelTrackChange() {
  lightelLabel->setText(QString::number(lightelTrack->value()));
  Viewport3D1->scene.light.rotation.x = lightelTrack->value();
  Viewport3D1->repaint3d();
}

void TparamsurfaceForm::setcamera() {
  setsurfacecamera(Viewport3D1->scene, design, 1.7, eleTrack->value(), AziDial->value());
  Viewport3D1->repaint3d();
}

}  // namespace lumo
