/*
 * Condenses a table into its positive values, extracts up to four axes from it and turns the first
 * three into integer scores. run drives the order: QUIKIN fills the condensed arrays, totals sums
 * them both ways, and EIGY is then called for each axis with the number of axes already found.
 * EIGY iterates TRANS, which carries species scores to sample scores, takes the earlier axes out
 * and carries the result back. Every finished axis but the fourth leaves its segments in IXSEG or
 * its scores in XEIG, and TRANS reads these for the axes after it, so axes cannot be skipped or
 * reordered.
 */
#include "numlib/dca.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// Lanczos directions shorter than this count as vanished. EIGY ends its passes when A12 falls
// below it.
constexpr double TOL = 5e-6;

// sqrt(sum w[j] y[j]^2) over 1..n.
double weightedlength(const TarrayD& y, const TarrayD& w, std::int32_t n) {
  double s = 0;
  for (std::int32_t j = 1; j <= n; ++j)
    s += y[j] * y[j] * w[j];
  return std::sqrt(s);
}

}  // namespace

// The table is kept by reference and must outlive the QUIKIN call. IRESC is the number of STRTCH
// calls each detrended axis gets.
Tdetrendcomputation::Tdetrendcomputation(const TarrayDD& dcarr, std::int32_t dcaM, std::int32_t dcaN,
                                         std::int32_t ira, std::int32_t mk)
    : dcarr_(dcarr), dcaM_(dcaM), dcaN_(dcaN), IRA(ira), MK(mk), IRESC(ira == 1 ? 0 : 4) {}

// Row by row, the entries of kept row m end up at positions IX4[m]..IEND[m] of IDAT (species) and
// QIDAT (values). Rows (0, 3), (0, 0), (5, 2) give IDAT 2, 1, 2, QIDAT 3, 5, 2, IX4 1, 2, IEND 1,
// 3, INFLAG 1, 3 and MI 2.
bool Tdetrendcomputation::QUIKIN(std::int32_t MMAX, std::int32_t NMAX, std::int32_t NDAT) {
  INFLAG = TarrayI(MMAX + 1, 0);
  IX4 = TarrayI(MMAX + 1, 0);
  IEND = TarrayI(MMAX + 1, 0);
  // Sized as the positives are met: a sparse table needs far less than rows x columns.
  std::vector<std::int32_t> idat(1, 0);
  // Element 0 of both vectors is a filler, so the entry counted as J lands at index J.
  std::vector<double> qidat(1, 0.0);
  N = 0;
  std::int32_t J = 0, previous = 0;
  for (std::int32_t i = 1; i <= MMAX; ++i) {
    bool first = true;
    for (std::int32_t j = 1; j <= NMAX; ++j) {
      const double v = dcarr_[j][i];
      if (!(v > 0)) continue;
      if (first) {
        // J still stands at the last entry of the previous non-empty row here; the last such row
        // is closed after the loop.
        if (previous > 0) IEND[previous] = J;
        IX4[i] = J + 1;
        previous = i;
        first = false;
      }
      N = std::max(N, j);
      INFLAG[i] = 1;
      ++J;
      if (J > NDAT) {
        numlibmessage("No more space for data", messagekind::error);
        return false;
      }
      idat.push_back(j);
      qidat.push_back(v);
    }
  }
  if (previous > 0) IEND[previous] = J;
  IDAT = TarrayI(static_cast<std::ptrdiff_t>(idat.size()));
  QIDAT = TarrayD(static_cast<std::ptrdiff_t>(qidat.size()));
  std::copy(idat.begin(), idat.end(), IDAT.begin());
  std::copy(qidat.begin(), qidat.end(), QIDAT.begin());
  std::int32_t m = 0;
  for (std::int32_t i = 1; i <= MMAX; ++i) {
    if (INFLAG[i] != 1) continue;
    ++m;
    // Empty rows are squeezed out in place. This works because m never passes i, so no row still
    // to be read is overwritten. INFLAG changes meaning here, from a flag to the table row number.
    IX4[m] = IX4[i];
    IEND[m] = IEND[i];
    INFLAG[m] = i;
  }
  MI = m;
  return true;
}

