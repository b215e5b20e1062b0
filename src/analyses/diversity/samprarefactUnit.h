// Diversity > "Sample rarefaction (Mao's tau)": the expected number of taxa in h of the H samples of
// a presence-absence table (taxa in rows), with its standard deviation, and the curve extrapolated
// to 4H samples, as a plot and a table.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TsamprarefactForm : public QWidget {
  Q_OBJECT
public:
  explicit TsamprarefactForm(QWidget* owner);
  ~TsamprarefactForm() override;

  // Takes a copy of the selection; fewer than two taxa or samples leave the window hidden.
  void execute();
  void compute();
  void columnsplot();
  void fillgrid();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, bigH = 0;
  TarrayD tau, sigma;  // 1..4H; sigma shown for 1..H
  bool computed = false;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QCheckBox *confCheck, *extraCheck;
  QComboBox* gridCombo;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
