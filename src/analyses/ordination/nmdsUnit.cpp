/*
 * Places the rows of a data table in two or three dimensions so that the order of the distances
 * between points follows the order of their dissimilarities. The window copies the selected
 * columns into a shared computation record, and a background task turns them into a dissimilarity
 * matrix. Several starting configurations are then improved side by side by stress-lowering steps.
 * The run with the lowest rank stress is rotated and given its fit, environmental correlations and
 * column scores. The finished record replaces the shown results in one go on the window's side,
 * after which the plots and tables are redrawn from the members. Matrices and vectors of results
 * count from 1, configurations inside a run from 0.
 */
#include "analyses/ordination/nmdsUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analyses/ordination/pcoUnit.h"
#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "numlib/descriptivestats.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/eigenprogress.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "numlib/pcoord.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

// The first run starts from principal coordinates and the other ten from random numbers. The
// progress total in bestrun is built on this count.
constexpr int runs = 11;

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

QCheckBox* newcheck(const char* name, const char* caption) {
  return named(new QCheckBox(QLatin1String(caption)), name);
}

// Pearson's r from the sample covariance and standard deviations; 0 where a deviation is 0, so that
// a constant variable or an axis without spread shows no correlation.
double correlation(const TarrayD& a, const TarrayD& b, std::int32_t n) {
  // stdev is given no count, so both arrays must hold exactly the n values, in slots 1..n.
  const double s = stdev(a) * stdev(b);
  // Written as a negated test so that a NaN product also ends here with 0 instead of passing into
  // the division.
  if (!(s > 0)) return 0;
  return covariance(a, b, n) / s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The rank algorithm of one run.

void TnmdsForm::SPSORT(TarrayD& X, std::int32_t N, TarrayI& IPERM, std::int32_t KFLAG, std::int32_t& IER,
                       std::int32_t startindex) {
  // The sort's own one-based element k.
  auto DX = [&](std::int32_t k) -> double& { return X[k - 1 + startindex]; };
  // The sort moves only the entries of IPERM, so that afterwards IPERM[i] is the element with rank
  // i. KFLAG 1 leaves X as it was, 2 also puts X in order, and the negative values do the same in
  // descending order. On an error IER is 1 or 2 and IPERM is not filled.
  IER = 0;
  const std::int32_t NN = N;
  if (NN < 1) {
    IER = 1;
    return;
  }
  const std::int32_t KK = std::abs(KFLAG);
  if (KK != 1 && KK != 2) {
    IER = 2;
    return;
  }
  for (std::int32_t i = 1; i <= NN; ++i)
    IPERM[i] = i;
  if (NN == 1) return;
  // Descending order is an ascending sort of the negated values; the signs are turned back after
  // the sort, before X is rearranged.
  if (KFLAG <= -1)
    for (std::int32_t i = 1; i <= NN; ++i)
      DX(i) = -DX(i);

  // Segments still to sort; the larger part is kept and the smaller sorted first, so the depth
  // stays below log2(N) + 1.
  std::int32_t IL[64], IU[64];
  std::int32_t M = 1, I = 1, J = NN, K, L, IJ, LM, LMT;
  double R = 0.375;

L30:
  if (I == J) goto L80;
  // The first pass raises R from 0.375 to 0.4140625, so a segment 1..5 takes its central element
  // at 1 + trunc(4 * 0.4140625) = 2.
  if (R <= 0.5898437)
    R += 3.90625e-2;
  else
    R -= 0.21875;
L40:
  K = I;
  // A central element by the moving fraction R, with the ends ordered about it.
  IJ = I + static_cast<std::int32_t>((J - I) * R);
  LM = IPERM[IJ];
  // Ordering the first, central and last elements leaves the first no larger and the last no
  // smaller than LM. The two scans below have no bounds check and rely on these ends to stop them
  // inside the segment.
  if (DX(IPERM[I]) > DX(LM)) {
    IPERM[IJ] = IPERM[I];
    IPERM[I] = LM;
    LM = IPERM[IJ];
  }
  L = J;
  if (DX(IPERM[J]) < DX(LM)) {
    IPERM[IJ] = IPERM[J];
    IPERM[J] = LM;
    LM = IPERM[IJ];
    if (DX(IPERM[I]) > DX(LM)) {
      IPERM[IJ] = IPERM[I];
      IPERM[I] = LM;
      LM = IPERM[IJ];
    }
  }
  goto L60;
L50:
  // Both scans have stopped on elements that belong to the other side, so their entries change
  // places and the scans go on.
  LMT = IPERM[L];
  IPERM[L] = IPERM[K];
  IPERM[K] = LMT;
L60:
  --L;
  if (DX(IPERM[L]) > DX(LM)) goto L60;
L70:
  ++K;
  if (DX(IPERM[K]) < DX(LM)) goto L70;
  // Once the scans have crossed, I..L holds nothing above LM and K..J nothing below it, so the two
  // parts can be sorted independently.
  if (K <= L) goto L50;
  if (L - I > J - K) {
    IL[M - 1] = I;
    IU[M - 1] = L;
    I = K;
  } else {
    IL[M - 1] = K;
    IU[M - 1] = J;
    J = L;
  }
  ++M;
  goto L90;
L80:
  // M is one more than the number of stored segments, so reaching 0 means that nothing is left to
  // sort.
  --M;
  if (M == 0) goto L120;
  I = IL[M - 1];
  J = IU[M - 1];
L90:
  if (J - I >= 1) goto L40;
  if (I == 1) goto L30;
  --I;
L100:
  // Short segments by straight insertion.
  ++I;
  if (I == J) goto L80;
  LM = IPERM[I + 1];
  if (DX(IPERM[I]) <= DX(LM)) goto L100;
  K = I;
L110:
  IPERM[K + 1] = IPERM[K];
  --K;
  if (DX(LM) < DX(IPERM[K])) goto L110;
  IPERM[K + 1] = LM;
  goto L100;

L120:
  if (KFLAG <= -1)
    for (std::int32_t i = 1; i <= NN; ++i)
      DX(i) = -DX(i);
  if (KK == 2) {
    // Follows each cycle of the permutation, marking the places already filled by negating them.
    for (std::int32_t ISTRT = 1; ISTRT <= NN; ++ISTRT) {
      if (IPERM[ISTRT] < 0) continue;
      std::int32_t INDX = ISTRT, INDX0 = INDX;
      // The first value of a cycle is overwritten at once, so it is kept for the cycle's last
      // place. With X = 30, 10, 20 and IPERM = 2, 3, 1 the places 1 and 2 receive 10 and 20, and
      // place 3 finally gets the saved 30.
      const double TEMP = DX(ISTRT);
      while (IPERM[INDX] > 0) {
        DX(INDX) = DX(IPERM[INDX]);
        INDX0 = INDX;
        IPERM[INDX] = -IPERM[INDX];
        INDX = std::abs(IPERM[INDX]);
      }
      DX(INDX0) = TEMP;
    }
    // Every entry was negated once while its cycle was followed, so one more change of sign gives
    // back the permutation the callers read.
    for (std::int32_t i = 1; i <= NN; ++i)
      IPERM[i] = -IPERM[i];
  }
}

// Moves each axis to mean 0 and divides all axes by one common factor, so that the total sum of
// squares is 1 and the proportions between the axes stay. The arguments are the highest indices,
// not the counts: n - 1 and dims - 1. Returns false when all points coincide.
bool TnmdsForm::renorm(TarrayDD& rval, std::int32_t notus1, std::int32_t nd1) {
  const std::int32_t n = notus1 + 1;
  for (std::int32_t k = 0; k <= nd1; ++k) {
    double m = 0;
    for (std::int32_t p = 0; p < n; ++p)
      m += rval[k][p];
    m /= n;
    for (std::int32_t p = 0; p < n; ++p)
      rval[k][p] -= m;
  }
  double S = 0;
  for (std::int32_t k = 0; k <= nd1; ++k)
    for (std::int32_t p = 0; p < n; ++p)
      S += rval[k][p] * rval[k][p];
  S = std::sqrt(S);
  const bool spread = S != 0;
  // Dividing by 1 leaves a collapsed configuration at the origin instead of filling it with NaN.
  if (!spread) S = 1;
  for (std::int32_t k = 0; k <= nd1; ++k)
    for (std::int32_t p = 0; p < n; ++p)
      rval[k][p] /= S;
  return spread;
}

// Fills rval1 with a starting configuration, axes by objects and both counted from 0, and passes
// on the verdict of renorm: false means that the points have no spread.
bool TnmdsForm::start(const TarrayDD& carr, std::int32_t n, std::int32_t dims, bool pcoinit, TarrayDD& rval1,
                      const std::function<void(double, double)>& eigenstep) {
  rval1.setlength(dims, n);
  if (pcoinit) {
    // Classical scaling of the dissimilarities. With fewer objects than dimensions the axes beyond
    // n have no eigenvalue and stay at 0.
    // Jacobi up to 500 objects as principal coordinates does, QL beyond, where Jacobi's cubic
    // sweeps alone would take longer than the whole scaling.
    // The runs go as a background task: the decomposition runs no events.
    TarrayDD A = centreddistances(carr, n, 2);
    TarrayD d;
    TarrayDD v;
    pcoeigen(A, n, d, v, nullptr, [&eigenstep](double done, double total) {
      if (eigenstep) eigenstep(done, total);
    });
    for (std::int32_t k = 1; k <= dims; ++k) {
      // An axis is its eigenvector times the root of its eigenvalue: an eigenvalue of 4 doubles
      // the vector. Dissimilarities that are not Euclidean can give negative eigenvalues, which
      // count as 0 and so flatten the axis instead of giving NaN.
      const double root = k <= n ? std::sqrt(std::max(d[k], 0.0)) : 0;
      for (std::int32_t p = 0; p < n; ++p)
        rval1[k - 1][p] = k <= n ? v[p + 1][k] * root : 0;
    }
  } else {
    // The numbers are drawn axis by axis and object by object; another loop order would give other
    // starts from the same random sequence.
    for (std::int32_t k = 0; k < dims; ++k)
      for (std::int32_t p = 0; p < n; ++p)
        rval1[k][p] = secondrandom();
  }
  return renorm(rval1, n - 1, dims - 1);
}

// Does the work that depends on the dissimilarities alone, so that one result can serve every run.
// Pairs are numbered from 1 in the order (0,1), (0,2), ... with j < l, and only the upper triangle
// of carr is read. The numbering has to match the one in runfrom, whose ranks point back into
// nbdwk.
TnmdsForm::Tnmdspairs TnmdsForm::preparepairs(const TarrayDD& carr, std::int32_t n) {
  Tnmdspairs s;
  s.n = n;
  const std::int32_t notus1 = n - 1, ntbnd = n * (n - 1) / 2;
  s.ntbnd = ntbnd;
  TarrayD rbdwk(ntbnd + 1);
  TarrayI iperm(ntbnd + 1);
  TarrayII nbdsrt(2, ntbnd + 1);
  s.nbdwk.setlength(2, ntbnd + 1);
  s.nbdrnk.setlength(2, n, n);
  std::int32_t k = 0;
  for (std::int32_t j = 0; j < notus1; ++j)
    for (std::int32_t l = j + 1; l <= notus1; ++l) {
      ++k;
      rbdwk[k] = carr[j + 1][l + 1];
      s.nbdwk[0][k] = j;
      s.nbdwk[1][k] = l;
    }
  std::int32_t ier = 0;
  // Mode 2 also sorts rbdwk itself, which the search for ties below depends on, as it compares
  // neighbouring values.
  SPSORT(rbdwk, ntbnd, iperm, 2, ier, 1);
  for (k = 1; k <= ntbnd; ++k) {
    nbdsrt[0][k] = s.nbdwk[0][iperm[k]];
    nbdsrt[1][k] = s.nbdwk[1][iperm[k]];
  }
  // Each run of equal dissimilarities, positions a..b, is the target interval of all its pairs.
  for (std::int32_t a = 1; a <= ntbnd;) {
    std::int32_t b = a;
    // Only exactly equal values form a block. Sorted values 0.1, 0.2, 0.2, 0.5 give the intervals
    // 1..1, 2..3, 2..3 and 4..4.
    while (b < ntbnd && rbdwk[b + 1] == rbdwk[a])
      ++b;
    for (std::int32_t e = a; e <= b; ++e) {
      const std::int32_t j = nbdsrt[0][e], l = nbdsrt[1][e];
      // Only the half with j < l is filled, so later lookups must put the smaller object first.
      s.nbdrnk[0][j][l] = a;
      s.nbdrnk[1][j][l] = b;
    }
    a = b + 1;
  }
  // The pairs in ascending order of dissimilarity with their tie blocks, from the target intervals.
  s.pj.resize(static_cast<std::size_t>(ntbnd));
  s.pl.resize(static_cast<std::size_t>(ntbnd));
  s.blocklast.resize(static_cast<std::size_t>(ntbnd));
  for (std::int32_t e = 1; e <= ntbnd; ++e) {
    const auto u = static_cast<std::size_t>(e - 1);
    s.pj[u] = nbdsrt[0][e];
    s.pl[u] = nbdsrt[1][e];
    // Changes the one-based end of the interval into a zero-based position: the intervals 1..1,
    // 2..3, 2..3, 4..4 become 0, 2, 2, 3.
    s.blocklast[u] = s.nbdrnk[1][s.pj[u]][s.pl[u]] - 1;
  }
  return s;
}

namespace {

// The disparities of a run: the least-squares non-decreasing fit to the configuration distances
// taken in the order of the dissimilarities (pool adjacent violators). Tied dissimilarities set no
// order among their pairs: within a tie block the pairs are taken in the order of their distances,
// so that a tie costs nothing that its own ranks can absorb, as the target rank intervals say.
struct Tdisparities {
  // Per sorted position e (0-based): the last position of its tie block.
  std::vector<std::int32_t> blocklast;
  // Working buffers, kept between calls so that the repeated fits of a run need not allocate them
  // anew. order maps a place in the fit to a sorted pair; sum and count describe the pooled
  // blocks, with the newest last.
  std::vector<std::int32_t> order;
  std::vector<double> sum;
  std::vector<std::int32_t> count;

  // dhat[e] for the distances d[e] of the sorted positions; returns Kruskal's stress-1,
  // sqrt(sum (d - dhat)^2 / sum d^2), 0 when every distance is 0.
  double fit(const std::vector<double>& d, std::vector<double>& dhat) {
    // blocklast must be set beforehand and have one entry for each distance in d.
    const std::size_t N = d.size();
    order.resize(N);
    for (std::size_t e = 0; e < N; ++e)
      order[e] = static_cast<std::int32_t>(e);
    for (std::size_t e = 0; e < N;) {
      // The loop goes from block to block, so e is the first position of a block here and last its
      // end.
      const std::size_t last = static_cast<std::size_t>(blocklast[e]);
      if (last > e)
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(e),
                  order.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                  [&d](std::int32_t a, std::int32_t b) { return d[a] < d[b]; });
      e = last + 1;
    }
    sum.clear();
    count.clear();
    for (std::size_t k = 0; k < N; ++k) {
      sum.push_back(d[order[k]]);
      count.push_back(1);
      // A new value starts a block of its own and is merged backwards for as long as the block
      // before it has the larger mean. Distances 1, 3, 2, 4 end as blocks with means 1, 2.5 and 4,
      // where 3 and 2 were pooled.
      while (sum.size() > 1) {
        const std::size_t t = sum.size() - 1;
        // Compares the two means by cross-multiplication, which needs no division; the counts are
        // at least 1, so the direction of the comparison holds.
        if (sum[t - 1] * count[t] <= sum[t] * count[t - 1]) break;
        sum[t - 1] += sum[t];
        count[t - 1] += count[t];
        sum.pop_back();
        count.pop_back();
      }
    }
    dhat.resize(N);
    std::size_t k = 0;
    for (std::size_t b = 0; b < sum.size(); ++b) {
      const double value = sum[b] / count[b];
      // k runs on across the blocks, and order sends each mean back to the pair whose distance
      // went into it.
      for (std::int32_t c = 0; c < count[b]; ++c)
        dhat[order[k++]] = value;
    }
    // For the distances 1, 3, 2, 4 fitted as 1, 2.5, 2.5, 4 the squared misfit is 0.5 and the
    // squared distances sum to 30, so the stress is sqrt(0.5 / 30), about 0.129.
    double num = 0, den = 0;
    for (std::size_t e = 0; e < N; ++e) {
      num += (d[e] - dhat[e]) * (d[e] - dhat[e]);
      den += d[e] * d[e];
    }
    return den > 0 ? std::sqrt(num / den) : 0;
  }
};

// Distances of configuration rval (dims x n, zero-based objects) for the sorted pairs.
void pairdistances(const TarrayDD& rval, std::int32_t dims, const std::vector<std::int32_t>& pj,
                   const std::vector<std::int32_t>& pl, std::vector<double>& d) {
  // The result follows the order of pj and pl, so d[e] belongs to the same pair as blocklast[e]
  // and the fitted value at e.
  d.resize(pj.size());
  for (std::size_t e = 0; e < pj.size(); ++e) {
    double s = 0;
    for (std::int32_t k = 0; k < dims; ++k) {
      const double u = rval[k][pj[e]] - rval[k][pl[e]];
      s += u * u;
    }
    d[e] = std::sqrt(s);
  }
}

// Centres and scales to a sum of squares of 1, without a message for a configuration at one point.
void quietrenorm(TarrayDD& rval, std::int32_t n, std::int32_t dims) {
  double S = 0;
  for (std::int32_t k = 0; k < dims; ++k) {
    double m = 0;
    for (std::int32_t p = 0; p < n; ++p)
      m += rval[k][p];
    m /= n;
    for (std::int32_t p = 0; p < n; ++p) {
      rval[k][p] -= m;
      // Summed after the mean of this axis has been taken off, which makes S the spread about the
      // centre.
      S += rval[k][p] * rval[k][p];
    }
  }
  if (S == 0) return;
  S = std::sqrt(S);
  for (std::int32_t k = 0; k < dims; ++k)
    for (std::int32_t p = 0; p < n; ++p)
      rval[k][p] /= S;
}

}  // namespace

