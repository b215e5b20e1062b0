/*
 * Computes a correlation statistic for each pair of selected columns and shows the results as a
 * grid and a plot. execute copies the selection into arr and calls recalc, which runs compute and
 * then, if it succeeded, filltable and columnsplot. compute leaves its results in the symmetric
 * matrices rvals, pvals, ppvals and bayesvals, indexed from 1; the drawing methods only read them,
 * so a new table format or plot option needs no new computation, apart from permutation p values
 * not yet made. The free functions do the numerical work on arrays indexed from 1. A result that
 * does not exist is stored as missingvalue and shown as NA.
 */
#include "analyses/univariate/correlationUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "analyses/common/cellplot.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/layoutchoice.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grcolors.h"
#include "graph/grcontext.h"
#include "graph/grellipse.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/bayesfactor.h"
#include "numlib/brentminimum.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/linearsystems.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "numlib/twosampletests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
const QString na = QStringLiteral("NA");

// The permutation p of a pair: y[1..n] is rearranged by one Fisher-Yates pass per permutation,
// each pass continuing from the last arrangement, and hits(ys) says whether an arrangement counts.
template <class Hits>
std::int64_t permutationcount(const TarrayD& y, int n, const Hits& hits) {
  // The indices are shuffled, not the values, so y stays as it is and ys holds the same n values
  // in each pass. Callers rely on this: means, sums of squares and tie counts of y taken
  // beforehand hold for every arrangement.
  TarrayI at(n + 1);
  for (int k = 1; k <= n; ++k)
    at[k] = k;
  TarrayD ys(n + 1);
  std::int64_t count = 0;
  for (int perm = 1; perm <= correlationpermutations; ++perm) {
    fisheryatesshuffle(at, n);
    for (int k = 1; k <= n; ++k)
      ys[k] = y[at[k]];
    if (hits(ys)) ++count;
  }
  return count;
}

// The observed arrangement counts as one more hit in one more trial, so the p is never 0: no hit
// at all gives 1 / (correlationpermutations + 1).
double permutationfraction(std::int64_t count) { return double(count + 1) / (correlationpermutations + 1); }

// With 3 columns the factor is 3, so p = 0.01 becomes 0.03 and p = 0.4 is capped at 1. A
// missingvalue passes through untouched, because scaled or capped it would no longer be recognised
// as NA.
double bonferroni(double p, double factor) {
  if (p == missingvalue) return p;
  return std::min(1.0, p * factor);
}

QString tabletext(double v) { return v == missingvalue ? na : formatnumber(v, 5); }

// Counts the inversions of a[lo..hi) while sorting it ascending; ties are no inversion.
std::int64_t mergeinversions(std::vector<double>& a, std::vector<double>& work, int lo, int hi) {
  // Both halves come back sorted from the recursion, so the merge below only has to count the
  // inversions between them. The caller provides work with at least hi elements.
  if (hi - lo < 2) return 0;
  const int mid = lo + (hi - lo) / 2;
  std::int64_t count = mergeinversions(a, work, lo, mid) + mergeinversions(a, work, mid, hi);
  int i = lo, j = mid, k = lo;
  while (i < mid && j < hi) {
    if (a[j] < a[i]) {
      // a[j] is smaller than a[i] and so than everything left in the sorted left half, which makes
      // mid - i inversions at once. With 2 5 on the left and 3 on the right, 3 is taken when i
      // stands at 5 and adds 1. The strict comparison takes equal values from the left first, so
      // ties add nothing.
      count += mid - i;
      work[k++] = a[j++];
    } else {
      work[k++] = a[i++];
    }
  }
  while (i < mid)
    work[k++] = a[i++];
  while (j < hi)
    work[k++] = a[j++];
  // The sorted run must go back into a, since the calling level merges from a and not from work.
  std::copy(work.begin() + lo, work.begin() + hi, a.begin() + lo);
  return count;
}

// Pairs among runs of equal values of the sorted a[lo..hi).
std::int64_t tiedpairs(const std::vector<double>& a, int lo, int hi) {
  std::int64_t pairs = 0;
  for (int i = lo; i < hi;) {
    int j = i + 1;
    while (j < hi && a[j] == a[i])
      ++j;
    // A run of 3 equal values holds 3 * 2 / 2 = 3 pairs. The first factor is widened to 64 bits so
    // that the product of a long run does not overflow.
    pairs += std::int64_t(j - i) * (j - i - 1) / 2;
    i = j;
  }
  return pairs;
}

}  // namespace

// Returns the logarithm of the series 1 + ab/c z + ..., with a, b and c positive because their
// logarithms are taken. term and sum are logarithms too, and start at 0 for the leading 1.
double loghypgeom(double a, double b, double c, double z) {
  // The terms are all positive, so the sum in logarithms loses nothing but rounding. The series is
  // summed until what is left of it cannot move the sum: past their peak the terms fall at least
  // as fast as a geometric series of ratio max(last ratio, z), whose rest bounds the tail. A
  // series still unsettled after hypgeomterms terms (z within a hair of 1) has no value here.
  if (z <= 0) return 0;
  const double lz = std::log(z);
  double term = 0, sum = 0;
  for (std::int64_t k = 0; k < hypgeomterms; ++k) {
    const double kk = static_cast<double>(k);
    // The logarithm of the ratio between term k + 1 and term k, so each term follows from the last
    // without computing any gamma function.
    const double step = std::log(a + kk) + std::log(b + kk) + lz - std::log(c + kk) - std::log(kk + 1);
    term += step;
    sum = logsum(sum, term);
    const double ratio = std::max(std::exp(step), z);
    // ratio / (1 - ratio) is the sum of the remaining geometric series relative to the last term.
    // Once that rest is below e^-40 of the sum, about 4e-18, it is beneath the precision of a
    // double. ratio < 1 has to be tested first, or the logarithm would have no real value.
    if (ratio < 1 && term + std::log(ratio / (1 - ratio)) < sum - 40) return sum;
  }
  // correlationbayesfactor turns this infinity into missingvalue.
  return std::numeric_limits<double>::infinity();
}

