// Diversity > "Quadrat richness": the observed richness of a presence-absence table (taxa in rows,
// quadrats in columns) beside the Chao 2, jackknife and bootstrap estimates of the total, with their
// analytic standard deviations and their means and deviations over 1000 resamples of the quadrats.
#pragma once

#include <QString>
#include <QWidget>

#include "sheet/selectioncopy.h"

namespace lumo {

class Tbottompanel;
class Treportview;

// The report on the table a (rows 1..n, columns 1..m), drawing the resamples from the shared generator.
QString quadratreport(const TarrayDD& a, int n, int m);

class TquadratForm : public QWidget {
  Q_OBJECT
public:
  explicit TquadratForm(QWidget* owner);
  ~TquadratForm() override;

  // Takes a copy of the selection; fewer than two quadrats leave the window hidden.
  void execute();
  void compute();

  TmyarrayP arr;
  int n = 0, m = 0;
  Treportview* TMSFMXHTMLText1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
