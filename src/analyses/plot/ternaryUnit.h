// Plot > "Ternary plot": three-part compositions as points in an equilateral triangle whose corners
// stand for the first three selected columns. A fourth column is shown as bubbles or as a colour
// map interpolated over the triangle; a kernel density map of the points can be laid under them.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumo {

class Tbottompanel;
class Tcombotrack;
class Tgraphbox;

// The point of the composition (a, b, c) in the triangle of side 1: a at the top corner
// (0.5, sqrt(3)/2), b at (0, 0), c at (1, 0). Dividing before the multiplication makes proportional
// rows land on bit-identical points, which the gridded map's merge of coinciding points relies on.
// False, with x and y untouched, when a part is missing or the parts sum to 0.
bool ternarypoint(double a, double b, double c, double& x, double& y);

// The rows and columns of the grid the two maps fill over the triangle: 80 columns across the base
// and the integer part of 80 sqrt(3)/2 rows up to the top corner.
inline constexpr int ternarygridrows = 69;
inline constexpr int ternarygridcolumns = 80;

class TternaryForm : public QWidget {
  Q_OBJECT
public:
  explicit TternaryForm(QWidget* owner);
  ~TternaryForm() override;

  void execute();
  // The whole graph from the kept copy and the options. It is no replot of the graph's: a change in
  // the graph's preferences shows at the window's next redraw.
  void columnsplot();
  // The gridded map of column 4 of data, and the kernel density map of the points, each added as
  // one Matrix clipped to the triangle with the colour scale set to its range.
  void trigrid(const TarrayDD& data);
  void tridensity(const TarrayDD& data);
  // Fills grd (MM x N, its rows from the top corner down to the base) with the surface through the
  // points (arrx[k], arry[k]) of values arrz[k], k = 1..M2: a sum of distances to the points plus a
  // plane. False, after the solver has shown why, when the system cannot be solved.
  bool gridspline(TarrayDD& grd, const TarrayD& arrx, const TarrayD& arry, const TarrayD& arrz, int MM,
                  int N);

  grcontextP grc = nullptr;  // owned by PaintBox1, new for every run
  TmyarrayP arr;             // columns 1, 2, 3 the parts, column 4 (when selected) the shown value
  int M2 = 0;                // the distinct points the gridded map went through

  Tgraphbox* PaintBox1;
  QCheckBox *finegridCheck, *labelsCheck, *grouplabelsCheck, *convexCheck, *densityCheck;
  QGroupBox* GroupBox1;
  QRadioButton *bubblesRadio, *mapRadio;
  QLabel* Label1;
  Tcombotrack* bubbleComboTrackBar;  // 0..100, the bubble size factor 10^((v - 50)/25)/1000
  QCheckBox* subtractCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void showbubblecontrols(bool on);
  void addternarygrid(bool fine);
  // The Matrix of a map over the triangle and the colour scale from lo to hi.
  void addtrianglemap(const TarrayDD& grid, double lo, double hi);
};

}  // namespace lumo
