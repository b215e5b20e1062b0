#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

#include "analyses/spatial/measureUnit.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_measure {

const QString measurecommand = "Geometry/Measure on image";

struct measurebench : commandbench<TmeasureForm> {
  QTemporaryDir dir;
  measurebench() : commandbench<TmeasureForm>(measurecommand) {}

  // The window over a one-column selection (no points loaded), with a 200 x 100 image opened.
  TmeasureForm* withimage() {
    sheet(columnsheet({{"v", {"1"}}}));
    TmeasureForm* w = run();
    if (!w) return nullptr;
    w->resize(900, 600);
    processevents();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = dir.filePath("image.png");
    EXPECT_TRUE(image.save(path));
    messages().queue(path);
    trigger(w, "openAction");
    return w;
  }
  static void trigger(TmeasureForm* w, const char* action) {
    QAction* a = w->findChild<QAction*>(QLatin1String(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
  }
  // A click in the viewer where image point (x, y), counted from the top, is shown.
  static void clickat(TmeasureForm* w, double x, double y) {
    double xc = 0, yc = 0;
    w->canvas_coords(x, y, xc, yc);
    clickview(w, QPointF(xc, yc));
  }
  static void clickview(TmeasureForm* w, QPointF at) {
    QWidget* view = w->ImageViewer1->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
  }
};

QStringList gridrow(const TmeasureForm* w, int r) {
  QStringList cells;
  for (int c = 0; c < 5; ++c)
    cells << w->TMSFMXGrid1->cell(c, r);
  return cells;
}

// Points in image pixels with y from the bottom; a line to the next click gives its direction
// counterclockwise from the x axis and its length.
TEST(measure, pointsandlines) {
  measurebench bench;
  TmeasureForm* w = bench.withimage();
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_TRUE(w->hasimage);
  EXPECT_EQ(gridrow(w, 0), (QStringList{"#", "x", "y", "angle", "length"}));
  bench.clickat(w, 10, 10);
  EXPECT_EQ(gridrow(w, 1), (QStringList{"1", "10", "90", "", ""}));
  bench.clickat(w, 20, 0);  // 10 to the right and 10 up
  EXPECT_EQ(gridrow(w, 1), (QStringList{"1", "10", "90", "45", "14.1"}));
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 3);
  bench.clickat(w, 50, 50);
  bench.clickat(w, 50, 60);  // straight down
  EXPECT_EQ(gridrow(w, 2), (QStringList{"2", "50", "50", "270", "10"}));
  // Outside the image nothing is added.
  bench.clickat(w, -5, 20);
  bench.clickat(w, 20, 101);
  EXPECT_EQ(w->points.size(), 2u);

  bench.trigger(w, "zoominAction");
  bench.clickat(w, 30, 40);
  EXPECT_EQ(gridrow(w, 3).mid(0, 3), (QStringList{"3", "30", "60"}));
  bench.clickat(w, 30, 40);  // ends the line of zero length
  EXPECT_EQ(gridrow(w, 3), (QStringList{"3", "30", "60", "0", "0"}));
  // At scale 4 the image is larger than the view and scrolled.
  bench.trigger(w, "zoominAction");
  ASSERT_GT(w->ImageViewer1->horizontalScrollBar()->maximum(), 7);
  w->ImageViewer1->horizontalScrollBar()->setValue(7);
  bench.clickat(w, 30, 40);
  bench.clickat(w, 40, 40);
  EXPECT_EQ(gridrow(w, 4), (QStringList{"4", "30", "60", "0", "10"}));

  // Not an image: the points stay.
  QFile text(bench.dir.filePath("notes.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no image\n");
  text.close();
  bench.messages().clear();
  bench.messages().queue(text.fileName());
  bench.trigger(w, "openAction");
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Could not open file"});
  EXPECT_EQ(w->points.size(), 4u);
}

// Before an image is opened clicks add nothing; without "Lines" each click is a point.
TEST(measure, noimageandnolines) {
  measurebench bench;
  bench.sheet(columnsheet({{"v", {"1"}}}));
  TmeasureForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  bench.clickview(w, QPointF(20, 20));
  EXPECT_TRUE(w->points.empty());
  bench.setoption("linesCheck", "false");
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(bench.dir.filePath("i.png")));
  bench.messages().queue(bench.dir.filePath("i.png"));
  bench.trigger(w, "openAction");
  bench.clickat(w, 0, 0);
  bench.clickat(w, 200, 100);
  EXPECT_EQ(gridrow(w, 1), (QStringList{"1", "0", "100", "", ""}));
  EXPECT_EQ(gridrow(w, 2), (QStringList{"2", "200", "0", "", ""}));
}

// The grid: replacing the selected point, Insert, Delete point, Clear all, Copy all, points from the
// selection, and the close question past three points.
TEST(measure, grid) {
  measurebench bench;
  bench.sheet(columnsheet({{"x", {"1", "2", "3", "4"}}, {"y", {"5", "6", "7", "8.25"}}}));
  TmeasureForm* w = bench.run();
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_EQ(w->points.size(), 4u);
  EXPECT_EQ(gridrow(w, 4), (QStringList{"4", "4", "8.3", "", ""}));
  EXPECT_EQ(w->selectedrow(), 5);  // the empty row after the points

  w->resize(900, 600);
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(bench.dir.filePath("i.png")));
  bench.messages().queue(bench.dir.filePath("i.png"));
  bench.trigger(w, "openAction");
  bench.setoption("linesCheck", "false");
  w->selectrow(2);
  bench.clickat(w, 100, 50);
  EXPECT_EQ(gridrow(w, 2), (QStringList{"2", "100", "50", "", ""}));
  EXPECT_EQ(w->selectedrow(), 3);
  EXPECT_EQ(w->points.size(), 4u);

