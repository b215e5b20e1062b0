#include <gtest/gtest.h>

#include <QClipboard>
#include <QDial>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "analyses/landmarks/landmark3dCACUnit.h"
#include "analyses/landmarks/landpca3dUnit.h"
#include "analyses/landmarks/landviewport.h"
#include "analyses/ordination/pca3dview.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/plot/plot3dUnit.h"
#include "analyses/plot/surfaceUnit.h"
#include "graph/view3d.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_render3d {

// More than one colour: a picture of the scene, not an empty viewport.
bool severalcolours(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (image.pixel(x, y) != first) return true;
  return false;
}

template <class Form>
Form* shown(commandbench<Form>& bench, const QString& fixture) {
  bench.sheet(fixture);
  Form* w = bench.run();
  // Windows that compute in the background show their results once the run is handed over.
  EXPECT_TRUE(bench.waitidle());
  EXPECT_TRUE(w && w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  return w;
}

// The share of sampled pixels that are clearly coloured (not grey, white or black).
double colouredshare(const QImage& image) {
  int coloured = 0, all = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2, ++all) {
      const QColor c = image.pixelColor(x, y);
      if (c.hsvSaturation() > 100 && c.value() > 60) ++coloured;
    }
  return all ? double(coloured) / all : 0;
}

// "Save JPG image" writes what the viewport shows as a JPEG of its size; Copy puts the same picture
// on the clipboard.
TEST(render3d, savejpgandcopy) {
  commandbench<Tplot3dForm> bench("Plot/3D plots/Scatter/bubble/line");
  Tplot3dForm* w =
      shown(bench, "\t-\t-\t-\nname\tx\ty\tz\nr1\t0\t0\t0\nr2\t1\t2\t3\nr3\t2\t1\t1\nr4\t3\t3\t0");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Viewport3D1->rendering())
      << "no OpenGL on platform " << qPrintable(QGuiApplication::platformName());
  bench.setoption("typeComboBox", "Bubbles+sticks");
  QTemporaryDir dir;
  const QString path = dir.filePath("view.jpg");
  bench.messages().queue(savefile{path, "*.jpg"});
  ASSERT_TRUE(bench.click("savejpgButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(3), QByteArray("\xFF\xD8\xFF", 3));
  f.close();
  const QImage saved(path);
  EXPECT_EQ(saved.size(), w->Viewport3D1->size());
  EXPECT_TRUE(severalcolours(saved));
  EXPECT_EQ(bench.messages().filters, std::vector<QString>{"*.jpg"});

  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(bench.click("copyButton"));
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), w->Viewport3D1->size());
  EXPECT_TRUE(severalcolours(copied));
}

// Rows of a Group column: the picture copied carries the key the window shows beside the view, in
// its top right corner; under "Colors", where the key is hidden, the picture has none.
TEST(render3d, copycarriesthegroupkey) {
  commandbench<Tplot3dForm> bench("Plot/3D plots/Scatter/bubble/line");
  bench.fill(
      "\t\t\t-\t-\t-\t-\tGroup\n\t\t\tx\ty\tz\tw\tg\n"
      "#FFFF0000\tDot\tr1\t0\t0\t0\t1\ta\n#FF0000FF\tFill square\tr2\t1\t2\t3\t2\tb\n"
      "#FF0000FF\tFill square\tr3\t2\t1\t1\t3\tb",
      1, 1);
  Tplot3dForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_TRUE(w->Viewport3D1->rendering());
  const QImage key = w->keyLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(key.isNull());
  auto corner = [&]() {
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(bench.click("copyButton"));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.size(), w->Viewport3D1->size());
    return copied.copy(copied.width() - key.width() - 3, 3, key.width(), key.height());
  };
  EXPECT_EQ(corner(), key);
  bench.setoption("typeComboBox", "Colors");
  EXPECT_NE(corner(), key);
}

// A name given without an extension gets ".jpg"; the surface's mesh renders.
TEST(render3d, surfacesaveswithouttypedextension) {
  commandbench<TsurfaceForm> bench("Plot/3D plots/Surface plot");
  TsurfaceForm* w = shown(bench, "\t-\t-\t-\nname\ta\tb\tc\nr1\t1\t2\t3\nr2\t2\t4\t1\nr3\t0\t1\t5");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Viewport3D1->rendering());
  QTemporaryDir dir;
  bench.messages().queue(savefile{dir.filePath("surface"), "*.jpg"});
  ASSERT_TRUE(bench.click("savejpgButton"));
  const QImage saved(dir.filePath("surface.jpg"));
  EXPECT_EQ(saved.size(), w->Viewport3D1->size());
  EXPECT_TRUE(severalcolours(saved));
}

