// The retained-mode graph every window draws through: a graph context owns an ordered list of
// typed graphic objects in world coordinates. The engine keeps no classes for its objects; its
// routines are plain functions taking a grcontextP, and the renderer picks each object's drawing
// by a switch on its kind.
//
// The records below are a public interface: windows build Polygon objects themselves, the basket
// file stores the objects field by field and the kinds by their ordinals. Keep the field order.
//
// Bitmaps (the context's bitmap, its thumbnail, a Bbitmap's image) are QImage values: copies are
// implicitly shared and reference-counted, so a shared image is never freed under its other holder.
#pragma once

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// The kinds of graphic object. The ordinals are stored in basket files: never renumber.
enum class otype : std::int32_t {
  Line = 0,         // segment (x1, y1)-(x2, y2)
  Dot = 1,          // filled dot; row symbol "Dot"
  Cross = 2,        // plus sign; "Plus"
  Square = 3,       // open square; "Square"
  Crossx = 4,       // diagonal cross; "X"
  Triangle = 5,     // open triangle; "Triangle"
  Circle = 6,       // open circle; "O"
  Diamond = 7,      // open diamond; "Diamond"
  Linesymbol = 8,   // short horizontal dash; "Dash"
  Bar = 9,          // short vertical bar; "Bar"
  Filledsq = 10,    // filled square; "Fill square"
  Star = 11,        // star; "Star"
  Oval = 12,        // open oval; "Oval"
  Txt = 13,         // text starting at (x1, y1)
  TxtRot = 14,      // rotated text
  Rec = 15,         // rectangle
  Sector = 16,      // pie sector
  Ellipse = 17,     // ellipse or concentration ellipse
  Toplabel = 18,    // label above the frame; drawn only with tag 10
  Rightlabel = 19,  // label right of the frame; drawn only with tag 10
  Bbitmap = 20,     // owns a bitmap; nothing adds or draws it, it is only kept and copied
  Horibarline = 21, // horizontal error bar
  Vertbarline = 22, // vertical error bar
  Bubble = 23,      // circle with fill
  Filledtri = 24,   // filled triangle; "Fill triang"
  Invtri = 25,      // open inverted triangle; "Inv. triang"
  Fillinvtri = 26,  // filled inverted triangle; "Fill inv. tri"
  Filldiamond = 27, // filled diamond; "Fill diamond"
  // Three-dimensional twins: stored, counted by autoscale, never drawn.
  Line3D = 28,
  Txt3D = 29,
  Dot3D = 30,
  Cross3D = 31,
  Square3D = 32,
  Crossx3D = 33,
  Triangle3D = 34,
  Circle3D = 35,
  Diamond3D = 36,
  Linesymbol3D = 37,
  Bar3D = 38,
  Filledsq3D = 39,
  Star3D = 40,
  Oval3D = 41,
  Filledtri3D = 42,
  Invtri3D = 43,
  Fillinvtri3D = 44,
  Filldiamond3D = 45,
  Polybez = 46,   // curve through the point lists; never drawn
  Polygon = 47,   // closed polygon through the point lists (the renderer closes it)
  Arc = 48,       // circular arc
  Polyline = 49,  // open line through the point lists
  PolyCard = 50,  // curve through the point lists; never drawn
  Matrix = 51,    // raster of a value matrix in gradient colours
  TxtRight = 52,  // text ending at (x1, y1)
  Image = 53,     // one of the eight image symbols
  Colcircle = 54, // circle whose outline takes the gradient colour of a value
  TxtCenter = 55, // text centred on (x1, y1)
  Arrow = 56,     // arrow from (x1, y1) to (x2, y2)
  // Many marks of one colour, tag, width and style in one record, for plots of millions of them:
  // 16 or 32 bytes a mark instead of a record each. Each mark is drawn as its single kind draws it.
  Dotset = 57,    // a Dot at each vertex of the point lists
  Lineset = 58,   // a Line from vertex 2k to vertex 2k + 1 of the point lists, k = 0, 1, ...
};

