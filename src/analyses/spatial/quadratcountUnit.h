// Geometry > Point pattern analysis (2D) > "Quadrat counts": one column of the numbers of
// individuals counted in quadrats, with Morisita's index of dispersion and its F and permutation
// tests, the uniform and clumped indices and the standardized Morisita index.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

class Tbottompanel;
class Treporttask;
class Treportview;

// The permutation test's random rounds.
inline constexpr std::int32_t morisitaroundcount = 9999;

// Of the random rounds, each scattering total individuals uniformly over n quadrats by draws of the
// second generator (a draw per individual, round after round), those whose Morisita index lies
// farther from 1 than Id. The rounds run on all cores and make the draws one loop would make;
// step (when given) is called before each round, from the cores too, and may end the run by
// throwing.
std::int32_t morisitarounds(std::int32_t n, std::int64_t total, double Id, const Tstepfunction& step = {});

// The report on the counts x[1..n] (n >= 3, no missing value); the permutation rounds draw from the
// second generator, step (when given) called before each.
QString quadratcountreport(const TarrayD& x, const Tstepfunction& step = {});

class TquadratcountForm : public QWidget {
  Q_OBJECT
public:
  explicit TquadratcountForm(QWidget* owner);
  ~TquadratcountForm() override;

  // Takes the selection (one column of at least three counts), shows the window and starts the
  // report; the copy of the selection is not kept.
  void execute();

  QWidget* Layout1;
  Treportview* quadcount_HTMLText;
  Tbottompanel* bottomPanel;
  bool processing = false;

private:
  std::unique_ptr<Treporttask> task_;  // after processing, which it sets
};

}  // namespace lumo
