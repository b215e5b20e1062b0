// Diversity > "Quadrat richness": the observed richness of a presence-absence table (taxa in rows,
// quadrats in columns) beside the Chao 2, jackknife and bootstrap estimates of the total, with their
// analytic standard deviations and their means and deviations over 1000 resamples of the quadrats.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

namespace lumo {

class Tbottompanel;
class Treporttask;
class Treportview;

// The report on the table a (rows 1..n, columns 1..m), drawing the resamples from the shared
// generator; step is told of each resample.
QString quadratreport(const TarrayDD& a, int n, int m, const Tstepfunction& step = {});

class TquadratForm : public QWidget {
  Q_OBJECT
public:
  explicit TquadratForm(QWidget* owner);
  ~TquadratForm() override;

  // Takes a copy of the selection; fewer than two quadrats leave the window hidden.
  void execute();
  // The report as a background task with the bar and Stop of the bottom panel.
  void compute();

  std::shared_ptr<const Tmyarray> arr;
  int n = 0, m = 0;
  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
  bool processing = false;

private:
  std::unique_ptr<Treporttask> task_;  // after processing, which it sets
};

}  // namespace lumo
