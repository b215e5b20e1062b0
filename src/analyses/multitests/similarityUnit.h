// Multivariate > "Similarity and distance indices": the matrix of one index between all pairs of
// rows, the similarity indices as similarities and the others as distances, recomputed whenever
// the index changes.
#pragma once

#include <QWidget>
#include <memory>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QProgressBar;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

class TsimilarityForm : public QWidget {
  Q_OBJECT
public:
  explicit TsimilarityForm(QWidget* owner);
  ~TsimilarityForm() override;

  void execute();
  void recompute();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayDD d;        // the matrix the grid shows
  bool failed = false;  // the routine failed: the data cells are empty
  bool processing = false;

  QWidget* Layout1;
  Tresultgrid* simGrid;
  QComboBox* corrCombo;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  void shownew(TarrayDD matrix, bool ok);
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