// Works in logarithms up to the last step, because the gamma functions and the power of 1 - z
// overflow for large n long before their product does. At r = 0 only the gamma quotient is left: n
// = 10 gives about 0.387, a factor below 1.
double correlationbayesfactor(double r, int n) {
  const double en = n, z = r * r;
  // Written as a negation so that a NaN is turned away together with r = 1 and r = -1, where the
  // logarithm of 1 - z does not exist.
  if (!(z < 1)) return missingvalue;
  // Euler's transformation F(a, b; c; z) = (1 - z)^(c - a - b) F(c - a, c - b; c; z): the second
  // series has the parameters 7/4 and 5/4 whatever n is, so its terms fall from the first one on
  // and it settles in few terms where the first one would need thousands.
  const double c = (en + 2) / 2;
  const double series = loghypgeom(7.0 / 4, 5.0 / 4, c, z);
  const double lbf = std::log(std::sqrt(std::numbers::pi) / 2) + loggammalanczos((en + 1) / 2) -
                     loggammalanczos((en + 2) / 2) + (4 - en) / 2 * std::log1p(-z) + series;
  // The negated test also catches an infinite or NaN series, besides a factor too large for a
  // double.
  if (!(lbf < std::log(DBL_MAX))) return missingvalue;
  return std::exp(lbf);
}

// Takes centred sums, so that compute can reuse the sums of a column over all its pairs. sxy is
// handed back because the permutation test compares it directly.
Tlinearcorr lineartest(double sxx, double syy, double sxy, int n) {
  Tlinearcorr out;
  out.sxy = sxy;
  // The guard terms keep a constant column (r = 0) and r = +-1 finite.
  out.r = sxy / (std::sqrt(sxx * syy) + 1e-20);
  // T is (n - 2) / (1 - r * r), and t is r times its root. For r = 0.5 and n = 27, T is 33.3 and t
  // is 2.89, and the argument of incompletebeta is 25 / (25 + 8.33) = 0.75, which is 1 - r * r.
  double T = (n - 2) / ((1 - out.r + 1e-10) * (1 + out.r + 1e-10));
  // Rounding can lift |r| above 1 and make a guarded factor negative; the square root below needs
  // T at 0 or more.
  if (T < 0) T = 0;
  const double t = out.r * std::sqrt(T);
  out.p = incompletebeta((n - 2) / 2.0, 0.5, (n - 2) / ((n - 2) + t * t));
  return out;
}

Tlinearcorr linearcorrelation(const TarrayD& x, const TarrayD& y, int n) {
  double mx = 0, my = 0;
  for (int k = 1; k <= n; ++k) {
    mx += x[k];
    my += y[k];
  }
  mx /= n;
  my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (int k = 1; k <= n; ++k) {
    const double dx = x[k] - mx, dy = y[k] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  return lineartest(sxx, syy, sxy, n);
}

// Regresses x and y on an intercept and the p controls in z, then correlates the two sets of
// residuals. If the equations cannot be solved, prob is -1 and r is left as the caller set it, so
// prob must be tested before r is used.
void parscorr(const TarrayD& x, const TarrayD& y, const TarrayDD& z, int n, int p, double& r, double& prob) {
  const int q = p + 1;
  // The design's first column is the intercept, then the controls.
  auto design = [&z](int row, int col) { return col == 1 ? 1.0 : z[row][col - 1]; };
  // The sums are accumulated with +=, which relies on a new TarrayDD being filled with zeros.
  TarrayDD xtx(q + 1, q + 1), rhs(q + 1, 3);
  for (int row = 1; row <= n; ++row)
    for (int a = 1; a <= q; ++a) {
      const double da = design(row, a);
      for (int b = 1; b <= q; ++b)
        xtx[a][b] += da * design(row, b);
      rhs[a][1] += da * x[row];
      rhs[a][2] += da * y[row];
    }
  std::int32_t err = 0;
  // One elimination solves for both regressions: afterwards column 1 of rhs holds the coefficients
  // for x and column 2 those for y.
  Gauss(xtx, q, rhs, 2, err, true);
  if (err != 0) {
    prob = -1;
    return;
  }
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int row = 1; row <= n; ++row) {
    double fx = 0, fy = 0;
    for (int a = 1; a <= q; ++a) {
      fx += design(row, a) * rhs[a][1];
      fy += design(row, a) * rhs[a][2];
    }
    const double ex = x[row] - fx, ey = y[row] - fy;
    sx += ex;
    sy += ey;
    sxx += ex * ex;
    syy += ey * ey;
    sxy += ex * ey;
  }
  r = (n * sxy - sx * sy) / (std::sqrt(n * sxx - sx * sx) * std::sqrt(n * syy - sy * sy));
  // One degree of freedom is lost for each control and two more as in a plain correlation. For 20
  // rows and 4 columns p is 2 and df is 16. The caller has to keep df at 1 or more.
  const double df = n - p - 2;
  const double t = r * std::sqrt(df / (1 - r * r));
  prob = incompletebeta(df / 2, 0.5, df / (df + t * t));
}

