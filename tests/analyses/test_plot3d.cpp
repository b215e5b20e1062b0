#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>
#include <cmath>

#include "analyses/plot/plot3dUnit.h"
#include "graph/view3d.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_plot3d {

const QString plot3dcommand = "Plot/3D plots/Scatter/bubble/line";
const QString refusal = "Error: Need one or more rows, and either a multiple of 3 or exactly 4 columns";

// A sheet from the colour column on: rows of colour, symbol, name and values under a type row and a
// row of column names.
struct plot3dbench : commandbench<Tplot3dForm> {
  plot3dbench() : commandbench(plot3dcommand) {}
  Tplot3dForm* runrows(const QStringList& rows, int columns) {
    QString text = "\t\t";
    QString names = "\t\t";
    for (int j = 0; j < columns; ++j) {
      text += "\t-";
      names += "\t" + QString(QChar('a' + j));
    }
    text += "\n" + names;
    for (const QString& r : rows)
      text += "\n" + r;
    fill(text, 1, 1);
    return run();
  }
  Tscene3d& scene(Tplot3dForm* w) { return w->Viewport3D1->scene; }
};

std::vector<const Tobject3d*> kind(const Tscene3d& s, int tag, Tshape3d k) {
  std::vector<const Tobject3d*> v;
  for (const Tobject3d* o : s.tagged(tag))
    if (o->kind == k) v.push_back(o);
  return v;
}

void expectnear(const Tvec3& a, const Tvec3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

bool near(const Tvec3& a, const Tvec3& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TEST(plot3d, refusedblocks) {
  const std::pair<QStringList, int> refused[] = {{{"\t\tr\t1\t2\t3\t4"}, 4},
                                                 {{"\t\tr\t1\t2\t3\t4\t5"}, 5},
                                                 {{"\t\tr\t1\t2\t3"}, 3},
                                                 {{"\t\tr\t1\t2\t3\t4\t5", "\t\ts\t1\t2\t3\t4\t5"}, 5}};
  for (const auto& [rows, columns] : refused) {
    plot3dbench bench;
    Tplot3dForm* w = bench.runrows(rows, columns);
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{refusal}) << columns;
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }
}

// One row of two triples: two points joined by one hidden segment whose ends are the points, and
// sticks from the floor of the box up to each point.
TEST(plot3d, onerowofsixcolumns) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr\t1\t2\t3\t4\t6\t8"}, 6);
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->num, 2);
  const Tscene3d& s = bench.scene(w);
  // Centre (2.5, 4, 5.5); half ranges 1.1 x (1.5, 2, 2.5), so R = 2.75. Scene (x, y, z) ->
  // ((x - cx)/R, (cz - z)/R, (y - cy)/R).
  EXPECT_DOUBLE_EQ(w->boundsphere_radius, 2.75);
  const Tvec3 p1{-1.5 / 2.75, 2.5 / 2.75, -2 / 2.75}, p2{1.5 / 2.75, -2.5 / 2.75, 2 / 2.75};
  ASSERT_EQ(kind(s, 1, Tshape3d::sphere).size(), 1u);
  expectnear(kind(s, 1, Tshape3d::sphere)[0]->position, p1, 1e-12);
  expectnear(kind(s, 2, Tshape3d::sphere)[0]->position, p2, 1e-12);
  const auto segments = s.tagged(1000000);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_FALSE(segments[0]->visible);
  Tvec3 a, b;
  cylinderends(*segments[0], a, b);
  EXPECT_TRUE((near(a, p1) && near(b, p2)) || (near(a, p2) && near(b, p1)));
  // The floor is Y(minz2) = hz/R = 2.75/2.75.
  for (const auto& [i, p] : {std::pair{1, p1}, std::pair{2, p2}}) {
    const auto stick = s.tagged(-i);
    ASSERT_EQ(stick.size(), 1u);
    EXPECT_FALSE(stick[0]->visible);
    cylinderends(*stick[0], a, b);
    const Tvec3 foot{p.x, 1, p.z};
    EXPECT_TRUE((near(a, foot) && near(b, p)) || (near(a, p) && near(b, foot))) << i;
  }
}

