// Diversity > "SHE analysis": the samples of a table of counts (taxa in rows) pooled one after the
// other in column order, with the size N, the richness S, the Shannon index H and the evenness E of
// each pool, so that ln S = H + ln E can be followed as the pool grows; as curves and a table.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

class TsheForm : public QWidget {
  Q_OBJECT
public:
  explicit TsheForm(QWidget* owner);
  ~TsheForm() override;

  // Takes a copy of the selection and computes; a refused selection leaves the window hidden.
  void execute();
  // The figures of every pool; false, with the message shown, when the data are refused.
  bool compute();
  void columnsplot();
  void fillgrid();

  TmyarrayP arr;
  int m = 0, n = 0;
  TarrayD nvec, lnnvec, lnsvec, hvec, lnevec;  // [pool 1..n]
  bool computed = false;
  grcontext* grc = nullptr;  // owned by PaintBox1

  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QCheckBox *lognCheck, *flipCheck;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
