// The stratigraphic chart, created at start and kept for the whole run, so that a data file can restore its
// settings: the chart's height, level range and fonts, and a strip of panels, each plotting columns of
// the chart's column set against a level column.
#pragma once

#include <QFrame>
#include <QWidget>
#include <vector>

#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumo {

class Tnumberbox;
class TstratchartForm;

// One panel of the chart.
class Tspanel : public QFrame {
  Q_OBJECT
public:
  Tspanel(TstratchartForm& chart, const Tcolumns& columns, QWidget* parent);

  Tnumberbox *widthEdit, *xstartEdit, *xendEdit;
  QLineEdit* titleEdit;
  QComboBox *depthCombo, *dataCombo, *data2combo, *typecombo;
  QCheckBox *levelsCheck, *levelsrCheck;
  QPushButton *deleteButton, *leftButton, *rightButton;
};

class TstratchartForm : public QWidget {
  Q_OBJECT
public:
  explicit TstratchartForm(QWidget* owner = nullptr);
  ~TstratchartForm() override;

  // Takes the selected columns (cells that are no number read as missing) and shows the chart.
  void execute();
  // A new panel at the right end of the strip; needs columns.
  void addgraph();
  void redrawchart(bool resetscale);
  // Destroys every panel.
  void clearpanels();
  void deletegraph(Tspanel* panel);
  // Moves the panel one place left (by -1) or right (by 1).
  void movegraph(Tspanel* panel, int by);

  std::vector<Tspanel*> graphs;  // left to right
  TcolumnsP columns;
  int chartheight = 375;
  double bottomlevel = 0, toplevel = 0;

  Tnumberbox *heightNumber, *bottomlevelNumber, *toplevelNumber;
  QCheckBox* depthCheck;
  QComboBox *FontNamePicker1, *FontSizePicker1;
  QSpinBox* leveltickSpinBox;
  QWidget* PaintBox1;  // the chart; its width follows the panels, its height chartheight

  void heightNumberChange();
  void bottomlevelNumberChange();
  void toplevelNumberChange();
  void depthCheckChange();

private:
  void layoutpanels();
  QWidget* strip_;
  QHBoxLayout* striplayout_;
};

// The one chart window, or null before it exists.
TstratchartForm* stratchartForm();

}  // namespace lumo
