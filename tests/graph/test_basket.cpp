// The graphics basket: the basket file byte for byte, its round trip, damaged files, and the
// basket and view windows.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstring>

#include "graph/basketUnit.h"
#include "graph/basketfile.h"
#include "graph/basketmergeUnit.h"
#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "support/messagecapture.h"

namespace lumo {

namespace test_basket {

// Each value keeps only its low byte, so tags, characters and little-endian numbers can be listed
// side by side.
QByteArray bytesof(std::initializer_list<int> list) {
  QByteArray b;
  for (int v : list)
    b.append(static_cast<char>(v));
  return b;
}

// The graphs are only pointed to and stay the caller's, so the same graph may be listed twice to
// make a file of two.
QByteArray save(const std::vector<grcontextP>& graphs) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writebasket(buffer, graphs);
  return bytes;
}

// Reads bytes into a list of owned copies; the message of a read error in error.
std::vector<grcontextP> load(const QByteArray& bytes, std::string* error = nullptr) {
  std::vector<grcontextP> graphs;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    readbasket(buffer, [&](grcontextP g) {
      // copygraph gets a null target, and the resulting copy belongs to the list until release
      // frees it.
      grcontextP copy = nullptr;
      copygraph(g, copy);
      graphs.push_back(copy);
    });
  } catch (const basketerror& e) {
    // Graphs delivered before the error stay in the list, so a test can check how many were kept.
    // After a good read error is left untouched.
    if (error) *error = e.what();
  }
  return graphs;
}

// Frees the copies made by load. It must not be given a plaingraph's g, which is a member and not
// a separate allocation.
void release(std::vector<grcontextP>& graphs) {
  for (grcontextP& g : graphs)
    freegraph(g);
  graphs.clear();
}

// A graph record as the basket holds it: the start values of a new graph, no widgets.
struct plaingraph {
  grcontext g;
  plaingraph(const QString& name = "G") {
    g.name = name;
    g.xscaleend = g.yscaleend = 1;
    g.ellipselevel = 95;
    g.symbolsize = 1.5;
    g.penwidth = 1;
    g.fontsize = 11;
    g.vertfontrotation = 90;
    g.mintick = g.mintick2 = 11;
    g.thumbnail = makethumbnail(QImage());
  }
  // Objects are held through unique_ptr, so the returned reference stays valid when more objects
  // are added.
  grobject& add(otype kind) {
    g.grobjects.push_back(std::make_unique<grobject>());
    g.grobjects.back()->otyp = kind;
    return *g.grobjects.back();
  }
};

// The file opens with the graph count as a tagged integer: tag 2, then one byte holding 0.
TEST(basketfile, emptybasketistwobytes) {
  EXPECT_EQ(save({}), bytesof({2, 0}));
  EXPECT_TRUE(load(bytesof({2, 0})).empty());
}

TEST(basketfile, fieldbytes) {
  plaingraph p("Plot");
  grobject& o = p.add(otype::Line);
  // The colour is split when written: 0x123456 goes out low byte first as 56 34 12 00. Alpha 255
  // needs the two-byte tag 3, because a signed byte ends at 127.
  o.Color = 0xFF123456;
  o.text = "T";
  o.tag = 1;
  const QByteArray bytes = save({&p.g});
  // Graph count 1, then the name "Plot" as an 8-bit string.
  EXPECT_TRUE(bytes.startsWith(bytesof({2, 1, 6, 4, 'P', 'l', 'o', 't'})));
  // Colour: low 24 bits (tag 4), then alpha 255 (tag 3); fillColor 0 as two one-byte integers.
  EXPECT_TRUE(bytes.contains(bytesof({4, 0x56, 0x34, 0x12, 0, 3, 0xFF, 0, 2, 0, 2, 0})));
  // Text, tag, kind and its 0, no bitmap (false) then symbol, visible, colormapped.
  EXPECT_TRUE(bytes.contains(bytesof({6, 1, 'T', 2, 1, 2, 0, 2, 0, 8, 2, 0, 8, 8, 21})));
  // Both point lists empty (h = -1, no doubles) and no matrix.
  EXPECT_TRUE(bytes.contains(bytesof({2, 0xFF, 2, 0xFF, 8})));
  // fontsize 11 as an IEEE single (0x41300000).
  EXPECT_TRUE(bytes.contains(bytesof({15, 0, 0, 0x30, 0x41})));

  std::vector<grcontextP> back = load(bytes);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0]->grobjects.size(), 1u);
  // The loader has to join the 24-bit colour and the separate alpha again to give this value.
  EXPECT_EQ(back[0]->grobjects[0]->Color, 0xFF123456u);
  EXPECT_TRUE(back[0]->grobjects[0]->pointlistx.empty());
  EXPECT_EQ(back[0]->fontsize, 11.0f);
  release(back);
}