// Every surface style shows the surface: "Colored" and "Colored+lighted" in the colour scale,
// "Lighted" in grey. The lit style with the colour strip once rendered the whole mesh black.
TEST(render3d, surfacestylesshowtheircolours) {
  commandbench<TsurfaceForm> bench("Plot/3D plots/Surface plot");
  TsurfaceForm* w = shown(bench, "\t-\t-\t-\nname\ta\tb\tc\nr1\t1\t2\t3\nr2\t2\t4\t1\nr3\t0\t1\t5");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Viewport3D1->rendering());
  QTemporaryDir dir;
  const double expectcoloured[] = {0.1, 0.0, 0.1};  // at least this share for the coloured styles
  for (int style = 0; style < 3; ++style) {
    SCOPED_TRACE(style);
    w->ComboBox1->setCurrentIndex(style);
    const QString path = dir.filePath(QStringLiteral("style%1.jpg").arg(style));
    bench.messages().queue(savefile{path, "*.jpg"});
    ASSERT_TRUE(bench.click("savejpgButton"));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    const double share = colouredshare(saved);
    if (expectcoloured[style] > 0)
      EXPECT_GT(share, expectcoloured[style]);
    else
      EXPECT_LT(share, 0.01);
  }
}

// The captured picture is the right way up, and a text's flat quad is drawn at all: a square whose
// top has the first row of its texture (red) shows red above blue, and an underscore sits below the
// middle of its line. Texts once did not show (their zero depth), and saved pictures came upside
// down (a surface's peak pointing to the floor).
TEST(render3d, textsandtexturesupright) {
  Tview3d view;
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(view.rendering()) << "no OpenGL on platform " << qPrintable(QGuiApplication::platformName());
  Tscene3d& s = view.scene;
  // A strip red above blue on a square facing the camera, the square's top (scene -Y) at v = 0.
  QImage strip(1, 2, QImage::Format_ARGB32);
  strip.setPixel(0, 0, 0xFFFF0000);
  strip.setPixel(0, 1, 0xFF0000FF);
  Tmaterial3d stripmaterial;
  stripmaterial.kind = Tmaterialkind::texture;
  stripmaterial.texture = strip;
  const int material = s.addmaterial(stripmaterial);
  Tmesh3d square;
  square.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  square.texcoords = {0, 0, 0, 0, 0, 1, 0, 1};
  square.indices = {0, 1, 2, 2, 3, 0};
  square.computenormals();
  Tobject3d& mesh = s.add(Tshape3d::mesh, 0, {-1.2, 0, 0});
  mesh.mesh = s.addmesh(std::move(square));
  mesh.material = material;
  // An underscore, which sits low in its line, right of the square.
  Tmaterial3d black;
  black.kind = Tmaterialkind::colour;
  black.colour = 0xFF000000;
  Tobject3d& text = s.add(Tshape3d::text, 0, {1.2, 0, 0});
  text.text = QStringLiteral("_");
  text.width = 100;
  text.height = 10;
  text.depth = 0;
  text.scale = {0.02, 0.2, 0.02};
  text.material = s.addmaterial(black);
  s.camera.position = {0, 0, -6};
  view.repaint3d();
  const QImage picture = view.capture();
  ASSERT_FALSE(picture.isNull());
  // Rows where the left half is mostly red, mostly blue; rows where the right half has dark pixels.
  int redtop = picture.height(), bluebottom = -1, darktop = picture.height(), darkbottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (x < picture.width() / 2) {
        if (c.red() > 200 && c.blue() < 60) redtop = std::min(redtop, y);
        if (c.blue() > 200 && c.red() < 60) bluebottom = std::max(bluebottom, y);
      } else if (c.value() < 80) {
        darktop = std::min(darktop, y);
        darkbottom = std::max(darkbottom, y);
      }
    }
  const int middle = picture.height() / 2;
  ASSERT_GE(bluebottom, 0);
  EXPECT_LT(redtop, middle);
  EXPECT_GT(bluebottom, middle);
  ASSERT_GE(darkbottom, 0) << "the text is not drawn";
  EXPECT_GT(darktop, middle) << "the underscore is above the text's middle: upside down";
}

