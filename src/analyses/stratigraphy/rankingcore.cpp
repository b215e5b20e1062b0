/*
 * Computes the ranking and scaling without any window of its own. Pair counts over the wells are
 * sorted roughly by presort, refined by haymethod, which exchanges matrix rows, columns and rank
 * together, and read by computeranges. scalesequence then turns counts made in the final order
 * into z-values, estimates distances between neighbours, sorts by them and repeats until the order
 * holds. The helpers at the end fit the line of correlation and rank levels. Arrays count from 1
 * with index 0 unused, and a matrix must stay arranged by the same order as the vector that names
 * its events.
 */
#include "analyses/stratigraphy/rankingcore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "numlib/svd.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr double twopi = 6.283185308;
// Lies outside -3 to 3 on purpose: usable then skips the pair, and REORD turns it back into two
// zero counts.
constexpr double noinformation = 9;
constexpr int maxcycleslots = 3000;  // 1500 broken cycles, two slots each
constexpr int maxexchanges = 90000;
constexpr int longrun = 5;  // saturated third events in a row that end a scan
constexpr int maxpasses = 5;

// Frequencies of the events order[1..N] (the identity without order) over the wells, then the
// threshold on the number of common wells.
void pairfrequencies(const TarrayDD& events, int N, int threshold, const TarrayD* order, TarrayDD& s,
                     const Trankingstep& step) {
  // s[i][j] becomes the number of wells where i has the smaller level than j, equal levels adding
  // 0.5 to both sides, so s[i][j] + s[j][i] is the number of wells with both.
  s = TarrayDD(N + 1, N + 1);
  const int wells = static_cast<int>(events.length()) - 1;
  std::vector<int> seen;
  std::vector<double> level;
  for (int w = 1; w <= wells; ++w) {
    if (step) step(static_cast<double>(w - 1) / wells);
    seen.clear();
    level.clear();
    for (int p = 1; p <= N; ++p) {
      // The matrix is indexed by position, the levels by event; order translates between them.
      const int e = order ? static_cast<int>((*order)[p]) : p;
      const double v = events.at(w, e);
      if (observedlevel(v)) {
        seen.push_back(p);
        level.push_back(v);
      }
    }
    // Goes over ordered pairs, so each pair is met twice and each meeting fills one side.
    for (std::size_t a = 0; a < seen.size(); ++a)
      for (std::size_t b = 0; b < seen.size(); ++b) {
        if (a == b) continue;
        if (level[a] < level[b])
          s[seen[a]][seen[b]] += 1;
        else if (level[a] == level[b])
          s[seen[a]][seen[b]] += 0.5;
      }
  }
  // Both sides end at 0 although they are cleared one after the other: with counts 2 and 1 and a
  // threshold of 4, the sum 3 clears the first, and the remaining 1 is below 4 as well.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (s[i][j] + s[j][i] < threshold) s[i][j] = 0;
}

// Rows and then columns p and q of a square matrix exchanged.
void swaprowscols(TarrayDD& m, int N, int p, int q) {
  for (int c = 0; c <= N; ++c)
    std::swap(m[p][c], m[q][c]);
  for (int r = 0; r <= N; ++r)
    std::swap(m[r][p], m[r][q]);
}

// The exact comparison works because the events are whole numbers that were only copied; 0 means
// not found.
int positionof(const TarrayD& IPOS, int N, double event) {
  for (int p = 1; p <= N; ++p)
    if (IPOS[p] == event) return p;
  return 0;
}

// One term of the weighted estimate: a z-value x with its complementary frequency h, corrected
// when asked and x is the clipped value; gives the value used and its weight.
struct weighedz {
  double x, w;
};
weighedz weigh(double x, double h, bool correct, double AAA) {
  // h is the number of wells times 1 - F(x), so this division gives the number of wells back.
  double n = h / (1 - ZTOF(x));
  double P = ZTOF(x);
  if (correct && x == AAA) {
    n = h / ZTOF(-AAA);
    // A proportion of 1 has no finite z-value, so half a well is taken off: 5 wells give P = 0.9
    // and x of about 1.28.
    P = (n - 0.5) / n;
    x = normalscore(P);
  }
  return {x, n * std::exp(-x * x) / (twopi * P * (1 - P))};
}

