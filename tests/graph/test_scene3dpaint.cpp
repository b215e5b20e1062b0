// The 3-D scene drawn with a painter (where no OpenGL renders, and for SVG and PDF), and the camera
// axes by which texts face the viewer in both renderers.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "graph/scatter3dparts.h"
#include "graph/scene3d.h"
#include "graph/scene3dpaint.h"

using namespace lumo;

namespace test_scene3dpaint {

Tvec3 crossof(const Tvec3& a, const Tvec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Cameras all round a scene, from above and below, and straight above it.
const Tvec3 cameras[] = {{0, 0, -6}, {6, 0, 0}, {0, 0, 6}, {-6, 0, 0}, {-4, -4, -4}, {3, 4, 3}, {0, -6, 0}};

// Right x down is forward (a picture on right and down is never mirrored), all three of unit length
// and at right angles, forward pointing at the target, and the scene's down (+Y) never up the picture.
TEST(scene3dpaint, cameraaxesarerighthandedandupright) {
  for (const Tvec3& eye : cameras) {
    SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
    Tscene3d s;
    Tobject3d& target = s.add(Tshape3d::dummy, 0, {1, 0, 0});
    s.camera.target = target.id;
    s.camera.position = {eye.x + 1, eye.y, eye.z};
    const Tcameraaxes a = cameraaxes(s);
    const Tvec3 c = crossof(a.right, a.down);
    EXPECT_NEAR(c.x, a.forward.x, 1e-12);
    EXPECT_NEAR(c.y, a.forward.y, 1e-12);
    EXPECT_NEAR(c.z, a.forward.z, 1e-12);
    const double n = std::hypot(eye.x, eye.y, eye.z);
    EXPECT_NEAR(a.forward.x, -eye.x / n, 1e-12);
    EXPECT_NEAR(a.forward.y, -eye.y / n, 1e-12);
    EXPECT_NEAR(a.forward.z, -eye.z / n, 1e-12);
    EXPECT_NEAR(std::hypot(a.right.x, a.right.y, a.right.z), 1, 1e-12);
    EXPECT_NEAR(std::hypot(a.down.x, a.down.y, a.down.z), 1, 1e-12);
    EXPECT_NEAR(a.right.x * a.down.x + a.right.y * a.down.y + a.right.z * a.down.z, 0, 1e-12);
    EXPECT_GE(a.down.y, 0);
  }
}

// A left-aligned text of width 100 scaled by k, turned a quarter about Y, stands with its left end
// 50 k along its turned X; a right-aligned one the other way; a centred one at its position.
TEST(scene3dpaint, textanchorisitsalignededge) {
  Tobject3d t;
  t.kind = Tshape3d::text;
  t.position = {1, 2, 3};
  t.width = 100;
  t.scale = {0.1, 0.1, 0.1};
  t.rotation = {0, 90, 0};  // X onto -Z
  t.align = Ttextalign::left;
  Tvec3 a = textanchor(t);
  EXPECT_NEAR(a.x, 1, 1e-12);
  EXPECT_NEAR(a.y, 2, 1e-12);
  EXPECT_NEAR(a.z, 3 + 5, 1e-12);
  t.align = Ttextalign::right;
  a = textanchor(t);
  EXPECT_NEAR(a.z, 3 - 5, 1e-12);
  t.align = Ttextalign::centre;
  a = textanchor(t);
  EXPECT_NEAR(a.z, 3, 1e-12);
}

struct Tinkbox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  std::vector<int> rows, cols;  // dark pixels per row and column of the image
};

Tinkbox ink(const QImage& image) {
  Tinkbox b;
  b.rows.assign(image.height(), 0);
  b.cols.assign(image.width(), 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).value() < 100) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.rows[y];
        ++b.cols[x];
      }
  return b;
}

int fullest(const std::vector<int>& v, int from, int to) {
  int best = from;
  for (int i = from; i <= to; ++i)
    if (v[i] > v[best]) best = i;
  return best;
}

