// The "3D scatter" tab of the principal components window: the rows' scores on the first three
// components as solids in their colours and symbols, sticks or bars from the floor, the loading
// vectors as a biplot, a box with ticks, and the camera, light and export controls beside it.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "graph/scatter3dparts.h"
#include "numlib/arrays.h"

class QCheckBox;
class QComboBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;

namespace lumo {

class Tcamerapanel;
class Tview3d;

// What a build reads of the analysis.
struct Tpca3dinput {
  int M = 0, p = 0;  // rows, analysed variables
  // Unscaled score of row i on component k (missing cells skipped).
  std::function<double(int i, int k)> score;
  const TarrayDD* V = nullptr;         // coefficients, variables in rows
  const TarrayD* d = nullptr;          // eigenvalues
  bool scaled = false;                 // "Eigenvalue scale"
  const TarrayCol* colours = nullptr;  // row colours from 1
  QStringList symbols;                 // row symbols from 0
  QStringList names;                   // the analysed variables' names from 0
};

// Centre, widened bounds and scene unit of the scores (s1, s2, s3 from 1 to M): R is half the
// widened range of component 1, replaced by the unwidened half range of each later bound that
// reaches further.
Tscatterbox3d pca3dbox(const TarrayD& s1, const TarrayD& s2, const TarrayD& s3, int M);
// The label of tick t of an axis from first to last: "0" for a residue of rounding, else 5 digits.
QString pca3dticklabel(double t, double first, double last);

class Tpca3dview : public QWidget {
  Q_OBJECT
public:
  explicit Tpca3dview(QWidget* parent = nullptr);

  static constexpr int ovaltag = 1000000;    // added to an "Oval" row's number
  static constexpr int biplottag = 1000000;  // the loading vectors and their names

  // Empties the scene but for its fixed objects, builds it, and places camera and light.
  void columnsplot3d(const Tpca3dinput& in);
  void plotpoints3d(const Tpca3dinput& in);
  void setcamera();
  void setspheresize();
  void setsticksize();
  int tickmarks(double x) const;

  void sizeTrackChange();
  void typeComboBoxChange();
  void linesCheckChange();

  Tscatterbox3d box;
  double boundsphere_radius = 1, def_size = 0.04;

  Tview3d* Viewport3D1;
  Tcamerapanel* camera;
  QDial* AziDial;
  QSlider *eleTrack, *zoomTrack, *lightelTrack, *sizeTrack;
  QLabel *eLabel, *zoomLabel, *lightelLabel, *sizeLabel;
  QComboBox* typeComboBox;
  QCheckBox* linesCheck;
  QPushButton* savejpgButton;
  int centerDummy = 0, textMaterial = 0;

private:
  // Sticks, bars, symbol solids and biplot shown as the options say.
  void applyvisibility();
  double basesize() const;
};

}  // namespace lumo
