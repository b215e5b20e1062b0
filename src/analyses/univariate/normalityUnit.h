// Univariate > "Normality tests": Shapiro-Wilk, Anderson-Darling, Lilliefors and Jarque-Bera tests of
// every selected column, or of every group of a single column, the last three with an asymptotic and
// a Monte Carlo p value, as one table with a column per sample.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "sheet/selectioncopy.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tpooltask;
class Tresultgrid;

struct Tnormalitytests {
  int n = 0;
  double W = 0, pW = 0;
  double A2 = 0, pA2 = 0, mcA2 = 0;
  double L = 0, pL = 0, mcL = 0;
  double JB = 0, pJB = 0, mcJB = 0;
  // False when the sample has no spread: then only n, W and pW are set.
  bool spread = false;
};

// The four tests of the known values of column, the Monte Carlo p values from N simulated samples
// each, drawn from the shared generator in the order Jarque-Bera, Anderson-Darling, Lilliefors.
// tick, when given, is called with the simulated samples done, of 3 N, and may end the tests by
// throwing.
Tnormalitytests normalitytests(TarrayD values, std::int32_t N,
                               const std::function<void(std::int64_t)>& tick = {});
Tnormalitytests normalitytests(const Tcolumn& column, std::int32_t N);

class TnormalityForm : public QWidget {
  Q_OBJECT
public:
  explicit TnormalityForm(QWidget* owner);
  ~TnormalityForm() override;

  void execute();
  // The tests of every kept sample into the table, with the Monte Carlo N typed, as a background
  // task with one bar for all samples and a Stop button.
  void compute();
  void Button1Click();

  TcolumnsP columns;
  Tresultgrid* normGrid;
  QLineEdit* permEdit;
  QPushButton* Button1;
  Tbottompanel* bottomPanel;
  QProgressBar* progressBar;
  bool processing = false;  // the tests run

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
