// Diversity > "Beta diversity": eight beta diversity indices from the presences and absences of a
// table (taxa in rows, samples in columns): over all samples, gains and losses counted between
// neighbouring columns, and for every pair of samples as a matrix of one chosen index.
#pragma once

#include <QWidget>

#include "sheet/selectioncopy.h"

class QComboBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Treportview;
class Tresultgrid;

class TbetadivForm : public QWidget {
  Q_OBJECT
public:
  explicit TbetadivForm(QWidget* owner);
  ~TbetadivForm() override;

  // Takes a copy of the selection with missing cells as 0; fewer than two columns leave the window
  // hidden.
  void execute();
  // The global indices into the report.
  void compute();
  // The matrix of the index chosen in indexCombo.
  void pairwise();

  TmyarrayP arr;
  int N = 0, M = 0;

  QTabWidget* TabControl1;
  Treportview* TMSFMXHTMLText1;
  QComboBox* indexCombo;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