void Tdetrendcomputation::totals() {
  TarrayD ones(std::max(MI, N) + 1, 1.0);
  ADOTJ = TarrayD(N + 1);
  XYMULT(ones, ADOTJ);
  // The floor lets EIGY divide by every species total. run recognises absent species by this exact
  // constant, so the two places must change together.
  for (std::int32_t j = 1; j <= N; ++j)
    if (ADOTJ[j] < 1e-11) ADOTJ[j] = 1e-11;
  AIDOT = TarrayD(MI + 1);
  YXMULT(ones, AIDOT);
}

void Tdetrendcomputation::XMAXMI(const TarrayD& X, std::int32_t M, double& AXMAX, double& AXMIN) {
  AXMAX = -1e10;
  AXMIN = 1e10;
  for (std::int32_t i = 1; i <= M; ++i) {
    AXMAX = std::max(AXMAX, X[i]);
    AXMIN = std::min(AXMIN, X[i]);
  }
}

// Y is cleared before X is read, so the two must be different arrays; the same holds for YXMULT,
// which writes X while still reading Y.
void Tdetrendcomputation::XYMULT(const TarrayD& X, TarrayD& Y) const {
  for (std::int32_t j = 1; j <= N; ++j)
    Y[j] = 0;
  for (std::int32_t i = 1; i <= MI; ++i) {
    const double x = X[i];
    for (std::int32_t p = IX4[i]; p <= IEND[i]; ++p)
      Y[IDAT[p]] += x * QIDAT[p];
  }
}

void Tdetrendcomputation::YXMULT(const TarrayD& Y, TarrayD& X) const {
  for (std::int32_t i = 1; i <= MI; ++i) {
    double s = 0;
    for (std::int32_t p = IX4[i]; p <= IEND[i]; ++p)
      s += Y[IDAT[p]] * QIDAT[p];
    X[i] = s;
  }
}

// Uses segments 3..mk - 2 and leaves two empty ones at each end for the running means of DETRND.
// With mk 14 and scores from 0 to 10 the width is 1: a score of 2.5 goes to segment 5, and 10
// would reach 13 but is held at 12.
void Tdetrendcomputation::CUTUP(const TarrayD& X, TarrayI& IX, std::int32_t mk) const {
  double AXMAX, AXMIN;
  XMAXMI(X, MI, AXMAX, AXMIN);
  const double width = (AXMAX - AXMIN) / (mk - 4);
  for (std::int32_t i = 1; i <= MI; ++i) {
    // Equal scores all fall in the first detrending segment.
    const std::int32_t k = width > 0 ? static_cast<std::int32_t>(std::trunc((X[i] - AXMIN) / width)) + 3 : 3;
    IX[i] = std::min(mk - 2, k);
  }
}

// Subtracts from each sample the trend of its segment: means weighted by sample totals over three
// neighbouring segments, then averaged over three again. The two rounds reach two segments
// outwards, hence the empty margins CUTUP leaves.
void Tdetrendcomputation::DETRND(TarrayD& X, const TarrayI& IX, std::int32_t mk) const {
  Tsegments Z{}, ZV{}, ZN{};
  for (std::int32_t i = 1; i <= MI; ++i) {
    Z[IX[i]] += X[i] * AIDOT[i];
    ZV[IX[i]] += AIDOT[i];
  }
  // The tiny addend keeps three empty neighbours from giving 0/0.
  for (std::int32_t k = 2; k <= mk - 1; ++k)
    ZN[k] = (Z[k - 1] + Z[k] + Z[k + 1]) / (ZV[k - 1] + ZV[k] + ZV[k + 1] + 1e-12);
  for (std::int32_t k = 3; k <= mk - 2; ++k)
    Z[k] = (ZN[k - 1] + ZN[k] + ZN[k + 1]) / 3;
  for (std::int32_t i = 1; i <= MI; ++i)
    X[i] -= Z[IX[i]];
}