TEST(basketfile, stringtags) {
  struct row {
    QString name;
    int tag;
  };
  // The tags fit a choice by content and size. "Plot" is plain ASCII and gets tag 6, whose count
  // is one byte; 300 characters exceed that count and get tag 12. "Plöt" takes 5 bytes in UTF-8
  // against 8 in UTF-16 and gets tag 20. Two é take 4 bytes either way and get tag 18, as does the
  // empty string.
  const row rows[] = {{"Plot", 6},
                      {QString::fromUtf8("Pl\xC3\xB6t"), 20},
                      {QString::fromUtf8("\xC3\xA9\xC3\xA9"), 18},
                      {"", 18},
                      {QString(300, 'a'), 12}};
  for (const row& r : rows) {
    plaingraph p(r.name);
    const QByteArray bytes = save({&p.g});
    // Bytes 0 and 1 are the graph count (2, 1), so byte 2 is the tag of the name.
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), r.tag) << r.name.toStdString();
    std::vector<grcontextP> back = load(bytes);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->name, r.name);
    release(back);
  }
}

TEST(basketfile, integersizes) {
  // The smallest tag that holds the value; the object's tag field carries it.
  struct row {
    std::int32_t value;
    QByteArray bytes;
  };
  // The values sit at the edges of the ranges: 127 and -128 are the last to fit one signed byte,
  // 128 is the first to need two, and -32769 is just below the 16-bit range, so it needs four
  // bytes, FF 7F FF FF.
  const row rows[] = {{127, bytesof({2, 127})},
                      {-128, bytesof({2, 0x80})},
                      {128, bytesof({3, 0x80, 0})},
                      {-32769, bytesof({4, 0xFF, 0x7F, 0xFF, 0xFF})}};
  for (const row& r : rows) {
    plaingraph p;
    grobject& o = p.add(otype::Line);
    o.text = "T";
    o.tag = r.value;
    const QByteArray bytes = save({&p.g});
    // The text "T" is written just before the tag field, so searching for both together pins the
    // match to that field.
    EXPECT_TRUE(bytes.contains(bytesof({6, 1, 'T'}) + r.bytes)) << r.value;
    std::vector<grcontextP> back = load(bytes);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->grobjects[0]->tag, r.value);
    release(back);
  }
}

