// Plot > 3D plots > "Parametric surface": a surface through a grid of points whose x, y and z are
// column triples of the selection (row j, triple k), kept in the data's proportions and coloured by
// height.
#pragma once

#include <QImage>
#include <QWidget>

#include "analyses/plot/surfacescene.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tview3d;

class TparamsurfaceForm : public QWidget {
  Q_OBJECT
public:
  explicit TparamsurfaceForm(QWidget* owner);
  ~TparamsurfaceForm() override;

  void execute();
  void generateMesh();
  Talphacolor color_map(double val) const;
  void setcamera();

  void ComboBox1Change();
  void lightelTrackChange();

  TmyarrayP arr;
  int colorscheme = 0;
  double exag = 1;
  QImage BMP;

  QWidget* Layout1;
  Tview3d* Viewport3D1;
  Tsurfacedesign design;
  QDial* AziDial;
  QSlider *eleTrack, *lightelTrack;
  QLabel *eLabel, *lightelLabel;
  QComboBox* ComboBox1;
  QPushButton* savejpgButton;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