// phi is the variance of ln(x / y) relative to the variance of ln x, so proportional columns give
// 0: with y = 2x each log ratio is ln 0.5 and does not vary. All values must be positive, which
// compute checks before the first pair.
void phicorrelation(const TarrayD& x, const TarrayD& y, int n, double& phi, double& p) {
  const double gx = geomean(x), gy = geomean(y);
  TarrayD lx(n + 1), ly(n + 1), lr(n + 1);
  for (int k = 1; k <= n; ++k) {
    lx[k] = std::log(x[k] / gx);
    ly[k] = std::log(y[k] / gy);
    lr[k] = std::log(x[k] / y[k]);
  }
  phi = variance(lr) / (variance(lx) + 1e-20);
  const double mx = mean(lx), my = mean(ly);
  double sxx = 0, syy = 0, sxy = 0;
  for (int k = 1; k <= n; ++k) {
    sxx += (lx[k] - mx) * (lx[k] - mx);
    syy += (ly[k] - my) * (ly[k] - my);
    sxy += (lx[k] - mx) * (ly[k] - my);
  }
  // D is the product of the sums of squares of lx + ly and lx - ly. It vanishes when one of these
  // does not vary, as for proportional columns, and q could then not be formed.
  const double D = (sxx + syy) * (sxx + syy) - 4 * sxy * sxy;
  if (std::fabs(D) < 1e-20) {
    p = 0;
    return;
  }
  // The squared correlation between lx + ly and lx - ly, whose covariance is sxx - syy. It is 0
  // when both logarithms vary equally, so the p below tests the equality of the two variances.
  const double q = (sxx - syy) * (sxx - syy) / D;
  const double t2 = q / (1 - q) * (n - 2);
  // Both terms are the same tail probability, since I_x(a, b) = 1 - I_(1-x)(b, a); their mean is
  // returned.
  p = (incompletebeta((n - 2) / 2.0, 0.5, (n - 2) / ((n - 2) + t2)) + 1 -
       incompletebeta(0.5, (n - 2) / 2.0, t2 / (t2 + n - 2))) /
      2;
}

// Reduces both columns to yes or no, where a value above 0 is yes, and estimates the correlation
// from the odds ratio of the resulting 2 x 2 table.
void tetrachoric(const TarrayD& vec1, const TarrayD& vec2, int n, double& r, double& p) {
  double a = 0, b = 0, c = 0, d = 0;
  for (int k = 1; k <= n; ++k) {
    const bool x = vec1[k] > 0, y = vec2[k] > 0;
    if (x && y)
      ++a;
    else if (x)
      ++b;
    else if (y)
      ++c;
    else
      ++d;
  }
  // Half a case in every cell keeps an empty cell from making the odds ratio 0 or infinite.
  a += 0.5;
  b += 0.5;
  c += 0.5;
  d += 0.5;
  const double w = a * d / (b * c);
  const double s = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
  // The four added halves make the table total n + 2, so the proportions below still sum to 1.
  const double total = n + 2;
  const double pa = a / total, pb = b / total, pc = c / total, pd = d / total;
  const double r1 = pa + pb, r2 = pc + pd, c1 = pa + pc, c2 = pb + pd;
  const double pmin = std::min({r1, r2, c1, c2});
  // The exponent is 0.5 when all margins are one half and shrinks as they become uneven. Counts of
  // 8, 2, 2, 8 become 8.5, 2.5, 2.5, 8.5, so w = 11.56, e = 0.5, v = 3.4 and r = cos(pi / 4.4),
  // about 0.756. An odds ratio of 1 gives v = 1 and r = 0.
  const double e = (1 - std::fabs(r1 - c1) / 5 - (0.5 - pmin) * (0.5 - pmin)) / 2;
  const double v = std::pow(w, e);
  r = std::cos(std::numbers::pi / (1 + v));
  // s is the standard error of ln w; the other factors are the derivative of r with respect to ln
  // w, so se is the standard error of r by the delta method. The p is then two-sided from the
  // normal distribution.
  const double se = s * std::numbers::pi * e * v * std::sin(std::numbers::pi / (1 + v)) / ((1 + v) * (1 + v));
  p = erfc(std::fabs(r / (se * std::sqrt(2.0))));
}

// The floor gives an item whose probability rounds to 0 a finite cost of about 460 in the negative
// log likelihood, so the minimiser can still compare values of rho.
double clipln(double x) { return std::log(std::max(x, 1e-200)); }

// The negative log likelihood of the codes y in 1..r given the standardised z. An item's
// probability is the normal area between the thresholds on either side of its code, with mean rho
// * z[i] and standard deviation a; the first and last codes are open on one side.
double polyserialfunc(double rho, const TarrayD& tau, const TarrayD& z, const TarrayI& y, int n, int r) {
  // The huge value acts as a wall that keeps the search within -1 < rho < 1, where the square root
  // below is real and not 0.
  if (rho <= -1 || rho >= 1) return 1e100;
  const double a = std::sqrt(1 - rho * rho);
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const int k = y[i];
    double prob;
    if (k == 1)
      prob = normaltail((tau[1] - rho * z[i]) / a, false);
    else if (k == r)
      prob = 1 - normaltail((tau[r - 1] - rho * z[i]) / a, false);
    else
      prob = normaltail((tau[k] - rho * z[i]) / a, false) - normaltail((tau[k - 1] - rho * z[i]) / a, false);
    sum += clipln(prob);
  }
  return -sum;
}