// Y and YY may be the same array, as in EIGY, because Y is used up before YY is written. YY
// receives plain sums, not yet divided by ADOTJ.
void Tdetrendcomputation::TRANS(const TarrayD& Y, TarrayD& YY, TarrayD& X, std::int32_t NEIG) const {
  YXMULT(Y, X);
  for (std::int32_t i = 1; i <= MI; ++i)
    X[i] /= AIDOT[i];
  if (NEIG > 0) {
    if (IRA == 1) {
      for (std::int32_t k = 1; k <= NEIG; ++k) {
        // Subtracting c times E removes the earlier axis without dividing by its length, since
        // EIGY leaves these sample scores with weighted length 1.
        const TarrayD& E = XEIG[k];
        double c = 0;
        for (std::int32_t i = 1; i <= MI; ++i)
          c += AIDOT[i] * X[i] * E[i];
        for (std::int32_t i = 1; i <= MI; ++i)
          X[i] -= c * E[i];
      }
    } else {
      // Out to the newest axis and back, so that no earlier trend is brought back by a later removal.
      static const std::int32_t orders[3][5] = {{1}, {1, 2, 1}, {1, 2, 3, 2, 1}};
      for (std::int32_t s = 0; s < 2 * NEIG - 1; ++s)
        DETRND(X, IXSEG[orders[NEIG - 1][s]], MK);
    }
  }
  XYMULT(X, YY);
}

// Shifts both score sets so that the lowest sample stands at 0, then gathers per segment the
// spread of species about their samples (ZV) and a matching divisor (ZN). The callers use the
// ratio ZV / ZN as the variance within samples.
void Tdetrendcomputation::SEGMNT(TarrayD& X, TarrayD& Y, std::int32_t mk, Tsegments& ZN,
                                 Tsegments& ZV) const {
  for (std::int32_t k = 1; k <= mk; ++k)
    ZN[k] = ZV[k] = -1e-20;
  double AXMAX, AXMIN;
  XMAXMI(X, MI, AXMAX, AXMIN);
  for (std::int32_t i = 1; i <= MI; ++i)
    X[i] -= AXMIN;
  for (std::int32_t j = 1; j <= N; ++j)
    Y[j] -= AXMIN;
  const double W = (AXMAX - AXMIN) / mk;
  for (std::int32_t i = 1; i <= MI; ++i) {
    double SUMSQ = 2e-20, SQCORR = 0;
    for (std::int32_t p = IX4[i]; p <= IEND[i]; ++p) {
      const double a = QIDAT[p], d = X[i] - Y[IDAT[p]];
      SUMSQ += a * d * d;
      SQCORR += a * a;
    }
    // A sample with a single species has a ratio of exactly 1 and would add nothing to the
    // divisor; the cap leaves it 0.0001. Abundances 3 and 1 give 10/16 = 0.625 and add 0.375.
    SQCORR = std::min(SQCORR / (AIDOT[i] * AIDOT[i]), 0.9999);
    // Samples that all score alike share the first segment.
    std::int32_t k = W > 0 ? static_cast<std::int32_t>(std::trunc(X[i] / W)) + 1 : 1;
    // The highest score divides to mk and would land in segment mk + 1.
    k = std::clamp(k, 1, mk);
    ZV[k] += SUMSQ / AIDOT[i];
    ZN[k] += 1 - SQCORR;
  }
}

// Repeats a 1/4, 1/2, 1/4 running mean until three passes in a row have met no gap, at most 50
// passes. A value at or below zero in segments 3..mk is such a gap and sets clean back to 0.
void Tdetrendcomputation::SMOOTH(Tsegments& Z, std::int32_t mk) {
  std::int32_t clean = 1;
  for (std::int32_t pass = 1; pass <= 50; ++pass) {
    const Tsegments old = Z;
    if (old[2] == 0) clean = 0;
    for (std::int32_t k = 3; k <= mk; ++k)
      if (old[k] <= 0) clean = 0;
    // The end weights 0.75 and 0.25 keep the sum over all segments unchanged.
    Z[1] = 0.75 * old[1] + 0.25 * old[2];
    for (std::int32_t k = 2; k <= mk - 1; ++k)
      Z[k] = 0.5 * old[k] + 0.25 * (old[k - 1] + old[k + 1]);
    Z[mk] = 0.25 * old[mk - 1] + 0.75 * old[mk];
    if (++clean == 4) break;
  }
}

