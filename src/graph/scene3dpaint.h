// A 3-D scene drawn with a painter, as the viewport shows it from the scene's camera: where there is
// no OpenGL (the offscreen platform, a shell), and for vector files. Faces, balls, rods, grid lines
// and texts are drawn from the farthest to the nearest; lit materials are shaded by the scene's
// light; texts face the viewer, upright, as the viewport draws them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "graph/grexport.h"
#include "graph/scene3d.h"

class QPainter;

namespace lumo {

// Draws the scene on a white ground filling size.
void paintscene3d(const Tscene3d& scene, QPainter& painter, QSize size);
// The scene drawn on an image of that size.
QImage scene3dimage(const Tscene3d& scene, QSize size);
// Writes the scene as SVG, PDF or any bitmap format of the export (the bitmap in the format the
// extension of path names); false with the message to show in error.
bool exportscene3d(const Tscene3d& scene, QSize size, const QString& path, exportformat format, QString& error);

}  // namespace lumo