// Computes stress-1 for a finished configuration without needing anything of an earlier run: it
// ranks the pairs anew and makes a single fit. The vectors and the matrix count from 1, dims may
// be at most 3, and vecz is read only when dims is 3.
double TnmdsForm::kruskalstress(const TarrayD& vecx, const TarrayD& vecy, const TarrayD& vecz,
                                std::int32_t dims, const TarrayDD& dissimilarities, std::int32_t n) {
  std::vector<std::int32_t> pj, pl;
  for (std::int32_t j = 0; j < n; ++j)
    for (std::int32_t l = j + 1; l < n; ++l) {
      pj.push_back(j);
      pl.push_back(l);
    }
  std::vector<std::size_t> byvalue(pj.size());
  for (std::size_t e = 0; e < byvalue.size(); ++e)
    byvalue[e] = e;
  auto value = [&](std::size_t e) { return dissimilarities[pj[e] + 1][pl[e] + 1]; };
  std::stable_sort(byvalue.begin(), byvalue.end(),
                   [&](std::size_t a, std::size_t b) { return value(a) < value(b); });
  std::vector<std::int32_t> sj, sl;
  Tdisparities fit;
  for (std::size_t e = 0; e < byvalue.size(); ++e) {
    sj.push_back(pj[byvalue[e]]);
    sl.push_back(pl[byvalue[e]]);
  }
  fit.blocklast.resize(byvalue.size());
  // Filled from the end, because a position tied with its successor takes over the successor's
  // block end. Values 0.1, 0.2, 0.2 give 2, then 2, then 0. The decrement inside the test lets the
  // unsigned index stop after 0.
  for (std::size_t e = byvalue.size(); e-- > 0;)
    fit.blocklast[e] = e + 1 < byvalue.size() && value(byvalue[e + 1]) == value(byvalue[e])
                           ? fit.blocklast[e + 1]
                           : static_cast<std::int32_t>(e);
  TarrayDD rval(3, n);
  const TarrayD* axes[3] = {&vecx, &vecy, &vecz};
  for (std::int32_t k = 0; k < dims; ++k)
    for (std::int32_t p = 0; p < n; ++p)
      rval[k][p] = (*axes[k])[p + 1];
  std::vector<double> d, dhat;
  pairdistances(rval, dims, sj, sl, d);
  return fit.fit(d, dhat);
}