// Line dash style; the SVG and PDF output draw every style other than solid as 5 on, 5 off.
enum class Tstrokedash : std::int32_t { solid = 0, dash, dot, dashdot, dashdotdot, custom };

// One graphic object. A new object has every field zero. What the shared fields mean for a kind
// is decided by the routine that draws that kind.
struct grobject {
  double x1 = 0; // first point, world units
  double y1 = 0;
  double z1 = 0; // third value of the first point; a Bubble's gradient value
  double x2 = 0; // second point: segment end, rectangle corner, ellipse semi-axis; point kinds repeat x1
  double y2 = 0; // point kinds repeat y1
  double z2 = 0;
  double x1r = 0; // text anchor for the label repel, Arc/Sector centre, concentration-ellipse variance
                  // along the first axis; 3-D kinds: x of the first point before division by z1r
  double x2r = 0; // 3-D kinds: x of the second point before division by z2r
  double y1r = 0; // as x1r, for y
  double y2r = 0;
  double z1r = 0;            // 3-D kinds: depth divisor of the first point
  double z2r = 0;            // 3-D kinds: depth divisor of the second point
  double r = 0;              // radius, arrow head size, rotation of an Ellipse in radians
  double a1 = 0;             // start angle (Arc radians, Sector degrees); n of a concentration Ellipse
  double a2 = 0;             // end angle
  double fillValue = 0;      // value coloured through the gradient (Colcircle; colour-mapped Polygon)
  double width = 0;          // line width in px; -1 stands for the graph's penwidth
  Talphacolor Color = 0;     // line, outline, text or symbol colour
  Talphacolor fillColor = 0; // fill colour; 0 means no fill of its own
  Tstrokedash style = Tstrokedash::solid;
  QString text;         // text of the text kinds; value text of a Sector
  std::int32_t tag = 0; // layer: 0..3 drawn in that order, 10 labels outside the frame, others never
  std::int32_t pin = 0; // TxtRot: centre the text on its anchor
  otype otyp = otype::Line;
  QImage bitmap;                  // Bbitmap only
  std::int32_t symbol = 0;        // image number 1..8 (Image), head kind (Arrow), clip shape (Matrix)
  bool visible = false;           // text kinds: drawn only when true
  bool colormapped = false;       // Bubble, Polygon: fill from the gradient; Matrix: smooth the raster
  bool transparent = false;       // translucent fill
  bool nostroke = false;          // no outline
  bool force_nofill = false;      // never fill, whatever filledpoly says
  std::vector<double> pointlistx; // zero-based vertices of Polygon, Polyline, Polybez, PolyCard
  std::vector<double> pointlisty; // same length as pointlistx
  TarrayDD matrix;                // Matrix values, one-based [row][column]
};

// The object list, in the order the objects were added; the list owns them.
using Tgrobjectlist = std::vector<std::unique_ptr<grobject>>;

// A parameterless procedure bound to its window: the window's replot.
using Tprocedure = std::function<void()>;

