/*
 * Fits an offset and sinusoidal partials by least squares and searches for the best period of one
 * partial. setmodel reduces the columns that stay fixed and must precede fit, which adds only the
 * varying columns, solves the small triangular system and computes the statistics from the
 * original data. sinusoidsearch calls setmodel once and then fit for each trial period. The basis,
 * the fitted values and the coefficients share one term order, while the fitter keeps its own
 * column order and maps back through term_.
 */
#include "numlib/sinusoidfit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/svd.h"

namespace lumo {

namespace {

// Number of terms each partial has.
int partialterms(Tsinusoidphase phase) { return phase == Tsinusoidphase::free ? 2 : 1; }

}  // namespace

int sinusoidterms(Tsinusoidphase phase, int K) { return partialterms(phase) * K + 1; }

double sinusoidabscissa(double x, double minx, double maxx) { return (x - minx) * twopi / (maxx - minx); }

// t spans 0 to 2 pi over the data range, so a period of R/3 gives three full turns. With free
// phases partial 2 fills p[4] and p[5]; with a single phase it fills p[3].
void sinusoidbasis(Tsinusoidphase phase, double t, double minx, double maxx, const Tperiods& pers, int K,
                   double* p) {
  const double R = maxx - minx;
  p[1] = 1;
  for (int k = 1; k <= K; ++k) {
    const double arg = t / (pers[k] / R);
    switch (phase) {
    case Tsinusoidphase::free:
      p[2 * k] = std::cos(arg);
      p[2 * k + 1] = std::sin(arg);
      break;
    case Tsinusoidphase::cosines:
      p[k + 1] = std::cos(arg);
      break;
    case Tsinusoidphase::sines:
      p[k + 1] = std::sin(arg);
      break;
    }
  }
}

double sinusoidvalue(Tsinusoidphase phase, double x, double minx, double maxx, const Tperiods& pers, int K,
                     const TarrayD& a) {
  const double R = maxx - minx;
  const double d = (x - minx) * twopi / R;
  double y = a[1];
  for (int k = 1; k <= K; ++k) {
    const double e = pers[k] / R;
    switch (phase) {
    case Tsinusoidphase::free:
      y += a[2 * k] * std::cos(d / e) + a[2 * k + 1] * std::sin(d / e);
      break;
    case Tsinusoidphase::cosines:
      y += a[k + 1] * std::cos(d / e);
      break;
    case Tsinusoidphase::sines:
      y += a[k + 1] * std::sin(d / e);
      break;
    }
  }
  return y;
}

// F = 0 makes the last argument 1, and a growing F moves it towards 0.
double sinusoidfprob(double F, int df1, int df2) {
  return incompletebeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * F));
}

Tsinusoidfitter::Tsinusoidfitter(const TarrayD& t, const TarrayD& y, int n, double minx, double maxx,
                                 Tsinusoidphase phase)
    : n_(n), minx_(minx), maxx_(maxx), phase_(phase), t_(t.data() + 1, t.data() + 1 + n),
      y_(y.data() + 1, y.data() + 1 + n), work_(n), yhat_(n) {}

// Subtracts v (v'col)/beta from col, where beta is v'v/2. Rows above j are untouched, which keeps
// the part of the triangle already formed.
void Tsinusoidfitter::reflect(int j, std::vector<double>& col) {
  const double beta = betas_[j];
  if (beta == 0) return;
  const double* v = vecs_[j].data();
  double s = 0;
  for (int i = j; i < n_; ++i)
    s += v[i] * col[i];
  s /= beta;
  for (int i = j; i < n_; ++i)
    col[i] -= s * v[i];
}

