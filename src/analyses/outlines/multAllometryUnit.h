// Geometry > "Multivariate allometry": the allometric coefficients of a set of measurements (the first
// principal component of their logarithms over its mean loading) with bootstrap limits, as a plot and
// a table, and the share of the variance on that component.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "graph/grcontext.h"
#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TmultAllometryForm : public QWidget {
  Q_OBJECT
public:
  explicit TmultAllometryForm(QWidget* owner);
  ~TmultAllometryForm() override;

  void execute();
  // The coefficients and their limits of the logged copy, on a pool thread; the window shows them
  // at the hand-over. A decomposition that fails or a mean loading of 0 is said so then, and the
  // window keeps what it showed (it hides when it showed nothing yet).
  void compute();
  void columnsplot();
  void filltable();

  // What the window computes, on any thread: false with the message text when it fails. step gets
  // the replicates done and may end the run by throwing.
  struct Tresult {
    TarrayD coeffs, perc5, perc95;
    double percent = 0;
  };
  static bool coefficientsandlimits(const TarrayDD& logged, int M, int N, Tresult& result, QString& message,
                                    const Tstepfunction& step);

  static constexpr int replicates = 1999;

  // Runs on the pool thread before each computation; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TmyarrayP arr;                           // the copy of the selection
  std::shared_ptr<const TarrayDD> logged;  // its values logged, read by the run
  int M = 0, N = 0;
  bool processing = false;
  TarrayD coeffs, perc5, perc95;  // what is shown, of the columns named
  QStringList shownnames;
  grcontextP grc = nullptr;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tgraphbox* PaintBox1;
  QLabel* varLabel;
  QPushButton* graphsetButton;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* TMSFMXProgressBar1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
