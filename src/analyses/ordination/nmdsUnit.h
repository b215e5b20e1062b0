// Multivariate > Ordination > "Non-metric MDS": the rows placed in two or three dimensions so that
// the rank order of their distances follows that of the distances under a chosen index. Eleven
// runs of a rank-interval algorithm (the first from principal coordinates, the others from random
// starts) keep the lowest rank stress; leading columns may be environmental variables, shown as
// correlation arrows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tnumberbox;
struct grcontext;
class Tgraphbox;
class Tresultgrid;

class TnmdsForm : public QWidget {
  Q_OBJECT
public:
  explicit TnmdsForm(QWidget* owner);
  ~TnmdsForm() override;

  void execute();
  void recompute();
  void plotplot();
  void plotshepard();
  void fillscores();
  void fillvariance();

  // One run for M objects from the window's carr and dimensionality: their coordinates in elements
  // 1..M of the vectors (vecz in 3-D only), which the caller sizes M + 1, scaled to a sum of squares
  // of 1. Leaves ntbnd, nbdwk, nbdrnk and iperm (the pairs by their final distances) for the rank
  // stress.
  void mds(TarrayD& vecx, TarrayD& vecy, TarrayD& vecz, std::int32_t M, bool pcoinit);

  // What every run shares, found from the dissimilarities alone. Objects count from 0, pair
  // positions and ranks from 1.
  struct Tnmdspairs {
    std::int32_t n = 0, ntbnd = 0;
    TarrayII nbdwk;    // the objects of pair k: (0,1), (0,2) ... (1,2) ...
    TarrayIII nbdrnk;  // each pair's target interval, the first and last position of its tie block
    std::vector<std::int32_t> pj, pl, blocklast;  // the pairs by dissimilarity, each tie block's end
  };
  static Tnmdspairs preparepairs(const TarrayDD& carr, std::int32_t n);
  // The start of a run (dims x n): principal coordinates of carr, or uniform deviates of the second
  // generator, dimension by dimension; centred and scaled by renorm. False when all its points
  // coincide.
  // eigenstep, when given, is called between the steps of the principal coordinates start, where a
  // stopped task may end it by throwing.
  static bool start(const TarrayDD& carr, std::int32_t n, std::int32_t dims, bool pcoinit, TarrayDD& rval1,
                    const std::function<void(double, double)>& eigenstep = {});
  // One run from rval1: the configuration is moved by majorisation of Kruskal's stress with
  // monotone disparities until it no longer falls. step(k), when given, is called with the number
  // of steps done since its last call (the steps a run does not need are counted at its end), on
  // the thread of the run.
  struct Tnmdsrun {
    TarrayD x, y, z;  // elements 1..n
    TarrayI iperm;    // the pairs by their final distances
    double rankstress = 0;
  };
  static Tnmdsrun runfrom(const Tnmdspairs& pairs, TarrayDD rval1, std::int32_t dims,
                          const std::function<void(int)>& step);

  // The eleven runs on carr for M objects, the first from principal coordinates, the others from
  // random starts drawn in that order: the coordinates (vec3 only in 3-D), the Shepard ranks
  // (target, obtained) and the rank stress of the run with the lowest rank stress, the first of
  // equal ones. The runs go on all cores; progress(done, total) counts their steps, called from
  // any of the threads.
  struct Tbestrun {
    TarrayD vec1, vec2, vec3, shep1, shep2;
    double stress = 2147483647.0;
    bool coincide = false;  // a start had all its points at one place
  };
  static Tbestrun bestrun(const TarrayDD& carr, std::int32_t M, std::int32_t dims,
                          const std::function<void(double, double)>& progress);

  // Kruskal's stress-1 of the configuration in elements 1..n of the vectors (vecz in 3-D only)
  // against the dissimilarities (one-based n x n), ties untied (the disparities of a run).
  static double kruskalstress(const TarrayD& vecx, const TarrayD& vecy, const TarrayD& vecz,
                              std::int32_t dims, const TarrayDD& dissimilarities, std::int32_t n);
  // Centres every dimension and scales the whole configuration to a sum of squares of 1; false, and
  // only centred, when all points coincide.
  static bool renorm(TarrayDD& rval, std::int32_t notus1, std::int32_t nd1);
  // Singleton's quicksort: IPERM[1..N] gets element numbers in sorted order, element k standing at
  // X[k - 1 + startindex]. KFLAG 1 ascending, 2 ascending and X rearranged, -1 and -2 descending.
  // IER 1 when N < 1, 2 for any other KFLAG. Not stable.
  static void SPSORT(TarrayD& X, std::int32_t N, TarrayI& IPERM, std::int32_t KFLAG, std::int32_t& IER,
                     std::int32_t startindex);

  void recomputeButtonClick() { recompute(); }
  void copyButtonClick();

  TmyarrayP arr;
  std::int32_t M = 0, envN = 0, Nglobal = 0, nd = 2;
  TarrayDD carr, colscores;
  TarrayD vec1, vec2, vec3, shepvec1, shepvec2, envcorr1, envcorr2, envcorr3;
  double beststress = 0, ax1r2 = 0, ax2r2 = 0, ax3r2 = 0;
  std::int32_t ntbnd = 0;
  TarrayII nbdwk;
  TarrayIII nbdrnk;
  TarrayI iperm;
  std::int32_t err = 0;
  bool computed = false, processing = false;
  grcontext *grc = nullptr, *grc2 = nullptr;

  QTabWidget* TabControl1;
  QWidget* Layout1;
  QComboBox *corrCombo, *dataCombo;
  QRadioButton *dim2DRadio, *dim3DRadio, *ax12Radio, *ax23Radio;
  QGroupBox* GroupBox2;
  Tnumberbox* envirNumber;
  QPushButton* recomputeButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck, *speciesCheck;
  Tgraphbox *PaintBox1, *PaintBox2;
  QPushButton *graphsetButton, *graphsetButton2;
  QLabel *stressLabel, *R2Label1, *R2Label2, *R2Label3, *axis3Label;
  Tresultgrid *TMSFMXGrid1, *TMSFMXGrid2;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::int32_t rundims_ = 2;         // the dimensionality of the computation under way
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