// A comparison with NaN is false, so such values are refused too.
bool usable(double a, double b) { return a >= -3 && a <= 3 && b >= -3 && b <= 3; }

}  // namespace

void compute_s(const TarrayDD& events, int N, int threshold, TarrayDD& s, const Trankingstep& step) {
  pairfrequencies(events, N, threshold, nullptr, s, step);
}

void compute_s_again(const TarrayDD& events, int N, int threshold, const TarrayD& order, TarrayDD& s,
                     const Trankingstep& step) {
  pairfrequencies(events, N, threshold, &order, s, step);
}

// Scores each event by the share of the others it precedes, sorts by falling score, and leaves
// rank[p] as the event at position p and s2 as s in that order.
void presort(const TarrayDD& s, int N, TarrayD& Ai, TarrayD& rank, TarrayDD& s2) {
  Ai = TarrayD(N + 1);
  rank = TarrayD(N + 1);
  for (int j = 1; j <= N; ++j) {
    double score = 0;
    int e = 0;
    for (int l = 1; l <= N; ++l) {
      // Pairs never compared are skipped, which also avoids dividing 0 by 0 in the next step.
      if (l == j || (s[j][l] == 0 && s[l][j] == 0)) continue;
      const double f = s[j][l] / (s[j][l] + s[l][j]);
      if (f > 0.5)
        score += 1;
      else if (f == 0.5)
        score += 0.5;
      ++e;
    }
    // Scales the score as if all N - 1 others had been compared: with N = 5, a score of 1.5 from 2
    // comparisons gives 3.
    Ai[j] = e == 0 ? 0 : score * (N - 1) / e;
  }
  for (int p = 1; p <= N; ++p)
    rank[p] = p;
  for (int p = 1; p < N; ++p)
    for (int q = p + 1; q <= N; ++q)
      if (Ai[q] > Ai[p]) {
        std::swap(rank[p], rank[q]);
        std::swap(Ai[p], Ai[q]);
      }
  s2 = TarrayDD(N + 1, N + 1);
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q <= N; ++q)
      s2[p][q] = s[static_cast<int>(rank[p])][static_cast<int>(rank[q])];
}

Thaystate::Thaystate() : A(maxcycleslots + 1), B(maxcycleslots + 1), CC(2 * maxcycleslots + 1) {}

// Settles the positions from the first to the last. Whenever a later event precedes the one at j
// more often by more than tol, the two change places and the search starts again behind j; when
// none does, j is settled.
Thayend haymethod(TarrayDD& s2, TarrayD& rank, int N, double tol, Thaystate& state,
                  const Trankingstep& step) {
  // Holds the last ten events put at position j, the newest at index 10.
  TarrayD WVEC(11);
  for (int j = 1; j <= N; ++j) {
    bool newpass = true;
    int pass = 0;
    for (;;) {
      // Each exchange moves two rows and columns: the share done is that of the positions settled.
      if (step) step(static_cast<double>(j - 1) / N);
      if (newpass) {
        // Tested before each new pass, so CYCLE never stores beyond the end of its arrays.
        if (state.IA > maxcycleslots) {
          platform::showerror(QStringLiteral("NUMBER OF CYCLES HAS EXCEEDED THE ALLOWED MAXIMUM"));
          return Thayend::toomanycycles;
        }
        WVEC.fill(0);
        pass = 0;
        newpass = false;
      }
      int l = j + 1;
      // With tol = 0.5, counts of 2 and 2.5 bring no exchange, since 2 is not below 2.
      while (l <= N && !(s2[j][l] < s2[l][j] - tol))
        ++l;
      if (l > N) break;
      // Matrix and rank must change together, or the rows would no longer belong to the events in
      // rank.
      swaprowscols(s2, N, j, l);
      std::swap(rank[j], rank[l]);
      for (int k = 1; k <= 9; ++k)
        WVEC[k] = WVEC[k + 1];
      WVEC[10] = rank[j];
      if (++state.exchanges >= maxexchanges) {
        platform::showerror(QStringLiteral("NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED"));
        return Thayend::toomanyexchanges;
      }
      if (++pass > 100 && WVEC[1] > 0) {
        // The search for the oldest event starts at 4 because a cycle has at least three events:
        // two cannot each precede the other more often when tol is not negative. Entries 7, 3, 5,
        // 7 give o = 4 and a cycle of 3.
        int o = 4;
        while (o <= 10 && WVEC[o] != WVEC[1])
          ++o;
        if (o <= 10) {
          CYCLE(0, o - 1, WVEC, state, rank, s2, N);
          newpass = true;
        }
      }
    }
  }
  // Once all positions are settled the pairs set to 0 get their counts back, since computeranges
  // reads them.
  CYCLE(1, 0, WVEC, state, rank, s2, N);
  return Thayend::normal;
}