// The first pass scales the axis to unit spread within samples and then evens that spread out
// along it; the second pass only scales again, because the stretching has changed the spread.
void Tdetrendcomputation::STRTCH(TarrayD& X, TarrayD& Y) const {
  Tsegments ZN{}, ZV{};
  for (int pass = 1; pass <= 2; ++pass) {
    std::int32_t mk = 20;
    SEGMNT(X, Y, mk, ZN, ZV);
    SMOOTH(ZV, mk);
    SMOOTH(ZN, mk);
    double s = 0;
    for (std::int32_t k = 1; k <= mk; ++k)
      s += ZV[k] / ZN[k];
    const double SD = std::sqrt(std::fabs(s) / mk);
    for (std::int32_t i = 1; i <= MI; ++i)
      X[i] /= SD;
    for (std::int32_t j = 1; j <= N; ++j)
      Y[j] /= SD;
    double AXLONG = 0;
    for (std::int32_t i = 1; i <= MI; ++i)
      AXLONG = std::max(AXLONG, X[i]);
    if (pass == 2 || AXLONG < SHORT) return;

    // Segments about a fifth of a unit wide, each stretched by how fast species turn over in it.
    mk = std::clamp(static_cast<std::int32_t>(std::trunc(5 * AXLONG)) + 1, 10, 45);
    SEGMNT(X, Y, mk, ZN, ZV);
    SMOOTH(ZV, mk);
    SMOOTH(ZN, mk);
    double total = 0;
    for (std::int32_t k = 1; k <= mk; ++k) {
      // ZV now becomes the new width of each segment: the larger the spread there, the narrower.
      // The term 0.2 / AXLONG limits how far a segment with little spread can grow, and the
      // rescaling below keeps the total length at AXLONG.
      ZV[k] = 1 / std::sqrt(0.2 / AXLONG + ZV[k] / ZN[k]);
      total += ZV[k];
    }
    for (std::int32_t k = 1; k <= mk; ++k)
      ZV[k] *= AXLONG / total;
    ZN[1] = 0;
    for (std::int32_t k = 1; k <= mk; ++k)
      ZN[k + 1] = ZN[k] + ZV[k];
    const double W = AXLONG / mk;
    for (std::int32_t j = 1; j <= N; ++j) {
      const std::int32_t k = std::clamp(static_cast<std::int32_t>(std::trunc(Y[j] / W)) + 1, 1, mk);
      // ZN[k] is the new start of segment k. With W 0.2 a score of 0.5 lies halfway through
      // segment 3 and moves to ZN[3] + 0.5 ZV[3]. Species beyond the ends continue the line of the
      // end segment.
      Y[j] = ZN[k] + ZV[k] * (Y[j] / W - (k - 1));
    }
    YXMULT(Y, X);
    for (std::int32_t i = 1; i <= MI; ++i)
      X[i] /= AIDOT[i];
  }
}