// The two views of windows with tabs: "Save JPG image" writes the shown tab's picture at the
// viewport's size (a name without extension gets ".jpg"), Cancel writes nothing, and Copy on that
// tab puts the same picture on the clipboard.
TEST(render3d, pcaandlandmarkviewssaveandcopy) {
  const QString sheet =
      "\t-\t-\t-\t-\nname\ta\tb\tc\td\nr1\t1\t2\t3\t0\nr2\t2\t4\t1\t1\nr3\t0\t1\t5\t3\n"
      "r4\t3\t0\t2\t2\nr5\t1\t1\t1\t4\nr6\t4\t3\t0\t1";
  auto check = [](workbench& bench, QWidget* window, QTabWidget* tabs, QWidget* tab, Tview3d* view) {
    ASSERT_TRUE(window && window->isVisible());
    tabs->setCurrentWidget(tab);
    bench.processevents();
    ASSERT_TRUE(view->rendering()) << "no OpenGL on platform " << qPrintable(QGuiApplication::platformName());
    QTemporaryDir dir;
    bench.messages().queue(savefile{dir.filePath("view"), "*.jpg"});
    ASSERT_TRUE(bench.click("savejpgButton"));
    QFile f(dir.filePath("view.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(3), QByteArray("\xFF\xD8\xFF", 3));
    f.close();
    const QImage saved(dir.filePath("view.jpg"));
    EXPECT_EQ(saved.size(), view->size());
    EXPECT_TRUE(severalcolours(saved));
    bench.messages().queue(cancel{});
    ASSERT_TRUE(bench.click("savejpgButton"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(bench.click("copyButton"));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), view->size());
    EXPECT_TRUE(severalcolours(copied));
  };
  {
    SCOPED_TRACE("PCA");
    commandbench<TpcaForm> bench("Multivariate/Ordination/Principal components (PCA)");
    TpcaForm* w = shown(bench, sheet);
    ASSERT_TRUE(w);
    check(bench, w, w->TabControl1, w->scatter3d, w->scatter3d->Viewport3D1);
  }
  {
    SCOPED_TRACE("3-D landmark PCA");
    commandbench<Tlandpca3dForm> bench("Geometry/Landmarks (3D)/3D PCA (relative warps)");
    Tlandpca3dForm* w = shown(bench, sheet);
    ASSERT_TRUE(w);
    check(bench, w, w->TabControl1, w->viewport, w->viewport->Viewport3D1);
  }
  {
    SCOPED_TRACE("3-D landmark common allometric component");
    commandbench<Tlandmark3dCACForm> bench("Geometry/Landmarks (3D)/Common Allometric Component");
    // A size and three landmarks.
    Tlandmark3dCACForm* w =
        shown(bench,
              "\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\nname\ts\tx1\ty1\tz1\tx2\ty2\tz2\tx3\ty3\tz3\n"
              "r1\t1\t0\t0\t0\t1\t0\t0\t0\t1\t0\nr2\t2\t0.1\t0\t0\t1.2\t0.1\t0\t0\t1.1\t0.2\n"
              "r3\t3\t0\t0.2\t0.1\t0.9\t0\t0.3\t0.1\t1\t0\nr4\t4\t0.2\t0.1\t0\t1\t0.2\t0.1\t0.3\t0.8\t0.1\n"
              "r5\t5\t0.1\t0.1\t0.1\t1.1\t0\t0.2\t0.2\t0.9\t0.3");
    ASSERT_TRUE(w);
    check(bench, w, w->TabControl1, w->viewport, w->viewport->Viewport3D1);
  }
}

// Texts face the viewer from every side: an "L" turned as the axis labels are turned keeps its
// upright stroke on the left and its bar at the bottom (once the labels were pictures lying in the
// box's planes, read mirrored or on their side).
TEST(render3d, textsfacetheviewer) {
  Tview3d view;
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(view.rendering()) << "no OpenGL on platform " << qPrintable(QGuiApplication::platformName());
  Tscene3d& s = view.scene;
  Tmaterial3d black;
  black.kind = Tmaterialkind::colour;
  black.colour = 0xFF000000;
  const int ink = s.addmaterial(black);
  Tobject3d& text = s.add(Tshape3d::text);
  text.text = QStringLiteral("L");
  text.width = 100;
  text.height = 10;
  text.depth = 0;
  text.scale = {0.1, 0.1, 0.1};
  text.rotation = {0, 90, 90};
  text.material = ink;
  for (const Tvec3 eye : {Tvec3{0, 0, -6}, Tvec3{6, 0, 0}, Tvec3{0, 0, 6}, Tvec3{-4, -4, -4}}) {
    SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
    s.camera.position = eye;
    view.repaint3d();
    const QImage picture = view.capture();
    ASSERT_FALSE(picture.isNull());
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    std::vector<int> rows(picture.height()), cols(picture.width());
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, y).value() < 100) {
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
          bottom = std::max(bottom, y);
          ++rows[y], ++cols[x];
        }
    ASSERT_GE(right, 0) << "the text is not drawn";
    EXPECT_GT(bottom - top, right - left) << "on its side";
    EXPECT_LT(std::max_element(cols.begin() + left, cols.begin() + right + 1) - cols.begin(),
              (left + right) / 2)
        << "mirrored";
    EXPECT_GT(std::max_element(rows.begin() + top, rows.begin() + bottom + 1) - rows.begin(),
              (top + bottom) / 2)
        << "upside down";
  }
}

}  // namespace test_render3d