// An "L" turned as the axis labels are turned, seen from all round: its upright stroke is on the
// left and its bar at the bottom, so it is neither mirrored nor upside down nor on its side.
TEST(scene3dpaint, textsfacetheviewerupright) {
  for (const Tvec3& eye : cameras) {
    SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
    Tscene3d s;
    Tobject3d& t = s.add(Tshape3d::text);
    t.text = QStringLiteral("L");
    t.width = 100;
    t.height = 10;
    t.depth = 0;
    t.scale = {0.1, 0.1, 0.1};
    t.rotation = {0, 90, 90};
    s.camera.position = eye;
    const QImage image = scene3dimage(s, {200, 200});
    const Tinkbox b = ink(image);
    ASSERT_GE(b.right, 0) << "the text is not drawn";
    ASSERT_GT(b.bottom - b.top, 10);
    EXPECT_GT(b.bottom - b.top, b.right - b.left) << "on its side";
    EXPECT_LT(fullest(b.cols, b.left, b.right), (b.left + b.right) / 2) << "mirrored";
    EXPECT_GT(fullest(b.rows, b.top, b.bottom), (b.top + b.bottom) / 2) << "upside down";
    // Its middle is where the text stands, the middle of the picture.
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 100, 4);
  }
}

// What is nearer the camera covers what is farther, from either side; a mesh's picture is the
// right way up (its top row at v = 0, at the scene's -Y); a lit ball is shaded, not black.
TEST(scene3dpaint, nearercoversfartherandtexturesupright) {
  Tscene3d s;
  Tmaterial3d red, blue;
  red.diffuse = 0xFFFF0000;
  blue.kind = Tmaterialkind::colour;
  blue.colour = 0xFF0000FF;
  const int r = s.addmaterial(red), b = s.addmaterial(blue);
  Tobject3d& ball = s.add(Tshape3d::sphere, 0, {0, 0, -1});
  ball.material = r;
  Tobject3d& box = s.add(Tshape3d::cube, 0, {0, 0, 1});
  box.width = box.height = box.depth = 1.5;
  box.material = b;
  auto centre = [&] { return scene3dimage(s, {100, 100}).pixelColor(50, 50); };
  s.camera.position = {0, 0, -6};
  QColor c = centre();
  EXPECT_GT(c.red(), 120);
  EXPECT_LT(c.blue(), 60);
  s.camera.position = {0, 0, 6};
  c = centre();
  EXPECT_GT(c.blue(), 200);
  EXPECT_LT(c.red(), 60);

  Tscene3d m;
  QImage strip(1, 2, QImage::Format_ARGB32);
  strip.setPixel(0, 0, 0xFFFF0000);
  strip.setPixel(0, 1, 0xFF0000FF);
  Tmaterial3d stripmaterial;
  stripmaterial.kind = Tmaterialkind::texture;
  stripmaterial.texture = strip;
  Tmesh3d square;
  square.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  square.texcoords = {0, 0, 0, 0, 0, 1, 0, 1};
  square.indices = {0, 1, 2, 2, 3, 0};
  square.computenormals();
  Tobject3d& mesh = m.add(Tshape3d::mesh);
  mesh.mesh = m.addmesh(std::move(square));
  mesh.material = m.addmaterial(stripmaterial);
  mesh.width = mesh.height = 2;
  m.camera.position = {0, 0, -6};
  const QImage picture = scene3dimage(m, {100, 100});
  // The upper triangle's corners average to v = 1/3, the lower's to 2/3.
  EXPECT_EQ(picture.pixelColor(60, 42), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(40, 58), QColor(Qt::blue));
}