  EXPECT_TRUE(bench.click("insertpointButton"));
  EXPECT_EQ(gridrow(w, 3), (QStringList{"3", "0", "0", "", ""}));
  EXPECT_EQ(gridrow(w, 4), (QStringList{"4", "3", "7", "", ""}));
  EXPECT_EQ(w->points.size(), 5u);
  w->selectrow(3);
  EXPECT_TRUE(bench.click("clearpointButton"));
  EXPECT_EQ(gridrow(w, 3), (QStringList{"3", "3", "7", "", ""}));
  EXPECT_EQ(w->points.size(), 4u);

  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("#\tx\ty\tangle\tlength\r\n"));
  EXPECT_EQ(QApplication::clipboard()->text(), gridtotext(*w->TMSFMXGrid1));

  // Four points: the question, No keeps the window.
  bench.messages().queue(false);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(bench.messages().questions,
            std::vector<QString>{"Do you really want to close and delete all points?"});
  EXPECT_TRUE(w->isVisible());
  w->selectrow(1);
  EXPECT_TRUE(bench.click("clearpointButton"));
  bench.messages().questions.clear();
  QPointer<TmeasureForm> alive(w);
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(bench.messages().questions.empty());
  bench.processevents();
  EXPECT_FALSE(alive);

  // Four points again: Yes closes.
  w = bench.run();
  ASSERT_TRUE(w && w->points.size() == 4u);
  alive = w;
  bench.messages().queue(true);
  EXPECT_TRUE(w->close());
  bench.processevents();
  EXPECT_FALSE(alive);
}

TEST(measure, clearallandcolumnsofangles) {
  measurebench bench;
  bench.sheet(columnsheet({{"x", {"1", "2"}}, {"y", {"5", "6"}}, {"a", {"30", "?"}}, {"l", {"2", ""}}}));
  TmeasureForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(gridrow(w, 1), (QStringList{"1", "1", "5", "30", "2"}));
  EXPECT_EQ(gridrow(w, 2), (QStringList{"2", "2", "6", "", ""}));
  EXPECT_TRUE(bench.click("clearButton"));
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 2);
  EXPECT_EQ(gridrow(w, 1), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(w->selectedrow(), 1);
}

}  // namespace test_measure