// With ICORT 1 it restores all pairs taken out; otherwise it breaks the cycle in WVEC[1..ICYC] at
// its weakest pair. Events are stored instead of positions, because later exchanges move them.
void CYCLE(int ICORT, int ICYC, const TarrayD& WVEC, Thaystate& state, const TarrayD& IPOS, TarrayDD& s2,
           int N) {
  if (ICORT == 1) {
    // Each cycle takes two slots: A and B use the first, CC uses both, one for each direction.
    for (int k = 1; k <= state.IA - 2; k += 2) {
      const int p = positionof(IPOS, N, state.A[k]), q = positionof(IPOS, N, state.B[k]);
      s2.at(p, q) = state.CC[k];
      s2.at(q, p) = state.CC[k + 1];
    }
    return;
  }
  int pos[12] = {};
  for (int k = 1; k <= ICYC; ++k)
    pos[k] = positionof(IPOS, N, WVEC[k]);
  // Repeats the first event at the end, so the loop also compares the last with the first.
  pos[ICYC + 1] = pos[1];
  int d = 1;
  double smallest = 0;
  for (int k = 1; k <= ICYC; ++k) {
    const double g = std::fabs(s2.at(pos[k], pos[k + 1]) - s2.at(pos[k + 1], pos[k]));
    // Of equal differences the first is kept: 3, 1, 2 choose the pair of the second and third
    // event.
    if (k == 1 || g < smallest) {
      smallest = g;
      d = k;
    }
  }
  const int e = d == ICYC ? 1 : d + 1;
  const int IA = state.IA;
  state.A.at(IA) = WVEC[d];
  state.B.at(IA) = WVEC[e];
  state.CC.at(IA) = s2.at(pos[d], pos[e]);
  state.CC.at(IA + 1) = s2.at(pos[e], pos[d]);
  state.IA += 2;
  // Only after both counts are saved. With 0 on both sides the pair can cause no further exchange.
  s2.at(pos[d], pos[e]) = 0;
  s2.at(pos[e], pos[d]) = 0;
}

// Looks outwards from each position for the nearest event whose order with it is certain, passing
// over ties, pairs without counts and pairs that point the other way.
void computeranges(const TarrayDD& s2, int N, TarrayII& irange) {
  irange = TarrayII(N + 1, 3);
  for (int p = 1; p <= N; ++p) {
    int lo = p - 1;
    while (lo >= 1 && !(s2[lo][p] - s2[p][lo] > 0))
      --lo;
    int hi = p + 1;
    while (hi <= N && !(s2[p][hi] - s2[hi][p] > 0))
      ++hi;
    irange[p][1] = lo;  // 0 when there is none
    irange[p][2] = hi;  // N + 1 when there is none
  }
}

QString rangetext(int lo, int hi) {
  if (lo == 0 && hi == 0) return QString();
  return QString::number(lo) + QLatin1Char('-') + QString::number(hi);
}

double ZTOF(double Z) { return normalcdf(Z); }

// Replaces each pair above the diagonal by the z-value of its proportion, while below it stays the
// count of the opposite order. Counts 3 and 1 give f = 0.75, a z-value of about 0.67, and 1 below.
void compute_z(TarrayDD& z, int N, double AAA) {
  for (int p = 1; p < N; ++p)
    for (int q = p + 1; q <= N; ++q) {
      const double n = z[p][q] + z[q][p];
      if (n == 0) {
        z[p][q] = noinformation;
        continue;
      }
      const double f = z[p][q] / n;
      if (f == 1) {
        z[p][q] = AAA;
        // The true opposite count is 0, which would lose the number of wells; this small share of
        // n lets weigh and REORD recover it.
        z[q][p] = ZTOF(-AAA) * n;
      } else if (f == 0) {
        z[p][q] = -AAA;
        z[q][p] = ZTOF(AAA) * n;
      } else {
        z[p][q] = normalscore(f);
      }
    }
}