// One graph. A default-constructed record has every field zero, empty or off (as the basket
// loader wants it); newgraph gives the start values noted after each field.
struct grcontext {
  QString name;                // caption of its basket entry
  QImage bitmap;               // the image the graph is rendered on (the window's)
  QImage thumbnail;            // 80 x 80 image of the last render; null until the first
  QWidget* paintbox = nullptr; // shows the bitmap; not owned
  Tgrobjectlist grobjects;
  double height = 0;      // plot-area height in px (setscale)
  double width = 0;       // plot-area width in px (setscale)
  double xscalestart = 0; // viewport, in world units (log10 units on a log axis)
  double yscalestart = 0;
  double ellipselevel = 0;              // 95: concentration-ellipse coverage in percent
  double symbolsize = 0;                // 1.5: point-symbol size factor; 0 hides point symbols
  double xscaleend = 0;                 // 1
  double yscaleend = 0;                 // 1
  double doublescalefact = 0;           // kept, copied and stored; no drawing reads it
  double colorscalemin = 0;             // value at the start of the colour gradient
  double colorscalemax = 0;             // value at its end
  double scalex = 0;                    // px per world unit along x (setscale)
  double scaley = 0;                    // px per world unit along y (setscale)
  double xlabeloffset = 0;              // world offset added to the positions of the axis text labels
  double repel = 0;                     // 10: strength of the label repel
  std::int32_t M = 0;                   // number of x text labels (first M of xlabelstringlist)
  std::int32_t N = 0;                   // number of y text labels (first N of ylabelstringlist)
  std::int32_t vertfontrotation = 0;    // 90: degrees, x text labels and TxtRot objects
  std::int32_t mintick = 0;             // 11: ticks asked for on x
  std::int32_t mintick2 = 0;            // 11: ticks asked for on y
  std::int32_t penwidth = 0;            // 1: width of objects whose own width is -1
  std::int32_t colorscheme = 0;         // gradient 0..5
  std::int32_t discretecolorscheme = 0; // discrete scheme 0..3 for makepalette
  float fontsize = 0;                   // 11: point size of every text of the graph
  bool xlabels = false;                 // text labels replace the numeric x ticks (y with flipaxes)
  bool ylabels = false;                 // text labels replace the numeric y ticks
  bool grid = false;
  bool axes = false;      // on
  bool centerAx = false;  // axes cross at the origin
  bool colors = false;    // on; off draws in black and greys
  bool polargrid = false; // the graph draws its own polar grid
  bool colorscale = false;
  bool ternary = false;
  bool legend = false; // the title is then not drawn
  bool absolutex = false;
  bool absolutey = false;
  bool negativex = false;
  bool negativey = false;
  bool linearizey = false;   // y tick labels show 2 to the tick value
  bool pointsymbols = false; // every point symbol drawn as a Dot
  bool filledpoly = false;   // "Filled regions"
  bool frame = false;        // on
  bool blue = false;         // fill the plot area with framecol
  bool nohorizaxis = false;
  bool novertaxis = false;
  bool doublescale = false; // kept like doublescalefact
  bool flipaxes = false;    // the caller swapped x and y; titles and text labels follow
  bool svg = false;         // the next render also writes svgfile
  bool pdf = false;         // the next render also writes pdffile
  bool logx = false;
  bool logy = false;
  bool fixedlabels = false; // skip the label repel
  bool scrollbox = false;   // the paint box sits in a scroll box
  bool invertgradient = false;
  bool reversex = false; // x axis runs right to left
  // Created by the callers that need them, owned by the context from then on; label i is entry i-1.
  std::unique_ptr<QStringList> xlabelstringlist;
  std::unique_ptr<QStringList> ylabelstringlist;
  std::unique_ptr<QStringList> legendstringlist;
  QString xlabeltext;
  QString ylabeltext;
  QString title;
  QString ternarylabel1;    // top corner
  QString ternarylabel2;    // bottom-left corner
  QString ternarylabel3;    // bottom-right corner
  QString font;             // "Arial"
  Talphacolor framecol = 0; // 0xFFADD8E6 (light blue)
  // The graph's preferences window, owned; it is also a child of the owner window, so it is
  // watched in case the owner goes first.
  QPointer<QWidget> prefForm;
  TarrayCol legendcolors; // one-based, sized by the callers
  // The key of a grouped scatter plot: per group its name and the symbol and colour of its first
  // row, drawn inside the plot area in the corner where it covers the fewest objects.
  struct groupkey {
    QString name, symbol;
    Talphacolor color = 0;
  };
  std::vector<groupkey> groupkeys;
  TarrayCol ylabelcolors; // one-based
  QFile svgfile;          // opened and closed by the caller of an export
  QFile pdffile;
  Tprocedure plotcallback;
  TarrayD xlabelpos; // one-based world x of x text label i; empty: label i at x = i
  // Not stored in basket files: both follow from the rest at the next setscale.
  // The plot area's margins in px, fitted by setscale to the tick labels, text labels and axis
  // titles so that none of them overlaps another or leaves the bitmap (never less than 60 across,
  // 70 down); 0 until the first setscale.
  double marginleft = 0;
  double margintop = 0;
  double marginright = 0;
  double marginbottom = 0;
  // One world unit as long across as up (maps, landmark configurations): setscale widens the
  // viewport about its centre to the plot area's shape, as it does for a ternary graph.
  bool equalscales = false;
  // The viewport (x start, x end, y start, y end) before and after that widening: while the
  // viewport is still the widened one, the next setscale widens the one asked for, so that a window
  // made wide and then tall shows what a tall one shows, not a view widened twice over.
  struct Twidening {
    bool made = false;
    std::array<double, 4> asked{}, widened{};
  } widening;
};