namespace {

// The most steps of one run (where the last steps move the stress in its sixth digit).
constexpr int maxiterations = 200;

}  // namespace

// Improves one starting configuration step by step and returns it with its ranks and rank stress.
// The start comes by value because it is overwritten in place, while pairs is only read and can be
// shared by runs on several threads.
TnmdsForm::Tnmdsrun TnmdsForm::runfrom(const Tnmdspairs& pairs, TarrayDD rval1, std::int32_t dims,
                                       const std::function<void(int)>& step) {
  const std::int32_t n = pairs.n, notus1 = n - 1, ntbnd = pairs.ntbnd;
  const std::vector<std::int32_t>&pj = pairs.pj, &pl = pairs.pl;
  Tdisparities disparities;
  disparities.blocklast = pairs.blocklast;
  TarrayDD rval;

  // Majorisation (the Guttman transform with the disparities as targets) lowers the stress at every
  // step whatever the number of objects, where a fixed step size either crawls or overshoots. The
  // run stops when the stress falls by less than a millionth of itself, or after maxiterations.
  constexpr double stalled = 1e-6;
  std::vector<double> d, dhat;
  double previous = 0;
  int iteration = 1;
  for (; iteration <= maxiterations; ++iteration) {
    if (step) step(1);
    pairdistances(rval1, dims, pj, pl, d);
    const double stress = disparities.fit(d, dhat);
    // The first step has no earlier stress to compare with. At a previous stress of 0.2 the run
    // ends when the fall is below 0.0000002, and a rise ends it too. Leaving at stress 0 also
    // covers a configuration with all points together, where ss below would be 0.
    if (stress == 0 || (iteration > 1 && previous - stress < stalled * previous)) break;
    previous = stress;
    // Disparities scaled to a fixed sum of squares, so that the configuration cannot escape the
    // stress by shrinking.
    double ss = 0;
    for (double v : dhat)
      ss += v * v;
    // The scaled disparities have a mean square of 1. Three pairs with 1, 1 and 2 have ss = 6 and
    // are multiplied by sqrt(3 / 6), about 0.707.
    const double scale = std::sqrt(ntbnd / ss);
    rval = TarrayDD(dims, n, 0.0);
    for (std::int32_t e = 0; e < ntbnd; ++e) {
      if (d[e] == 0) continue;  // coincident points exert no force
      // The ratio of wanted to present distance: above 1 the two points are driven apart, below 1
      // they are drawn together.
      const double w = scale * dhat[e] / d[e];
      const std::int32_t j = pj[e], l = pl[e];
      for (std::int32_t k = 0; k < dims; ++k) {
        // All pairs read the old configuration in rval1 and add to the new one in rval, so the
        // order of the pairs has no part in the method. The equal and opposite shares keep the new
        // configuration centred.
        const double u = w * (rval1[k][j] - rval1[k][l]);
        rval[k][j] += u;
        rval[k][l] -= u;
      }
    }
    // Dividing by n completes the transform. If every ratio w were 1, a centred configuration
    // would come back unchanged, as the mean of the differences from one point to all points is
    // that point itself.
    for (std::int32_t k = 0; k < dims; ++k)
      for (std::int32_t p = 0; p < n; ++p)
        rval1[k][p] = rval[k][p] / n;
  }
  // Reports the steps that an early end has saved, so that each run counts for exactly
  // maxiterations: a run leaving in step 37 adds the other 163.
  if (step && iteration < maxiterations) step(maxiterations - iteration);
  // Brings the runs to a common size. A shift and a common factor change neither the order of the
  // distances nor the ranks taken next.
  quietrenorm(rval1, n, dims);

  // The obtained ranks of the final configuration, for the rank stress and the Shepard plot.
  Tnmdsrun run;
  TarrayD rbdwk(ntbnd + 1);
  run.iperm.setlength(ntbnd + 1);
  std::int32_t k = 0;
  for (std::int32_t j = 0; j < notus1; ++j)
    for (std::int32_t l = j + 1; l <= notus1; ++l) {
      // Counts the pairs in the same order as preparepairs, so that a pair number found here is
      // valid in nbdwk.
      ++k;
      double s = 0;
      for (std::int32_t dim = 0; dim < dims; ++dim) {
        const double u = rval1[dim][j] - rval1[dim][l];
        s += u * u;
      }
      rbdwk[k] = std::sqrt(s);
    }
  std::int32_t ier = 0;
  // Mode 1 leaves rbdwk alone; iperm[i] becomes the number of the pair with the i-th smallest
  // distance.
  SPSORT(rbdwk, ntbnd, run.iperm, 1, ier, 1);
  for (TarrayD* v : {&run.x, &run.y, &run.z})
    v->setlength(n + 1);
  // Goes over from objects counted from 0 to result vectors counted from 1. The second axis is
  // read without a test, so dims must be at least 2.
  for (std::int32_t p = 0; p < n; ++p) {
    run.x[p + 1] = rval1[0][p];
    run.y[p + 1] = rval1[1][p];
    if (dims == 3) run.z[p + 1] = rval1[2][p];
  }
  // Rank stress, each pair's target the first position of its tie block.
  double num = 0, den = 0;
  for (std::int32_t i = 1; i <= ntbnd; ++i) {
    const std::int32_t pos = run.iperm[i];
    // Looks up the target rank of the pair that obtained rank i. With three untied pairs of which
    // the first two changed places, the squared differences are 1, 1 and 0, the squared ranks sum
    // to 14, and the stress is sqrt(2 / 14), about 0.378.
    const double lo = pairs.nbdrnk[0][pairs.nbdwk[0][pos]][pairs.nbdwk[1][pos]];
    num += (lo - i) * (lo - i);
    den += static_cast<double>(i) * i;
  }
  run.rankstress = den > 0 ? std::sqrt(num / den) : 0;
  return run;
}