// Each pass spans up to four directions, orthonormal in the weights ADOTJ, from Y by Lanczos
// steps, finds the dominant vector of the small matrix and combines the directions into a better
// Y. X is only work space until the passes end.
std::int32_t Tdetrendcomputation::EIGY(TarrayD& X, TarrayD& Y, double& EIG, std::int32_t NEIG) {
  double TOT = 0;
  for (std::int32_t j = 1; j <= N; ++j)
    TOT += ADOTJ[j];
  if (TOT == 0) return 1;
  TarrayD Y2(N + 1), Y3(N + 1), Y4(N + 1), Y5(N + 1);
  for (std::int32_t j = 1; j <= N; ++j)
    Y[j] = j;
  Y[1] = 1.1;
  TRANS(Y, Y, X, NEIG);

  // One Lanczos step: v := its operator image divided by the totals, less its projections.
  auto apply = [&](const TarrayD& in, TarrayD& out, double& A,
                   std::initializer_list<std::pair<double*, const TarrayD*>> dots) {
    TRANS(in, out, X, NEIG);
    A = 0;
    for (auto& d : dots)
      *d.first = 0;
    // u is taken before the division by ADOTJ, so u times a score is already the weighted inner
    // product.
    for (std::int32_t j = 1; j <= N; ++j) {
      const double u = out[j];
      out[j] = u / ADOTJ[j];
      A += u;
      for (auto& d : dots)
        *d.first += u * (*d.second)[j];
    }
  };

  double A11 = 0;
  std::int32_t ICOUNT = 0;
  for (;;) {
    // Taking out the weighted mean removes the trivial solution of equal scores, whose eigenvalue
    // 1 would otherwise win.
    double A = 0;
    for (std::int32_t j = 1; j <= N; ++j)
      A += Y[j] * ADOTJ[j];
    A /= TOT;
    for (std::int32_t j = 1; j <= N; ++j)
      Y[j] -= A;
    const double EX = weightedlength(Y, ADOTJ, N);
    if (EX == 0) return 1;
    for (std::int32_t j = 1; j <= N; ++j)
      Y[j] /= EX;

    apply(Y, Y2, A, {{&A11, &Y}});
    for (std::int32_t j = 1; j <= N; ++j)
      Y2[j] -= A / TOT + A11 * Y[j];
    double A12 = weightedlength(Y2, ADOTJ, N);
    if (A12 == 0) return 1;
    for (std::int32_t j = 1; j <= N; ++j)
      Y2[j] /= A12;
    if (A12 < TOL || ICOUNT > 999) break;
    // The count also feeds the progress figure: pass 250 of the third axis reports 2.25.
    ++ICOUNT;
    // A pass takes a few sweeps of the table; a stopped run ends here.
    if (step) step(NEIG + ICOUNT / 1000.0, 4);

    double A22, B13, A23, A33 = 0, A34 = 0, A44 = 0;
    apply(Y2, Y3, A, {{&B13, &Y}, {&A22, &Y2}});
    for (std::int32_t j = 1; j <= N; ++j)
      Y3[j] -= A / TOT + A22 * Y2[j] + B13 * Y[j];
    A23 = weightedlength(Y3, ADOTJ, N);
    if (A23 > TOL) {
      for (std::int32_t j = 1; j <= N; ++j)
        Y3[j] /= A23;
      double B14, B24;
      apply(Y3, Y4, A, {{&B14, &Y}, {&B24, &Y2}, {&A33, &Y3}});
      for (std::int32_t j = 1; j <= N; ++j)
        Y4[j] -= A / TOT + A33 * Y3[j] + B14 * Y[j] + B24 * Y2[j];
      A34 = weightedlength(Y4, ADOTJ, N);
      if (A34 <= TOL) {
        A34 = 0;
        A44 = 0;
      } else {
        for (std::int32_t j = 1; j <= N; ++j)
          Y4[j] /= A34;
        TRANS(Y4, Y5, X, NEIG);
        A44 = 0;
        for (std::int32_t j = 1; j <= N; ++j)
          A44 += Y4[j] * Y5[j];
      }
    } else {
      // With these couplings at zero, Y3 and Y4 get weight 0 below, so their unscaled or old
      // contents do not enter the new Y.
      A23 = 0;
      A34 = 0;
      A33 = 0;
      A44 = 0;
    }

    // The dominant eigenvector of the tridiagonal 4 x 4 by power iteration on its square.
    const double T[4][4] = {{A11, A12, 0, 0}, {A12, A22, A23, 0}, {0, A23, A33, A34}, {0, 0, A34, A44}};
    double AX[4] = {1, 0.1, 0.01, 0.001};
    for (int ITIMES = 1; ITIMES <= 100; ++ITIMES) {
      double BX[4], CX[4];
      for (int r = 0; r < 4; ++r)
        BX[r] = T[r][0] * AX[0] + T[r][1] * AX[1] + T[r][2] * AX[2] + T[r][3] * AX[3];
      double S = 0;
      for (int r = 0; r < 4; ++r) {
        CX[r] = T[r][0] * BX[0] + T[r][1] * BX[1] + T[r][2] * BX[2] + T[r][3] * BX[3];
        S += CX[r] * CX[r];
      }
      S = std::sqrt(S);
      if (S == 0) return 1;
      for (int r = 0; r < 4; ++r)
        AX[r] = CX[r] / S;
      if (ITIMES % 5 == 0) continue;
      // S approaches the square of the eigenvalue, so its root puts BX, one multiplication ahead
      // of the old vector, on the scale of AX.
      const double root = std::sqrt(S);
      double change = 0;
      for (int r = 0; r < 4; ++r)
        change += (AX[r] - BX[r] / root) * (AX[r] - BX[r] / root);
      if (std::sqrt(change) < 0.05 * TOL) break;
    }
    for (std::int32_t j = 1; j <= N; ++j)
      Y[j] = AX[0] * Y[j] + AX[1] * Y2[j] + AX[2] * Y3[j] + AX[3] * Y4[j];
  }

  double AXMAX, AXMIN;
  XMAXMI(Y, N, AXMAX, AXMIN);
  // Fixes the arbitrary sign so that the score farthest from 0 is positive. AXMAX and AXMIN still
  // describe the scores before the turn, which is why both are looked at further down.
  if (-AXMIN > AXMAX)
    for (std::int32_t j = 1; j <= N; ++j)
      Y[j] = -Y[j];
  // X holds the detrended scores of the last TRANS and is replaced by plain averages of the final
  // species scores.
  YXMULT(Y, X);
  for (std::int32_t i = 1; i <= MI; ++i)
    X[i] /= AIDOT[i];
  if (IRESC > 0 && A11 <= 0.999) {
    for (std::int32_t c = 1; c <= IRESC; ++c)
      STRTCH(X, Y);
    EIG = A11;
    return 0;
  }
  const double H = weightedlength(X, AIDOT, MI);
  if (H == 0) return 1;
  for (std::int32_t i = 1; i <= MI; ++i)
    X[i] /= H;
  for (std::int32_t j = 1; j <= N; ++j)
    Y[j] /= H;
  double SD = 0;
  if (A11 > 0.999) {
    // A block of its own: no spread within samples to measure by, so the largest score becomes 1.
    SD = std::max(AXMAX / H, -AXMIN / H);
  } else {
    for (std::int32_t i = 1; i <= MI; ++i)
      for (std::int32_t p = IX4[i]; p <= IEND[i]; ++p) {
        const double d = X[i] - Y[IDAT[p]];
        SD += QIDAT[p] * d * d;
      }
    SD = std::sqrt(SD / TOT);
  }
  if (SD == 0) return 1;
  // Only Y is divided: X must keep weighted length 1 for TRANS.
  for (std::int32_t j = 1; j <= N; ++j)
    Y[j] /= SD;
  EIG = A11;
  return 0;
}