TEST(basketfile, roundtripkeepseverystoredfield) {
  plaingraph a("First");
  a.g.xscalestart = -3.25;
  a.g.yscaleend = 1e300;
  a.g.colorscheme = 4;
  a.g.grid = a.g.legend = a.g.flipaxes = a.g.svg = true;
  a.g.title = "Title";
  // The literal is split after \xB0 because C is a hex digit and would be taken as part of the
  // escape.
  a.g.xlabeltext = QString::fromUtf8(
      "Temperature \xC2\xB0"
      "C");
  a.g.ternarylabel3 = "C";
  a.g.font = "Arial";
  a.g.fontsize = 9.5f;
  QImage thumb(80, 80, QImage::Format_ARGB32);
  thumb.fill(QColor(10, 200, 30));
  a.g.thumbnail = thumb;
  grobject& dot = a.add(otype::Dot);
  dot.x1 = dot.x2 = 1.5;
  dot.y1 = dot.y2 = -2;
  dot.Color = 0x80FF0000;
  dot.tag = 2;
  // pin and the three flags on the next line are set here so that the checks after loading can
  // show that they come back as zero or false.
  dot.pin = 1;
  dot.transparent = dot.nostroke = dot.force_nofill = true;
  grobject& poly = a.add(otype::Polygon);
  poly.pointlistx = {0, 1, 2};
  poly.pointlisty = {3, 4, 5.5};
  poly.fillColor = 0xFFFAEBD7;
  poly.colormapped = true;
  poly.fillValue = 0.25;
  poly.width = -1;
  poly.style = Tstrokedash::dash;
  grobject& txt = a.add(otype::Txt);
  txt.text = QString::fromUtf8("\xC3\xA9t\xC3\xA9");
  txt.visible = true;
  txt.r = 0.5;
  txt.a1 = 10;
  txt.a2 = 20;
  txt.z1r = 7;

  plaingraph b("Second");
  grobject& m = b.add(otype::Matrix);
  m.matrix.setlength(3, 4);  // 2 x 3 values, one-based
  // Each cell gets its own value, so swapped rows and columns would show: row 2, column 3 holds 10
  // * 2 + 3 + 0.5 = 23.5. Row 0 and column 0 are filled as well.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      m.matrix[i][j] = 10 * i + j + 0.5;
  m.symbol = 2;
  grobject& bm = b.add(otype::Bbitmap);
  QImage picture(5, 3, QImage::Format_ARGB32);
  // An alpha of 200 shows whether transparency survives, and the red pixel at (4, 2), the last
  // one, shows whether size and pixel order do.
  picture.fill(QColor(1, 2, 3, 200));
  picture.setPixel(4, 2, qRgba(255, 0, 0, 255));
  bm.bitmap = picture;
  b.g.penwidth = 2;

  const QByteArray first = save({&a.g, &b.g});
  std::vector<grcontextP> back = load(first);
  ASSERT_EQ(back.size(), 2u);
  // Saving the loaded graphs must give the same bytes again, which also covers stored fields not
  // compared below. The field checks are still needed: a field that the writer leaves out would
  // not show up here.
  EXPECT_EQ(save(back), first);

  const grcontext& g = *back[0];
  EXPECT_EQ(g.name, "First");
  EXPECT_EQ(g.xscalestart, -3.25);
  EXPECT_EQ(g.yscaleend, 1e300);
  EXPECT_EQ(g.colorscheme, 4);
  EXPECT_TRUE(g.grid && g.legend && g.flipaxes && g.svg);
  // axes was never set, so a Boolean read from its neighbour's place could show up here.
  EXPECT_FALSE(g.axes);
  EXPECT_EQ(g.title, "Title");
  EXPECT_EQ(g.xlabeltext, a.g.xlabeltext);
  EXPECT_EQ(g.ternarylabel3, "C");
  EXPECT_EQ(g.fontsize, 9.5f);
  EXPECT_EQ(g.thumbnail.pixel(40, 40), thumb.pixel(40, 40));
  ASSERT_EQ(g.grobjects.size(), 3u);
  const grobject& d = *g.grobjects[0];
  EXPECT_EQ(d.otyp, otype::Dot);
  EXPECT_EQ(d.x2, 1.5);
  EXPECT_EQ(d.y1, -2);
  EXPECT_EQ(d.Color, 0x80FF0000u);
  EXPECT_EQ(d.tag, 2);
  // Not stored: a loaded object has them zero.
  EXPECT_EQ(d.pin, 0);
  EXPECT_FALSE(d.transparent || d.nostroke || d.force_nofill);
  const grobject& p = *g.grobjects[1];
  EXPECT_EQ(p.pointlistx, poly.pointlistx);
  EXPECT_EQ(p.pointlisty, poly.pointlisty);
  EXPECT_EQ(p.fillColor, 0xFFFAEBD7u);
  EXPECT_TRUE(p.colormapped);
  EXPECT_EQ(p.fillValue, 0.25);
  EXPECT_EQ(p.width, -1);
  EXPECT_EQ(p.style, Tstrokedash::dash);
  const grobject& t = *g.grobjects[2];
  EXPECT_EQ(t.text, txt.text);
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.r, 0.5);
  EXPECT_EQ(t.a2, 20);
  EXPECT_EQ(t.z1r, 7);

  const grcontext& h = *back[1];
  EXPECT_EQ(h.penwidth, 2);
  const grobject& mm = *h.grobjects[0];
  ASSERT_EQ(mm.matrix.length(), 3);
  ASSERT_EQ(mm.matrix.width(), 4);
  EXPECT_EQ(mm.matrix[2][3], 23.5);
  EXPECT_EQ(mm.matrix[1][1], 11.5);
  EXPECT_EQ(mm.symbol, 2);
  const grobject& bb = *h.grobjects[1];
  ASSERT_EQ(bb.bitmap.size(), QSize(5, 3));
  EXPECT_EQ(bb.bitmap.pixel(4, 2), picture.pixel(4, 2));
  EXPECT_EQ(qAlpha(bb.bitmap.pixel(0, 0)), 200);
  release(back);
}