// Makes a single run on the member carr and leaves its ranks and target intervals in the members.
// The matrix and rundims_ must be set beforehand, and the vectors must already have room for slots
// 1..Mobjects.
void TnmdsForm::mds(TarrayD& vecx, TarrayD& vecy, TarrayD& vecz, std::int32_t Mobjects, bool pcoinit) {
  TarrayDD rval1;
  if (!start(carr, Mobjects, rundims_, pcoinit, rval1))
    platform::showerror(QStringLiteral("All points coincide"));
  Tnmdspairs pairs = preparepairs(carr, Mobjects);
  Tnmdsrun run = runfrom(pairs, std::move(rval1), rundims_, {});
  ntbnd = pairs.ntbnd;
  // The tables are moved out only now, since runfrom still had to read them from pairs.
  nbdwk = std::move(pairs.nbdwk);
  nbdrnk = std::move(pairs.nbdrnk);
  iperm = std::move(run.iperm);
  for (std::int32_t p = 1; p <= Mobjects; ++p) {
    vecx[p] = run.x[p];
    vecy[p] = run.y[p];
    if (rundims_ == 3) vecz[p] = run.z[p];
  }
}

// Makes all the runs from one ranking of the pairs and keeps the one with the lowest rank stress.
// Within a run the steps lower Kruskal's stress; the choice between runs goes by the ranks.
TnmdsForm::Tbestrun TnmdsForm::bestrun(const TarrayDD& carr, std::int32_t M, std::int32_t dims,
                                       const std::function<void(double, double)>& progress) {
  Tbestrun best;
  for (TarrayD* vec : {&best.vec1, &best.vec2, &best.vec3})
    vec->setlength(M + 1);
  // The starts in the order the runs used to draw them one after the other, so that the runs can
  // go on all cores with the same results.
  const double total = static_cast<double>(runs) * maxiterations;
  // Before the runs the bar stays where it is, but a stopped task ends between the steps of the
  // starting decomposition and before the pairs are ranked.
  auto before = [&](double, double) {
    if (progress) progress(0, total);
  };
  std::vector<TarrayDD> starts(runs);
  // All starts are made here, one after the other, before any run begins, so the random numbers
  // each run gets do not depend on how the threads are scheduled. One start without spread is
  // enough to set coincide.
  for (int r = 1; r <= runs; ++r)
    if (!start(carr, M, dims, r == 1, starts[static_cast<std::size_t>(r - 1)], before)) best.coincide = true;
  before(0, 0);
  const Tnmdspairs pairs = preparepairs(carr, M);
  before(0, 0);
  std::vector<Tnmdsrun> done(runs);
  // Shared by all runs, which add to it at the same time; it therefore has to be atomic.
  std::atomic<std::int64_t> steps{0};
  parallelfor(runs, [&](std::int64_t r) {
    const auto u = static_cast<std::size_t>(r);
    // Each run takes its own start and writes to its own slot of done, so the results need no
    // lock.
    done[u] = runfrom(pairs, std::move(starts[u]), dims, [&](int count) {
      // fetch_add returns the count before the addition, so the steps just made are added once
      // more to get the present total. With several threads the reports may arrive out of order.
      const std::int64_t now = steps.fetch_add(count) + count;
      if (progress) progress(static_cast<double>(now), total);
    });
  });
  const std::int32_t ntbnd = pairs.ntbnd;
  best.shep1.setlength(ntbnd + 1);
  best.shep2.setlength(ntbnd + 1);
  // The runs are compared in their fixed order and only a strictly lower stress replaces the best,
  // so among equals the earliest is kept whatever the order in which they finished.
  for (const Tnmdsrun& run : done)
    if (run.rankstress < best.stress) {
      best.vec1 = run.x;
      best.vec2 = run.y;
      best.vec3 = run.z;
      for (std::int32_t i = 1; i <= ntbnd; ++i) {
        const std::int32_t pos = run.iperm[i];
        // A point of the Shepard plot: the target rank of the pair against the rank it obtained.
        // Pairs tied in dissimilarity share the first rank of their block.
        best.shep1[i] = pairs.nbdrnk[0][pairs.nbdwk[0][pos]][pairs.nbdwk[1][pos]];
        best.shep2[i] = i;
      }
      best.stress = run.rankstress;
    }
  return best;
}

