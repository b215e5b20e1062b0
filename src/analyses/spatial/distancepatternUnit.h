// The two windows of Geometry > Point pattern analysis (2D) that test a point pattern against
// complete spatial randomness through a set of its distances: all pair distances ("Correlation
// length analysis") or the edge lengths of the minimal spanning tree ("Minimal Spanning Tree"). The
// distances are counted in equal bins against the envelope and the mean of the counts of 999 random
// patterns, simulated on a pool thread, and the mean distance is compared with the mean of the
// simulated ones.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/spatial/pointsimulation.h"
#include "numlib/arrays.h"
#include "numlib/spanningtree.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

// What the twins differ in.
struct Tdistancekind {
  bool spanningtree;         // edge lengths of the minimal spanning tree, else all pair distances
  double diagonalshare;      // the largest binned distance as a share of the diagonal
  std::int32_t defaultbins;  // the bin count of a new selection
  const char* counts;        // the table's name of the counts: "f(d)" or "m(d)"
  bool confonclick;          // "95% confidence" replots when clicked, else when it changes
};

// The edges of the spanning tree of n points, their room kept from one pattern to the next.
struct Tspantreebuffers {
  std::vector<Tspanedge> edges;
  void size(std::int32_t n);
};

class Tdistancepatternform : public QWidget, public Tpointwindow {
  Q_OBJECT
public:
  // The study rectangle, not the widget's.
  using Tpointwindow::rect;

  ~Tdistancepatternform() override;

  // Takes the selection (two columns of equal length, the complete rows as the points), sets the
  // rectangle and the default bin count, shows the window and computes.
  void execute();
  // The bin count of binsEdit, the counts of the data, then the simulations on a pool thread.
  void compute();
  // Counts of the pair distances (l = 2..N, j = 1..l-1) of the N points in bins of width D / bins into
  // kd[1..bins], their mean into sbar and the bin centres into dist[1..bins]. A distance of D or more
  // counts in the mean only.
  static void computecorr(const TarrayD& x, const TarrayD& y, std::int32_t N, double D, std::int32_t bins,
                          TarrayD& kd, TarrayD& dist, double& sbar);
  // The same for the N - 1 edge lengths of the minimal spanning tree, built in buffers.
  static void computemst(const TarrayD& x, const TarrayD& y, std::int32_t N, double D, std::int32_t bins,
                         TarrayD& md, TarrayD& dist, double& mbar, Tspantreebuffers& buffers);
  // nsim random patterns of N points in rect, as the task draws them, and their counts of the kind
  // into counts[s][1..bins] and means[s], s = 1..nsim, on all cores; progress as simulatepatterns.
  static void simulatedistances(const Tdistancekind& kind, std::int32_t nsim, std::int32_t N, double D,
                                std::int32_t bins, const Tstudyrect& rect, TarrayDD& counts, TarrayD& means,
                                const std::function<void(std::int32_t)>& progress);
  void columnsplot();
  void filltable();

  void computeButtonClick();

  const Tdistancekind kind;
  TarrayD dist, fd, fdlo, fdhi, fdmean;  // [1..BINS]: bin centres, counts and the simulated ones
  double D = 0;                          // the largest binned distance
  double sbar = 0, csr_sbar = 0, p = 0;

  QPushButton* computeButton;
  QLineEdit* binsEdit;
  QCheckBox *confCheck, *meanCheck, *residCheck;
  QLabel *distLabel, *expLabel, *pLabel;

protected:
  Tdistancepatternform(QWidget* owner, const Tdistancekind& kind, const QString& name, const QString& caption,
                       const QString& helppage);

private:
  // The counts of the kind into counts, the mean into mean.
  static void distancecounts(const Tdistancekind& kind, const TarrayD& x, const TarrayD& y, std::int32_t N,
                             double D, std::int32_t bins, TarrayD& counts, TarrayD& dist, double& mean,
                             Tspantreebuffers& buffers);
};

}  // namespace lumo
