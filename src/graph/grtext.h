// Text objects: the six text kinds, their add and draw routines, rotated text and the escaping of
// text for SVG.
//
// The plain kinds (Txt, TxtRight, TxtCenter) keep the anchor the caller gave in x1r, y1r: the label
// repel moves a visible Txt's x1, y1 from it on every render. Toplabel and Rightlabel stand in
// equal slots above or right of the plot area and are drawn only with tag 10, after the axes.
#pragma once

#include <QPainter>
#include <QString>

#include "graph/grcontext.h"

namespace lumo {

// Nothing is tested for the missing value; none of them fails.
void addtext(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color, const QString& text,
             bool visible);
void addtextright(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color,
                  const QString& text, bool visible);
void addtextcenter(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color,
                   const QString& text, bool visible);
// centred nonzero centres the rotated text on its anchor instead of starting it there.
void addtextrot(grcontextP grc, double x, double y, std::int32_t tag, std::int32_t centred, Talphacolor color,
                const QString& text);
// Label i of n takes position i - 0.5 and countminusone n - 1: the centre of slot i.
void addtoplabel(grcontextP grc, double position, double countminusone, std::int32_t tag, Talphacolor color,
                 const QString& text);
void addrightlabel(grcontextP grc, double position, double countminusone, std::int32_t tag, Talphacolor color,
                   const QString& text);

// Draw routines, called by drawgraph for the object at index of the object list.
void drawtxt(grcontextP grc, int index, QPainter& canvas);
void drawtxtright(grcontextP grc, int index, QPainter& canvas);
void drawtxtcenter(grcontextP grc, int index, QPainter& canvas);
void drawtxtrot(grcontextP grc, int index, QPainter& canvas);
// offset: px added along the slot direction.
void drawtoplabel(grcontextP grc, int index, QPainter& canvas, double offset);
void drawrightlabel(grcontextP grc, int index, QPainter& canvas, double offset);

// text rotated by angle degrees (positive turns clockwise on the screen, so -90 reads upward) about
// its top-left corner at pixel (x, y), in the canvas's font and pen colour; also to SVG and PDF.
void drawrotatedtext(grcontextP grc, QPainter& canvas, double x, double y, double angle, const QString& text);

// text in box, centred as QPainter::drawText with Qt::AlignCenter | Qt::TextDontClip centres it, where
// box is the text's extent in the canvas's font (textextent) at the box's top-left corner: the same
// pixels on the bitmap, drawn from the baseline where the text is one line of left-to-right Latin
// letters that the font has itself, which spares laying out a paragraph for each label.
void drawtextinextent(QPainter& canvas, const QRectF& box, const QString& text);

// The first n characters of text, counting a surrogate pair as one character.
QString firstchars(const QString& text, int n);

// text with "&", "<" and ">" and the accented Latin and Cyrillic letters as character references.
QString xmlescape(const QString& text);

}  // namespace lumo