// col must already have passed through reflections 0 to j - 1, and there must be at least j + 1
// points. For a remaining column (3, 4) the norm is 5, alpha is -5, v is (8, 4) and beta is 5 * 8
// = 40, half of v'v = 80.
void Tsinusoidfitter::makereflection(int j, std::vector<double>& col) {
  double norm = 0;
  for (int i = j; i < n_; ++i)
    norm += col[i] * col[i];
  norm = std::sqrt(norm);
  std::vector<double>& v = vecs_[j];
  if (norm == 0) {
    betas_[j] = 0;
  } else {
    // alpha takes the sign opposite to col[j], so that v[j] is a sum of magnitudes and loses no
    // digits to cancellation.
    const double alpha = col[j] >= 0 ? -norm : norm;
    std::copy(col.begin() + j, col.end(), v.begin() + j);
    v[j] -= alpha;
    betas_[j] = norm * (norm + std::fabs(col[j]));
    col[j] = alpha;
  }
  rcols_[j].assign(col.begin(), col.begin() + j + 1);
}

// The varying columns go last because a reflection depends only on the columns before it; those of
// the fixed columns then stay valid for every period. Free phases with K = 3 and harm = 2 give m_
// = 7, f_ = 5 and the term order 1, 2, 3, 6, 7, 4, 5.
void Tsinusoidfitter::setmodel(const Tperiods& pers, int K, int harm) {
  m_ = sinusoidterms(phase_, K);
  harm_ = harm;
  const int per = partialterms(phase_);
  f_ = harm > 0 ? m_ - per : m_;

  // The offset and the fixed partials' terms first, the varying partial's last.
  // Partial k's terms are 2k and 2k + 1 with both phases, k + 1 with one.
  auto firstterm = [per](int k) { return per == 2 ? 2 * k : k + 1; };
  term_.clear();
  term_.push_back(1);
  for (int k = 1; k <= K; ++k)
    if (k != harm)
      for (int q = 0; q < per; ++q)
        term_.push_back(firstterm(k) + q);
  if (harm > 0)
    for (int q = 0; q < per; ++q)
      term_.push_back(firstterm(harm) + q);

  basis_.assign(m_, std::vector<double>(n_));
  vecs_.assign(m_, std::vector<double>(n_));
  betas_.assign(m_, 0);
  rcols_.assign(m_, {});
  std::vector<double> p(m_ + 1);
  for (int i = 0; i < n_; ++i) {
    sinusoidbasis(phase_, t_[i], minx_, maxx_, pers, K, p.data());
    for (int j = 0; j < f_; ++j)
      basis_[j][i] = p[term_[j]];
  }
  for (int j = 0; j < f_; ++j) {
    // The reflections work on a copy, as fit needs the untouched basis columns for the fitted
    // values.
    work_ = basis_[j];
    for (int r = 0; r < j; ++r)
      reflect(r, work_);
    makereflection(j, work_);
  }
  qty_ = y_;
  for (int r = 0; r < f_; ++r)
    reflect(r, qty_);

  u_ = TarrayDD(m_ + 1, m_ + 1);
  v_ = TarrayDD(m_ + 1, m_ + 1);
  w_ = TarrayD(m_ + 1);
  c_ = TarrayD(m_ + 1);
  x_ = TarrayD(m_ + 1);
}

