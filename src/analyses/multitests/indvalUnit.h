// Multivariate > Tests > "Indicator species": for every taxon (column) and group of samples (rows)
// the specificity A, the fidelity B and the indicator value 100 A B with a permutation p, shown as
// tables and as a plot of circles sized by the indicator value.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;
struct grcontext;

class TindvalForm : public QWidget {
  Q_OBJECT
public:
  explicit TindvalForm(QWidget* owner);
  ~TindvalForm() override;
  // Starts the indicator values and their permutations as a background task; the tables and the plot
  // take the results at its hand-over.

  void execute();
  void compute();
  void fillgrid();
  void columnsplot();
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0, g = 0;
  TarrayDD Aarr, Barr, IVarr, parr;  // [group][taxon]
  // The taxa and groups of the results shown: the copy of a new selection may be waiting for its run.
  int shownN = 0, showng = 0;
  QStringList showncolumns, showngroups;
  grcontext* grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tresultgrid* TMSFMXGrid1;
  QComboBox* ComboBox1;
  Tgraphbox* PaintBox1;
  QGroupBox* sigGroup;
  QRadioButton *pcrossRadio, *pblankRadio, *ppinkRadio, *pnoneRadio;
  QCheckBox* bonfCheck;
  QPushButton* graphsetButton = nullptr;
  Tbottompanel* bottomPanel;
  QProgressBar* TMSFMXProgressBar1 = nullptr;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
