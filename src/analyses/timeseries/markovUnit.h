// Timeseries > "Markov chain": the transitions between the states (the distinct values) of the
// selected columns, each column one sequence, tested against independence of the next state from
// the present one, or, embedded, against quasi-independence with the repetitions left out.
#pragma once

#include <QWidget>
#include <cstdint>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

// The expected matrices and the test from the counts obs[a][b] (a the present state, b the next,
// 1..S) with row sums rowtots and total grand, every row sum non-zero. Embedded, the repetitions
// are fitted away and take no part. df <= 0 leaves p unset and says so in hasp.
struct Tmarkovtest {
  TarrayDD expfreq, expprob;
  double chi2 = 0, p = 0;
  std::int32_t df = 0;
  bool hasp = false;
};
Tmarkovtest markovtest(const TarrayDD& obs, const TarrayD& rowtots, double grand, std::int32_t S,
                       bool embedded);

// The most states the window takes: its four tables and its grid hold (S + 1)^2 cells each, and a
// table of more states than this is no longer one to read.
constexpr std::int32_t maxmarkovstates = 1000;

class TmarkovForm : public QWidget {
  Q_OBJECT
public:
  explicit TmarkovForm(QWidget* owner);
  ~TmarkovForm() override;

  void execute();
  void compute();
  void fillgrid();

  TcolumnsP columns;
  std::int32_t S = 0;
  TarrayD states;  // the value of each state, ascending, [1..S]
  TarrayDD obsfreq, obsprob, expfreq, expprob;
  TarrayD obsrowtots;
  double obsgrandtot = 0;

  QWidget* Layout1;
  QComboBox* matrixCombo;
  QCheckBox* embedCheck;
  QLabel *chi2Label, *pLabel;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
