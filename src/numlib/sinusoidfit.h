// An offset plus sinusoidal partials of given periods fitted to (x, y) pairs by linear least
// squares, with the fit's statistics, its value at any x, and the grid search for the period of one
// partial by least residual sum of squares.
//
// The abscissa is mapped to t = (x - minx) 2 pi / R, R = maxx - minx, and partial k's argument is
// t / (P_k / R), that is 2 pi (x - minx) / P_k. Coefficients are one-based: a[1] the offset, then
// per partial its cosine and sine terms ("free" phase) or its single term.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

enum class Tsinusoidphase { free, cosines, sines };

inline constexpr int maxpartials = 8;
// Periods of partials 1..8, element 0 unused.
using Tperiods = std::array<double, maxpartials + 1>;

// 2K + 1 terms for free phases, K + 1 for cosines or sines only.
int sinusoidterms(Tsinusoidphase phase, int K);
double sinusoidabscissa(double x, double minx, double maxx);
// The basis at the mapped abscissa t: p[1] = 1, then the terms of partials 1..K in order (p needs
// sinusoidterms + 1 elements).
void sinusoidbasis(Tsinusoidphase phase, double t, double minx, double maxx, const Tperiods& pers, int K,
                   double* p);
// The fitted curve at x.
double sinusoidvalue(Tsinusoidphase phase, double x, double minx, double maxx, const Tperiods& pers, int K,
                     const TarrayD& a);

struct Tsinusoidstats {
  double chisq = 0;  // residual sum of squares
  double r2 = 0;     // 1 - chisq / S, S the spread of y about the fitted offset a[1]
  double F = 0;      // explained over residual mean square; 0 without residual degrees of freedom
};

// Upper-tail probability of the fit's F ratio on df1 and df2 degrees of freedom.
double sinusoidfprob(double F, int df1, int df2);

// The least-squares fit of one model to fixed data, by singular value decomposition of the design
// matrix with singular values below 1e-5 of the largest taken as 0. The data are first reduced by
// Householder reflections to the square triangle of the design (same singular values, same
// solution), so that a search, where only one partial's terms change from fit to fit, reflects the
// fixed terms once and each fit costs one pass over the data per term.
class Tsinusoidfitter {
public:
  // t[1..n]: the mapped abscissae; y[1..n].
  Tsinusoidfitter(const TarrayD& t, const TarrayD& y, int n, double minx, double maxx, Tsinusoidphase phase);

  // K partials at pers[1..K]; partial harm (1..K) takes its period from each fit, 0: none does.
  void setmodel(const Tperiods& pers, int K, int harm);
  int terms() const { return m_; }
  // The fit with the varying partial at period P (ignored without one): a[1..terms] and the
  // statistics. False, with a and s left as they were, when the decomposition did not converge.
  bool fit(double P, TarrayD& a, Tsinusoidstats& s);

private:
  void reflect(int j, std::vector<double>& col);   // applies reflection j to col
  void makereflection(int j, std::vector<double>& col);  // reflection j from col, which becomes its R column

  int n_;
  double minx_, maxx_;
  Tsinusoidphase phase_;
  std::vector<double> t_, y_;  // zero-based copies
  int m_ = 0, f_ = 0;          // terms, of which fixed
  int harm_ = 0;
  std::vector<int> term_;                         // Part order term of QR column j
  std::vector<std::vector<double>> basis_;        // column j of the design (n values)
  std::vector<std::vector<double>> vecs_;         // reflection j's vector (rows j..n-1 used)
  std::vector<double> betas_;                     // its v'v / 2, 0 for none
  std::vector<std::vector<double>> rcols_;        // column j of the triangle (rows 0..j)
  std::vector<double> qty_;                       // y reflected by the fixed reflections
  std::vector<double> work_, yhat_;
  TarrayDD u_, v_;
  TarrayD w_, c_, x_;
};

// The period of partial harm that gives the least residual sum of squares, the other partials
// 1..K at pers: 1000 periods from R down towards 2R/(n + 1), then 1000 across the bracket of the best
// one; ties keep the earlier step. step runs before each fit with its number, 0 .. searchfits - 1,
// and may end the search by throwing; failed is set when some fit's decomposition did not converge
// (those fits are passed over). Without any fit better than the start, the partial keeps pers[harm].
inline constexpr int searchfits = 2000;
double sinusoidsearch(Tsinusoidfitter& fitter, const Tperiods& pers, int K, int harm, int n, double minx,
                      double maxx, const std::function<void(int fit)>& step, bool& failed);

}  // namespace lumo