void polyser(const TarrayD& z, const TarrayD& tau, const TarrayI& y, int n, int r, double& rho,
             double& chisq) {
  auto f = [&](double t) { return polyserialfunc(t, tau, z, y, n, r); };
  // The search starts from the wall at -1 towards 0, which is downhill because the function is
  // finite at 0. mnbrak moves the three points until they enclose a minimum, and brent refines it
  // and writes its position to rho.
  double ax = -1, bx = 0, cx = 0, fa = 0, fb = 0, fc = 0;
  mnbrak(ax, bx, cx, fa, fb, fc, f);
  const double fmin = brent(ax, bx, cx, 1e-6, rho, f);
  // The likelihood ratio statistic against rho = 0. It can come out as 0 or slightly negative when
  // the minimum lies at 0 itself, so the floor keeps the value positive for GAMMQ.
  chisq = 2 * (f(0) - fmin);
  if (chisq <= 0) chisq = 1e-10;
}

// x is the continuous variable and y the ordered categories. Returns false, with rho and p
// untouched, when y holds a fraction or its values span more than 100.
bool polyserialcorrelation(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p) {
  double lo = 0, hi = 0;
  for (int i = 1; i <= n; ++i) {
    const double code = std::trunc(y[i]);
    if (code != y[i]) return false;
    if (i == 1 || code < lo) lo = code;
    if (i == 1 || code > hi) hi = code;
  }
  // Tested on the doubles, before the cast to int, which would be undefined for a range that does
  // not fit.
  if (hi - lo > 100) return false;
  const int r = static_cast<int>(hi - lo) + 1;
  TarrayI codes(n + 1), count(r + 1);
  for (int i = 1; i <= n; ++i) {
    // Codes count from the smallest value: 3, 5, 5 become 1, 3, 3 with r = 3. The unused code 2
    // has count 0 and its threshold equals that of code 1, which does no harm as no item asks for
    // it.
    codes[i] = static_cast<int>(y[i] - lo) + 1;
    ++count[codes[i]];
  }
  TarrayD tau(r + 1);
  int cumulative = 0;
  for (int k = 1; k <= r; ++k) {
    cumulative += count[k];
    // The last cumulative count is n, so tau[r] is the quantile of 1. With two or more codes
    // polyserialfunc does not read it, because it takes the last code from its lower threshold.
    tau[k] = normalquantile(double(cumulative) / n);
  }
  double mx = 0;
  for (int i = 1; i <= n; ++i)
    mx += x[i];
  mx /= n;
  double ss = 0;
  for (int i = 1; i <= n; ++i)
    ss += (x[i] - mx) * (x[i] - mx);
  const double s = std::sqrt(ss / n);
  TarrayD z(n + 1);
  for (int i = 1; i <= n; ++i)
    z[i] = (x[i] - mx) / s;
  double chisq = 0;
  polyser(z, tau, codes, n, r, rho, chisq);
  // The upper tail of chi-square with one degree of freedom, for the single parameter rho.
  p = GAMMQ(0.5, chisq / 2);
  return true;
}

// Prepares whatever stays the same when y is rearranged: the order that sorts x, the runs of equal
// x and the numbers of tied pairs in x and in y. tau then needs no sort of x for each permutation.
Tkendallpermuter::Tkendallpermuter(const TarrayD& x, const TarrayD& y, int n)
    : n_(n), order_(n + 1), seq_(n), work_(n) {
  std::vector<int> idx(n);
  for (int k = 0; k < n; ++k)
    idx[k] = k + 1;
  std::stable_sort(idx.begin(), idx.end(), [&x](int a, int b) { return x[a] < x[b]; });
  for (int k = 0; k < n; ++k) {
    order_[k + 1] = idx[k];
    if (k == 0 || x[idx[k]] != x[idx[k - 1]]) groupstart_.push_back(k);
  }
  // The closing entry n lets run g be read as groupstart_[g] up to groupstart_[g + 1], the last
  // run included.
  groupstart_.push_back(n);
  n0_ = std::int64_t(n) * (n - 1) / 2;
  for (std::size_t g = 0; g + 1 < groupstart_.size(); ++g) {
    const std::int64_t t = groupstart_[g + 1] - groupstart_[g];
    n1_ += t * (t - 1) / 2;
  }
  for (int k = 0; k < n; ++k)
    seq_[k] = y[k + 1];
  std::sort(seq_.begin(), seq_.end());
  n2_ = tiedpairs(seq_, 0, n);
}

// ys must be a rearrangement of the y given to the constructor, because n2_ is not counted again.
// The call overwrites seq_ and work_, so one object cannot serve two calls at the same time. A
// constant x or y leaves no untied pair and gives missingvalue.
double Tkendallpermuter::tau(const TarrayD& ys) {
  const std::int64_t cx = n0_ - n1_, cy = n0_ - n2_;
  if (cx == 0 || cy == 0) return missingvalue;
  for (int k = 0; k < n_; ++k)
    seq_[k] = ys[order_[k + 1]];
  // Within a run of equal x the pairs are neither concordant nor discordant: sorting y there leaves
  // only the pairs of different x as inversions.
  std::int64_t n3 = 0;
  for (std::size_t g = 0; g + 1 < groupstart_.size(); ++g) {
    const int lo = groupstart_[g], hi = groupstart_[g + 1];
    if (hi - lo < 2) continue;
    std::sort(seq_.begin() + lo, seq_.begin() + hi);
    n3 += tiedpairs(seq_, lo, hi);
  }
  const std::int64_t swaps = mergeinversions(seq_, work_, 0, n_);
  // Concordant minus discordant pairs. Pairs tied in both variables were taken off twice, in n1_
  // and n2_, so n3 puts them back once; each swap is a discordant pair and costs two. For x = 1 2
  // 3 and y = 1 3 2 the score is 3 - 2 * 1 = 1 and tau is 1/3.
  const std::int64_t score = n0_ - n1_ - n2_ + n3 - 2 * swaps;
  return double(score) / (std::sqrt(double(cx)) * std::sqrt(double(cy)));
}