// The SVG and PDF of a view are well-formed files with the scene's drawing in them; the PNG is
// of the view's size.
TEST(scene3dpaint, exportsvgpdfpng) {
  Tscene3d s;
  Tmaterial3d red;
  red.diffuse = 0xFFFF0000;
  s.add(Tshape3d::sphere).material = s.addmaterial(red);
  Tobject3d& t = s.add(Tshape3d::text, 0, {0, 1, 0});
  t.text = QStringLiteral("PC 2");
  t.height = 10;
  t.scale = {0.05, 0.05, 0.05};
  s.camera.position = {0, 0, -5};
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(exportscene3d(s, {300, 200}, dir.filePath("v.svg"), exportformat::svg, error))
      << error.toStdString();
  QFile svg(dir.filePath("v.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  int shapes = 0;
  QString root, texts;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (root.isEmpty()) root = xml.name().toString();
    if (xml.name() == QLatin1String("path") || xml.name() == QLatin1String("ellipse") ||
        xml.name() == QLatin1String("circle"))
      ++shapes;
    if (xml.name() == QLatin1String("text"))
      texts += xml.readElementText(QXmlStreamReader::IncludeChildElements);
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(root, "svg");
  EXPECT_GE(shapes, 1);
  EXPECT_TRUE(texts.contains("PC 2")) << texts.toStdString();
  ASSERT_TRUE(exportscene3d(s, {300, 200}, dir.filePath("v.pdf"), exportformat::pdf, error));
  QFile pdf(dir.filePath("v.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  ASSERT_TRUE(exportscene3d(s, {300, 200}, dir.filePath("v.png"), exportformat::png, error));
  const QImage png(dir.filePath("v.png"));
  EXPECT_EQ(png.size(), QSize(300, 200));
  EXPECT_GT(png.pixelColor(150, 100).red(), 150);
  EXPECT_LT(png.pixelColor(150, 100).green(), 80);
  EXPECT_FALSE(exportscene3d(s, {0, 0}, dir.filePath("w.png"), exportformat::png, error));
}

}  // namespace test_scene3dpaint

namespace test_scene3dpaint {

// The box of a 3-D scatter plot, its edges of a lit material of colour 0 as the PCA view makes it:
// twelve edges (the lid closes it), drawn black by the painter as on the screen, where a lit
// material blends nothing.
TEST(scatteraxes3d, closedboxdrawnblack) {
  Tscatterbox3d b;
  b.cx = b.cy = b.cz = 0;
  b.minx2 = b.miny2 = b.minz2 = -1;
  b.maxx2 = b.maxy2 = b.maxz2 = 1;
  b.R = 1;
  Tscene3d s;
  Tmaterial3d none;
  none.ambient = none.diffuse = 0;
  addbox3d(s, b, s.addmaterial(none));
  int floor = 0, lid = 0, uprights = 0;
  for (const Tobject3d& o : s.objects) {
    ASSERT_EQ(o.kind, Tshape3d::cylinder);
    EXPECT_DOUBLE_EQ(o.height, 2);
    const bool upright = o.rotation.x == 0 && o.rotation.y == 0 && o.rotation.z == 0;
    if (upright)
      ++uprights;
    else if (o.position.y == 1)
      ++floor;  // the scene's +Y is down
    else if (o.position.y == -1)
      ++lid;
  }
  EXPECT_EQ(floor, 4);
  EXPECT_EQ(lid, 4);
  EXPECT_EQ(uprights, 4);
  s.camera.position = {-4, -2, 3};
  const Tinkbox ink3 = ink(scene3dimage(s, {200, 200}));
  ASSERT_GE(ink3.right, 0) << "the edges are not drawn";
  EXPECT_GT(ink3.right - ink3.left, 50);
}

// Ticks 0.1 apart in the scene with labels of five digits, twice that wide: every fifth is
// labelled, each x label centred on its tick and clear of the next; every tick keeps its mark.
TEST(scatteraxes3d, labelsspacedalongtheaxis) {
  Tscatterbox3d b;
  b.cx = b.cy = b.cz = 50000;
  b.minx2 = b.miny2 = b.minz2 = 0;
  b.maxx2 = b.maxy2 = b.maxz2 = 100000;
  b.R = 50000;
  b.def_size = 0.04;
  Tscene3d s;
  const QString titles[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
  addaxes3d(
      s, b, titles, [](double) { return 21; }, [](double t, double, double) { return QString::number(t); }, 0,
      0);
  // Texts are 8 k high, k = 0.23 def_size, drawn in Arial.
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(80);
  const QFontMetricsF metrics(font);
  auto width = [&](const QString& t) { return metrics.horizontalAdvance(t) / 80 * 0.8 * 10 * 0.23 * 0.04; };
  ASSERT_GT(width(QStringLiteral("95000")), 0.1);  // without thinning neighbours would overlap
  std::vector<std::pair<double, QString>> along;
  int xticks = 0;
  for (const Tobject3d& o : s.objects) {
    if (o.kind == Tshape3d::text && o.align == Ttextalign::centre && o.text != "X" && o.text != "Y" &&
        o.text != "Z")
      along.emplace_back(o.position.x, o.text);
    if (o.kind == Tshape3d::cylinder && o.rotation.x == 90) ++xticks;
  }
  EXPECT_EQ(xticks, 19);  // 5000 .. 95000
  ASSERT_GE(along.size(), 3u);
  std::sort(along.begin(), along.end());
  for (std::size_t i = 1; i < along.size(); ++i)
    EXPECT_GE(along[i].first - along[i - 1].first, (width(along[i].second) + width(along[i - 1].second)) / 2)
        << along[i - 1].second.toStdString() << " " << along[i].second.toStdString();
  EXPECT_EQ(along.front().second, "25000");
}

}  // namespace test_scene3dpaint
