// Geometry > Points with z values (2D+z) > "Spatial autocorrelation": Moran's I of the values of
// points x, y, z over the pairs of points in distance classes of equal width, each with the level
// that I must exceed at p < 0.05 (one-sided, under randomisation), plotted as a correlogram or as
// the number of pairs per class, and listed in a table.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tnumberbox;
class Tpooltask;
class Tresultgrid;

// The classes of Moran's I over the points x, y[1..n] with the centred values z: class j of
// numbins takes the pairs at distances in [(j - 1.5) h, (j - 0.5) h), h = maxx / numbins, so the
// classes are centred on 0, h, 2h, ... Per class: pairs binN, mean distance bind, I bins and the
// critical level bincrit (at most 1); an empty class has the missing value in the last three.
// With fewer than four points the critical level is missing, and with denom 0 (all values equal)
// I and the critical level are.
struct Tmoranclasses {
  TarrayD binN, bind, bins, bincrit;
};
// The pairs are summed in runs of rows on all cores, the same sums on any number of cores; step, when
// given, hears the pairs done of all (and may end the work by throwing).
Tmoranclasses moranclasses(const TarrayD& x, const TarrayD& y, const TarrayD& z, double denom, double b2,
                           double maxx, std::int32_t numbins,
                           const std::function<void(double done, double total)>& step = {});
// The largest distance between two of the points x, y[1..n] (-missingvalue for fewer than two).
double largestdistance(const TarrayD& x, const TarrayD& y,
                       const std::function<void(double done, double total)>& step = {});

class TspatautocorrForm : public QWidget {
  Q_OBJECT
public:
  explicit TspatautocorrForm(QWidget* owner);
  ~TspatautocorrForm() override;

  void execute();
  // Starts the run of the classes (with the largest distance first when withlargest).
  void calcbins(bool withlargest = false);
  void columnsplot();
  void fillgrid();

  TmyarrayP arr;
  std::int32_t n = 0;
  TarrayD vecx, vecy, vecz;  // vecz centred on its mean
  double denom = 0, b2 = 0, maxx = 0;
  std::int32_t numbins = 10;
  TarrayD binNvec, bindvec, binsvec, bincrit;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  Tnumberbox* binsNumber;
  QRadioButton *moranRadio, *countsRadio;
  QCheckBox* critCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1 = nullptr;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  bool shown = false;                // classes of the current points are shown
};

}  // namespace lumo