// Points that coincide have no extent: the unit is then 1 and the zero-length line is left out, so
// the command runs (a division by zero would end it with an error message).
TEST(plot3d, coincidentpoints) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr\t1\t2\t3\t1\t2\t3"}, 6);
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->boundsphere_radius, 1);
  const Tscene3d& s = bench.scene(w);
  EXPECT_TRUE(s.tagged(1000000).empty());
  for (const Tobject3d& o : s.objects) {
    EXPECT_TRUE(std::isfinite(o.position.x) && std::isfinite(o.position.y) && std::isfinite(o.position.z));
    EXPECT_TRUE(std::isfinite(o.height) && std::isfinite(o.rotation.x));
  }
}

TEST(plot3d, markersbysymbol) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"Red\tOval\tr1\t0\t0\t0", "\tPlus\tr2\t1\t0\t0", "\tStar\tr3\t1\t1\t0",
                                  "\tLabel text\tr4\t1\t1\t1", "\tDiamond\tr5\t0\t1\t1"},
                                 3);
  ASSERT_TRUE(w);
  const Tscene3d& s = bench.scene(w);
  EXPECT_TRUE(s.tagged(1).empty());
  const auto oval = s.tagged(1000001);
  ASSERT_EQ(oval.size(), 1u);
  EXPECT_EQ(oval[0]->kind, Tshape3d::sphere);
  EXPECT_EQ(kind(s, 2, Tshape3d::cylinder).size(), 2u);
  EXPECT_EQ(s.tagged(2).size(), 2u);
  EXPECT_EQ(kind(s, 3, Tshape3d::cylinder).size(), 4u);
  EXPECT_EQ(s.tagged(3).size(), 4u);
  EXPECT_TRUE(s.tagged(4).empty());
  EXPECT_EQ(s.tagged(-4).size(), 1u);
  ASSERT_EQ(kind(s, 5, Tshape3d::cube).size(), 1u);
  EXPECT_EQ(kind(s, 5, Tshape3d::cube)[0]->rotation.x, 45);
  // Four lines join the five points; the one ending at the unmarked point exists too.
  EXPECT_EQ(s.tagged(1000000).size(), 4u);
  // The red row: diffuse red, ambient half of it without alpha; the oval's material is its stick's.
  const Tmaterial3d& m = s.materials[oval[0]->material];
  EXPECT_EQ(m.diffuse, 0xFFFF0000u);
  EXPECT_EQ(m.ambient, 0x007F0000u);
  EXPECT_EQ(s.tagged(-1)[0]->material, oval[0]->material);
  // Sizes at 100 %: b = 0.04; an oval is 0.7 b wide and 1.2 b high, a marker cylinder 0.5 b by 1.1 b.
  EXPECT_DOUBLE_EQ(oval[0]->width, 0.7 * 0.04);
  EXPECT_DOUBLE_EQ(oval[0]->height, 1.2 * 0.04);
  EXPECT_DOUBLE_EQ(s.tagged(2)[0]->width, 0.5 * 0.04);
  EXPECT_DOUBLE_EQ(s.tagged(2)[0]->height, 1.1 * 0.04);
  // Without a fourth column "Colors" cannot be chosen.
  auto* items = qobject_cast<QStandardItemModel*>(w->typeComboBox->model());
  EXPECT_FALSE(items->item(3)->isEnabled());
  EXPECT_FALSE(w->colorCombo->isEnabled());
  // The box: eight edges and the ticks, all tagged 0 in black; the titles are the column names.
  int titles = 0;
  for (const Tobject3d* o : s.tagged(0))
    if (o->kind == Tshape3d::text && (o->text == "a" || o->text == "b" || o->text == "c")) ++titles;
  EXPECT_EQ(titles, 3);
}

