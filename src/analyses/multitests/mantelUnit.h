// Multivariate > Tests > "Mantel test": the correlation of the distance matrices of two blocks of
// rows on the same objects, or with a third block the partial correlation given it, with a
// one-tailed permutation p from permuting the objects of the first matrix.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Treportview;

class TmantelForm : public QWidget {
  Q_OBJECT
public:
  explicit TmantelForm(QWidget* owner);
  ~TmantelForm() override;

  void execute();
  void compute();

  TmyarrayP arr;
  int Mtotal = 0, Ntotal = 0;
  int M1 = 0, M2 = 0, M3 = 0, N1 = 0, N2 = 0, N3 = 0;
  TarrayDD data1, data2, data3;

  QWidget* Layout1;
  Treportview* TMSFMXHTMLText1;
  QLineEdit* NEdit;
  QPushButton* recomputeButton;
  QComboBox *corrCombo1, *corrCombo2, *corrCombo3;
  QLabel* Label2;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