// ---------------------------------------------------------------------------------------------
// The window.

TnmdsForm::TnmdsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  // Builds the pages first, then the bottom panel and the task that uses its progress bar, then
  // the graphs, and connects the controls last, so that setting their first states triggers no
  // drawing.
  setupcommandwindow(this, QStringLiteral("nmdsForm"), QStringLiteral("Non-metric Multidimensional Scaling"),
                     700, 500);
  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* corrLabel = new QLabel(QStringLiteral("Similarity index"));
  corrCombo = named(new QComboBox, "corrCombo");
  // The place of an entry in this list is the index later given to distancebyindex, so the entries
  // must keep the order of distancelabels.
  for (const std::string& label : distancelabels())
    corrCombo->addItem(QString::fromStdString(label));
  auto* dimGroup = named(new QGroupBox(QStringLiteral("Dimensionality")), "GroupBox1");
  auto* dl = new QHBoxLayout(dimGroup);
  dim2DRadio = named(new QRadioButton(QStringLiteral("2D"), dimGroup), "dim2DRadio");
  dim3DRadio = named(new QRadioButton(QStringLiteral("3D"), dimGroup), "dim3DRadio");
  dim2DRadio->setChecked(true);
  dl->addWidget(dim2DRadio);
  dl->addWidget(dim3DRadio);
  auto* envRow = new QWidget;
  auto* el = new QHBoxLayout(envRow);
  el->setContentsMargins(0, 0, 0, 0);
  el->addWidget(new QLabel(QStringLiteral("Environm. variabs:"), envRow));
  envirNumber = named(new Tnumberbox(0, 1e9, 0, envRow), "envirNumber");
  el->addWidget(envirNumber);
  recomputeButton = named(new QPushButton(QStringLiteral("Compute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  GroupBox2 = named(new QGroupBox(QStringLiteral("Plot axes")), "GroupBox2");
  auto* al = new QHBoxLayout(GroupBox2);
  ax12Radio = named(new QRadioButton(QStringLiteral("1+2"), GroupBox2), "ax12Radio");
  ax23Radio = named(new QRadioButton(QStringLiteral("2+3"), GroupBox2), "ax23Radio");
  ax12Radio->setChecked(true);
  al->addWidget(ax12Radio);
  al->addWidget(ax23Radio);
  GroupBox2->setEnabled(false);
  ellipseCheck = newcheck("ellipseCheck", "95% ellipses");
  convexCheck = newcheck("convexCheck", "Convex hulls");
  mstCheck = newcheck("mstCheck", "Min. spanning tree");
  labelsCheck = newcheck("labelsCheck", "Row labels");
  grouplabelsCheck = newcheck("grouplabelsCheck", "Group labels");
  speciesCheck = newcheck("speciesCheck", "Column scores (WA)");
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Scatter plot"),
                          {corrLabel, corrCombo, dimGroup, envRow, recomputeButton, GroupBox2, ellipseCheck,
                           convexCheck, mstCheck, labelsCheck, grouplabelsCheck, speciesCheck},
                          graphsetButton);

  auto* scorestab = new QWidget;
  auto* scl = new QVBoxLayout(scorestab);
  dataCombo = named(new QComboBox(scorestab), "dataCombo");
  dataCombo->addItems({QStringLiteral("Scores"), QStringLiteral("Column scores (WA)"),
                       QStringLiteral("Environmental variables")});
  dataCombo->setEnabled(false);
  TMSFMXGrid1 = named(new Tresultgrid(scorestab), "TMSFMXGrid1");
  scl->addWidget(dataCombo);
  scl->addWidget(TMSFMXGrid1, 1);
  TabControl1->addTab(scorestab, QStringLiteral("Scores"));

  auto* stresspanel = new QWidget;
  auto* gl = new QGridLayout(stresspanel);
  gl->addWidget(new QLabel(QStringLiteral("Stress:")), 0, 0);
  stressLabel = named(new QLabel, "stressLabel");
  gl->addWidget(stressLabel, 0, 1);
  gl->addWidget(new QLabel(QStringLiteral("R^2:")), 1, 0);
  gl->addWidget(new QLabel(QStringLiteral("Axis 1:")), 2, 0);
  R2Label1 = named(new QLabel, "R2Label1");
  gl->addWidget(R2Label1, 2, 1);
  gl->addWidget(new QLabel(QStringLiteral("Axis 2:")), 3, 0);
  R2Label2 = named(new QLabel, "R2Label2");
  gl->addWidget(R2Label2, 3, 1);
  axis3Label = named(new QLabel(QStringLiteral("Axis 3:")), "axis3Label");
  gl->addWidget(axis3Label, 4, 0);
  R2Label3 = named(new QLabel, "R2Label3");
  gl->addWidget(R2Label3, 4, 1);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Shepard plot"),
                          {stresspanel}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Variance"));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("nmds.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  grc = PaintBox1->graph();
  grc->axes = true;
  grc2 = PaintBox2->graph();
  grc2->axes = true;
  grc2->xlabeltext = QStringLiteral("Target rank");
  grc2->ylabeltext = QStringLiteral("Obtained rank");

  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(recomputeButton, &QPushButton::clicked, this, &TnmdsForm::recomputeButtonClick);
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, speciesCheck})
    connect(c, &QCheckBox::toggled, this, [this] { plotplot(); });
  // A change of axes toggles both buttons; reacting only to the one switched on draws the plot
  // once.
  for (QRadioButton* r : {ax12Radio, ax23Radio})
    connect(r, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) plotplot();
    });
  connect(dataCombo, &QComboBox::currentIndexChanged, this, [this] { fillscores(); });
}

