// Univariate > "Correlation": one coefficient for every pair of selected columns (linear, Spearman's
// D and rs, Kendall's tau, polyserial, partial linear, phi for compositions, tetrachoric) with its p
// value, permutation p and, for the linear coefficient, a Bayes factor; shown as a square table and
// as a matrix plot of circles or ellipses coloured by the coefficient.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "numlib/arrays.h"
#include "sheet/selectioncopy.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tresultgrid;
struct grcontext;

// Permutations per pair for the permutation p values.
inline constexpr int correlationpermutations = 9999;

// The most terms loghypgeom sums before it gives up on a series.
inline constexpr std::int64_t hypgeomterms = 2000000;

// ln of the Gauss hypergeometric series F(a, b; c; z) summed until its tail is negligible (a, b,
// c > 0, 0 <= z < 1); infinity for a series that has not settled within hypgeomterms terms.
double loghypgeom(double a, double b, double c, double z);
// The Bayes factor for a linear correlation r of n pairs against none; the missing value when the
// factor lies beyond the range of a double or cannot be summed (|r| at or within a hair of 1).
double correlationbayesfactor(double r, int n);

// Linear correlation r of x[1..n] and y[1..n] with the guard terms of the window, its t-test p, and
// sxy, the sum of cross-products of deviations that its permutation test compares.
struct Tlinearcorr {
  double r = 0, p = 1, sxy = 0;
};
Tlinearcorr linearcorrelation(const TarrayD& x, const TarrayD& y, int n);
// The same from the sums of squares and cross-products of deviations of n pairs.
Tlinearcorr lineartest(double sxx, double syy, double sxy, int n);

// The partial correlation r of x[1..n] and y[1..n] given the p controls z[1..n][1..p], with its t-test
// p in prob; prob = -1 when the normal equations cannot be inverted.
void parscorr(const TarrayD& x, const TarrayD& y, const TarrayDD& z, int n, int p, double& r, double& prob);

// Phi, the proportionality of two positive compositional parts x[1..n], y[1..n], and the p of the
// Pitman-Morgan test of equal log-ratio variances.
void phicorrelation(const TarrayD& x, const TarrayD& y, int n, double& phi, double& p);

// The tetrachoric correlation of n pairs (a value above 0 present, else absent) by Bonett and Price's
// approximation with 0.5 added to every cell, and its two-sided normal p.
void tetrachoric(const TarrayD& vec1, const TarrayD& vec2, int n, double& r, double& p);

// ln(max(x, 1e-200)).
double clipln(double x);
// Polyserial correlation: z[1..n] the standardised continuous values, y[1..n] the ordinal codes
// 1..r, tau[1..r] the thresholds. polyserialfunc is minus the log-likelihood at rho; polyser finds its
// minimum from the bracket (-1, 0) and the likelihood-ratio chi-square against rho = 0.
double polyserialfunc(double rho, const TarrayD& tau, const TarrayD& z, const TarrayI& y, int n, int r);
void polyser(const TarrayD& z, const TarrayD& tau, const TarrayI& y, int n, int r, double& rho,
             double& chisq);
// Polyserial rho and its p of the continuous x[1..n] and the ordinal y[1..n]; false (rho and p left
// alone) when y holds a value that is no whole number or its codes span more than 101 values.
bool polyserialcorrelation(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p);

// Kendall's tau of x against every rearrangement of y[1..n]: the same value kendalltau gives, by
// counting inversions in O(n log n).
class Tkendallpermuter {
public:
  Tkendallpermuter(const TarrayD& x, const TarrayD& y, int n);
  // tau of x and ys (a rearrangement of y); the missing value where kendalltau has no tau.
  double tau(const TarrayD& ys);

private:
  int n_;
  TarrayI order_;                // positions in ascending x
  std::vector<int> groupstart_;  // starts of the runs of equal x in order_, and n
  std::int64_t n0_ = 0, n1_ = 0, n2_ = 0;
  std::vector<double> seq_, work_;
};

class TcorrelationForm : public QWidget {
  Q_OBJECT
public:
  explicit TcorrelationForm(QWidget* owner);
  ~TcorrelationForm() override;

  void execute();
  // The chosen coefficient for every pair into the four result matrices; false after its message.
  bool compute();
  void recalc();
  void filltable();
  void columnsplot();

  void pearsonRadioChange(bool checked);
  void permutRadioChange(bool checked);
  void copyButtonClick();

  TmyarrayP arr;
  int M = 0, N = 0;
  TarrayDD rvals, pvals, ppvals, bayesvals;
  bool haveperm = false;

  grcontext* grc = nullptr;  // owned by PaintBox1
  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tresultgrid* corrGrid;
  QGroupBox *corrGroup, *tableGroup, *sigGroup;
  QRadioButton *pearsonRadio, *spearmanDRadio, *spearmanRSRadio, *kendallRadio, *polyserialRadio,
      *partialRadio, *phiRadio, *tetraRadio;
  QRadioButton *stat_and_pRadio, *statisticRadio, *pRadio, *permutRadio, *BayesRadio;
  QCheckBox* bonfCheck;
  Tgraphbox* PaintBox1;
  QRadioButton *pnoneRadio, *pcrossRadio, *pblankRadio, *ppinkRadio;
  QCheckBox *diagonalCheck, *lowerCheck, *ellipseCheck, *numbersCheck;
  QPushButton* graphsetButton;
  Tbottompanel* bottomPanel;

private:
  void store(int i, int j, double r, double p);
  bool partialcorrelations();
  bool polyserialpair();
  void guardedredraw(bool table, bool plot);
};

}  // namespace lumo