// Four columns: bubble sizes by the fourth value, "Bars" and "Colors".
TEST(plot3d, bubblesbarsandcolours) {
  plot3dbench bench;
  Tplot3dForm* w =
      bench.runrows({"\t\tr1\t0\t0\t0\t0", "\tSquare\tr2\t1\t2\t3\t10", "\tPlus\tr3\t2\t1\t3\t5"}, 4);
  ASSERT_TRUE(w);
  Tscene3d& s = bench.scene(w);
  auto* items = qobject_cast<QStandardItemModel*>(w->typeComboBox->model());
  EXPECT_TRUE(items->item(3)->isEnabled());
  EXPECT_TRUE(w->colorCombo->isEnabled());
  // b = ((w - minw)/(maxw - minw) + 0.2) 0.1 at 100 %.
  EXPECT_DOUBLE_EQ(s.tagged(1)[0]->width, 0.02);
  EXPECT_DOUBLE_EQ(s.tagged(2)[0]->width, 0.12);
  EXPECT_DOUBLE_EQ(s.tagged(3)[0]->width, 0.5 * 0.07);

  bench.setoption("typeComboBox", "Bars");
  for (int i = 1; i <= 3; ++i) {
    const Tobject3d* stick = s.tagged(-i)[0];
    EXPECT_TRUE(stick->visible);
    for (const Tobject3d* o : s.tagged(i))
      EXPECT_FALSE(o->visible) << i;
  }
  EXPECT_DOUBLE_EQ(s.tagged(-2)[0]->width, 0.12);
  EXPECT_DOUBLE_EQ(s.tagged(-3)[0]->depth, 0.07);
  w->sizeTrack->setValue(200);
  EXPECT_DOUBLE_EQ(s.tagged(-2)[0]->width, 0.24);

  bench.setoption("typeComboBox", "Colors");
  w->sizeTrack->setValue(100);
  // Markers shown at the constant size, marker cylinders and sticks hidden, colours from the map.
  EXPECT_TRUE(s.tagged(1)[0]->visible);
  EXPECT_DOUBLE_EQ(s.tagged(2)[0]->width, 0.04);
  for (const Tobject3d* o : s.tagged(3))
    EXPECT_FALSE(o->visible);
  EXPECT_FALSE(s.tagged(-1)[0]->visible);
  EXPECT_EQ(s.materials[s.tagged(1)[0]->material].diffuse, 0xFF0000FFu);  // "Cold-hot" at 0
  EXPECT_EQ(s.materials[s.tagged(2)[0]->material].diffuse, 0xFFFF0000u);  // at 1
  EXPECT_EQ(s.materials[s.tagged(2)[0]->material].ambient, 0x007F0000u);
  bench.setoption("colorCombo", "Grayscale");
  EXPECT_EQ(s.materials[s.tagged(1)[0]->material].diffuse, 0xFFFFFFFFu);

  bench.setoption("typeComboBox", "Bubbles+sticks");
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(s.tagged(-i)[0]->visible);
  EXPECT_EQ(s.materials[s.tagged(1)[0]->material].diffuse, 0xFF000000u);  // the row colour again
  bench.setoption("linesCheck", "true");
  for (const Tobject3d* o : s.tagged(1000000))
    EXPECT_TRUE(o->visible);
}

// Fourth values all equal take the middle of the range for the size, as for the colour.
TEST(plot3d, equalfourthvalues) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr1\t0\t0\t0\t4", "\t\tr2\t1\t2\t3\t4"}, 4);
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_DOUBLE_EQ(bench.scene(w).tagged(1)[0]->width, 0.07);
  EXPECT_EQ(w->color_map(4), 0xFF7FFF7Fu);
}

TEST(plot3d, colourmap) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr1\t0\t0\t0\t0", "\t\tr2\t1\t2\t3\t1"}, 4);
  ASSERT_TRUE(w);
  // By hand from the map's formulas, fourth values 0..1 so that t is the value.
  const struct {
    const char* scheme;
    double t;
    Talphacolor colour;
  } cases[] = {
      {"Cold-hot", 0, 0xFF0000FF},  {"Cold-hot", 0.25, 0xFF00BFFF}, {"Cold-hot", 0.5, 0xFF7FFF7F},
      {"Cold-hot", 1, 0xFFFF0000},  {"Flame", 0.9, 0xFFFFFF98},     {"Correlation", 0.5, 0xFFFFFFFF},
      {"Grayscale", 0, 0xFFFFFFFF}, {"Grayscale", 1, 0xFF000000},   {"Cold-hot", 2147483647.0, 0xFFFFFFFF},
      {"Autumn", 0.25, 0xFFCD0000}, {"Cold-hot", -3, 0xFF0000FF}};
  for (const auto& c : cases) {
    bench.setoption("colorCombo", c.scheme);
    EXPECT_EQ(w->color_map(c.t), c.colour) << c.scheme << " " << c.t;
  }
}