TEST(basketfile, damagedfiles) {
  plaingraph a("A");
  grobject& o = a.add(otype::Line);
  o.text = "T";
  const QByteArray one = save({&a.g});
  const QByteArray two = save({&a.g, &a.g});
  // After a graph's 14 doubles: 6 integers (0, 90, 11, 11, 1, 0: 2 bytes each), the single (5),
  // 19 Booleans (1 each) and 7 empty strings (tag 18 and a 4-byte count: 5 each).
  const int tail = 6 * 2 + 5 + 19 + 7 * 5;
  // The tail is 12 + 5 + 19 + 35 = 71 bytes, and a double takes 9 with its tag. Cutting 71 + 45 =
  // 116 bytes removes the last five doubles of the second graph and leaves the first graph whole.
  const QByteArray cutindoubles = two.left(two.size() - tail - 5 * 9);

  plaingraph m("M");
  // A matrix is stored with its highest indices, so this 1 x 1 matrix is written as true (9), then
  // 0 and 0.
  m.add(otype::Matrix).matrix.setlength(1, 1);
  const QByteArray matrixfile = save({&m.g});
  const QByteArray matrixsize = bytesof({9, 2, 0, 2, 0, 21});
  // replace leaves the bytes unchanged when the pattern is missing, so each pattern is first
  // checked to be there; otherwise a row below would load an undamaged file.
  ASSERT_TRUE(matrixfile.contains(matrixsize));
  const QByteArray emptylists = bytesof({2, 0xFF, 2, 0xFF, 8});
  ASSERT_TRUE(one.contains(emptylists));
  // After the text come the tag, the kind, the 0 that follows the kind and the false for no
  // bitmap. badkind changes only the second of these integers.
  const QByteArray kind = bytesof({6, 1, 'T', 2, 0, 2, 0, 2, 0, 8});
  ASSERT_TRUE(one.contains(kind));

  QByteArray hugelist = one, negativelist = one, hugematrix = matrixfile, badkind = one;
  hugelist.replace(emptylists, bytesof({4, 0x00, 0x94, 0x35, 0x77, 2, 0xFF, 8}));  // h = 2000000000
  // 0xFE is -2. The value -1 marks an empty list, so -2 is the first one that has no meaning.
  negativelist.replace(emptylists, bytesof({2, 0xFE, 2, 0xFF, 8}));
  hugematrix.replace(matrixsize, bytesof({9, 4, 0xA0, 0x86, 0x01, 0, 4, 0xA0, 0x86, 0x01, 0, 21}));  // 100000
  badkind.replace(kind, bytesof({6, 1, 'T', 2, 0, 2, 59, 2, 0, 8}));

  struct row {
    const char* what;
    QByteArray bytes;
    const char* message;
    size_t kept;
  };
  // Data that stops in the middle of a value gives "Stream read error"; a tag, count or kind that
  // cannot be right gives "Invalid property value". That includes the string whose count claims
  // 65535 bytes when one follows. kept is the number of graphs delivered before the error. The h =
  // 2000000000 row joins a count of 2, a good graph and a damaged one, with mid(2) dropping each
  // file's own count, so one graph is kept.
  const row rows[] = {
      {"cut in the second graph's doubles", cutindoubles, "Stream read error", 1},
      {"cut in the first", one.left(one.size() - 3), "Stream read error", 0},
      {"tag 7", bytesof({2, 1, 7}), "Invalid property value", 0},
      {"h = 2000000000", two.left(2) + one.mid(2) + hugelist.mid(2), "Invalid property value", 1},
      {"h = -2", negativelist, "Invalid property value", 0},
      {"matrix 100000 x 100000", hugematrix, "Invalid property value", 0},
      {"string beyond the end", bytesof({2, 1, 12, 0xFF, 0xFF, 0, 0, 'a'}), "Invalid property value", 0},
      {"image beyond the end", bytesof({2, 1, 6, 0, 4, 0, 0, 0, 1, 0x89}), "Invalid property value", 0},
      {"otyp 59", badkind, "Invalid property value", 0},
      {"negative graph count", bytesof({2, 0xFF}), "Invalid property value", 0},
  };
  for (const row& r : rows) {
    std::string error;
    std::vector<grcontextP> back = load(r.bytes, &error);
    EXPECT_EQ(error, r.message) << r.what;
    EXPECT_EQ(back.size(), r.kept) << r.what;
    release(back);
  }
}