// Estimates each distance as the mean of the direct z-value and the differences seen through third
// events. A direct 0.6 with differences of 0.2 and 0.4 gives 0.4; with no terms the distance is 0.
void dist(const TarrayDD& z, int N, TarrayD& QDAR, TarrayI& MPAIR, double AAA) {
  QDAR[1] = 0;
  for (int p = 1; p < N; ++p) {
    double sum = 0;
    int count = 0;
    // One scan over the third events, a above and b below in the pair's two z-values; a run of
    // saturated pairs says nothing of the distance, and a long one ends the scan.
    auto scan = [&](int k0, int k1, int step, bool above) {
      int run = 0;
      for (int k = k0; step < 0 ? k >= k1 : k <= k1; k += step) {
        const double a = above ? z[k][p] : z[p][k], b = above ? z[k][p + 1] : z[p + 1][k];
        if (!usable(a, b)) continue;
        ++count;
        run = a == AAA && b == AAA ? run + 1 : 0;
        if (run == longrun) {
          // The whole run is taken out of the count. Its differences were 0, so the sum needs no
          // correction.
          count -= longrun;
          return;
        }
        sum += above ? b - a : a - b;
      }
      // A shorter run that reaches the end of the scan is taken out too; one interrupted by
      // another pair stays counted.
      count -= run;
    };
    scan(p - 1, 1, -1, true);
    const double c = z[p][p + 1];
    if (c >= -AAA && c <= AAA) {
      sum += c;
      ++count;
    }
    scan(p + 2, N, 1, false);
    QDAR[p + 1] = QDAR[p] + (count == 0 ? 0 : sum / count);
    MPAIR[p] = count;
  }
}

// Sorts by cumulative distance, which needs work only where a distance was negative. temporder[p]
// tells which old position now stands at p, as REORD needs it; equal distances are not exchanged,
// so the loop ends.
void ORDER(TarrayD& QDAR, int N, TarrayI& ircode, TarrayI& temporder) {
  for (int p = 1; p <= N; ++p)
    temporder[p] = p;
  QDAR[1] = 0;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int p = 1; p < N; ++p)
      if (QDAR[p + 1] < QDAR[p]) {
        std::swap(QDAR[p], QDAR[p + 1]);
        std::swap(ircode[p], ircode[p + 1]);
        std::swap(temporder[p], temporder[p + 1]);
        exchanged = true;
      }
  }
}

