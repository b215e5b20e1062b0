// Timeseries > Correlation > "Autoassociation": for a sequence of nominal states in one column, the
// share of the pairs of cells k apart that hold the same state, lag by lag, with a p value for no
// association: chi-square against the share expected at random, or exact over every arrangement
// of the states without a repetition. The p values run on a pool thread.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;

class TautoassocForm : public QWidget {
  Q_OBJECT
public:
  explicit TautoassocForm(QWidget* owner);
  ~TautoassocForm() override;

  // The longest sequence the exact test is offered for.
  static constexpr std::int32_t maxexact = 40;

  void execute();
  void compute();
  // The autoassociations cvec[k + 1] and chi-square p values pvec[k + 1] of vec[1..n] (gaps as the
  // missing value) for lags k = 0..cn - 1; returns the expected share E.
  // step (when given) is called before each lag with the pairs done and their total.
  static double autoassoc(const TarrayD& vec, TarrayD& cvec, TarrayD& pvec, std::int32_t n, std::int32_t cn,
                          const Tstepfunction& step = {});
  // The exact p values against the observed cvec: the share of the arrangements of vec[1..n] without
  // a repetition whose association at each lag reaches the observed one. step (when given) is
  // called every few thousand arrangements with the share of the walk done; it may end the walk by
  // throwing.
  static void norep_perm(const TarrayD& vec, std::int32_t n, std::int32_t cn, const TarrayD& cvec,
                         TarrayD& pvec, double& totperm, const Tstepfunction& step = {});

  void columnsplot();
  void filltable();
  void norepCheckChange();

  // Runs on the pool thread before each computation; empty in the program. Tests hold a run on it.
  std::function<void()> taskhook;

  TcolumnsP columns;
  TarrayD vec;  // the column's cells, gaps as the missing value, [1..n]
  std::int32_t n = 0, cn = 0;
  TarrayD cvec, pvec;
  double totperm = 0;
  bool processing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QLabel* expLabel;
  QCheckBox *norepCheck, *confCheck;
  QComboBox* plotCombo;
  QPushButton* graphsetButton;
  Tgraphbox* PaintBox1;
  Tresultgrid* TMSFMXGrid1;
  QProgressBar* AniIndicator1;
  Tbottompanel* bottomPanel;

private:
  std::unique_ptr<Tpooltask> task_;  // after processing, which it sets
};

}  // namespace lumo