namespace test_render3d {

// What the screen shows of the view, read back from the display.
QImage onscreen(QWidget* view) {
  const QPoint at = view->mapToGlobal(QPoint(0, 0));
  return view->screen()
      ->grabWindow(0, at.x(), at.y(), view->width(), view->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Events are handled until the screen shows a picture of which done is true, for at most 20 s; the
// last picture read.
QImage shownwhen(workbench& bench, QWidget* view, const std::function<bool(const QImage&)>& done) {
  QElapsedTimer clock;
  clock.start();
  QImage picture = onscreen(view);
  while (!done(picture) && clock.elapsed() < 20000) {
    bench.processevents();
    QThread::msleep(20);
    picture = onscreen(view);
  }
  return picture;
}

// The view draws a frame only when something changed, yet the screen follows every change: a turn
// of the azimuth dial, the zoom, and the window hidden and shown again (whose contents the display
// does not keep) each show a new picture without a picture being asked for.
TEST(render3d, screenfollowsthecamera) {
  commandbench<Tplot3dForm> bench("Plot/3D plots/Scatter/bubble/line");
  Tplot3dForm* w =
      shown(bench, "\t-\t-\t-\nname\tx\ty\tz\nr1\t0\t0\t0\nr2\t1\t2\t3\nr3\t2\t1\t1\nr4\t3\t3\t0");
  ASSERT_TRUE(w);
  Tview3d* view = w->Viewport3D1;
  ASSERT_TRUE(view->rendering()) << "no OpenGL on platform " << qPrintable(QGuiApplication::platformName());
  QImage before = shownwhen(bench, view, severalcolours);
  ASSERT_TRUE(severalcolours(before)) << "the view never showed the scene";
  // Settled: two readings a moment apart agree.
  before = shownwhen(bench, view, [&](const QImage& now) { return std::exchange(before, now) == now; });

  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"azimuth", [&] { w->AziDial->setValue(w->AziDial->value() + 40); }},
      {"zoom", [&] { w->zoomTrack->setValue(30); }},
      {"hidden and shown", [&] {
         w->hide();
         bench.processevents();
         w->show();
       }}};
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const QImage was = before;
    change();
    const bool shown = std::string_view(what) == "hidden and shown";
    // A new picture; after the window came back, the same one again.
    const QImage now = shownwhen(
        bench, view, [&](const QImage& p) { return shown ? p == was : severalcolours(p) && p != was; });
    EXPECT_TRUE(severalcolours(now));
    EXPECT_TRUE(shown ? now == was : now != was);
    before = shownwhen(bench, view, [&](const QImage& p) { return std::exchange(before, p) == p; });
  }
}

// A 3-D view leaves the application's default surface format as it was: the 3-D window would make
// its multisampled format with depth and stencil everyone's, and every later window drawn through
// OpenGL (the map's browser) then held buffers of that size with the driver, never returned.
TEST(render3d, viewleavesthedefaultformat) {
  const QSurfaceFormat before = QSurfaceFormat::defaultFormat();
  {
    Tview3d view;
    view.resize(120, 120);
    view.show();
    ASSERT_TRUE(view.rendering());
    EXPECT_EQ(QSurfaceFormat::defaultFormat(), before);
    // The view's own window still draws multisampled.
    EXPECT_FALSE(view.capture().isNull());
  }
  EXPECT_EQ(QSurfaceFormat::defaultFormat(), before);
}

}  // namespace test_render3d
