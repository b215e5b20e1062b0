// Geometry > Point pattern analysis (2D) > "Ripley's K": Ripley's K function of two columns of point
// coordinates with the isotropic edge correction for the study rectangle, its transforms L(d) and
// L(d) - d, and a 95 % envelope from 400 random patterns simulated on a pool thread.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "analyses/spatial/pointsimulation.h"
#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TripleyForm : public QWidget, public Tpointwindow {
  Q_OBJECT
public:
  // The study rectangle, not the widget's.
  using Tpointwindow::rect;

  explicit TripleyForm(QWidget* owner);
  ~TripleyForm() override;

  // Takes the selection (two columns of equal length, the complete rows as the points), sets up the
  // rectangle and the distances, shows the window and computes.
  void execute();
  // K of the data with the area of areaEdit, then the simulations on a pool thread.
  void compute();
  // K of the N points (x[i], y[i]) at the distances dist[1..bins] into kd[1..bins], with the edge
  // correction for the rectangle, scaled by A / N^2. Reads and writes only its arguments;
  // checkpoint as ripleyk calls it.
  static void computeripley(const TarrayD& x, const TarrayD& y, TarrayD& kd, const TarrayD& dist,
                            std::int32_t N, std::int32_t bins, double A, const Tstudyrect& rect,
                            const std::function<void()>& checkpoint = {});
  // K of nsim patterns of N uniform random points in the rectangle, pattern s in row s: the patterns
  // drawn from the shared generator one after the other, their K computed on all cores while the
  // next ones are drawn (simulatepatterns). progress gets the number of patterns done, from the
  // cores too, before each pattern and within it (it may throw to end the run).
  static TarrayDD simulateripley(std::int32_t nsim, const TarrayD& dist, std::int32_t N, std::int32_t bins,
                                 double A, const Tstudyrect& rect,
                                 const std::function<void(std::int32_t)>& progress);
  void columnsplot();
  void filltable();

  void computeButtonClick();

  TarrayD dist, kd, kdlo, kdhi;  // [1..BINS]; the envelope zero until the first simulations end
  double A = 0;

  QComboBox *plotCombo, *curveCombo;
  QLineEdit* areaEdit;
  QPushButton* computeButton;
  QCheckBox* confCheck;
};

}  // namespace lumo
