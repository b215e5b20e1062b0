/*
 * Pins down the life cycle of a graph context: the start values from newgraph, what cleargraph
 * empties and keeps, what freegraph destroys, and what copygraph and copyobjects carry over.
 * Contexts are raw pointers released with freegraph, which also sets the caller's pointer to null;
 * storagegraph does this in its destructor for the shared sample of a polygon, a matrix and a
 * bitmap. Ownership is observed through Qt: a QPointer turns null when its window is destroyed,
 * and isDetached tells whether an image still shares its pixels.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <vector>

#include "graph/grcontext.h"
#include "graph/graphprefUnit.h"

using namespace lumo;

namespace test_grcontext {

QImage filledimage(int w, int h, QColor color) {
  // A QImage made from a size and format has uninitialised pixels, so it must be filled before
  // pixels are compared.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(color);
  return img;
}

// A context holding one object of each kind that owns storage: point lists, a matrix, a bitmap.
struct storagegraph {
  // Owned by this struct: a test that uses grc must not free it unless it goes through this
  // member, which freegraph then sets to null for the destructor.
  grcontextP grc = newgraph(filledimage(400, 300, Qt::white), nullptr, nullptr);
  QImage image = filledimage(4, 3, Qt::red);

  // The order matters, as tests pick the objects by index: polygon 0, matrix 1, bitmap 2.
  storagegraph() {
    auto poly = std::make_unique<grobject>(); // built by hand, as the windows do
    poly->otyp = otype::Polygon;
    poly->tag = 0;
    poly->Color = 0xFF0000FF;
    poly->fillColor = 0xFF00FF00;
    // These flags are false in a new object, so setting them shows whether a copy really takes
    // them over.
    poly->transparent = true;
    poly->nostroke = true;
    poly->force_nofill = true;
    poly->pointlistx = {1, 3, 2};
    poly->pointlisty = {5, -2, 0};
    grc->grobjects.push_back(std::move(poly));

    auto mat = std::make_unique<grobject>();
    mat->otyp = otype::Matrix;
    mat->matrix.setlength(3, 4);
    // The last element of the 3 by 4 matrix; a copy that lost a row or a column would not have it.
    mat->matrix[2][3] = 7.5;
    grc->grobjects.push_back(std::move(mat));

    auto bb = std::make_unique<grobject>();
    bb->otyp = otype::Bbitmap;
    // QImage shares its pixels on assignment. While this object lives, image is not detached,
    // which is how the cleargraph test sees the bitmap being released.
    bb->bitmap = image;
    bb->tag = 2;
    grc->grobjects.push_back(std::move(bb));
  }
  ~storagegraph() { freegraph(grc); }
};

// Guards the defaults that a new context starts with. A changed default fails here under the name
// of its field.
TEST(grcontext, newgraphstartvalues) {
  QImage bitmap = filledimage(400, 300, Qt::white);
  QWidget paintbox;
  grcontextP grc = newgraph(bitmap, &paintbox, nullptr);

  // All numbers, flags and lengths are compared as double so that one table can hold them. Nothing
  // is lost: bools become 0 or 1, and 32-bit integers and colours fit exactly.
  struct field {
    const char* name;
    double actual, expected;
  };
  const field table[] = {
      {"height", grc->height, 0},
      {"width", grc->width, 0},
      {"xscalestart", grc->xscalestart, 0},
      {"yscalestart", grc->yscalestart, 0},
      {"ellipselevel", grc->ellipselevel, 95},
      {"symbolsize", grc->symbolsize, 1.5},
      {"xscaleend", grc->xscaleend, 1},
      {"yscaleend", grc->yscaleend, 1},
      {"doublescalefact", grc->doublescalefact, 0},
      {"colorscalemin", grc->colorscalemin, 0},
      {"colorscalemax", grc->colorscalemax, 0},
      {"scalex", grc->scalex, 0},
      {"scaley", grc->scaley, 0},
      {"xlabeloffset", grc->xlabeloffset, 0},
      {"repel", grc->repel, 10},
      {"M", double(grc->M), 0},
      {"N", double(grc->N), 0},
      {"vertfontrotation", double(grc->vertfontrotation), 90},
      {"mintick", double(grc->mintick), 11},
      {"mintick2", double(grc->mintick2), 11},
      {"penwidth", double(grc->penwidth), 1},
      {"colorscheme", double(grc->colorscheme), 0},
      {"discretecolorscheme", double(grc->discretecolorscheme), 0},
      {"fontsize", double(grc->fontsize), 11},
      {"framecol", double(grc->framecol), double(0xFFADD8E6u)},
      {"xlabels", double(grc->xlabels), 0},
      {"ylabels", double(grc->ylabels), 0},
      {"grid", double(grc->grid), 0},
      {"axes", double(grc->axes), 1},
      {"centerAx", double(grc->centerAx), 0},
      {"colors", double(grc->colors), 1},
      {"polargrid", double(grc->polargrid), 0},
      {"colorscale", double(grc->colorscale), 0},
      {"ternary", double(grc->ternary), 0},
      {"legend", double(grc->legend), 0},
      {"absolutex", double(grc->absolutex), 0},
      {"absolutey", double(grc->absolutey), 0},
      {"negativex", double(grc->negativex), 0},
      {"negativey", double(grc->negativey), 0},
      {"linearizey", double(grc->linearizey), 0},
      {"pointsymbols", double(grc->pointsymbols), 0},
      {"filledpoly", double(grc->filledpoly), 0},
      {"frame", double(grc->frame), 1},
      {"blue", double(grc->blue), 0},
      {"nohorizaxis", double(grc->nohorizaxis), 0},
      {"novertaxis", double(grc->novertaxis), 0},
      {"doublescale", double(grc->doublescale), 0},
      {"flipaxes", double(grc->flipaxes), 0},
      {"svg", double(grc->svg), 0},
      {"pdf", double(grc->pdf), 0},
      {"logx", double(grc->logx), 0},
      {"logy", double(grc->logy), 0},
      {"fixedlabels", double(grc->fixedlabels), 0},
      {"scrollbox", double(grc->scrollbox), 0},
      {"invertgradient", double(grc->invertgradient), 0},
      {"reversex", double(grc->reversex), 0},
      {"legendcolors length", double(grc->legendcolors.length()), 0},
      {"ylabelcolors length", double(grc->ylabelcolors.length()), 0},
      {"xlabelpos length", double(grc->xlabelpos.length()), 0},
      {"objects", double(grc->grobjects.size()), 0},
  };
  for (const auto& f : table)
    EXPECT_EQ(f.actual, f.expected) << f.name;
  // Checks the type as well as the value: 11 would also pass in a double, but the field has to be
  // a four-byte float.
  EXPECT_EQ(sizeof(grc->fontsize), 4u);

  EXPECT_EQ(grc->font, "Arial");
  for (const QString* s : {&grc->name, &grc->xlabeltext, &grc->ylabeltext, &grc->title, &grc->ternarylabel1,
                           &grc->ternarylabel2, &grc->ternarylabel3})
    EXPECT_TRUE(s->isEmpty());
  // QImage compares by content, so this says that the pixels match, not that the storage is
  // shared.
  EXPECT_EQ(grc->bitmap, bitmap);
  EXPECT_EQ(grc->paintbox, &paintbox);
  EXPECT_TRUE(grc->thumbnail.isNull());
  // The lists are owned pointers that start out null, so code using them must check for null, not
  // just for an empty list.
  EXPECT_FALSE(grc->xlabelstringlist || grc->ylabelstringlist || grc->legendstringlist);
  // Its preferences window, hidden, edits this context.
  auto* pref = qobject_cast<TgraphprefForm*>(grc->prefForm.data());
  // An assertion rather than an expectation, because the next lines dereference the pointer. The
  // cast yields null if the form is of another class.
  ASSERT_NE(pref, nullptr);
  EXPECT_EQ(pref->mygrc, grc);
  EXPECT_FALSE(pref->isVisible());
  EXPECT_FALSE(grc->plotcallback);
  EXPECT_FALSE(grc->svgfile.isOpen() || grc->pdffile.isOpen());
  freegraph(grc);
  // freegraph takes the pointer by reference and clears it, so the caller is not left with a
  // dangling one.
  EXPECT_EQ(grc, nullptr);
}

// Fixes the numeric value of selected kinds. Inserting an enumerator anywhere but at the end
// shifts the ones after it, and the pairs listed here catch that.
TEST(grcontext, otypeordinalsandnewobject) {
  const std::pair<otype, int> ordinals[] = {
      {otype::Line, 0},           {otype::Dot, 1},          {otype::Oval, 12},
      {otype::Txt, 13},           {otype::Rec, 15},         {otype::Ellipse, 17},
      {otype::Bbitmap, 20},       {otype::Filldiamond, 27}, {otype::Line3D, 28},
      {otype::Filldiamond3D, 45}, {otype::Polybez, 46},     {otype::Polygon, 47},
      {otype::Polyline, 49},      {otype::Matrix, 51},      {otype::Image, 53},
      {otype::Arrow, 56},
  };
  for (const auto& [kind, ordinal] : ordinals)
    EXPECT_EQ(static_cast<int>(kind), ordinal);
  EXPECT_EQ(static_cast<int>(Tstrokedash::solid), 0);

  // No initialiser is given, so the zeros, the empty containers and the kind Line checked below
  // have to come from the type itself.
  const grobject o;
  EXPECT_EQ(o.otyp, otype::Line);
  EXPECT_EQ(o.x1 + o.y2 + o.z2r + o.fillValue + o.width, 0);
  EXPECT_EQ(o.Color | o.fillColor, 0u);
  EXPECT_TRUE(o.text.isEmpty() && o.bitmap.isNull() && o.pointlistx.empty() && o.matrix.length() == 0);
  EXPECT_FALSE(o.visible || o.colormapped || o.transparent || o.nostroke || o.force_nofill);
}

TEST(grcontext, adddotandaddimage) {
  grcontextP grc = newgraph(QImage(), nullptr, nullptr);
  // A single dot is stored even with a missing coordinate. adddot does not filter; skipping
  // incomplete rows is left to builders such as adddots.
  adddot(grc, missingvalue, -3.5, 2, 0xFF112233);
  addimage(grc, 1.25, 4, 1, 7, 0xFFFF0000);
  ASSERT_EQ(grc->grobjects.size(), 2u);
  const grobject& dot = *grc->grobjects[0];
  EXPECT_EQ(dot.otyp, otype::Dot);
  // The missing value is an ordinary number, 2147483647, and not a NaN, so it compares equal to
  // itself.
  EXPECT_EQ(dot.x1, 2147483647.0);
  EXPECT_EQ(dot.x2, 2147483647.0);
  EXPECT_EQ(dot.y1, -3.5);
  EXPECT_EQ(dot.y2, -3.5);
  EXPECT_EQ(dot.tag, 2);
  EXPECT_EQ(dot.Color, 0xFF112233u);
  const grobject& img = *grc->grobjects[1];
  EXPECT_EQ(img.otyp, otype::Image);
  // The 7 passed to addimage is the symbol, and the 1 before it is the tag.
  EXPECT_EQ(img.symbol, 7);
  EXPECT_EQ(img.x2, img.x1);
  EXPECT_EQ(img.y2, img.y1);
  EXPECT_EQ(img.x1, 1.25);
  EXPECT_EQ(img.tag, 1);
  EXPECT_EQ(img.Color, 0xFFFF0000u);
  EXPECT_EQ(img.width, 0); // every field it is not given stays zero
  freegraph(grc);
}

// cleargraph drops what belongs to the plotted data (objects, label lists, colour and position
// arrays) and keeps what describes the plot (dimensions, scales, title, callback), so the same
// context can be filled again.
TEST(grcontext, cleargraphreleasesobjectsandkeepssettings) {
  storagegraph g;
  // Only a second name for the pointer; the storagegraph still frees the context at the end of the
  // test.
  grcontextP grc = g.grc;
  grc->M = 3;
  grc->N = 2;
  grc->xscalestart = -4;
  grc->yscaleend = 9;
  grc->title = "Scores";
  int calls = 0;
  grc->plotcallback = [&calls] { ++calls; };
  grc->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a", "b", "c"});
  grc->legendstringlist = std::make_unique<QStringList>(QStringList{"g1"});
  // Remembered so that the test can tell a list emptied in place from one replaced by a new
  // object.
  const QStringList* xlist = grc->xlabelstringlist.get();
  grc->legendcolors.setlength(2, 0xFF000000);
  grc->ylabelcolors.setlength(3, 0xFF000000);
  grc->xlabelpos = TarrayD{0, 1.5, 2.5};
  EXPECT_FALSE(g.image.isDetached()); // the Bbitmap holds a reference

  cleargraph(grc);
  EXPECT_TRUE(grc->grobjects.empty());
  EXPECT_TRUE(g.image.isDetached()); // ... and has released it
  EXPECT_EQ(grc->xlabelstringlist.get(), xlist);
  EXPECT_TRUE(grc->xlabelstringlist->isEmpty());
  EXPECT_TRUE(grc->legendstringlist->isEmpty());
  // A list that was never created stays null; clearing does not create it.
  EXPECT_FALSE(grc->ylabelstringlist);
  // Lengths are not negative, so a sum of 0 means that each of the three arrays is empty.
  EXPECT_EQ(grc->legendcolors.length() + grc->ylabelcolors.length() + grc->xlabelpos.length(), 0);
  EXPECT_EQ(grc->M, 3);
  EXPECT_EQ(grc->N, 2);
  EXPECT_EQ(grc->xscalestart, -4);
  EXPECT_EQ(grc->yscaleend, 9);
  EXPECT_EQ(grc->title, "Scores");
  // Asserted before the call, since invoking an empty std::function throws.
  ASSERT_TRUE(grc->plotcallback);
  grc->plotcallback();
  EXPECT_EQ(calls, 1);

  adddot(grc, 1, 1, 0, 0xFF000000); // the context stays usable
  EXPECT_EQ(grc->grobjects.size(), 1u);
}

TEST(grcontext, freegraphclosesthepreferenceswindow) {
  grcontextP grc = newgraph(QImage(), nullptr, nullptr);
  // A QPointer does not own the window; it becomes null once the window is destroyed. No event
  // loop runs in this test, so freegraph has to delete the window at once and not by a deferred
  // deletion.
  QPointer<QWidget> pref = grc->prefForm;
  ASSERT_FALSE(pref.isNull());
  freegraph(grc);
  EXPECT_TRUE(pref.isNull());

  // A preferences window destroyed with its owner before the context is not destroyed twice.
  auto* owner = new QWidget;
  // The third argument becomes the parent of the preferences window, and a Qt parent deletes its
  // children.
  grc = newgraph(QImage(), nullptr, owner);
  EXPECT_EQ(grc->prefForm->parentWidget(), owner);
  delete owner;
  // The context notices that its window is gone because prefForm clears itself. With a plain
  // pointer the freegraph below would delete the window a second time.
  EXPECT_TRUE(grc->prefForm.isNull());
  freegraph(grc);
  EXPECT_EQ(grc, nullptr);

  grcontextP none = nullptr;
  freegraph(none); // ignored
}

// Gives the source values that differ from the defaults, copies it, and then checks three groups:
// settings that must match, parts that must stay behind (label lists, bitmap, paintbox,
// preferences window, callback), and storage that must not be shared.
TEST(grcontext, copygraphtakessettingsandobjects) {
  storagegraph g;
  grcontextP src = g.grc;
  QWidget paintbox;
  src->paintbox = &paintbox;
  src->name = "PCA scatter";
  src->plotcallback = [] {};

  // Every setting gets a value of its own, so that a field left out of the copy shows.
  const std::vector<double grcontext::*> doubles = {
      &grcontext::height,        &grcontext::width,         &grcontext::xscalestart,
      &grcontext::yscalestart,   &grcontext::ellipselevel,  &grcontext::symbolsize,
      &grcontext::xscaleend,     &grcontext::yscaleend,     &grcontext::doublescalefact,
      &grcontext::colorscalemin, &grcontext::colorscalemax, &grcontext::scalex,
      &grcontext::scaley,        &grcontext::xlabeloffset,  &grcontext::repel};
  const std::vector<std::int32_t grcontext::*> ints = {&grcontext::M,
                                                       &grcontext::N,
                                                       &grcontext::vertfontrotation,
                                                       &grcontext::mintick,
                                                       &grcontext::mintick2,
                                                       &grcontext::penwidth,
                                                       &grcontext::colorscheme,
                                                       &grcontext::discretecolorscheme};
  const std::vector<bool grcontext::*> bools = {
      &grcontext::xlabels,    &grcontext::ylabels,        &grcontext::grid,       &grcontext::axes,
      &grcontext::centerAx,   &grcontext::colors,         &grcontext::polargrid,  &grcontext::colorscale,
      &grcontext::ternary,    &grcontext::legend,         &grcontext::absolutex,  &grcontext::absolutey,
      &grcontext::negativex,  &grcontext::negativey,      &grcontext::linearizey, &grcontext::pointsymbols,
      &grcontext::filledpoly, &grcontext::frame,          &grcontext::blue,       &grcontext::nohorizaxis,
      &grcontext::novertaxis, &grcontext::doublescale,    &grcontext::flipaxes,   &grcontext::svg,
      &grcontext::pdf,        &grcontext::logx,           &grcontext::logy,       &grcontext::fixedlabels,
      &grcontext::scrollbox,  &grcontext::invertgradient, &grcontext::reversex};
  const std::vector<QString grcontext::*> texts = {
      &grcontext::xlabeltext,    &grcontext::ylabeltext,    &grcontext::title, &grcontext::ternarylabel1,
      &grcontext::ternarylabel2, &grcontext::ternarylabel3, &grcontext::font};
  // Gives 100.25, 101.25 and so on up to 114.25. None equals a start value and no two are alike,
  // so a forgotten field and two swapped ones both fail.
  for (std::size_t i = 0; i < doubles.size(); ++i)
    src->*doubles[i] = 100.25 + i;
  // Runs from 40 to 47, again clear of the start values such as 11 and 90.
  for (std::size_t i = 0; i < ints.size(); ++i)
    src->*ints[i] = 40 + int(i);
  // A flag cannot have a value of its own, so each one is inverted; a flag left out of the copy
  // would still show its start value.
  for (auto b : bools)
    src->*b = !(src->*b);
  for (std::size_t i = 0; i < texts.size(); ++i)
    src->*texts[i] = QString("text %1 é").arg(i);
  // Set apart from the lists because it is a float. 13.5 is exact in that type, so equality holds.
  src->fontsize = 13.5f;
  src->framecol = 0xFF123456;
  src->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a"});
  src->legendcolors = TarrayCol{0, 0xFFFF0000, 0xFF00FF00};
  src->ylabelcolors = TarrayCol{0, 0xFF0000FF};
  src->xlabelpos = TarrayD{0, 2.5, 7};
  // A bitmap on anything but a Bbitmap is not carried over.
  adddot(src, 1, 2, 9, 0xFF000000);
  src->grobjects.back()->bitmap = filledimage(2, 2, Qt::green);

  // Starts as null: copygraph creates the context, and the caller then has to free it.
  grcontextP copy = nullptr;
  copygraph(src, copy);
  ASSERT_NE(copy, nullptr);
  for (std::size_t i = 0; i < doubles.size(); ++i)
    EXPECT_EQ(copy->*doubles[i], src->*doubles[i]) << i;
  for (std::size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(copy->*ints[i], src->*ints[i]) << i;
  for (std::size_t i = 0; i < bools.size(); ++i)
    EXPECT_EQ(copy->*bools[i], src->*bools[i]) << i;
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(copy->*texts[i], src->*texts[i]) << i;
  EXPECT_EQ(copy->fontsize, 13.5f);
  EXPECT_EQ(copy->name, "PCA scatter");
  // The frame colour is not carried over. The source has another value by now, yet the copy shows
  // the one newgraph sets.
  EXPECT_EQ(copy->framecol, 0xFFADD8E6u);
  EXPECT_FALSE(copy->xlabelstringlist || copy->ylabelstringlist || copy->legendstringlist);
  EXPECT_TRUE(copy->bitmap.isNull());
  EXPECT_EQ(copy->paintbox, nullptr);
  EXPECT_TRUE(copy->prefForm.isNull());
  // The copy outlives the window whose replot this is.
  EXPECT_FALSE(copy->plotcallback);

  // Changing the source after the copy reveals shared storage: the copy must still hold the old
  // values, 0xFFFF0000 and 7.
  src->legendcolors[1] = 0xFF000000; // the arrays are copies, not shared
  src->xlabelpos[2] = -1;
  ASSERT_EQ(copy->legendcolors.length(), 3);
  EXPECT_EQ(copy->legendcolors[1], 0xFFFF0000u);
  EXPECT_EQ(copy->legendcolors[2], 0xFF00FF00u);
  ASSERT_EQ(copy->ylabelcolors.length(), 2);
  EXPECT_EQ(copy->ylabelcolors[1], 0xFF0000FFu);
  ASSERT_EQ(copy->xlabelpos.length(), 3);
  EXPECT_EQ(copy->xlabelpos[2], 7);

  // The three sample objects and the dot added above, in the order of the source.
  ASSERT_EQ(copy->grobjects.size(), 4u);
  const grobject& poly = *copy->grobjects[0];
  EXPECT_EQ(poly.otyp, otype::Polygon);
  EXPECT_EQ(poly.pointlistx, (std::vector<double>{1, 3, 2}));
  EXPECT_EQ(poly.pointlisty, (std::vector<double>{5, -2, 0}));
  EXPECT_TRUE(poly.transparent && poly.nostroke && poly.force_nofill);
  EXPECT_EQ(poly.fillColor, 0xFF00FF00u);
  EXPECT_EQ(copy->grobjects[1]->matrix[2][3], 7.5);
  // The dot itself is copied, as its tag 9 shows, but without the green bitmap attached to it.
  EXPECT_TRUE(copy->grobjects[3]->bitmap.isNull());
  EXPECT_EQ(copy->grobjects[3]->tag, 9);

  // The Bbitmap has an image of its own: drawing on it leaves the source's untouched.
  QImage& own = copy->grobjects[2]->bitmap;
  // The size comes first, so that the pixel written next exists.
  ASSERT_EQ(own.size(), QSize(4, 3));
  own.setPixelColor(0, 0, Qt::blue);
  EXPECT_EQ(g.image.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(src->grobjects[2]->bitmap.pixelColor(0, 0), QColor(Qt::red));

  // Only the copy is freed here; the source belongs to the storagegraph.
  freegraph(copy);
}

// The copy has a thumbnail in both cases: a blank one when the source was never rendered,
// otherwise the pixels of the source's own.
TEST(grcontext, copygraphthumbnail) {
  grcontextP src = newgraph(filledimage(400, 300, Qt::white), nullptr, nullptr);
  grcontextP copy = nullptr;

  // Never rendered: a white 80 x 80 image.
  copygraph(src, copy);
  ASSERT_EQ(copy->thumbnail.size(), QSize(80, 80));
  EXPECT_EQ(copy->thumbnail.pixelColor(0, 0), QColor(Qt::white));
  // Opposite corners, (0, 0) and (79, 79), show that the white reaches across the image.
  EXPECT_EQ(copy->thumbnail.pixelColor(79, 79), QColor(Qt::white));
  // Sets copy back to null, so it can be handed to copygraph again.
  freegraph(copy);

  src->thumbnail = filledimage(80, 80, Qt::red);
  copygraph(src, copy);
  ASSERT_EQ(copy->thumbnail.size(), QSize(80, 80));
  EXPECT_EQ(copy->thumbnail.pixelColor(40, 40), QColor(Qt::red));
  // Freed before the copy on purpose, so that the next check reads the thumbnail without its
  // source.
  freegraph(src);
  EXPECT_EQ(copy->thumbnail.pixelColor(40, 40), QColor(Qt::red)); // still valid without its source
  freegraph(copy);
}

TEST(grcontext, copyobjectsoutlivesthesource) {
  grcontextP copy = nullptr;
  {
    // The inner block ends the life of the source: its destructor frees the context, and only the
    // copy remains for the rest of the test.
    storagegraph g;
    copygraph(g.grc, copy);
  } // the source window and its context are gone

  grcontextP view = newgraph(filledimage(392, 360, Qt::white), nullptr, nullptr);
  // An object already in the view, to show that copyobjects appends and does not replace.
  adddot(view, 0, 0, 1, 0xFF000000);
  copyobjects(view, copy->grobjects);
  copyobjects(view, copy->grobjects); // merged view: every entry appended in turn
  // One dot and twice three objects. The first round fills indices 1 to 3 and the second 4 to 6,
  // so the second matrix is at 5 and the first bitmap at 3.
  ASSERT_EQ(view->grobjects.size(), 7u);
  EXPECT_EQ(view->grobjects[0]->otyp, otype::Dot);
  EXPECT_EQ(view->grobjects[1]->pointlisty, (std::vector<double>{5, -2, 0}));
  EXPECT_TRUE(view->grobjects[1]->transparent);
  EXPECT_EQ(view->grobjects[5]->matrix[2][3], 7.5);
  EXPECT_EQ(view->grobjects[3]->otyp, otype::Bbitmap);

  // The view shares the basket's bitmaps; emptying or freeing either side leaves the other intact.
  cleargraph(view);
  ASSERT_EQ(copy->grobjects[2]->bitmap.size(), QSize(4, 3));
  EXPECT_EQ(copy->grobjects[2]->bitmap.pixelColor(3, 2), QColor(Qt::red));
  // The view was emptied, so the polygon is now at 0 and the bitmap at 2.
  copyobjects(view, copy->grobjects);
  // Now the other way round: the copy goes first, and the view's point lists and bitmap must
  // outlive it.
  freegraph(copy);
  EXPECT_EQ(view->grobjects[2]->bitmap.pixelColor(3, 2), QColor(Qt::red));
  EXPECT_EQ(view->grobjects[0]->pointlistx.size(), 3u);
  freegraph(view);
}

}  // namespace test_grcontext