namespace {

// The basket window with two graphs of different viewports put in it.
struct basketwindow {
  TbasketForm basket;
  plaingraph a{"Left"}, b{"Right"};
  basketwindow() {
    // These settings differ from a new graph's start values, such as symbolsize 3 against 1.5, so
    // a view that shows them must have taken them from the basket's copy.
    a.g.xscalestart = 0;
    a.g.xscaleend = 10;
    a.g.yscalestart = 0;
    a.g.yscaleend = 10;
    a.g.symbolsize = 3;
    a.g.ellipselevel = 90;
    a.g.penwidth = 2;
    a.g.title = "Not shown";
    grobject& d = a.add(otype::Dot);
    d.x1 = d.x2 = 2;
    d.y1 = d.y2 = 3;
    d.tag = 2;
    d.Color = opaqueblack;
    // These ranges do not overlap those of the first graph, so a merged view that kept either
    // graph's viewport would miss the other's dot.
    b.g.xscalestart = 100;
    b.g.xscaleend = 200;
    b.g.yscalestart = -50;
    b.g.yscaleend = -40;
    grobject& e = b.add(otype::Dot);
    e.x1 = e.x2 = 150;
    e.y1 = e.y2 = -45;
    e.tag = 2;
    e.Color = opaqueblack;
    basket.add(&a.g);
    basket.add(&b.g);
  }
  // The view is looked up as a child of the basket window; the result is null while none exists.
  TbasketmergeForm* view() { return basket.findChild<TbasketmergeForm*>(); }
  void select(int i) { basket.TMSFMXBitmapSelector1->setCurrentRow(i); }
};

}  // namespace