void Tdetrendcomputation::between(double done) {
  if (step)
    step(done, 4);
  else
    numlibprocessmessages();
}

bool Tdetrendcomputation::run(std::int32_t ndat) {
  axes = 0;
  eig.fill(0);
  if (!QUIKIN(dcaN_, dcaM_, ndat)) return false;
  between(0);
  totals();
  between(0);

  std::array<TarrayD, 5> Yaxis;
  for (std::int32_t k = 1; k <= 4; ++k) {
    TarrayD X(MI + 1), Y(N + 1);
    // Later axes need this one removed first, so a failure ends the extraction and axes stays at k
    // - 1.
    if (EIGY(X, Y, eig[k], k - 1) != 0) {
      eig[k] = 0;
      numlibmessage("Eigenanalysis failed for axis " + std::to_string(k), messagekind::error);
      between(k);
      break;
    }
    // A value so large that its square overflows leaves no scores; they would become segment
    // indices and hundredths held as integers below.
    if (!std::isfinite(eig[k]) || !std::all_of(&X[1], &X[1] + MI, [](double x) { return std::isfinite(x); }) ||
        !std::all_of(&Y[1], &Y[1] + N, [](double y) { return std::isfinite(y); }))
      throw std::domain_error("Invalid floating point operation");
    axes = k;
    if (k <= 3) {
      IXSEG[k] = TarrayI(MI + 1);
      if (IRA == 0) CUTUP(X, IXSEG[k], MK);
      XEIG[k] = X;
    }
    Yaxis[k] = std::move(Y);
    between(k);
  }

  samplerow = TarrayI(MI + 1);
  for (std::int32_t i = 1; i <= MI; ++i)
    samplerow[i] = INFLAG[i];
  speciescol = TarrayI(N + 1);
  keptspecies = 0;
  for (std::int32_t j = 1; j <= N; ++j)
    if (ADOTJ[j] != 1e-11) speciescol[++keptspecies] = j;
  TarrayD X(MI + 1);
  for (std::int32_t k = 1; k <= std::min<std::int32_t>(axes, 3); ++k) {
    const TarrayD& Y = Yaxis[k];
    // Sample scores are averaged anew from the species scores, since X in EIGY may be on another
    // scale. An average of 2.347 is stored as 234.
    YXMULT(Y, X);
    sampscores[k] = TarrayI(MI + 1);
    for (std::int32_t i = 1; i <= MI; ++i)
      sampscores[k][i] = static_cast<std::int32_t>(std::trunc(100 * X[i] / AIDOT[i]));
    specscores[k] = TarrayI(keptspecies + 1);
    for (std::int32_t s = 1; s <= keptspecies; ++s)
      specscores[k][s] = static_cast<std::int32_t>(std::trunc(100 * Y[speciescol[s]]));
  }
  return true;
}

}  // namespace lumo
