// Geometry > "Measure on image": points clicked on an opened image, listed in image pixels with y
// from the bottom, and with "Lines" the direction and length from each point to the next click. The
// list is copied as text; nothing is written to the spreadsheet.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "numlib/arrays.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolBar;

namespace lumo {

class Tresultgrid;
class TmeasureForm;

// The image at its scale, centred while it is smaller than the view, with the window's points drawn
// over it. Its scroll bars always show.
class Timageviewer : public QScrollArea {
  Q_OBJECT
public:
  Timageviewer(TmeasureForm* form, QWidget* parent);
  // Sets the image or the scale and fits the scroll bars to them.
  void layoutimage();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  TmeasureForm* form_;
};

struct Tmeasurepoint {
  double x = 0, y = 0;                                 // image pixels, y from the bottom
  double angle = missingvalue, length = missingvalue;  // degrees and pixels
};

class TmeasureForm : public QWidget {
  Q_OBJECT
public:
  explicit TmeasureForm(QWidget* owner);

  void execute();
  void TMSFMXToolBarOpenClick();
  void TMSFMXToolBarZoominClick();
  void TMSFMXToolBarZoomoutClick();
  void TMSFMXToolBarHelpClick();
  void ImageViewer1MouseDown(double xcan, double ycan);
  void ImageViewer1MouseMove(double xcan, double ycan);
  void ImageViewer1Paint(QPainter& canvas);
  void ImageViewer1ViewportPositionChange();
  // Viewer position to image pixels (y downwards) and back.
  void bitmap_coords(double xcan, double ycan, double& xorg, double& yorg);
  void canvas_coords(double xorg, double yorg, double& xcan, double& ycan);
  void updategrid();
  void insertpointButtonClick();
  void clearpointButtonClick();
  void clearButtonClick();
  void copyButtonClick();
  // The grid row selected (1 is the first point), or 0 when none is.
  int selectedrow() const;
  void selectrow(int r);

  std::vector<Tmeasurepoint> points;
  QImage imbitmap;
  bool hasimage = false;
  bool moving = false;
  int moverow = 0;
  double downx = 0, downy = 0, movex = 0, movey = 0;
  double vpx = 0, vpy = 0;
  double scale = 1;  // the viewer's bitmap scale
  double BMP_blowup_x = 0, BMP_blowup_y = 0, ULx = 0, ULy = 0, LRx = 0, LRy = 0;

  QToolBar* TMSFMXToolBar1;
  QComboBox* colorCombo;
  Timageviewer* ImageViewer1;
  Tresultgrid* TMSFMXGrid1;
  QPushButton *copyButton, *clearButton, *clearpointButton, *insertpointButton, *closeButton;
  QCheckBox* linesCheck;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void margins();
};

}  // namespace lumo