TEST(basketwindow, addshowsthumbnailandnameandkeepsacopy) {
  basketwindow w;
  ASSERT_EQ(w.basket.TMSFMXBitmapSelector1->count(), 2);
  EXPECT_EQ(w.basket.TMSFMXBitmapSelector1->item(1)->text(), "Right");
  ASSERT_EQ(w.basket.entries().size(), 2u);
  // The basket must hold its own graph, since the caller's may change or go away. Clearing the
  // source's objects further down leaves the entry's one object in place.
  EXPECT_NE(w.basket.entries()[0], &w.a.g);
  // A graph never rendered gets a white thumbnail.
  EXPECT_EQ(w.basket.entries()[0]->thumbnail.size(), QSize(80, 80));
  EXPECT_EQ(w.basket.entries()[0]->thumbnail.pixel(40, 40), qRgb(255, 255, 255));
  w.a.g.grobjects.clear();
  EXPECT_EQ(w.basket.entries()[0]->grobjects.size(), 1u);
}

TEST(basketwindow, showuseswhatthecopykeeps) {
  basketwindow w;
  w.basket.showButtonClick();  // nothing selected
  EXPECT_EQ(w.view(), nullptr);
  w.select(0);
  w.basket.showButtonClick();
  TbasketmergeForm* view = w.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "Merged basket graphics");
  // indx is the row shown; the merged view has -1 instead.
  EXPECT_EQ(view->indx, 0);
  grcontextP g = view->PaintBox1->graph();
  EXPECT_EQ(g->xscaleend, 10);
  EXPECT_EQ(g->symbolsize, 3);
  EXPECT_EQ(g->ellipselevel, 90);
  EXPECT_EQ(g->penwidth, 2);
  // The title is not carried into the view, unlike the viewport, symbol size, ellipse level and
  // pen width.
  EXPECT_EQ(g->title, "");
  EXPECT_EQ(g->grobjects.size(), 1u);

  w.select(1);
  w.basket.showButtonClick();
  EXPECT_EQ(w.view(), view);  // the one view is reused
  g = view->PaintBox1->graph();
  EXPECT_EQ(g->xscalestart, 100);
  EXPECT_EQ(g->yscaleend, -40);
  // The 3 set by the first graph must not linger in the reused view.
  EXPECT_EQ(g->symbolsize, 1.5);  // a new graph's start value
}

TEST(basketwindow, mergedviewfitsallobjects) {
  basketwindow w;
  w.basket.mergeButtonClick();
  TbasketmergeForm* view = w.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->indx, -1);
  grcontextP g = view->PaintBox1->graph();
  ASSERT_EQ(g->grobjects.size(), 2u);
  // The dots lie at (2, 3) and (150, -45), so the fitted axes must cover at least 2 to 150 and -45
  // to 3.
  EXPECT_LE(g->xscalestart, 2);
  EXPECT_GE(g->xscaleend, 150);
  EXPECT_LE(g->yscalestart, -45);
  EXPECT_GE(g->yscaleend, 3);

  // Copy puts the view's bitmap on the clipboard; Graph settings shows the view's preferences.
  view->copyButtonClick();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), g->bitmap.size());
  view->graphsetButtonClick();
  ASSERT_TRUE(g->prefForm);
  EXPECT_TRUE(g->prefForm->isVisible());

  // Closing destroys the view and leaves the basket as it was; a second view can be made.
  view->closeButtonClick();
  // No event loop runs in the test, so the deferred deletion has to be delivered by hand; until
  // then the view would still be found as a child.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.view(), nullptr);
  EXPECT_EQ(w.basket.entries().size(), 2u);
  w.basket.mergeButtonClick();
  ASSERT_NE(w.view(), nullptr);
  // Two objects again, so merging a second time adds nothing to the basket's own graphs.
  EXPECT_EQ(w.view()->PaintBox1->graph()->grobjects.size(), 2u);
}