void wdist(const TarrayDD& z, int N, const TarrayI& JIRCOD, TarrayD& QDAR, const TarrayI& MPAIR, double AAA,
           TarrayD& st, TarrayD& wgt, TarrayI& ssize, TarrayI& ircode) {
  // ORDER will rearrange this copy, while JIRCOD keeps the order before it for the test of
  // stability.
  for (int p = 1; p <= N; ++p)
    ircode[p] = JIRCOD[p];
  QDAR[1] = 0;
  for (int p = 1; p < N; ++p) {
    double sw = 0, swd = 0, swd2 = 0;
    int terms = 0;
    auto scan = [&](int k0, int k1, int step, bool above) {
      int run = 0;
      for (int k = k0; step < 0 ? k >= k1 : k <= k1; k += step) {
        const double a = above ? z[k][p] : z[p][k], ha = above ? z[p][k] : z[k][p];
        const double b = above ? z[k][p + 1] : z[p + 1][k], hb = above ? z[p + 1][k] : z[k][p + 1];
        if (!usable(a, b)) continue;
        // The correction is used only when the two values differ; two equal saturated ones must
        // keep a difference of exactly 0.
        const weighedz wa = weigh(a, ha, a != b, AAA), wb = weigh(b, hb, a != b, AAA);
        // The weight of a difference of two estimates: weights 2 and 2 give 1, less than either
        // alone.
        const double w = wa.w * wb.w / (wa.w + wb.w);
        run = a == AAA && b == AAA ? run + 1 : 0;
        if (run == longrun) return;
        const double d = above ? wb.x - wa.x : wa.x - wb.x;
        swd += w * d;
        swd2 += w * d * d;
        ++terms;
        // A pair saturated like its neighbour adds no distance, and then no weight either.
        if (!(w * d == 0 && a == AAA)) sw += w;
      }
    };
    scan(p - 1, 1, -1, true);
    const double c = z[p][p + 1];
    if (c >= -AAA && c <= AAA) {
      const weighedz wc = weigh(c, z[p + 1][p], true, AAA);
      sw += wc.w;
      swd += wc.w * wc.x;
      swd2 += wc.w * wc.x * wc.x;
      ++terms;
    }
    scan(p + 2, N, 1, false);
    const double D = sw == 0 ? 0 : swd / sw;
    // The sample size comes from dist, which has to run first on the same matrix.
    const int np = MPAIR[p];
    const double S = (np - 1) * sw;
    // Terms all equal leave a spread of 0 that the difference of the two sums misses by their
    // rounding, to either side: a spread within the rounding of the sums is 0, not a negative
    // variance (the marker) or a deviation of 1e-9.
    double spread = swd2 - D * D * sw;
    if (std::fabs(spread) <= 8.0 * (terms + 1) * std::numeric_limits<double>::epsilon() * swd2) spread = 0;
    const double V = S == 0 ? 0 : spread / S;
    double sd = V < 0 ? -111.1111 : std::sqrt(V);
    // A marker for a deviation that cannot be estimated: one term only, or no weight at all.
    if (S == 0 || np == 1) sd = 999.9999;
    QDAR[p + 1] = QDAR[p] + D;
    st[p] = sd;
    wgt[p] = sw;
    ssize[p] = np;
  }
}

// Undoes compute_z, so that the counts can be rearranged and converted again. For a count of 1
// below and F(x) = 0.75 above, 1 * 0.75 / 0.25 gives back 3.
void REORD(TarrayDD& z, int N, double AAA, const TarrayI& temporder) {
  for (int p = 1; p < N; ++p)
    for (int q = p + 1; q <= N; ++q) {
      const double x = z[p][q];
      // Tested first, so pairs without information become zero counts before any z-value is
      // converted.
      if (x >= 3) {
        z[p][q] = 0;
        z[q][p] = 0;
      } else if (x == AAA) {
        // Must precede the next line, which clears the count it reads. The exact 0 makes compute_z
        // find a proportion of 1 again.
        z[p][q] = z[q][p] / ZTOF(-AAA);
        z[q][p] = 0;
      } else if (x == -AAA) {
        z[q][p] = z[q][p] / ZTOF(AAA);
        z[p][q] = 0;
      } else {
        z[p][q] = z[q][p] * ZTOF(x) / (1 - ZTOF(x));
      }
    }
  // The rearrangement needs a copy, because writing in place would overwrite entries still to be
  // read.
  const TarrayDD old = z;
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q <= N; ++q)
      z[p][q] = old[temporder[p]][temporder[q]];
}

// Expects s already arranged by rank. Returns the number of estimates made, at most maxpasses; out
// then holds the last one.
int scalesequence(const TarrayDD& s, int N, const TarrayD& rank, Tscaling& out, const Trankingstep& step) {
  out.z = s;
  compute_z(out.z, N, saturatedz);
  out.qdar = TarrayD(N + 2);
  out.st = TarrayD(N + 1);
  out.wgt = TarrayD(N + 1);
  out.mpair = TarrayI(N + 1);
  out.ircode = TarrayI(N + 1);
  out.ssize = TarrayI(N + 1);
  TarrayI temporder(N + 1);
  for (int p = 1; p <= N; ++p)
    out.ircode[p] = static_cast<std::int32_t>(rank[p]);
  out.jircod = out.ircode;
  auto estimate = [&] {
    // The unweighted distances give only the term counts; the weighted ones replace them.
    dist(out.z, N, out.qdar, out.mpair, saturatedz);
    wdist(out.z, N, out.jircod, out.qdar, out.mpair, saturatedz, out.st, out.wgt, out.ssize, out.ircode);
    ORDER(out.qdar, N, out.ircode, temporder);
  };
  estimate();
  int m = 1;
  for (;; ++m) {
    if (step) step(static_cast<double>(m) / maxpasses);
    bool stable = true;
    for (int p = 1; p <= N; ++p)
      if (out.jircod[p] != out.ircode[p]) stable = false;
    // Unchanged order means another pass would give the same result; the limit ends sequences that
    // keep changing.
    if (stable || m == maxpasses) break;
    REORD(out.z, N, saturatedz, temporder);
    out.jircod = out.ircode;
    compute_z(out.z, N, saturatedz);
    estimate();
  }
  return m;
}