// The initial choices are made before any signal is connected, so building the window starts no
// computation.
TcorrelationForm::TcorrelationForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("correlationForm"), QStringLiteral("Correlation"), 640, 480);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* tablepage = withname(new QWidget, "TabItemTable");
  auto* tablerow = new QHBoxLayout(tablepage);
  corrGrid = withname(new Tresultgrid(tablepage), "corrGrid");
  corrGrid->setSelectionMode(QAbstractItemView::NoSelection);
  corrGrid->setdefaultrowheight(20);
  corrGrid->setdefaultcolwidth(80);
  tablerow->addWidget(corrGrid, 1);
  auto* tablepanel = new QWidget(tablepage);
  auto* tableoptions = new QVBoxLayout(tablepanel);
  tablerow->addWidget(tablepanel);
  corrGroup = choicegroup(tablepanel, "corrGroup", "Correlation statistic");
  tableoptions->addWidget(corrGroup);
  pearsonRadio = addchoice(corrGroup, "pearsonRadio", "Linear r (Pearson)");
  spearmanDRadio = addchoice(corrGroup, "spearmanDRadio", "Spearman's D");
  spearmanRSRadio = addchoice(corrGroup, "spearmanRSRadio", "Spearman's rs");
  kendallRadio = addchoice(corrGroup, "kendallRadio", "Kendall's tau");
  polyserialRadio = addchoice(corrGroup, "polyserialRadio", "Polyserial rho");
  partialRadio = addchoice(corrGroup, "partialRadio", "Partial linear");
  phiRadio = addchoice(corrGroup, "phiRadio", "Phi (compositional)");
  tetraRadio = addchoice(corrGroup, "tetraRadio", "Tetrachoric (binary)");
  pearsonRadio->setChecked(true);
  tableGroup = choicegroup(tablepanel, "tableGroup", "Table format");
  tableoptions->addWidget(tableGroup);
  stat_and_pRadio = addchoice(tableGroup, "stat_and_pRadio", "Statistic \\ p(uncorr)");
  statisticRadio = addchoice(tableGroup, "statisticRadio", "Statistic");
  pRadio = addchoice(tableGroup, "pRadio", "p(uncorr)");
  permutRadio = addchoice(tableGroup, "permutRadio", "Permutation p");
  BayesRadio = addchoice(tableGroup, "BayesRadio", "Bayes factor");
  stat_and_pRadio->setChecked(true);
  bonfCheck = namedcheckbox("bonfCheck", "Bonferroni correction");
  tableoptions->addWidget(bonfCheck);
  tableoptions->addStretch();
  TabControl1->addTab(tablepage, QStringLiteral("Table"));

  sigGroup = choicegroup(nullptr, "sigGroup", "Significance");
  pnoneRadio = addchoice(sigGroup, "pnoneRadio", "None");
  pcrossRadio = addchoice(sigGroup, "pcrossRadio", "p>0.05 crossed");
  pblankRadio = addchoice(sigGroup, "pblankRadio", "p>0.05 blank");
  ppinkRadio = addchoice(sigGroup, "ppinkRadio", "p<0.05 boxed");
  pnoneRadio->setChecked(true);
  diagonalCheck = namedcheckbox("diagonalCheck", "Main diagonal", true);
  lowerCheck = namedcheckbox("lowerCheck", "Lower triangle", true);
  ellipseCheck = namedcheckbox("ellipseCheck", "Ellipses");
  numbersCheck = namedcheckbox("numbersCheck", "Numbers");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {sigGroup, diagonalCheck, lowerCheck, ellipseCheck, numbersCheck}, graphsetButton);
  PaintBox1->parentWidget()->setObjectName(QStringLiteral("TabItemPlot"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("correlation.html"));
  placecontent(this, Layout1, bottomPanel);
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->colorscheme = 4;
  grc->plotcallback = [this] { guardedredraw(false, true); };

  // Switching a radio button fires toggled twice, once for the button left and once for the button
  // chosen; acting only on checked gives one recalculation.
  for (QRadioButton* b :
       {spearmanDRadio, spearmanRSRadio, kendallRadio, polyserialRadio, partialRadio, phiRadio, tetraRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) recalc();
    });
  connect(pearsonRadio, &QRadioButton::toggled, this, &TcorrelationForm::pearsonRadioChange);
  // permutRadio is connected apart from these, since its values may still have to be computed,
  // while the others only show what is already stored.
  for (QRadioButton* b : {stat_and_pRadio, statisticRadio, pRadio, BayesRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) guardedredraw(true, false);
    });
  connect(permutRadio, &QRadioButton::toggled, this, &TcorrelationForm::permutRadioChange);
  // The correction changes the numbers in the table and also the significance marks in the plot,
  // so both are redrawn.
  connect(bonfCheck, &QCheckBox::toggled, this, [this] { guardedredraw(true, true); });
  for (QRadioButton* b : {pnoneRadio, pcrossRadio, pblankRadio, ppinkRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) guardedredraw(false, true);
    });
  for (QCheckBox* c : {diagonalCheck, lowerCheck, ellipseCheck, numbersCheck})
    connect(c, &QCheckBox::toggled, this, [this] { guardedredraw(false, true); });
}