TEST(basketwindow, delete) {
  basketwindow w;
  // clearSelection leaves the list's current item as it is, so this checks that Delete goes by the
  // selection and does nothing without one.
  w.basket.TMSFMXBitmapSelector1->clearSelection();
  w.basket.deleteButtonClick();
  EXPECT_EQ(w.basket.entries().size(), 2u);
  w.select(0);
  w.basket.deleteButtonClick();
  ASSERT_EQ(w.basket.entries().size(), 1u);
  // The entries and the list rows are matched by position, so both must lose the same row.
  EXPECT_EQ(w.basket.entries()[0]->name, "Right");
  ASSERT_EQ(w.basket.TMSFMXBitmapSelector1->count(), 1);
  EXPECT_EQ(w.basket.TMSFMXBitmapSelector1->item(0)->text(), "Right");
}

TEST(basketwindow, saveandload) {
  basketwindow w;
  QTemporaryDir dir;
  const QString path = dir.filePath("basket.bin");
  test::scopedcapture capture;
  // The capture answers the dialogs from its queue, so an answer must be queued before each click
  // that opens one. The first save is cancelled and must not create a file.
  capture->queue(test::cancel{});
  w.basket.saveButtonClick();
  EXPECT_FALSE(QFile::exists(path));
  capture->queue(path);
  w.basket.saveButtonClick();
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(capture->filters.back(), "");

  capture->queue(path);
  w.basket.loadButtonClick();
  capture->queue(path);
  w.basket.loadButtonClick();
  // Loading appends to the basket: the 2 graphs there plus 2 from each load give 6, and entry 4 is
  // the first graph of the second load.
  ASSERT_EQ(w.basket.entries().size(), 6u);
  EXPECT_EQ(w.basket.entries()[4]->name, "Left");
  EXPECT_EQ(w.basket.TMSFMXBitmapSelector1->count(), 6);

  // A damaged file shows its error; the graphs read before it stay.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  QFile cut(dir.filePath("cut.bin"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // The last 10 bytes belong to the second graph's closing strings, so the first graph is still
  // read whole and the basket grows from 6 to 7.
  cut.write(bytes.left(bytes.size() - 10));
  cut.close();
  capture->queue(cut.fileName());
  w.basket.loadButtonClick();
  EXPECT_EQ(w.basket.entries().size(), 7u);
  ASSERT_EQ(capture->texts().size(), 1u);
  EXPECT_EQ(capture->texts()[0], "Error: Stream read error");
}

TEST(basketwindow, putinbasketfromthepreferences) {
  // The basket is not passed to the box or its preferences, yet the button below must reach it, so
  // it has to exist before the click.
  TbasketForm basket;
  QWidget owner;
  Tgraphbox box(&owner, &owner);
  box.resize(300, 200);
  grcontextP g = box.graph();
  g->xscaleend = 10;
  g->yscaleend = 10;
  adddot(g, 5, 5, 2, opaqueblack);
  box.replot();  // a render leaves the thumbnail
  auto* pref = qobject_cast<TgraphprefForm*>(g->prefForm.data());
  ASSERT_NE(pref, nullptr);
  test::scopedcapture capture;
  // Cancelling the question for a name must leave the basket empty.
  capture->queue(test::cancel{});
  pref->basketButtonClick();
  EXPECT_TRUE(basket.entries().empty());
  capture->queue(QString("iris scatter"));
  pref->basketButtonClick();
  ASSERT_EQ(basket.entries().size(), 1u);
  EXPECT_EQ(basket.entries()[0]->name, "iris scatter");
  // The name given in the dialog is set on the graph itself as well as on the basket's copy.
  EXPECT_EQ(g->name, "iris scatter");
  // QImage compares contents, so this holds whether or not the two share their pixel data; the
  // check after it rules out two null images passing as equal.
  EXPECT_EQ(basket.entries()[0]->thumbnail, g->thumbnail);
  EXPECT_FALSE(g->thumbnail.isNull());
}

}  // namespace test_basket
}  // namespace lumo
