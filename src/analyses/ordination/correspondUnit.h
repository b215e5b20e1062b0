// Multivariate > Ordination > "Correspondence (CA)": correspondence analysis of a table of counts or
// abundances by the singular value decomposition of its standardised (chi-square) residuals, with
// the principal inertias, the row and column scores in either biplot scaling, the biplot of any two
// axes and the relay plot of the first axis.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
struct Tcarun;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TcorrespondForm : public QWidget {
  Q_OBJECT
public:
  explicit TcorrespondForm(QWidget* owner);
  ~TcorrespondForm() override;

  void execute();
  void compute(TarrayDD& A);
  void columnsplot();
  void relayplot();
  // From this many cells on, the relay plot's dots and bars are held as two sets of marks rather
  // than an object each: a large table would otherwise take gigabytes of graph objects.
  static constexpr std::int64_t relaysetcells = 20000;
  void fillgrid();

  void scaleComboChange();
  void copyButtonClick();
  void FormResize();
  // Fits the relay plot's box to the window and to its columns.
  enum class relaybox { noroom, resized, kept };
  relaybox sizerelaybox();

  TmyarrayP arr;
  int M = 0, N = 0, it = 0;
  std::int32_t err = 0;
  TarrayD Dalpha;  // singular values, descending
  TarrayDD F, G;   // row and column principal coordinates
  TarrayD indx, sampscore;
  QStringList rownames, colnames;  // of the table whose scores are shown
  bool computed = false;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
  grcontext *grc = nullptr, *grc2 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid *summaryGrid, *TMSFMXGrid1, *TMSFMXGrid2;
  QComboBox *pc1Combo, *pc2Combo, *scaleCombo;
  QCheckBox *ellipseCheck, *convexCheck, *labelsCheck, *rowsCheck, *columnsCheck, *grouplabelsCheck;
  QCheckBox *invertCheck, *logCheck;
  QPushButton *graphsetButton, *graphsetButton2;
  Tgraphbox *PaintBox1, *PaintBox2;
  QScrollArea* ScrollBox1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void showrun(Tcarun& run);
  bool columnprincipal() const;
  void clearresults();
};

}  // namespace lumo