// arr is handed back through the main form, so nothing is done when there was no selection or the
// main form is already gone.
TcorrelationForm::~TcorrelationForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TcorrelationForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  if (M < 3 || N < 2) {
    platform::showerror(QStringLiteral("At least 3 rows and 2 columns required"));
    m->freearray(arr);
    hide();
    return;
  }
  // Empty matrices make guardedredraw do nothing until compute has sized them for the new
  // selection. This matters a few lines below, where unchecking bonfCheck fires a redraw at once
  // and would otherwise combine old results with the new columns.
  rvals = pvals = ppvals = bayesvals = TarrayDD();
  {
    Tresultupdate bracket(*corrGrid);
    corrGrid->setsize(N + 1, N + 1);
    corrGrid->clearcells();
    corrGrid->setfixedrows(1);
    corrGrid->setfixedcols(1);
    for (int c = 1; c <= N; ++c) {
      const QString name = arr->colnames.value(c - 1);
      corrGrid->Cells(c, 0) = name;
      corrGrid->Cells(0, c) = name;
    }
  }
  // Two columns make a single pair, for which the correction factor is 1 and the option has no
  // effect.
  if (N == 2) bonfCheck->setChecked(false);
  bonfCheck->setEnabled(N > 2);
  // Cleared before the computation, so that no plot of the previous selection stays behind if
  // compute fails.
  cleargraph(grc);
  PaintBox1->replot();
  recalc();
  show();
  bringtofront(this);
}

// When compute returns false it has already shown its message, and the redraw is skipped. ok is a
// local captured by reference, so both functions must have run before runguarded returns.
void TcorrelationForm::recalc() {
  if (!arr) return;
  bool ok = false;
  runguarded([this, &ok] { ok = compute(); },
             [this, &ok] {
               if (ok) guardedredraw(true, true);
             });
}

void TcorrelationForm::guardedredraw(bool table, bool plot) {
  // The matrices have N + 1 entries only after compute has sized them for the current selection;
  // otherwise there is nothing valid to draw.
  if (!arr || rvals.length() != N + 1) return;
  runguarded([this, table, plot] {
    if (table) filltable();
    if (plot) columnsplot();
  });
}

void TcorrelationForm::store(int i, int j, double r, double p) {
  rvals.at(i, j) = rvals.at(j, i) = r;
  pvals.at(i, j) = pvals.at(j, i) = p;
}

