// Point symbols: the sixteen marker kinds of data points and the image symbols, their add
// routines and the draw routines drawgraph calls for them.
//
// A marker is centred on its point and sized by the graph's symbolsize s: most shapes reach 2s
// from the centre, so the default 1.5 spans 6 px. A point outside the viewport is not drawn at all;
// one inside is drawn whole, cut only by the plot area's clip. In the PDF content the markers
// write no save and restore pair (the ellipse kinds aside), so the colour and width they set stay
// in force for what follows.
#pragma once

#include <QPainter>

#include "graph/grcontext.h"

namespace lumo {

// True for the sixteen marker kinds (not the image symbols); each reaches at most 2 symbolsize + 1 px
// from its point, with its outline.
bool ismarker(otype kind);

// adddot and addimage stand with the graph context. Each appends one point object; none fails.
void addcross(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addsquare(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addcrossx(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addtriangle(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addcircle(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void adddiamond(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addlinesymbol(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addbar(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addfilledsq(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addstar(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addoval(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addfilledtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addinvtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addfillinvtri(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);
void addfilldiamond(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color);

// Draw routines for the object at index of the object list. A symbol size of 0 hides them; with
// pointsymbols on, every kind is drawn as a Dot.
void drawdot(grcontextP grc, int index, QPainter& canvas);
void drawcross(grcontextP grc, int index, QPainter& canvas);
void drawsquare(grcontextP grc, int index, QPainter& canvas);
void drawcrossx(grcontextP grc, int index, QPainter& canvas);
void drawtriangle(grcontextP grc, int index, QPainter& canvas);
void drawcircle(grcontextP grc, int index, QPainter& canvas);
void drawdiamond(grcontextP grc, int index, QPainter& canvas);
void drawlinesymbol(grcontextP grc, int index, QPainter& canvas);
void drawbar(grcontextP grc, int index, QPainter& canvas);
void drawfilledsq(grcontextP grc, int index, QPainter& canvas);
void drawstar(grcontextP grc, int index, QPainter& canvas);
void drawoval(grcontextP grc, int index, QPainter& canvas);
void drawfilledtri(grcontextP grc, int index, QPainter& canvas);
void drawinvtri(grcontextP grc, int index, QPainter& canvas);
void drawfillinvtri(grcontextP grc, int index, QPainter& canvas);
void drawfilldiamond(grcontextP grc, int index, QPainter& canvas);

// The picture of the object's image slot, scaled by symbolsize / 3 and centred on the point; in
// SVG an inline PNG, in PDF nothing. It stays a picture under pointsymbols and is drawn (at size
// 0) even with a symbol size of 0. An empty slot draws and writes nothing.
void drawimage(grcontextP grc, int index, QPainter& canvas);

// The dots of one set on the bitmap, each copied from a small picture of the dot drawn once for
// each quarter-pixel place of its centre within a pixel: an antialiased dot composed over the
// canvas is what drawing it there gives, at a fraction of the cost, so that the edges of many dots
// on one another add up as theirs do. A centre moves by at most an eighth of a pixel. Bitmap only:
// the files write every dot as it stands.
class Tdotstamps {
public:
  Tdotstamps(grcontextP grc, Talphacolor color);
  // The dot centred at pixel (px, py), as drawdot draws it.
  void stamp(QPainter& canvas, double px, double py);

private:
  double size_;
  QColor color_;
  int margin_;
  QImage pictures_[16];
};

// The picture's PNG as base64, in lines of 76 characters: how SVG output carries a bitmap inline.
QStringList base64lines(const QImage& picture);

}  // namespace lumo
