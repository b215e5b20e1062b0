// Writing a graph to a file: SVG and PDF by one render with the export switch on, the five bitmap
// formats from the bitmap as last rendered.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "graph/grcontext.h"

namespace lumo {

// The export formats in the order the preferences window offers them.
enum class exportformat { svg = 0, pdf, jpg, tif, gif, png, bmp };
// "svg", "pdf", "jpg", ...: the extension proposed for a format.
QString exportsuffix(exportformat format);

// False when a render would leave the bitmap white: smaller than 120 x 140 px, or an empty viewport.
bool graphexportable(grcontextP grc);

// Writes the graph to path: SVG or PDF by one render, any other format from the bitmap in the
// format the extension of path names. False with the message to show in error; then no file was
// created or changed, except a vector file whose writing failed part way.
// A bitmap format at scale 2 or 4 is drawn from the graph's SVG at that many times the bitmap's
// size, so that lines and text stay sharp in print. A bitmap is tagged with dpi dots per inch, or
// with 96 x scale when dpi is 0 or less (the screen's 96 dpi at scale 1).
bool exportgraph(grcontextP grc, const QString& path, exportformat format, QString& error, int scale = 1,
                 int dpi = 0);

// The image written to path in the bitmap format its extension names, whole or not at all (a
// failure leaves an existing file as it was); false with the message to show in error.
bool writebitmapfile(const QImage& image, const QString& path, QString& error);

// One render with the SVG switch (pdf false) or the PDF switch on, into the file at path; the switch
// is cleared and the file closed afterwards, also after a failure. False with the file system's
// message in error.
bool rendervectorfile(grcontextP grc, const QString& path, bool pdf, QString& error);

// One line per concentration ellipse of the graph, in list order: centre x and y, the semi-axes
// at the graph's ellipselevel (6 significant digits) and the rotation in radians, in the program's
// number format, separated by blanks and ended by CR LF. Plain ellipses, and concentration ellipses
// with no size (n = 2), are left out.
QByteArray ellipsetext(grcontextP grc);

// The image in the bitmap format the extension names (jpg, jpeg, tif, tiff, gif, png, bmp, ...).
// False with the encoder's message in error.
bool encodebitmap(const QImage& image, const QString& suffix, QByteArray& bytes, QString& error);
// A GIF of the image: its own colours when it has at most 256, else 256 chosen by median cut;
// no dithering, alpha ignored.
bool encodegif(const QImage& image, QByteArray& bytes, QString& error);

}  // namespace lumo
