// Geometry > "Open Street Maps": the selected rows on a web map, as symbol markers, polygons or lines
// per group, pie markers with a legend, or bubbles. The first column is the latitude, the second the
// longitude; markers are SVG pictures the window writes. The map itself is a Tmapcontrol.
#pragma once

#include <QWidget>

#include "app/mapcontrol.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;

namespace lumo {

class Tbottompanel;
class Tcombotrack;

// x in the general format with 6 significant digits and "." whatever the decimal separator.
QString ftostr(double x);
// The icon URL of an SVG document: "data:image/svg+xml;utf8," and the text percent-encoded as UTF-8.
QString svgdataurl(const QString& svg);

class TfncmapsForm : public QWidget {
  Q_OBJECT
public:
  explicit TfncmapsForm(QWidget* owner);
  ~TfncmapsForm() override;

  void execute();
  void replot();
  void TMSFNCMaps1GetBounds(Tmapcoord northeast, Tmapcoord southwest);
  void TMSFMXTrackBar1ValueChanged();
  void minusButtonClick();
  void plusButtonClick();
  void updateButtonClick();

  TmyarrayP arr;
  bool havedata = false;
  double leftlon = 0, botlat = 0;

  Tmapcontrol* TMSFNCMaps1;
  QRadioButton *pointsRadio, *polygonRadio, *lineRadio, *pieRadio, *bubbleRadio;
  QSlider* TMSFMXTrackBar1;
  QPushButton *minusButton, *plusButton, *updateButton;
  QCheckBox* labelsCheck;
  QComboBox* schemeCombo;
  Tcombotrack* bubbleComboTrackBar;
  Tbottompanel* bottomPanel;

private:
  void drawpoints(double s);
  void drawbubbles(double s);
  void drawgroups(bool polygons);
  void drawpies(double s);
  void labelmarker(int row, const QString& x);
  Tmapcoord position(int row) const;
  bool located(int row) const;

  bool movepending_ = false;  // "Move to low left" waits for the bounds it asked for
};

}  // namespace lumo