// Fills the matrices for the chosen statistic, or shows a message and returns false. The
// permutation test runs only if its table format is selected at this moment, because it repeats
// the statistic correlationpermutations times for each pair.
bool TcorrelationForm::compute() {
  haveperm = false;
  for (TarrayDD* a : {&rvals, &pvals, &ppvals, &bayesvals})
    a->setlength(N + 1, N + 1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      ppvals[i][j] = missingvalue;
  const bool perm = permutRadio->isChecked();
  const TarrayDD& a = arr->arr;

  // With two columns there is nothing to control for, so the partial correlation falls through and
  // is computed as the plain linear one.
  if (partialRadio->isChecked() && N >= 3) return partialcorrelations();
  if (polyserialRadio->isChecked()) return polyserialpair();
  if (phiRadio->isChecked())
    for (int r = 1; r <= M; ++r)
      for (int c = 1; c <= N; ++c)
        if (a.at(r, c) != missingvalue && a.at(r, c) <= 0) {
          platform::showerror(QStringLiteral("All values must be positive (not 0)"));
          return false;
        }

  const bool linear = pearsonRadio->isChecked() || partialRadio->isChecked();
  // Columns copied out once, so that every pair reads contiguous values.
  std::vector<TarrayD> cols(N + 1, TarrayD(M + 1));
  for (int r = 1; r <= M; ++r)
    for (int c = 1; c <= N; ++c)
      cols[c][r] = a[r][c];
  // A column without missing values is centred once: its pairs with other such columns need only
  // the sum of products, the same sums the pair's own pass would make.
  std::vector<TarrayD> centred(N + 1);
  TarrayD colss(N + 1);
  // When permutations are wanted, each pair has to take the general path below, which builds the x
  // and y to be shuffled.
  if (linear && !perm)
    for (int c = 1; c <= N; ++c) {
      const TarrayD& v = cols[c];
      if (std::any_of(v.begin() + 1, v.end(), [](double u) { return u == missingvalue; })) continue;
      double m = 0;
      for (int r = 1; r <= M; ++r)
        m += v[r];
      m /= M;
      TarrayD d(M + 1);
      double ss = 0;
      for (int r = 1; r <= M; ++r) {
        d[r] = v[r] - m;
        ss += d[r] * d[r];
      }
      centred[c] = std::move(d);
      colss[c] = ss;
    }
  TarrayD x(M + 1), y(M + 1);
  for (int i = 2; i <= N; ++i)
    for (int j = 1; j < i; ++j) {
      // An empty entry marks a column with missing values, so this short path needs both columns
      // to be complete. Each pair then costs one pass over the rows.
      if (centred[i].length() > 0 && centred[j].length() > 0) {
        const double* di = centred[i].data();
        const double* dj = centred[j].data();
        double sxy = 0;
        for (int r = 1; r <= M; ++r)
          sxy += di[r] * dj[r];
        const Tlinearcorr lc = lineartest(colss[i], colss[j], sxy, M);
        store(i, j, lc.r, lc.p);
        bayesvals.at(i, j) = bayesvals.at(j, i) = correlationbayesfactor(lc.r, M);
        continue;
      }
      // A row is dropped only for the pair in which one of its values is missing, so n can differ
      // between pairs. The values kept are packed into 1..n.
      int n = 0;
      for (int r = 1; r <= M; ++r)
        if (cols[i][r] != missingvalue && cols[j][r] != missingvalue) {
          ++n;
          x[n] = cols[i][r];
          y[n] = cols[j][r];
        }
      if (n < 3) {
        platform::showerror(QStringLiteral("Some pair of columns contains too many missing values"));
        return false;
      }
      double stat = 0, p = 1;
      // -1 means that no permutation test was made, which differs from a test with 0 hits.
      std::int64_t count = -1;
      if (linear) {
        const Tlinearcorr lc = linearcorrelation(x, y, n);
        stat = lc.r;
        p = lc.p;
        if (perm) {
          double mx = 0, my = 0;
          for (int k = 1; k <= n; ++k) {
            mx += x[k];
            my += y[k];
          }
          mx /= n;
          my /= n;
          TarrayD dx(n + 1);
          for (int k = 1; k <= n; ++k)
            dx[k] = x[k] - mx;
          // Rearranging y changes neither the means nor the sums of squares, so comparing |sxy|
          // gives the same answer as comparing |r| and saves the rest of the formula. An equal
          // value counts as a hit.
          count = permutationcount(y, n, [&](const TarrayD& ys) {
            double s = 0;
            for (int k = 1; k <= n; ++k)
              s += dx[k] * (ys[k] - my);
            return std::fabs(lc.sxy) <= std::fabs(s);
          });
        }
        bayesvals.at(i, j) = bayesvals.at(j, i) = correlationbayesfactor(lc.r, n);
      } else if (spearmanDRadio->isChecked() || spearmanRSRadio->isChecked()) {
        const bool D = spearmanDRadio->isChecked();
        double d, zd, probd, rs, probrs;
        spearmancorr(x, y, n, d, zd, probd, rs, probrs);
        stat = D ? d : rs;
        p = D ? probd : probrs;
        if (!D && n <= 9) spearmanexact(x, y, n, p);
        if (perm)
          count = permutationcount(y, n, [&](const TarrayD& ys) {
            double d2, zd2, probd2, rs2, probrs2;
            spearmancorr(x, ys, n, d2, zd2, probd2, rs2, probrs2);
            return D ? d2 <= d : std::fabs(rs2) >= std::fabs(rs);
          });
      } else if (kendallRadio->isChecked()) {
        double z;
        kendalltau(x, y, n, stat, z, p);
        if (perm && stat != missingvalue) {
          // Built once per pair, outside the loop, so that x is sorted a single time for all
          // permutations.
          Tkendallpermuter kp(x, y, n);
          count = permutationcount(
              y, n, [&](const TarrayD& ys) { return std::fabs(kp.tau(ys)) >= std::fabs(stat); });
        }
      } else if (phiRadio->isChecked()) {
        phicorrelation(x, y, n, stat, p);
      } else if (tetraRadio->isChecked()) {
        tetrachoric(x, y, n, stat, p);
        if (perm)
          count = permutationcount(y, n, [&](const TarrayD& ys) {
            double r2, p2;
            tetrachoric(x, ys, n, r2, p2);
            return std::fabs(r2) >= std::fabs(stat);
          });
      }
      store(i, j, stat, p);
      if (count >= 0) {
        double pp = permutationfraction(count);
        // D counts the lower tail only; doubled, a D above the centre would pass 1.
        if (spearmanDRadio->isChecked()) pp = std::min(1.0, 2 * pp);
        ppvals.at(i, j) = ppvals.at(j, i) = pp;
        haveperm = true;
      }
    }
  return true;
}

// Correlates each pair while controlling for all the other columns. No permutation p or Bayes
// factor is stored here.
bool TcorrelationForm::partialcorrelations() {
  // With no residual degree of freedom the t test is 0/0 and r itself is undefined.
  if (M - N < 1) {
    for (int i = 2; i <= N; ++i)
      for (int j = 1; j < i; ++j)
        store(i, j, missingvalue, missingvalue);
    return true;
  }
  // Gaps are filled in a copy, so arr keeps its missing values for the other statistics, and each
  // pair uses all M rows.
  TarrayDD filled = arr->arr;
  meansubstitute(filled);
  TarrayD x(M + 1), y(M + 1);
  TarrayDD z(M + 1, N - 1);
  for (int i = 2; i <= N; ++i)
    for (int j = 1; j < i; ++j) {
      for (int r = 1; r <= M; ++r) {
        x[r] = filled.at(r, i);
        y[r] = filled.at(r, j);
        int k = 0;
        for (int c = 1; c <= N; ++c)
          if (c != i && c != j) z[r][++k] = filled.at(r, c);
      }
      double r = 0, prob = 0;
      parscorr(x, y, z, M, N - 2, r, prob);
      // The regression could not be solved, for instance because the controls depend linearly on
      // each other. Only this pair becomes NA.
      if (prob == -1)
        store(i, j, missingvalue, missingvalue);
      else
        store(i, j, r, prob);
    }
  return true;
}

// The first column is taken as the continuous variable and the second as the categories, so the
// order of the columns matters.
bool TcorrelationForm::polyserialpair() {
  if (N != 2) {
    platform::showerror(QStringLiteral("Polyserial correlation supported for two columns only"));
    return false;
  }
  TarrayD x(M + 1), y(M + 1);
  int n = 0;
  for (int r = 1; r <= M; ++r) {
    const double u = arr->arr.at(r, 1), v = arr->arr.at(r, 2);
    if (u == missingvalue || v == missingvalue) continue;
    ++n;
    x[n] = u;
    y[n] = v;
  }
  if (n < 3) {
    platform::showerror(QStringLiteral("The columns contain too few non-missing values"));
    return false;
  }
  double rho = missingvalue, p = missingvalue;
  // Categories that cannot be used give NA in the table and not a message; the method still
  // returns true so that the table is redrawn.
  if (!polyserialcorrelation(x, y, n, rho, p)) rho = p = missingvalue;
  store(2, 1, rho, p);
  return true;
}

void TcorrelationForm::filltable() {
  Tresultupdate bracket(*corrGrid);
  // The number of pairs, 10 for 5 columns. The correction is applied to copies of the p values, so
  // the matrices stay uncorrected and the option can be switched off again without recomputing.
  const double factor = bonfCheck->isChecked() ? N * (N - 1) / 2.0 : 1;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j < i; ++j) {
      double p = pvals.at(i, j), pp = ppvals.at(i, j);
      const double s = rvals.at(i, j), bf = bayesvals.at(i, j);
      if (bonfCheck->isChecked()) {
        p = bonferroni(p, factor);
        pp = bonferroni(pp, factor);
      }
      QString below, above;
      if (s == missingvalue)
        below = above = na;
      else if (stat_and_pRadio->isChecked()) {
        below = tabletext(s);
        above = tabletext(p);
      } else if (statisticRadio->isChecked())
        below = above = tabletext(s);
      else if (pRadio->isChecked())
        below = above = tabletext(p);
      else if (permutRadio->isChecked())
        below = above = tabletext(pp);
      else
        below = above = tabletext(bf);
      // Cells takes the column first. As i > j, this cell lies below the diagonal and the next one
      // above it, which puts the statistic at the lower left and p at the upper right in the
      // combined format.
      corrGrid->Cells(j, i) = below;
      corrGrid->Cells(i, j) = above;
    }
}

