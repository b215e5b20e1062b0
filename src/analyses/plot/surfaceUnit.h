// Plot > 3D plots > "Surface plot": the selected block as a height field, one height per cell,
// coloured through a strip of the chosen colour map, with vertical exaggeration, grid walls and the
// camera and light under the user's hand.
#pragma once

#include <QImage>
#include <QWidget>

#include "analyses/plot/surfacescene.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tview3d;

class TsurfaceForm : public QWidget {
  Q_OBJECT
public:
  explicit TsurfaceForm(QWidget* owner);
  ~TsurfaceForm() override;

  void execute();
  void GenerateMesh();
  void generatetexture();
  Talphacolor color_map(double val) const;
  void setcamera();

  void ComboBox1Change();
  void colorComboChange();
  void invertCheckChange();
  void exaTrackChange();
  void lightelTrackChange();

  TmyarrayP arr;
  int colorscheme = 0;
  double exag = 1;
  QImage BMP;

  QWidget* Layout1;
  Tview3d* Viewport3D1;
  Tsurfacedesign design;
  QDial* AziDial;
  QSlider *eleTrack, *exaTrack, *lightelTrack;  // exaTrack in tenths
  QLabel *eLabel, *exaLabel, *lightelLabel;
  QComboBox *ComboBox1, *colorCombo;
  QCheckBox* invertCheck;
  QPushButton* savejpgButton;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