TnmdsForm::~TnmdsForm() {
  // The data array was obtained through the main window and goes back to it, provided that window
  // still exists.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TnmdsForm::execute() {
  // A running computation will still deliver its results to this window, so the selection cannot
  // be replaced under it.
  if (processing) return;
  if (!mainForm()->replacearray(arr, false)) return;
  processing = false;
  if (arr->numrows < 2 || arr->numcolumns < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and 2 columns required"));
    mainForm()->freearray(arr);
    hide();
    return;
  }
  M = arr->numrows;
  // A window used before shows nothing of the earlier selection.
  computed = false;
  // Clearing these together with computed makes the two plot calls below draw empty graphs and
  // zero figures.
  beststress = ax1r2 = ax2r2 = ax3r2 = 0;
  shepvec1 = shepvec2 = TarrayD();
  dataCombo->setEnabled(false);
  TMSFMXGrid1->setsize(0, 0);
  TMSFMXGrid2->setsize(0, 0);
  plotplot();
  plotshepard();
  show();
}

namespace {

// What one computation reads and makes, held by the task so that nothing of the window is touched
// from it. Everything is built apart and replaces the shown results only when it is complete; the
// option controls meanwhile redraw the previous one.
struct Tnmdscomputation {
  // Both matrices count from 1 and have one row for each object; they are copies, so the task does
  // not read the window's array.
  TarrayDD X, env;  // the data columns and the environmental ones
  QStringList types;
  bool asked = false;  // the distances were taken on the window's thread
  TarrayDD carr, colscores;
  TarrayD vec1, vec2, vec3, shep1, shep2, env1, env2, env3;
  // The fit figures of an axis that is not computed stay 0, as the third does in two dimensions.
  double stress = missingvalue, r2[3] = {0, 0, 0};
  bool coincide = false, complete = false;
};

}  // namespace