using grcontextP = grcontext*;

inline constexpr Talphacolor lightblue = 0xFFADD8E6;
inline constexpr int thumbnailsize = 80;

// The image a basket entry shows and a render leaves: source scaled smoothly to fit inside
// 80 x 80 px with its aspect ratio kept, centred on white; a null source gives plain white.
QImage makethumbnail(const QImage& source);

// A context with the start values, an empty object list and no string lists, rendering on bitmap
// and shown by paintbox, with its hidden preferences window, which belongs to owner.
grcontextP newgraph(const QImage& bitmap, QWidget* paintbox, QWidget* owner);
// Releases every object and empties the object list, the existing string lists, the colour arrays
// and xlabelpos; every other field keeps its value.
void cleargraph(grcontextP grc);
// cleargraph, then releases the string lists, the preferences window, the thumbnail and the
// context itself; grc becomes null. A null grc is ignored.
void freegraph(grcontextP& grc);
// A new context for the graphics basket: the name, a new 80 x 80 thumbnail, every setting, and a
// copy of every object; no bitmap, paint box, preferences window, string lists or callback, and
// framecol back at light blue.
void copygraph(grcontextP grc, grcontextP& copy);
// Appends to grc a copy of each object of list (a basket copy's objects).
void copyobjects(grcontextP grc, const Tgrobjectlist& list);

// The common shape of the add routines: a new object with every field zero gets its kind, its two
// points, tag and colour, and is appended at the end of the list (its place there orders its
// drawing within its layer). Nothing is scaled or drawn. Returns the object for the kind's fields.
grobject* addobject(grcontextP grc, otype kind, double x1, double y1, double x2, double y2, std::int32_t tag,
                    Talphacolor color);

void adddot(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
// A Dotset of the dots (x[k], y[k]), or a Lineset of the segments (x[2k], y[2k])-(x[2k+1], y[2k+1])
// drawn with the graph's pen width in the solid style, as one record; (x1, y1) its first vertex.
// x and y of one length (and even for a Lineset).
grobject* adddotset(grcontextP grc, std::vector<double> x, std::vector<double> y, std::int32_t tag,
                    Talphacolor color);
grobject* addlineset(grcontextP grc, std::vector<double> x, std::vector<double> y, std::int32_t tag,
                     Talphacolor color);
// Into mark the single object that mark k of a Dotset or Lineset stands for, with the set's colour,
// tag, width and style (its other fields as they were); the number of marks of a set.
void setelement(const grobject& set, std::size_t k, grobject& mark);
std::size_t setelements(const grobject& set);
inline bool issetkind(otype kind) { return kind == otype::Dotset || kind == otype::Lineset; }
// image: the image-symbol slot 1..8.
void addimage(grcontextP grc, double x, double y, std::int32_t tag, std::int32_t image, Talphacolor color);

} // namespace lumo
