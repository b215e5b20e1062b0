// Geometry > Directional analysis > "Spherical, one sample": two columns of angles (lines as trend
// and plunge, planes as dip azimuth and dip or as strike and dip) on a lower-hemisphere stereonet,
// as points or great circles, with the mean direction, a Kamb density map and its contours, and
// Bingham's test of uniformity beside the plot.
#pragma once

#include <QString>
#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tgraphbox;

// The mean's number form: x rounded to 3 significant digits, then written with one decimal.
QString meannumber(double x);

class TsphericalForm : public QWidget {
  Q_OBJECT
public:
  explicit TsphericalForm(QWidget* owner);
  ~TsphericalForm() override;

  // A fresh graph and a fresh copy of the selection (two columns of equal length, the complete rows
  // as the pairs); plots and shows the window, or leaves it hidden after a refusal.
  void execute();
  // Converts the pairs in the chosen notation, fills the mean and Bingham labels and draws the plot
  // with the options as they stand.
  void columnsplot();

  // The density grid of the last plot that showed contours or the map, [i][j] from 0.
  const TarrayDD& kambgrid() const { return grid; }

  TcolumnsP columns;
  int nData = 0;
  TarrayD vec1, vec2;  // the pairs, one-based, in row order
  TarrayI orgind;      // the block row of each pair

  QWidget *Layout1, *Panel2;
  Tgraphbox* PaintBox1;
  Tbottompanel* Panel1;
  QPushButton* graphsetButton;
  QComboBox *formatCombo, *projectCombo, *smoothCombo;
  QCheckBox *labelsCheck, *contourCheck, *mapCheck, *meanCheck, *planeCheck;
  QLabel *meanLabel, *sLabel, *ssLabel, *pLabel;

private:
  void plot();
  void DrawNetFrame();
  void mapGrid();
  void ContourGrid(double x1, double y1, double x2, double y2, double level);
  void CLineOut(double x1, double y1, double x2, double y2);
  void addplane(int i, double q, double rotation);
  // Blue lines and a red cross read on the grey-scale map; black on anything else.
  bool greymap() const;

  TarrayDD data;  // nData unit vectors (east, north, up), rows from 0
  TarrayDD grid;  // nGrid x nGrid from 0
  int optproj = 1, optsmooth = 1, optmethod = 2, nGrid = 70;
  double optsigma = 3, optradius = 90, optminimum = 2, optci = 2;
};

}  // namespace lumo