// Checks the options, copies the input and starts the task. The result members are not changed
// here, only when the task has ended.
void TnmdsForm::recompute() {
  if (!arr) return;
  err = 0;
  // The first e columns are environmental and the K after them are data. With 10 columns and e = 3
  // there are 7 data columns, the first of them column 4 of the array.
  const std::int32_t e = static_cast<std::int32_t>(std::trunc(envirNumber->value()));
  const std::int32_t K = arr->numcolumns - e;
  if (M < 2 || K < 2) {
    platform::showerror(QStringLiteral("At least 2 rows and ") + QString::number(e + 2) +
                        QStringLiteral(" columns required"));
    return;
  }
  if (dim2DRadio->isChecked()) {
    // Two dimensions have no third axis to show. If 2+3 was chosen, this switch redraws the
    // earlier result at once through the toggled handler.
    ax12Radio->setChecked(true);
    GroupBox2->setEnabled(false);
  } else
    GroupBox2->setEnabled(true);
  // Kept apart from nd, which goes on describing the shown result until the new one is complete.
  rundims_ = dim2DRadio->isChecked() ? 2 : 3;
  const std::int32_t dims = rundims_, n = M;
  const int index = corrCombo->currentIndex();

  // Both functions given to the task hold a copy of this pointer, so the record outlives the
  // return from recompute.
  auto run = std::make_shared<Tnmdscomputation>();
  run->X.setlength(M + 1, K + 1);
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t j = 1; j <= K; ++j)
      run->X[i][j] = arr->arr[i][e + j];
  run->env.setlength(M + 1, e + 1);
  for (std::int32_t i = 1; i <= M; ++i)
    for (std::int32_t u = 1; u <= e; ++u)
      run->env[i][u] = arr->arr[i][u];
  // The list of types counts from 0, so dropping e entries puts the type of the first data column
  // in front.
  run->types = arr->datatypes.mid(e);
  run->carr.setlength(M + 1, M + 1);
  runguarded(
      [&] {
        // "Mixed" asks its user for its indices, so its distances are taken here; every other
        // index is computed by the task.
        if (distancelabels().at(static_cast<std::size_t>(index)) == "Mixed") {
          if (!distancebyindex(index, run->X, M, K, run->types, this, run->carr)) {
            // A cancelled or failed choice of indices ends here: no task is started and the shown
            // result stays.
            err = 1;
            return;
          }
          run->asked = true;
        }
        task_->start(
            {},
            [run, index, n, K, e, dims](Ttaskcontrol& control) {
              // One bar: the distances to 10 %, the runs the rest.
              Tnmdscomputation& out = *run;
              {
                // The inner block ends the life of this progress receiver before the runs begin to
                // report their own share of the bar.
                const Tdistanceprogress scope(
                    [&control](double done, double total) { control.step(0.1 * done, total); });
                // Leaving here keeps complete at false, which the closing function treats as a
                // failure.
                if (!out.asked && !distancebyindex(index, out.X, n, K, out.types, nullptr, out.carr)) return;
              }
              const std::int32_t pairs = n * (n - 1) / 2;
              // Halfway through the runs, at 1100 of 2200 steps, the bar stands at 0.1 + 0.45 =
              // 0.55.
              Tbestrun best = bestrun(out.carr, n, dims, [&control](double done, double total) {
                control.step(0.1 + 0.9 * done / total, 1);
              });
              out.coincide = best.coincide;
              out.vec1 = std::move(best.vec1);
              out.vec2 = std::move(best.vec2);
              if (dims == 3) out.vec3 = std::move(best.vec3);
              out.shep1 = std::move(best.shep1);
              out.shep2 = std::move(best.shep2);
              out.stress = best.stress;

              if (dims == 2)
                principalrotate2d(out.vec1, out.vec2, n);
              else
                principalrotate3d(out.vec1, out.vec2, out.vec3, n);
              TarrayD* axes[3] = {&out.vec1, &out.vec2, &out.vec3};
              for (int a = 0; a < dims; ++a) {
                TarrayD& v = *axes[a];
                // The sign of an axis is arbitrary. It is fixed by giving the first object a score
                // no higher than the last one's; mirroring changes no distance between points.
                if (v[1] > v[n])
                  for (std::int32_t i = 1; i <= n; ++i)
                    v[i] = -v[i];
              }

              TarrayD dist(pairs + 1), diff(pairs + 1);
              for (int a = 0; a < dims; ++a) {
                const TarrayD& v = *axes[a];
                std::int32_t k = 0;
                for (std::int32_t i = 1; i <= n; ++i)
                  for (std::int32_t j = 1; j < i; ++j) {
                    ++k;
                    // Reads the lower triangle, whereas the ranking of the pairs read the upper
                    // one, so both rely on a symmetric matrix.
                    dist[k] = out.carr[i][j];
                    diff[k] = std::fabs(v[i] - v[j]);
                  }
                // An axis on which the differences fall as the dissimilarities grow explains
                // nothing and counts as 0, where squaring alone would hide the sign. A correlation
                // of 0.8 gives 0.64, one of -0.2 gives 0.
                const double r = std::clamp(correlation(dist, diff, pairs), 0.0, 1.0);
                out.r2[a] = r * r;
              }

              TarrayD* env[3] = {&out.env1, &out.env2, &out.env3};
              for (int a = 0; a < dims; ++a)
                env[a]->setlength(e + 1);
              TarrayD column(n + 1);
              for (std::int32_t u = 1; u <= e; ++u) {
                for (std::int32_t i = 1; i <= n; ++i)
                  column[i] = out.env[i][u];
                // The limits take off rounding that could carry a perfect correlation slightly
                // past 1 or -1.
                for (int a = 0; a < dims; ++a)
                  (*env[a])[u] = std::clamp(correlation(*axes[a], column, n), -1.0, 1.0);
              }

              const TarrayDD& X = out.X;
              out.colscores.setlength(K + 1, dims + 1);
              for (std::int32_t j = 1; j <= K; ++j) {
                // A column's score is the mean of the object scores weighted by the column's
                // values: values 1 and 3 at scores 0.2 and 0.6 give (0.2 + 1.8) / 4 = 0.5. Missing
                // values are left out of both sums, and a column whose sum is 0 is put at the
                // origin.
                double W = 0, s[3] = {0, 0, 0};
                for (std::int32_t i = 1; i <= n; ++i)
                  if (X[i][j] != missingvalue) {
                    W += X[i][j];
                    for (int a = 0; a < dims; ++a)
                      s[a] += (*axes[a])[i] * X[i][j];
                  }
                for (int a = 0; a < dims; ++a)
                  out.colscores[j][a + 1] = W != 0 ? s[a] / W : 0;
              }
              // Set as the very last step, so that a task ended anywhere before it is not taken
              // for a finished one.
              out.complete = true;
            },
            [this, run, e, K, dims](bool completed) {
              // The closing function is the one that touches the window. It shows the message the
              // task could only note down, and takes over the results.
              Tnmdscomputation& out = *run;
              if (out.coincide) platform::showerror(QStringLiteral("All points coincide"));
              // The members have not been changed yet, so after a stop or failure the earlier
              // result stays on show.
              if (!completed || !out.complete) {
                err = 1;
                return;
              }
              // The counts and the arrays they describe change together, before any drawing,
              // because the drawing functions index the arrays by these counts.
              envN = e;
              Nglobal = K;
              nd = dims;
              carr = std::move(out.carr);
              colscores = std::move(out.colscores);
              vec1 = std::move(out.vec1);
              vec2 = std::move(out.vec2);
              vec3 = std::move(out.vec3);
              shepvec1 = std::move(out.shep1);
              shepvec2 = std::move(out.shep2);
              envcorr1 = std::move(out.env1);
              envcorr2 = std::move(out.env2);
              envcorr3 = std::move(out.env3);
              beststress = out.stress;
              ax1r2 = out.r2[0];
              ax2r2 = out.r2[1];
              ax3r2 = out.r2[2];
              // Must come before the four calls below, since they test it and would otherwise
              // leave their displays empty or incomplete.
              computed = true;
              dataCombo->setEnabled(true);
              plotplot();
              plotshepard();
              fillscores();
              fillvariance();
            });
      },
      {}, fpcheck::off);
}

