// Multivariate > "Genetic sequence stats": summary statistics of aligned nucleotide sequences, one
// per row, coded A 1, T or U 2, C 3, G 4, a gap or unknown site missing.
#pragma once

#include <QWidget>

#include "numlib/arrays.h"

namespace lumo {

class Tbottompanel;
class Tresultgrid;

struct genestatresult {
  int length = 0, polymorphic = 0;
  double gap = 0, A = 0, T = 0, C = 0, G = 0;  // sites per sequence
  bool pairsdefined = false;  // at least one pair, and every pair has a commonly known site
  bool jcdefined = false;     // besides, every pair's p below 0.75
  double p = 0, jc = 0, maxjc = 0, P = 0, Q = 0;
};
// x[1..M][1..N], the missing value for a gap or an unknown site.
genestatresult genestats(const TarrayDD& x, int M, int N);

class TgenestatForm : public QWidget {
  Q_OBJECT
public:
  explicit TgenestatForm(QWidget* owner);

  void execute();

  QWidget* Layout1;
  Tresultgrid* statGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