// Draws cell by cell with i as the column from the left and m as the row from the top. The y axis
// points up, so row m lies between N - m and N - m + 1: with N = 3, i = 1 and m = 3 is centred at
// (0.5, 0.5), the bottom left cell.
void TcorrelationForm::columnsplot() {
  cleargraph(grc);
  cellplotframe(grc, arr->colnames, N, arr->colnames, N, -1, 1);
  const Tsigmarks marks = pcrossRadio->isChecked()   ? Tsigmarks::crossed
                          : pblankRadio->isChecked() ? Tsigmarks::blank
                          : ppinkRadio->isChecked()  ? Tsigmarks::boxed
                                                     : Tsigmarks::none;
  const double factor = bonfCheck->isChecked() ? N * (N - 1) / 2.0 : 1;
  const char sep = decimalseparator();
  for (int i = 1; i <= N; ++i)
    for (int m = 1; m <= N; ++m) {
      const double v = m == i ? 1 : rvals.at(i, m);
      if (v == missingvalue) continue;
      if (m == i && !diagonalCheck->isChecked()) continue;
      if (i < m && !lowerCheck->isChecked()) continue;
      // The diagonal gets p = 0, so it counts as significant whatever the correction.
      double p = m == i ? 0 : pvals.at(i, m);
      if (bonfCheck->isChecked()) p = bonferroni(p, factor);
      const double cx = i - 0.5, cy = N - m + 0.5, bottom = N - m;
      if (!cellsignificance(grc, i, bottom, p, marks)) continue;
      if (!ellipseCheck->isChecked()) {
        addcolcircle(grc, cx, cy, 0.45 * std::fabs(v), v, 2, false);
      } else if (v > 0.9999) {
        addline(grc, i - 0.8, bottom + 0.2, i - 0.2, bottom + 0.8, 2, gradientcolor(grc, 1),
                Tstrokedash::solid, 2);
      } else if (v < -0.9999) {
        addline(grc, i - 0.8, bottom + 0.8, i - 0.2, bottom + 0.2, 2, gradientcolor(grc, -1),
                Tstrokedash::solid, 2);
      } else if (v >= 0) {
        // The ellipse is a circle at v = 0 and narrows as v grows: v = 0.6 gives sqrt(0.4 / 1.6) =
        // 0.5, so the short half axis is 0.225 against 0.45. It tilts upwards for positive values
        // and downwards for negative ones.
        addellipse(grc, cx, cy, 0.45, 0.45 * std::sqrt((1 - v) / (1 + v)), std::numbers::pi / 4, 1,
                   gradientcolor(grc, v), Tstrokedash::solid, 0, false, false);
      } else {
        addellipse(grc, cx, cy, 0.45, 0.45 * std::sqrt((1 + v) / (1 - v)), -std::numbers::pi / 4, 1,
                   gradientcolor(grc, v), Tstrokedash::solid, 0, false, false);
      }
      if (numbersCheck->isChecked()) {
        const bool light = (grc->colorscheme == 1 || grc->colorscheme == 4) && v > 0.7;
        addtextcenter(grc, cx, cy, 2, light ? grey : black, QString::fromStdString(formatfixed(v, 2, sep)),
                      true);
      }
    }
  cellplotviewport(grc, N, N);
  PaintBox1->replot();
}

// On leaving the linear coefficient this only resets the table format; the recalculation comes
// from the toggled signal of the button newly chosen.
void TcorrelationForm::pearsonRadioChange(bool checked) {
  if (checked) {
    BayesRadio->setEnabled(true);
    recalc();
    return;
  }
  // The Bayes factor exists for the linear coefficient only.
  stat_and_pRadio->setChecked(true);
  BayesRadio->setEnabled(false);
}

void TcorrelationForm::permutRadioChange(bool checked) {
  if (!checked || !arr) return;
  // Permutation values are computed on first demand and kept until the next compute clears
  // haveperm. compute sees permutRadio already checked here and so includes the test.
  if (!haveperm) runguarded([this] { compute(); });
  guardedredraw(true, false);
}

void TcorrelationForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