bool Tsinusoidfitter::fit(double P, TarrayD& a, Tsinusoidstats& s) {
  const double R = maxx_ - minx_;
  if (harm_ > 0) {
    const double e = P / R;
    const bool both = phase_ == Tsinusoidphase::free;
    std::vector<double>& first = basis_[f_];
    for (int i = 0; i < n_; ++i) {
      const double arg = t_[i] / e;
      if (both) {
        first[i] = std::cos(arg);
        basis_[f_ + 1][i] = std::sin(arg);
      } else {
        first[i] = phase_ == Tsinusoidphase::cosines ? std::cos(arg) : std::sin(arg);
      }
    }
    // A new column passes through the fixed reflections and any varying one before it, then forms
    // its own, replacing that of the previous fit.
    for (int j = f_; j < m_; ++j) {
      work_ = basis_[j];
      for (int r = 0; r < j; ++r)
        reflect(r, work_);
      makereflection(j, work_);
    }
  }
  std::vector<double>& qty = yhat_;  // borrowed until the fitted values need it
  qty = qty_;
  for (int r = f_; r < m_; ++r)
    reflect(r, qty);

  for (int j = 1; j <= m_; ++j)
    for (int r = 1; r <= m_; ++r)
      u_[r][j] = r <= j ? rcols_[j - 1][r - 1] : 0.0;
  // Only the first m_ reflected values determine the solution; the remaining ones belong to the
  // residual.
  for (int r = 1; r <= m_; ++r)
    c_[r] = qty[r - 1];

  std::int32_t failed = 0;
  svdecompose(u_, m_, m_, w_, v_, failed, false, true);
  if (failed) return false;
  double wmax = 0;
  for (int j = 1; j <= m_; ++j)
    wmax = std::max(wmax, w_[j]);
  // Nearly dependent columns, such as two partials of almost equal period, give a tiny singular
  // value whose inverse would blow up the coefficients.
  for (int j = 1; j <= m_; ++j)
    if (w_[j] < 1e-5 * wmax) w_[j] = 0;
  svdsolve(u_, w_, v_, m_, m_, m_ + 1, m_ + 1, c_, x_);
  for (int j = 1; j <= m_; ++j)
    a[term_[j - 1]] = x_[j];

  // qty is the same vector as yhat_, so this may only happen after c_ has been filled.
  std::fill(yhat_.begin(), yhat_.end(), 0.0);
  for (int j = 0; j < m_; ++j) {
    const double coef = x_[j + 1];
    const double* b = basis_[j].data();
    for (int i = 0; i < n_; ++i)
      yhat_[i] += coef * b[i];
  }
  // The residuals come from the data and not from the reflected values, so they include the misfit
  // caused by singular values set to 0.
  double rss = 0, S = 0;
  for (int i = 0; i < n_; ++i) {
    const double r = y_[i] - yhat_[i], d = y_[i] - a[1];
    rss += r * r;
    S += d * d;
  }
  s.chisq = rss;
  s.F = n_ - m_ > 0 ? ((S - rss) / (m_ - 1)) / (rss / (n_ - m_)) : 0.0;
  s.r2 = 1 - rss / S;
  return true;
}

double sinusoidsearch(Tsinusoidfitter& fitter, const Tperiods& pers, int K, int harm, int n, double minx,
                      double maxx, const std::function<void(int fit)>& step, bool& failed) {
  const double R = maxx - minx;
  const double slope = n / 2.0 - 0.5;
  // With n = 21 the slope is 10, so step 500 divides R by 6. Equal steps in the divisor are equal
  // steps in frequency, which makes the periods denser towards the short end.
  auto divisor = [slope](int j) { return slope * j / 1000 + 1; };
  fitter.setmodel(pers, K, harm);
  TarrayD a(fitter.terms() + 1);
  Tsinusoidstats s;
  double best = 999999999999999.0, bestperiod = pers[harm];
  // If no coarse fit improves on the start, the bracket has zero width and the second pass only
  // tries pers[harm].
  double lower = bestperiod, upper = bestperiod;

  for (int j = 0; j < 1000; ++j) {
    if (step) step(j);
    const double P = R / divisor(j);
    if (!fitter.fit(P, a, s)) {
      failed = true;
      continue;
    }
    if (s.chisq < best) {
      best = s.chisq;
      bestperiod = P;
      lower = R / divisor(j + 1);
      // Past 2000 points the step before the first has no period: the bracket ends at the range.
      upper = divisor(j - 1) > 0 ? R / divisor(j - 1) : R;
    }
  }
  for (int l = 0; l < 1000; ++l) {
    if (step) step(1000 + l);
    // l = 0 tries lower itself, while the largest l stops one thousandth of the bracket short of
    // upper.
    const double P = lower + (l / 1000.0) * (upper - lower);
    if (!fitter.fit(P, a, s)) {
      failed = true;
      continue;
    }
    if (s.chisq < best) {
      best = s.chisq;
      bestperiod = P;
    }
  }
  return bestperiod;
}

}  // namespace lumo
