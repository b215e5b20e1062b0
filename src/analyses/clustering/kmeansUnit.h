// Multivariate > Clustering > "K-means": Lloyd's k-means partition of the selected rows from centres
// drawn at random among them, with the within-group sum of squares, the share of variance it
// explains and the rows' silhouettes.
#pragma once

#include <QWidget>
#include <cstdint>

#include "analyses/clustering/silhouette.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tresultgrid;
struct Tkmeansrun;

class TkmeansForm : public QWidget {
  Q_OBJECT
public:
  explicit TkmeansForm(QWidget* owner);
  ~TkmeansForm() override;

  // Takes a new copy of the selection; a refused one leaves the window and its results as they were.
  void execute();
  void fillgrid();
  // The partition of arr into the clusters of "Number of clusters:" and its silhouette as a
  // background task that Stop ends; a run started while one goes on replaces it. When complete: c,
  // wgss, totss, the table, the labels and the silhouette.
  void recompute();

  void groupSpinChange();
  void seedComboChange();
  void computeButtonClick();

  // Above this many rows the silhouette, whose cost grows with the square of the rows, is left out.
  static constexpr std::int32_t maxsilhouetterows = 10000;

  TmyarrayP arr;  // the selection, missing cells replaced by their column's mean
  std::int32_t n = 0, d = 0, nc = 0;
  TarrayI c;          // cluster of each row
  TarrayI startrows;  // the rows drawn as initial centres
  double wgss = 0, totss = 0;
  double unit = 1;  // arr holds the selection divided by this power of two

  Tpartitionframe frame;
  QTabWidget* TabControl1;
  QWidget* Layout1;
  Tresultgrid* kmeansGrid;
  QSpinBox* groupSpin;
  QComboBox* seedCombo;
  QPushButton* computeButton;
  QLabel *wgssLabel, *fLabel, *varLabel, *silLabel;
  Tsilhouette* silhouette;
  Tbottompanel* bottomPanel;

private:
  // recompute, the second generator first seeded from seed when it is above 0.
  void startrun(int seed);
  // The results of a complete run into the window.
  void showrun(Tkmeansrun& run, std::int32_t k);
};

}  // namespace lumo