// Gives a[1] + a[2]x + a[3]x^2 for points in ascending order of x, the order that the test for a
// turning point relies on.
void fitquad(const TarrayD& vec1, const TarrayD& vec2, TarrayD& a, int n) {
  a = TarrayD(4);
  TarrayD x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = vec1[i];
    y[i] = vec2[i];
  }
  const double my = mean(y);
  const double sx = n >= 2 ? stdev(x) : 0;
  if (n < 3 || sx == 0) {
    // Too few points for a parabola: the line through two at different positions, else the mean.
    if (n == 2 && sx != 0) {
      a[2] = (y[2] - y[1]) / (x[2] - x[1]);
      a[1] = y[1] - a[2] * x[1];
    } else {
      a[1] = my;
    }
    return;
  }
  const double mx = mean(x);
  // Least squares through the singular value decomposition of the standardised basis 1, u, u^2.
  constexpr int ma = 3;
  TarrayEE u(n + 1, ma + 1), v(ma + 1, ma + 1);
  TarrayE w(ma + 1), b(n + 1), coef(ma + 1);
  for (int i = 1; i <= n; ++i) {
    const double ui = (x[i] - mx) / sx;
    u[i][1] = 1;
    u[i][2] = ui;
    u[i][3] = ui * ui;
    b[i] = y[i] - my;
  }
  std::int32_t err = 0;
  svdecomposeext(u, n, ma, w, v, err, false);
  double wmax = 0;
  for (int j = 1; j <= ma; ++j)
    wmax = std::max(wmax, w[j]);
  // Directions the points do not determine are dropped, for instance three points at only two
  // different positions, where the square adds nothing new.
  for (int j = 1; j <= ma; ++j)
    if (w[j] < 1e-5 * wmax) w[j] = 0;
  svdsolveext(u, w, v, n, ma, n, ma, b, coef);
  // Converts back to the original x and y. The first shift of a[1] needs a[2] before its own
  // correction. With mx = 2, sx = 1, my = 0 and coefficients 0, 1, 1 the result is 2, -3, 1.
  a[1] = coef[1];
  a[2] = coef[2] / sx;
  a[1] -= a[2] * mx;
  a[3] = coef[3] / (sx * sx);
  a[1] += a[3] * mx * mx;
  a[2] -= 2 * a[3] * mx;
  a[1] += my;
  // A parabola that turns between the first and last point would reverse the trend within the
  // well, so a straight line replaces it: 2, -3, 1 turns at 1.5, inside points from 1 to 3.
  const double xv = -a[2] / (2 * a[3]);
  if (x[1] < xv && xv < x[n]) {
    TarrayD sig(n + 1);
    double intercept = 0, slope = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool lineerr = false;
    linefit(x, y, n, sig, 0, intercept, slope, siga, sigb, chi2, q, false, lineerr);
    a[1] = intercept;
    a[2] = slope;
    a[3] = 0;
  }
}

// Equal levels share a rank and no rank is left out: 30, 10, 10, 20 become 3, 1, 1, 2, in the
// order the points came in.
TarrayD denseranks(const TarrayD& levels, int n) {
  std::vector<std::pair<double, int>> bylevel;
  for (int i = 1; i <= n; ++i)
    bylevel.emplace_back(levels[i], i);
  std::sort(bylevel.begin(), bylevel.end());
  TarrayD ranks(n + 1);
  double r = 0;
  for (std::size_t k = 0; k < bylevel.size(); ++k) {
    if (k == 0 || bylevel[k].first != bylevel[k - 1].first) ++r;
    ranks[bylevel[k].second] = r;
  }
  return ranks;
}

}  // namespace lumo