// The camera at the start values, its target, and at the largest zoom; running the command again
// empties the scene but for its fixed objects and builds it anew.
TEST(plot3d, cameraandrebuild) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr1\t0\t0\t0", "\t\tr2\t1\t2\t3"}, 3);
  ASSERT_TRUE(w);
  Tscene3d& s = bench.scene(w);
  // (-d cos 20 cos -90, -d sin 20, d cos 20 sin -90) with d = 11 - 7.
  expectnear(s.camera.position, {0, -1.36808, -3.75877}, 1e-5);
  ASSERT_TRUE(s.named("centerDummy"));
  EXPECT_EQ(s.camera.target, s.named("centerDummy")->id);
  w->zoomTrack->setValue(100);
  EXPECT_EQ(w->zoomLabel->text(), "10");
  const Tvec3 p = s.camera.position;
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1, 1e-12);
  w->zoomTrack->setValue(75);
  EXPECT_EQ(w->zoomLabel->text(), "7.5");

  const std::size_t objects = s.objects.size(), materials = s.materials.size();
  const int dummy = s.named("centerDummy")->id;
  bench.setoption("linesCheck", "true");
  EXPECT_EQ(bench.command(plot3dcommand).status, workbench::outcome::ran);
  EXPECT_EQ(bench.commandwindow(), w);
  EXPECT_EQ(s.objects.size(), objects);
  EXPECT_EQ(s.materials.size(), materials);
  EXPECT_EQ(s.named("centerDummy")->id, dummy);
  EXPECT_FALSE(w->linesCheck->isChecked());
  EXPECT_FALSE(s.tagged(1000000)[0]->visible);
}

// The lowest z tick has no text.
TEST(plot3d, ticks) {
  plot3dbench bench;
  Tplot3dForm* w = bench.runrows({"\t\tr1\t0\t0\t0", "\t\tr2\t10\t10\t10"}, 3);
  ASSERT_TRUE(w);
  const Tscene3d& s = bench.scene(w);
  // The box runs from -0.5 to 10.5 on every axis; ticks on the floor along x and y, up the back for z.
  std::vector<QString> x, z;
  for (const Tobject3d* o : s.tagged(0)) {
    if (o->kind != Tshape3d::text) continue;
    const bool upright = o->rotation.x == 0 && o->rotation.y == 0 && o->rotation.z == 0;
    // The x labels centred under their ticks, the z labels beside theirs.
    if (upright && o->align == Ttextalign::centre) x.push_back(o->text);
    if (upright && o->align == Ttextalign::left) z.push_back(o->text);
  }
  ASSERT_FALSE(x.empty());
  ASSERT_FALSE(z.empty());
  // The three axes have the same range and so the same ticks; z leaves out the lowest.
  EXPECT_EQ(std::vector<QString>(x.begin() + 1, x.end()), z);
}

// Rows of a Group column: the window shows a key of the groups beside the view, each name with its
// first row's symbol in its colour (red and blue here); "Colors" paints the points by their fourth
// value and hides it. A selection without the group column has none.
TEST(plot3d, keyofgroups) {
  plot3dbench bench;
  auto tinted = [](const QImage& image, auto test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixelColor(x, y))) ++n;
    return n;
  };
  bench.fill(
      "\t\t\t-\t-\t-\t-\tGroup\n\t\t\tx\ty\tz\tw\tg\n"
      "#FFFF0000\tDot\tr1\t1\t2\t3\t1\ta\n#FF0000FF\tFill square\tr2\t2\t1\t5\t2\tb\n"
      "#FF0000FF\tFill square\tr3\t3\t4\t2\t3\tb",
      1, 1);
  Tplot3dForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QImage key = w->keyLabel->pixmap().toImage();
  ASSERT_FALSE(key.isNull());
  EXPECT_FALSE(w->keyLabel->isHidden());
  EXPECT_GE(key.height(), 2 * 14);  // two entries
  EXPECT_GT(tinted(key, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }), 0);
  EXPECT_GT(tinted(key, [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }), 0);
  bench.setoption("typeComboBox", "Colors");
  EXPECT_TRUE(w->keyLabel->isHidden());
  bench.setoption("typeComboBox", "Bubbles");
  EXPECT_FALSE(w->keyLabel->isHidden());

  w = bench.run("A1:C3");  // the group column left out
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->keyLabel->isHidden());
}

}  // namespace test_plot3d
