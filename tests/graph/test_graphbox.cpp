/*
 * Exercises the graph widget inside real, shown windows. Each test builds a window with a layout,
 * shows it and runs the event loop once, because the sizes compared below are settled only when
 * the show and resize events have been handled. From then on the graph context obtained from the
 * box is the shared state: the tests write its fields directly and read the effect in the bitmap,
 * the preferences window or the exported SVG files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "renderfixture.h"
#include "support/workbench.h"

namespace lumo {

TEST(graphbox, followsitssizeandopensthesettings) {
  QWidget owner;
  auto* layout = new QVBoxLayout(&owner);
  auto* box = new Tgraphbox(&owner, &owner);
  // With the axes off, the frame is the outermost ink, so the ink box measured below is the plot
  // area itself.
  box->graph()->axes = false;
  layout->addWidget(box);
  QPushButton* settings = box->makesettingsbutton(&owner);
  layout->addWidget(settings);
  EXPECT_EQ(settings->text(), "Graph settings");
  owner.resize(700, 600);
  owner.show();
  QApplication::processEvents();
  grcontextP grc = box->graph();
  EXPECT_EQ(grc->bitmap.size(), box->size());
  // The margins are 60 px left and right and 70 px above and below: a box 700 wide would leave a
  // plot area of 580.
  EXPECT_EQ(grc->width, box->width() - 120);
  EXPECT_EQ(grc->height, box->height() - 140);
  EXPECT_EQ(grc->paintbox, box);
  // The frame of the plot area is drawn at its place in the new bitmap.
  const QRect ink = test::inkbox(grc->bitmap, QRect(QPoint(0, 0), grc->bitmap.size()));
  EXPECT_EQ(ink.topLeft(), QPoint(60, 70));
  EXPECT_NEAR(ink.right(), box->width() - 60, 1);
  EXPECT_NEAR(ink.bottom(), box->height() - 70, 1);

  auto* pref = qobject_cast<TgraphprefForm*>(grc->prefForm.data());
  ASSERT_NE(pref, nullptr);
  // Written to the context while the preferences window is still hidden, so the title edit can
  // show it only if opening refreshes the fields.
  grc->title = "Fitted";
  settings->click();
  EXPECT_TRUE(pref->isVisible());
  EXPECT_FALSE(pref->isModal());
  EXPECT_EQ(pref->titleEdit->text(), "Fitted");
  pref->closeButton->click();
  EXPECT_FALSE(pref->isVisible());
  // Closing hides the window but must not delete it, or the guarded pointer would have become
  // null.
  EXPECT_FALSE(grc->prefForm.isNull());
}

// A renewed graph starts from newgraph's settings at the box's size; the old one and its preferences
// window are gone, and the settings button opens the new graph's.
TEST(graphbox, renewgraphstartsfromthedefaults) {
  QWidget owner;
  auto* layout = new QVBoxLayout(&owner);
  auto* box = new Tgraphbox(&owner, &owner);
  layout->addWidget(box);
  QPushButton* settings = box->makesettingsbutton(&owner);
  layout->addWidget(settings);
  owner.resize(640, 500);
  owner.show();
  QApplication::processEvents();
  grcontextP old = box->graph();
  old->grid = true;
  old->fontsize = 20;
  old->title = "Old";
  adddot(old, 1, 1, 1, 0xFF000000);
  // A QPointer clears itself when its widget is destroyed. No events run before the check, so
  // renewgraph must delete the window at once.
  QPointer<QWidget> oldpref = old->prefForm;
  grcontextP grc = box->renewgraph();
  EXPECT_EQ(grc, box->graph());
  EXPECT_TRUE(oldpref.isNull());
  EXPECT_FALSE(grc->grid);
  EXPECT_EQ(grc->fontsize, 11);
  EXPECT_TRUE(grc->title.isEmpty());
  EXPECT_TRUE(grc->grobjects.empty());
  EXPECT_EQ(grc->bitmap.size(), box->size());
  EXPECT_EQ(grc->paintbox, box);
  // The button was made before the renewal, so it must find the box's current graph at the click.
  settings->click();
  auto* pref = qobject_cast<TgraphprefForm*>(grc->prefForm.data());
  ASSERT_NE(pref, nullptr);
  EXPECT_TRUE(pref->isVisible());
}

TEST(graphbox, thewindowsgraphsassvgfiles) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* scores = new Tgraphbox(&window, &window);
  scores->setObjectName("scoresGraph");
  layout->addWidget(scores);
  // Left without an object name, so it is listed, and its file named, as graph1.
  layout->addWidget(new Tgraphbox(&window, &window));
  // A graph in another window, though that window belongs to this one, is not this window's.
  auto* other = new QWidget(&window, Qt::Window);
  new Tgraphbox(other, other);
  window.resize(600, 900);
  window.show();
  QApplication::processEvents();

  const auto graphs = test::windowgraphs(&window);
  ASSERT_EQ(graphs.size(), 2);
  EXPECT_EQ(graphs[0].first, "scoresGraph");
  EXPECT_EQ(graphs[1].first, "graph1");
  QTemporaryDir dir;
  // The folder does not exist yet; writegraphs has to create it.
  const QString out = dir.filePath("svg");
  QString error;
  ASSERT_TRUE(test::writegraphs(&window, out, &error)) << error.toStdString();
  for (const char* name : {"scoresGraph.svg", "graph1.svg"}) {
    const QString file = QDir(out).filePath(name);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(f.readAll().startsWith("<svg")) << name;
    EXPECT_EQ(test::xmllint(file), 0) << name;
  }
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);

  // Equal limits make an empty x range, which fails the export; the message starts with the
  // graph's name.
  scores->graph()->xscaleend = scores->graph()->xscalestart;
  EXPECT_FALSE(test::writegraphs(&window, out, &error));
  EXPECT_EQ(error, "scoresGraph: Nothing to export: the graph is too small or its axis range is empty");
}

}  // namespace lumo