// Builds the scatter plot anew from the stored results and the present state of the option
// controls; nothing is computed again, so each option can call it directly.
void TnmdsForm::plotplot() {
  cleargraph(grc);
  // The choice 2+3 counts only for a three-dimensional result, because vec3 is empty after a
  // two-dimensional one.
  const bool axes23 = ax23Radio->isChecked() && nd == 3;
  grc->xlabeltext = axes23 ? QStringLiteral("Coordinate 2") : QStringLiteral("Coordinate 1");
  grc->ylabeltext = axes23 ? QStringLiteral("Coordinate 3") : QStringLiteral("Coordinate 2");
  setscale(grc);
  if (!computed || !arr) return;
  const TarrayD& a = axes23 ? vec2 : vec1;
  const TarrayD& b = axes23 ? vec3 : vec2;
  constexpr Talphacolor purple = 0xFF800080;
  addpoints(grc, a, b, 1, arr->rowsymbols, arr->rownames, arr->rowcolors, false);
  addgroupkey(grc, arr->group1nums, arr->group1names, arr->rowsymbols, arr->rowcolors);
  addlabels(grc, a, b, blue, arr->rownames, labelsCheck->isChecked(), false);
  if (ellipseCheck->isChecked()) addgroupellipses(grc, a, b, arr->group1nums, arr->rowcolors, false);
  if (convexCheck->isChecked())
    addgrouphulls(grc, a, b, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
  if (grouplabelsCheck->isChecked()) addgrouplabels(grc, a, b, arr->group1nums, arr->group1names, false);
  // The tree is given the original dissimilarities in carr besides the plotted coordinates.
  if (mstCheck->isChecked()) addspanningtree(grc, a, b, M, carr, true, false);
  if (envN > 0) {
    double lo = 2147483647.0, hi = -2147483647.0;
    for (std::int32_t i = 1; i <= M; ++i) {
      lo = std::min(lo, b[i]);
      hi = std::max(hi, b[i]);
    }
    // Correlations lie between -1 and 1 and are stretched to the vertical spread of the points.
    // With scores from -0.5 to 0.5, L is 0.7 and a correlation of 0.5 reaches 0.35 from the
    // origin.
    const double L = 0.7 * (hi - lo);
    for (std::int32_t u = 1; u <= envN; ++u) {
      const double x = (axes23 ? envcorr2[u] : envcorr1[u]) * L, y = (axes23 ? envcorr3[u] : envcorr2[u]) * L;
      addline(grc, 0, 0, x, y, 1, green, Tstrokedash::solid, -1);
      // The environmental columns come first in the array, so variable u has the name at u - 1;
      // the names of the data columns below start after envN.
      addtext(grc, x, y, 1, green, arr->colnames.value(u - 1), true);
    }
  }
  if (speciesCheck->isChecked()) {
    TarrayD xs(Nglobal + 1), ys(Nglobal + 1);
    for (std::int32_t j = 1; j <= Nglobal; ++j) {
      xs[j] = colscores[j][axes23 ? 2 : 1];
      ys[j] = colscores[j][axes23 ? 3 : 2];
    }
    adddots(grc, xs, ys, purple, false);
    for (std::int32_t j = 1; j <= Nglobal; ++j)
      addtext(grc, xs[j], ys[j], 1, purple, arr->colnames.value(envN + j - 1), true);
  }
  // Comes last so that the lines and column scores added above are taken into the scale as well.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TnmdsForm::plotshepard() {
  cleargraph(grc2);
  grc2->xlabeltext = QStringLiteral("Target rank");
  grc2->ylabeltext = QStringLiteral("Obtained rank");
  stressLabel->setText(num(beststress, 4));
  R2Label1->setText(num(ax1r2, 4));
  R2Label2->setText(num(ax2r2, 4));
  R2Label3->setText(num(ax3r2, 4));
  // Goes by the computed result and not by the radio buttons, which may already have been changed
  // for the next one.
  const bool three = computed && nd == 3;
  axis3Label->setVisible(three);
  R2Label3->setVisible(three);
  setscale(grc2);
  // Slot 0 is not used, so a length of 1 or less means that there are no pairs to draw.
  if (shepvec1.length() > 1) adddots(grc2, shepvec1, shepvec2, opaqueblack, false);
  autoscale(grc2, true, true);
  PaintBox2->replot();
}

// Shows one of three tables in the same grid: object scores, column scores or environmental
// correlations, one row for each item and one column for each axis of the shown result.
void TnmdsForm::fillscores() {
  if (!computed || !arr) return;
  const int choice = dataCombo->currentIndex();
  const TarrayD* axes[3] = {&vec1, &vec2, &vec3};
  const TarrayD* env[3] = {&envcorr1, &envcorr2, &envcorr3};
  // The numbers follow the order of the entries in dataCombo, and the names and values below
  // choose by the same numbers.
  const std::int32_t rows = choice == 0 ? M : choice == 1 ? Nglobal : envN;
  TMSFMXGrid1->beginupdate();
  TMSFMXGrid1->clearcells();
  TMSFMXGrid1->setsize(nd + 1, rows + 1);
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  TMSFMXGrid1->Cells(0, 0) = QStringLiteral("Name");
  for (int a = 1; a <= nd; ++a)
    TMSFMXGrid1->Cells(a, 0) = QStringLiteral("Axis ") + QString::number(a);
  for (std::int32_t r = 1; r <= rows; ++r) {
    QString name;
    if (choice == 0)
      name = arr->rownames.value(r - 1);
    else if (choice == 1)
      name = arr->colnames.value(envN + r - 1);
    else
      name = arr->colnames.value(r - 1);
    TMSFMXGrid1->Cells(0, r) = name;
    for (int a = 1; a <= nd; ++a) {
      const double x = choice == 0 ? (*axes[a - 1])[r] : choice == 1 ? colscores[r][a] : (*env[a - 1])[r];
      TMSFMXGrid1->Cells(a, r) = num(x, 5);
    }
  }
  TMSFMXGrid1->endupdate();
}

// Lists for each group, one column each, how far its members lie from the group's centroid,
// measured over all computed axes.
void TnmdsForm::fillvariance() {
  if (!computed || !arr) return;
  const std::int32_t ng = arr->numgroups1;
  const TarrayI& g = arr->group1nums;
  const TarrayD* axes[3] = {&vec1, &vec2, &vec3};
  // Slot 0 stays unused but keeps the vector from being empty, so the maximum below exists even
  // without groups.
  std::vector<std::int32_t> count(ng + 1, 0);
  // Objects whose group number lies outside 1..ng are not counted and appear in no column.
  for (std::int32_t i = 1; i <= M; ++i)
    if (g[i] >= 1 && g[i] <= ng) ++count[g[i]];
  const std::int32_t c = *std::max_element(count.begin(), count.end());
  TMSFMXGrid2->beginupdate();
  TMSFMXGrid2->clearcells();
  // The longest group sets the number of rows; shorter columns keep empty cells at the bottom.
  TMSFMXGrid2->setsize(ng, c + 1);
  TMSFMXGrid2->setfixedrows(1);
  for (std::int32_t k = 1; k <= ng; ++k) {
    TMSFMXGrid2->Cells(k - 1, 0) = arr->group1names.value(k - 1);
    double centroid[3] = {0, 0, 0};
    for (std::int32_t i = 1; i <= M; ++i)
      if (g[i] == k)
        for (int a = 0; a < nd; ++a)
          centroid[a] += (*axes[a])[i];
    for (int a = 0; a < nd; ++a)
      centroid[a] /= count[k] > 0 ? count[k] : 1;
    std::int32_t row = 0;
    for (std::int32_t i = 1; i <= M; ++i)
      if (g[i] == k) {
        double s = 0;
        for (int a = 0; a < nd; ++a)
          s += ((*axes[a])[i] - centroid[a]) * ((*axes[a])[i] - centroid[a]);
        // Two members at 0 and 2 on the first axis and equal on the others have their centroid at
        // 1 and are both listed with 1. The rows follow the order of the objects in the data.
        TMSFMXGrid2->Cells(k - 1, ++row) = num(std::sqrt(s), 5);
      }
  }
  TMSFMXGrid2->endupdate();
}

void TnmdsForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  QWidget* tab = TabControl1->currentWidget();
  // The shown page is recognised as the direct parent of its graph or grid, so these must stay
  // immediate children of their pages. Graphs are copied as pictures, grids as text.
  if (tab == PaintBox1->parentWidget())
    PaintBox1->copybitmap();
  else if (tab == PaintBox2->parentWidget())
    PaintBox2->copybitmap();
  else if (tab == TMSFMXGrid1->parentWidget())
    clipboard->setText(gridtotext(*TMSFMXGrid1));
  else if (tab == TMSFMXGrid2->parentWidget())
    clipboard->setText(gridtotext(*TMSFMXGrid2));
}

}  // namespace lumo
