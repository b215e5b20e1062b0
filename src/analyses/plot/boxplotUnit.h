// Plot > "Barchart/Boxplot": samples side by side, one per selected column or per group of a single
// column (in clusters with two Group columns), as bars, boxes, means with whiskers, jittered points
// or violins.
#pragma once

#include <QWidget>

#include "analyses/common/plotframe.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace lumo {

class TboxplotForm : public QWidget {
  Q_OBJECT
public:
  explicit TboxplotForm(QWidget* owner);
  ~TboxplotForm() override;

  void execute();
  // The graph from the kept samples and the options; the graph's replot.
  void columnsplot();

  grcontextP grc = nullptr;
  TcolumnsP columns2;  // the selection as first copied: its group labels name clusters and legend
  TcolumnsP columns;   // the samples
  bool groupdata = false;
  bool twogroupcolumns = false;
  int numberofgroups = 0, numberof2groups = 0;

  Tgraphbox* PaintBox1;
  QComboBox* typeComboBox;
  QGroupBox *whiskertypeGroup, *whiskerlengthGroup, *quartileGroup;
  QCheckBox *stderrCheck, *stdevCheck, *notchCheck, *outlierCheck, *wScaleCheck, *flipCheck, *xposCheck,
      *connectCheck;
  QRadioButton *onesigmaRadio, *conf95Radio, *roundingButton, *interpolButton;
  QSlider *jitterTrack, *widthTrack;
  QLabel *jitterLabel, *widthLabel;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void redraw();
  void release();
  // Draws sample s at position p, width w, colour c; its level for the connecting line into level.
  // False when the sample draws nothing the line could join.
  bool drawsample(const Tcolumn& column, int first, double p, double w, Talphacolor c, double& level);
};

}  // namespace lumo
