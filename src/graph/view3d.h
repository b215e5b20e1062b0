// The viewport of a 3-D scene: a widget that shows its scene (scene3d.h) through the platform's 3-D
// renderer, mirrors the scene's later changes without building it again, and captures what it shows
// for the clipboard and for JPG files. On a platform without OpenGL (the offscreen one of the tests)
// it holds its scene and shows nothing.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "graph/scene3d.h"

namespace lumo {

class Tview3d : public QWidget {
  Q_OBJECT
public:
  explicit Tview3d(QWidget* parent = nullptr);
  ~Tview3d() override;

  Tscene3d scene;
  // A picture put over the top right corner of what capture() returns, so that a copy or a saved
  // image carries what the window shows beside the view (a key of the points' groups); none when
  // null.
  QImage captureoverlay;

  // Whether the scene is drawn: false on a platform without OpenGL.
  bool rendering() const;
  // Brings the picture up to date with the scene: what was added appears, what was removed goes,
  // and objects, materials, camera and light that changed are changed in place.
  void repaint3d();
  // The picture as it is rendered now, at the viewport's size; a null image when nothing renders.
  QImage capture();
  // Copy: the picture on the clipboard as an image.
  void copytoclipboard();
  // "Save JPG image": the save dialog, then the picture written in the format of the file's
  // extension; an error message when it cannot be written.
  void savejpg();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Trenderer;
  std::unique_ptr<Trenderer> r_;
};

}  // namespace lumo
