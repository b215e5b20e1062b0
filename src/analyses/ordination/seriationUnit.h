// Multivariate > Ordination > "Seriation": the selection as a presence/absence matrix, its rows
// (constrained) or its rows and columns (unconstrained) reordered so that the presences of every
// row run unbroken, with the criterion of how unbroken they are, a Monte Carlo comparison with
// shuffled matrices, the result as black and white squares and as an SVG drawing.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lumo {

class Tbottompanel;
class Tpooltask;
struct Tseriationrun;
class Tresultgrid;

// The SVG drawing of a seriated matrix: a line through every column and row with its name, and a
// 16-pixel black square on each crossing where serdata[i][j] > 0. CR LF lines, pure ASCII.
QByteArray seriationsvg(const TarrayII& serdata, int M, int N, const QStringList& rownames,
                        const QStringList& colnames);

class TseriationForm : public QWidget {
  Q_OBJECT
public:
  explicit TseriationForm(QWidget* owner);
  ~TseriationForm() override;

  void execute();
  void compute();
  void showrun(Tseriationrun& run);
  void saveButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayDD data;
  TarrayII serdata;
  QStringList shownrows, showncols;  // the names in the shown order
  double dcrit = 0;
  int level = 0;

  QWidget* Layout1;
  Tresultgrid* seriGrid;
  QRadioButton *constrainedRadio, *unconstrainedRadio;
  QLabel *critLabel, *meanLabel, *stdLabel, *zLabel, *pLabel;
  std::vector<QLabel*> montecarloLabels;  // the nine of the Monte Carlo block
  QPushButton* saveButton;
  Tbottompanel* bottomPanel;
  QProgressBar* ProgressBar1 = nullptr;
  bool processing = false;
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
