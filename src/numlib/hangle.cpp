/*
 * Turns closed outlines into Fourier coefficients of their tangent angle, and such coefficients
 * back into shapes. Going forward, hanglecoefficients takes each outline through SUBFIT, which
 * samples the angle of a fitted closed curve at equal arc steps, and SUBPOS, which removes the
 * steady turn of a circle and transforms the rest. HMATCH or HTREE may then shift the starting
 * points against each other, which needs the whole set first. hangleshape goes back by integrating
 * the angle and correcting it until the curve closes. The thread's report pointer links the long
 * loops to the caller's progress function.
 */
#include "numlib/hangle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "numlib/eventloop.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

// Has to be a power of 2 for complexfft2.
constexpr int NFFTfixed = 1024;
// Positions 3 to 25 are kept, which are frequencies 2 to 24, as position p holds frequency p - 1.
// The buffers in DIST limit this number to 64.
constexpr int NCOEFFfixed = 25;

void warn(const std::string& text) { numlibmessage(text, messagekind::warning); }
void error(const std::string& text) { numlibmessage(text, messagekind::error); }

// f(t) of a segment curve: the tangent angle less the segment's direction.
double segmentangle(double a0, double a1, double D, double t) {
  // Gives a0 at t = 0 and a1 at t = 1; D bows the angle in between, by -D / 8 at the middle.
  return a0 * (1 - t) + a1 * t - D * t * (1 - t) / 2;
}

// Counts different points wherever they stand, so A B A B gives 2 although no two neighbours are
// equal.
int distinctpoints(const TarrayD& x, const TarrayD& y, int NM) {
  std::vector<std::pair<double, double>> p;
  p.reserve(NM);
  for (int i = 1; i <= NM; ++i)
    p.emplace_back(x[i], y[i]);
  std::sort(p.begin(), p.end());
  return static_cast<int>(std::unique(p.begin(), p.end()) - p.begin());
}

// e^(i n v) for n = 1 .. nmax by repeated products of e^(i v): the distance search evaluates it
// millions of times, and the products agree with the polar form to rounding.
void shiftpowers(double v, int nmax, double* re, double* im) {
  const double c = std::cos(v), s = std::sin(v);
  re[1] = c;
  im[1] = s;
  for (int n = 2; n <= nmax; ++n) {
    re[n] = re[n - 1] * c - im[n - 1] * s;
    im[n] = re[n - 1] * s + im[n - 1] * c;
  }
}

// The factor e^(2 pi i n S / NFFT) of a whole-point shift.
void pointshift(int NFFT, int S, int n, double& fr, double& fi) {
  const double c = std::cos(twopi / NFFT), s = std::sin(twopi / NFFT);
  if (S > 0)
    complexpow(c, s, n * S, fr, fi);
  else
    complexpow(c, -s, n * -S, fr, fi);
}

// A run in a background task: its step, and how far the run has come of what total. Null on the
// UI thread, where the event hook runs instead.
struct Thanglereport {
  const std::function<void(double, double)>* step;
  double done, total;
};
// Points at a local of hanglecoefficients, whose guard puts the former value back. One pointer per
// thread keeps runs on different threads apart.
thread_local Thanglereport* report = nullptr;

// The share of the matching done, 0 to 1, after the outlines' own share.
void matchprogress(double share) {
  // For 10 outlines total is 20, so a share of 0.5 gives 15.
  if (report) report->done = report->total / 2 * (1 + share);
}

}  // namespace

// With a report the step function runs at every call, and what it throws passes out through the
// calling loop. Without one, messages are processed at most once in 20 ms, counted from the end of
// the previous processing, so that slow handlers still leave time for the work.
void hangleevents() {
  if (report) {
    (*report->step)(report->done, report->total);
    return;
  }
  using clock = std::chrono::steady_clock;
  static clock::time_point last{};
  const clock::time_point now = clock::now();
  if (now - last < std::chrono::milliseconds(20)) return;
  numlibprocessmessages();
  last = clock::now();
}

// POS and W are the five Gauss-Lobatto nodes and weights for the interval 0 to 1, used from index
// 1; the weights add up to 1, so a weighted sum is a mean over the segment.
void hanglestart(Thanglerun& run) {
  const double r = std::sqrt(3.0 / 7.0);
  run.POS = TarrayD{0, 0, (1 - r) / 2, 0.5, (1 + r) / 2, 1};
  run.W = TarrayD{0, 1.0 / 20, 49.0 / 180, 16.0 / 45, 49.0 / 180, 1.0 / 20};
  run.duplicatewarning = run.exceededwarning = run.fitwarning = false;
}

// A pass moves each point to half itself plus a quarter of each neighbour: 6 between 0 and 4
// becomes 4. New values wait in XADJ and YADJ so that the whole pass reads old ones. N must be NM
// + 1 and point N a copy of point 1, as it is the right neighbour of point NM; the copy is renewed
// after the pass.
void SUBADJ(int NADJ, int NM, int N, TarrayD& XVAL, TarrayD& YVAL, TarrayD& XADJ, TarrayD& YADJ) {
  for (int pass = 0; pass < NADJ; ++pass) {
    for (int l = 1; l <= NM; ++l) {
      const int before = l == 1 ? NM : l - 1;
      const double qx = (XVAL[before] + XVAL[l + 1]) / 2, qy = (YVAL[before] + YVAL[l + 1]) / 2;
      XADJ[l] = (XVAL[l] + qx) / 2;
      YADJ[l] = (YVAL[l] + qy) / 2;
    }
    for (int l = 1; l <= NM; ++l) {
      XVAL[l] = XADJ[l];
      YVAL[l] = YADJ[l];
    }
    XVAL[N] = XVAL[1];
    YVAL[N] = YVAL[1];
  }
}

// Finds the bow D for which the mean sine of the angle along the segment is 0, so that a curve
// leaving one end point arrives at the other. DS comes in as the chord and leaves as the arc
// length, the chord divided by the mean cosine. On false both outputs still come from the last
// step.
bool FITSPL(double A0, double A1, double AMEAN, double& DDA, double& DS, const TarrayD& POS,
            const TarrayD& W) {
  const double a0 = A0 - AMEAN, a1 = A1 - AMEAN;
  // For small angles the mean sine is (a0 + a1) / 2 - D / 12, which this start value makes 0.
  double D = 6 * (a0 + a1);
  bool converged = false;
  for (int step = 0;; ++step) {
    double F = 0, Fd = 0;
    for (int i = 1; i <= 5; ++i) {
      const double f = segmentangle(a0, a1, D, POS[i]);
      F += W[i] * std::sin(f);
      Fd -= W[i] * (POS[i] * (1 - POS[i]) / 2) * std::cos(f);
    }
    // Holds once F squared is lost beside 1, that is for F of about 1e-8 or less.
    if (F * F + 1 == 1) {
      converged = true;
      break;
    }
    if (step == 100) break;
    // Shortens the Newton step where the slope is small against what remains of F; close to the
    // root the factor is 1.
    const double c = std::min(1.0, 124 * Fd * Fd / std::fabs(F));
    D -= F / Fd * c;
  }
  double len = 0;
  for (int i = 1; i <= 5; ++i)
    len += W[i] * std::cos(segmentangle(a0, a1, D, POS[i]));
  DDA = D;
  DS = DS / len;
  return converged;
}

// T is the fraction of the segment's arc length, 0 to 1; the segment direction that FITSPL took
// off is added back.
void GETSPL(double T, double& A, double A0, double A1, double AMEAN, double DDA, double /*DS*/,
            const TarrayD& /*POS*/, const TarrayD& /*W*/) {
  A = AMEAN + segmentangle(A0 - AMEAN, A1 - AMEAN, DDA, T);
}

// Fills AOUT with the tangent angle at NFFT equal arc steps along one outline; v holds x and y in
// turn from index 1. The stages must keep their order, since each reads the one before: close the
// points, smooth them, take segment directions, then point tangents, then fit the segments. False
// means too few distinct points, and AOUT is then left unfilled.
bool SUBFIT(Thanglerun& run, const TarrayD& v, int Narrthis, int NADJ, int IREV, int NFFT,
            const std::string& rowname, Thangleoutline& o) {
  (void)IREV;  // the points are always taken in their given order
  const int n = Narrthis / 2;
  const int size = n + 2;
  o.XVAL = TarrayD(size);
  o.YVAL = TarrayD(size);
  o.AVAL = TarrayD(size);
  o.AMEAN = TarrayD(size);
  o.SVAL = TarrayD(size);
  o.DSVAL = TarrayD(size);
  o.DDA = TarrayD(size);
  o.AOUT = TarrayD(NFFT + 1);
  TarrayD &X = o.XVAL, &Y = o.YVAL;

  // Consecutive repeats would give segments of no length.
  int N = 1;
  for (int i = 1; i <= n; ++i) {
    // N is the next free slot. A repeat leaves it where it is, so the following point overwrites
    // the repeat.
    X[N] = v[2 * i - 1];
    Y[N] = v[2 * i];
    if (N > 1 && X[N] == X[N - 1] && Y[N] == Y[N - 1]) {
      if (!run.duplicatewarning) {
        warn("Warning: Have discarded duplicate of point");
        run.duplicatewarning = true;
      }
    } else
      ++N;
  }
  // Point N closes the outline as a copy of point 1. If the data already end with their first
  // point, as in A B C A, the copy is a repeat: N drops from 5 to 4 and NM is 3.
  X[N] = X[1];
  Y[N] = Y[1];
  if (N > 1 && X[N] == X[N - 1] && Y[N] == Y[N - 1]) {
    --N;
    warn("Warning: Have discarded duplicate of point");
  }
  const int NM = N - 1;
  o.N = N;
  o.NM = NM;
  o.K0 = 0;
  if (NM < 3 || distinctpoints(X, Y, NM) < 3) {
    error("Fewer than 3 distinct points, row " + rowname);
    return false;
  }

  if (NADJ != 0) {
    // Dense outlines are smoothed more: 2048 points on 1024 steps have ratio 2 and get at least 8
    // passes.
    const double ratio = static_cast<double>(NM) / NFFT;
    const int passes = std::max(NADJ, static_cast<int>(2 * ratio * ratio));
    // AVAL and AMEAN only lend their space here; their angles are written further down.
    SUBADJ(passes, NM, N, X, Y, o.AVAL, o.AMEAN);
  }

  // Segment j runs from P(j-1) to P(j), P(0) being P(NM); the turns are unwrapped.
  TarrayD& DS = o.DSVAL;
  TarrayD& AM = o.AMEAN;
  TarrayD ux(N + 1), uy(N + 1), turn(N + 1);
  // Segment N is segment 1 met again, so AM[N] - AM[1] becomes the total turn of the loop.
  for (int j = 1; j <= N; ++j) {
    const int from = j == 1 ? NM : j - 1;
    const double dx = X[j] - X[from], dy = Y[j] - Y[from];
    DS[j] = std::sqrt(dx * dx + dy * dy);
    ux[j] = dx / DS[j];
    uy[j] = dy / DS[j];
  }
  AM[1] = std::atan2(Y[1] - Y[NM], X[1] - X[NM]);
  for (int j = 2; j <= N; ++j) {
    const double d = ux[j - 1], e = uy[j - 1], oo = ux[j], u = uy[j];
    const double len = d * d + e * e;
    // Cosine and sine of the turn from the dot and cross products, s being positive for a left
    // turn. Adding up turns, instead of taking atan2 of every direction, lets AM run past pi
    // without a jump.
    const double c = (oo * d + u * e) / len, s = (u * d - oo * e) / len;
    turn[j] = std::atan2(s, c);
    AM[j] = AM[j - 1] + turn[j];
    if (c < 0 && !run.exceededwarning) {
      error("Warning: Angle between segments exceeds 90 degrees, row " + rowname);
      run.exceededwarning = true;
    }
  }

  // The tangent at each point is that of the circle through it and its two neighbours.
  TarrayD& A = o.AVAL;
  for (int j = 2; j <= N; ++j) {
    const int p = j - 1;
    const double h = turn[j] / 2;
    // Between equal lengths the correction is 0 and the tangent halves the turn. Otherwise it
    // leans to the shorter segment: a turn of 60 degrees between lengths 1 and 3 puts it about 14
    // degrees past the first segment.
    A[p] = AM[p] + h + std::atan(std::tan(h) * (DS[p] - DS[j]) / (DS[p] + DS[j]));
    // These two limits hold the tangent within 90 degrees of both adjoining segments.
    A[p] = std::max(A[p], std::max(AM[p], AM[j]) - pi / 2);
    A[p] = std::min(A[p], std::min(AM[p], AM[j]) + pi / 2);
  }
  // The closing point gets the first tangent plus the full turn, so that the last segment sees no
  // jump of 2 pi.
  A[N] = A[1] + (AM[N] - AM[1]);

  TarrayD& S = o.SVAL;
  S[1] = 0;
  for (int j = 2; j <= N; ++j) {
    // FITSPL turns DS[j] from chord into arc length, which S and the sampling below rely on.
    if (!FITSPL(A[j - 1], A[j], AM[j], o.DDA[j - 1], DS[j], run.POS, run.W) && !run.fitwarning) {
      warn("Warning: Segment fit did not converge, row " + rowname);
      run.fitwarning = true;
    }
    S[j] = S[j - 1] + DS[j];
  }

  // Equal steps of arc length; the segment index only moves forward.
  const double L = S[N];
  int k = 2;
  for (int P = 1; P <= NFFT; ++P) {
    const double s = (P - 1) * L / NFFT;
    while (k < N && s >= S[k])
      ++k;
    GETSPL((s - S[k - 1]) / DS[k], o.AOUT[P], A[k - 1], A[k], AM[k], o.DDA[k - 1], DS[k], run.POS, run.W);
  }

  // Whole turns of the tangent: 1 counter-clockwise, -1 clockwise, 0 for a figure of eight. Other
  // values than 1 and -1 are reported, but the function still returns true.
  o.K0 = static_cast<int>(std::lround((A[N] - A[1]) / twopi));
  if (std::abs(o.K0) != 1) error("Error: Approach will fail as this is not a simple loop");
  // A clockwise outline is described as its mirror image running counter-clockwise.
  if (o.K0 == -1)
    for (int P = 1; P <= NFFT; ++P)
      o.AOUT[P] = -o.AOUT[P];
  return true;
}

// Goes through the polar form, so the cost does not grow with expo.
void complexpow(double cre, double cim, int expo, double& outre, double& outim) {
  const double r = std::sqrt(cre * cre + cim * cim), a = std::atan2(cim, cre);
  const double m = std::pow(r, expo);
  outre = m * std::cos(expo * a);
  outim = m * std::sin(expo * a);
}

// Writes frequency p - 1 to position p. Unless INDEX is 0, the starting point is then moved so
// that the coefficient of frequency |INDEX| gets a fixed phase, which makes outlines with
// different starting points comparable.
void SUBPOS(int INDEX, int NCOEFF, int NFFT, const TarrayD& AOUT, TarrayD& DOUTre, TarrayD& DOUTim,
            TarrayD& DEQV) {
  (void)NCOEFF;  // every position up to NFFT / 2 is normalised; the caller keeps what it needs
  DOUTre = TarrayD(NFFT + 1);
  DOUTim = TarrayD(NFFT + 1);
  DEQV = TarrayD(2 * NFFT + 1);
  for (int k = 0; k < NFFT; ++k) {
    // A circle leaves a constant here, so the coefficients from frequency 1 upwards measure the
    // departure from a circle.
    DEQV[2 * k + 1] = AOUT[k + 1] - twopi * k / NFFT;
    DEQV[2 * k + 2] = 0;
  }
  complexfft2(DEQV, NFFT, -1);
  for (int p = 1; p <= NFFT; ++p) {
    DOUTre[p] = DEQV[2 * p - 1] / NFFT;
    DOUTim[p] = DEQV[2 * p] / NFFT;
  }
  if (INDEX == 0) return;
  const int f = std::abs(INDEX);
  const double cr = DOUTre[f + 1], ci = DOUTim[f + 1];
  if (cr == 0 && ci == 0) {
    warn("Warning: Have kept initital starting point because coefficient to be used iz zero");
    return;
  }
  // -i |c| / c = (-ci, -cr) / |c|, and its negative for INDEX < 0.
  const double V = INDEX > 0 ? std::atan2(-cr, -ci) / f : std::atan2(cr, ci) / f;
  // Of the f shifts that give the coefficient this phase, V is the one nearest 0: a coefficient of
  // 1 with INDEX 2 gives V = -pi / 4.
  const double c = std::cos(V), s = std::sin(V);
  // Positions 1 and 2 stay unshifted; hanglecoefficients reads from position 3.
  for (int p = 3; p <= NFFT / 2; ++p) {
    double er, ei;
    complexpow(c, s, p - 1, er, ei);
    const double re = DOUTre[p], im = DOUTim[p];
    DOUTre[p] = re * er - im * ei;
    DOUTim[p] = re * ei + im * er;
  }
}

// Aligns starting points in whole sample steps. Outlines enter one at a time, and the m present
// are moved in turn against the mean of the others until a pass changes nothing. S holds the
// shifts and SHre, SHim the shifted coefficients, computed afresh from Cre and Cim so that
// rounding does not build up. The caller's arrays are overwritten at the end.
void HMATCH(int NFFT, int NCOEFF, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim) {
  const int nmax = NCOEFF - 1;  // frequencies 2 .. nmax
  // The coefficients, and as they stand under each outline's current shift.
  TarrayDD Cre(Nr + 1, nmax + 1), Cim(Nr + 1, nmax + 1), SHre(Nr + 1, nmax + 1), SHim(Nr + 1, nmax + 1);
  for (int r = 1; r <= Nr; ++r)
    for (int n = 2; n <= nmax; ++n) {
      SHre[r][n] = Cre[r][n] = coeffsre[r][n - 1];
      SHim[r][n] = Cim[r][n] = coeffsim[r][n - 1];
    }
  TarrayI S(Nr + 1);
  auto shifted = [&](int r, int shift, int n, double& re, double& im) {
    if (shift == 0) {
      re = Cre[r][n];
      im = Cim[r][n];
      return;
    }
    double fr, fi;
    pointshift(NFFT, shift, n, fr, fi);
    re = Cre[r][n] * fr - Cim[r][n] * fi;
    im = Cre[r][n] * fi + Cim[r][n] * fr;
  };
  auto setshift = [&](int r, int shift) {
    S[r] = shift;
    for (int n = 2; n <= nmax; ++n)
      shifted(r, shift, n, SHre[r][n], SHim[r][n]);
  };
  TarrayD Mre(nmax + 1), Mim(nmax + 1);
  auto distance = [&](int f, int shift) {
    double D = 0;
    for (int n = 2; n <= nmax; ++n) {
      double re, im;
      shifted(f, shift, n, re, im);
      D += (re - Mre[n]) * (re - Mre[n]) + (im - Mim[n]) * (im - Mim[n]);
    }
    return D;
  };
  // Each change lowers the spread about the mean, so the passes end; the bound only guards against
  // rounding that could make two shifts trade places for ever.
  constexpr int maxpasses = 10000;
  for (int m = 2; m <= Nr; ++m) {
    bool changed = true;
    for (int pass = 0; changed && pass < maxpasses; ++pass) {
      changed = false;
      for (int f = m; f >= 1; --f) {
        const double share = 1.0 / (m - 1);
        for (int n = 2; n <= nmax; ++n) {
          double sr = 0, si = 0;
          for (int g = 1; g <= m; ++g)
            if (g != f) {
              sr += SHre[g][n];
              si += SHim[g][n];
            }
          Mre[n] = share * sr;
          Mim[n] = share * si;
          hangleevents();
        }
        double D0 = distance(f, S[f]);
        int s = S[f];
        // Walks to the nearest minimum step by step; the strict test stops it on a plateau. If
        // this loop has moved, the upward one ends at its first test.
        for (double D; (D = distance(f, s - 1)) < D0;) {
          --s;
          D0 = D;
        }
        for (double D; (D = distance(f, s + 1)) < D0;) {
          ++s;
          D0 = D;
        }
        if (s != S[f]) {
          changed = true;
          // The new values count at once in the mean for the next outline of this pass.
          setshift(f, s);
        }
      }
    }
    int sum = 0;
    for (int g = 1; g <= m; ++g)
      sum += S[g];
    // A common shift does not change how the outlines lie to each other, so taking off the mean
    // just keeps the numbers small. The division cuts towards 0: shifts 0, 3, 4 give 2 and become
    // -2, 1, 2.
    const int centre = sum / m;
    if (centre != 0)
      for (int g = 1; g <= m; ++g)
        setshift(g, S[g] - centre);
  }
  for (int r = 1; r <= Nr; ++r) {
    for (int n = 2; n <= nmax; ++n) {
      coeffsre[r][n - 1] = SHre[r][n];
      coeffsim[r][n - 1] = SHim[r][n];
    }
    hangleevents();
  }
}

// Finds the angle SMIN that brings node inj closest to node ini, and DMIN, the root of the summed
// squared differences there. The distance can have several minima, so a descent starts from each
// of 2 IMAX - 1 evenly spaced angles and the best end is kept. Cre and Cim are indexed by position
// first and node second.
void DIST(int IMAX, int ini, int inj, const TarrayDD& Cre, const TarrayDD& Cim, double& DMIN, double& SMIN) {
  const int nmax = IMAX - 1;
  double ar[64], ai[64], br[64], bi[64], er[64], ei[64];
  double B = 0;
  for (int n = 2; n <= nmax; ++n) {
    ar[n] = Cre[n + 1][ini];
    ai[n] = Cim[n + 1][ini];
    br[n] = Cre[n + 1][inj];
    bi[n] = Cim[n + 1][inj];
    // B is an upper bound on the third derivative of F.
    B += 2 * std::hypot(ar[n], ai[n]) * std::hypot(br[n], bi[n]) * n * n * n;
  }
  auto F = [&](double v) {
    shiftpowers(v, nmax, er, ei);
    double s = 0;
    for (int n = 2; n <= nmax; ++n) {
      const double dr = br[n] * er[n] - bi[n] * ei[n], di = br[n] * ei[n] + bi[n] * er[n];
      s += (ar[n] - dr) * (ar[n] - dr) + (ai[n] - di) * (ai[n] - di);
    }
    return s;
  };
  const int starts = 2 * IMAX - 1;
  // A descent ends by its own tests within a few steps; the bound guards a degenerate minimum.
  constexpr int maxsteps = 1000;
  for (int k = 0; k < starts; ++k) {
    double v = twopi * k / starts;
    int s0 = 0;
    for (int step = 0; step < maxsteps; ++step) {
      shiftpowers(v, nmax, er, ei);
      double G = 0, H = 0;
      for (int n = 2; n <= nmax; ++n) {
        const double dr = br[n] * er[n] - bi[n] * ei[n], di = br[n] * ei[n] + bi[n] * er[n];
        // G and H are the first and second derivatives of F at v.
        G += 2 * n * (ar[n] * di - ai[n] * dr);
        H += 2.0 * n * n * (ar[n] * dr + ai[n] * di);
      }
      if (G == 0) break;
      const double R = std::sqrt(2 * std::fabs(G) * B + H * H);
      // Since H can change no faster than B allows, the slope keeps its sign over this step, and
      // the descent does not jump past a minimum. The form for H >= 0 avoids subtracting nearly
      // equal numbers. B = 0 would make G 0 as well, so the loop has ended before any division by
      // it.
      const double stepsize =
          H >= 0 ? -2 * G / (std::fabs(H) + R) : (G >= 0 ? -(std::fabs(H) + R) / B : (std::fabs(H) + R) / B);
      const int s = G >= 0 ? 1 : -1;
      const double u = v + stepsize;
      if ((s == -1 && u <= v) || (s == 1 && u >= v) || s == -s0) break;
      s0 = s;
      v = u;
    }
    const double d = std::sqrt(F(v));
    // The first start replaces whatever DMIN held; HTREE passes old distances in.
    if (k == 0 || d < DMIN) {
      DMIN = d;
      SMIN = v;
    }
  }
  // The starts cover 0 to 2 pi, so large angles are folded back: 5 becomes about -1.28.
  if (SMIN > pi) SMIN -= twopi;
}

// Turns both nodes by their own shifts and stores the weighted mean in ini; inj keeps its values.
// FI and FJ have to add up to 1.
void CMEAN(int IMAX, int ini, int inj, TarrayDD& Cre, TarrayDD& Cim, double FI, double FJ, double SI,
           double SJ) {
  const double ci = std::cos(SI), si = std::sin(SI), cj = std::cos(SJ), sj = std::sin(SJ);
  for (int p = 3; p <= IMAX; ++p) {
    const int n = p - 1;
    double eir, eii, ejr, eji;
    complexpow(ci, si, n, eir, eii);
    complexpow(cj, sj, n, ejr, eji);
    const double xr = Cre[p][ini] * eir - Cim[p][ini] * eii, xi = Cre[p][ini] * eii + Cim[p][ini] * eir;
    const double yr = Cre[p][inj] * ejr - Cim[p][inj] * eji, yi = Cre[p][inj] * eji + Cim[p][inj] * ejr;
    Cre[p][ini] = FI * xr + FJ * yr;
    Cim[p][ini] = FI * xi + FJ * yi;
  }
}

// Joins the two closest nodes until one is left. size counts the outlines in a node and is 0 once
// it has been absorbed, node[r] names the node that holds outline r, and shift[r] adds up the
// angles it was turned by. The means serve the search alone; the caller's coefficients are turned
// once, at the end, by the summed shifts.
void HTREE(int NFFT, int NCOEFF, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim) {
  (void)NFFT;
  if (Nr < 2) return;
  const int IMAX = NCOEFF;
  TarrayDD Cre(IMAX + 1, Nr + 1), Cim(IMAX + 1, Nr + 1);
  for (int r = 1; r <= Nr; ++r)
    for (int p = 3; p <= IMAX; ++p) {
      Cre[p][r] = coeffsre[r][p - 2];
      Cim[p][r] = coeffsim[r][p - 2];
    }
  TarrayI size(Nr + 1, 1), node(Nr + 1);
  TarrayD shift(Nr + 1);
  for (int r = 1; r <= Nr; ++r)
    node[r] = r;
  // Pair (f, k), f < k, at f + (k - 1)(k - 2) / 2 - 1.
  auto at = [](int f, int k) {
    // Pairs (1, 2), (1, 3), (2, 3) go to 0, 1, 2, so the table has no gaps.
    return static_cast<std::size_t>(f) - 1 + static_cast<std::size_t>(k - 1) * (k - 2) / 2;
  };
  const std::size_t pairs = static_cast<std::size_t>(Nr) * (Nr - 1) / 2;
  std::vector<double> dist(pairs), best(pairs);
  int ni = 1, nj = 2;
  double nearest = 0;
  for (int k = 2; k <= Nr; ++k) {
    for (int f = 1; f < k; ++f) {
      double d = 0, s = 0;
      DIST(IMAX, f, k, Cre, Cim, d, s);
      dist[at(f, k)] = d;
      best[at(f, k)] = s;
      if ((f == 1 && k == 2) || d <= nearest) {
        nearest = d;
        ni = f;
        nj = k;
      }
    }
    // Each k pairs k - 1 outlines: in a background run every k is a point to stop at.
    if (report || k % 10 == 0) {
      // The pairs done grow with the square of k: half of the outlines give 0.125 of the 0.5 set
      // aside for this stage.
      matchprogress(0.5 * k / Nr * k / Nr);
      hangleevents();
    }
  }
  for (int step = 1; step < Nr; ++step) {
    matchprogress(0.5 + 0.5 * step / Nr);
    hangleevents();
    const int i = ni, j = nj;
    const double s = best[at(i, j)];
    const double FI = static_cast<double>(size[i]) / (size[i] + size[j]);
    const double FJ = static_cast<double>(size[j]) / (size[i] + size[j]);
    // The shifts differ by s and balance by weight: sizes 3 and 1 with s = 0.4 give -0.1 and 0.3.
    const double SI = -FJ * s, SJ = FI * s;
    CMEAN(IMAX, i, j, Cre, Cim, FI, FJ, SI, SJ);
    size[i] += size[j];
    size[j] = 0;
    for (int r = 1; r <= Nr; ++r)
      if (node[r] == i)
        shift[r] += SI;
      else if (node[r] == j) {
        shift[r] += SJ;
        node[r] = i;
      }
    for (int f = 1; f <= Nr; ++f) {
      if (f == i || size[f] == 0) continue;
      const int lo = std::min(f, i), hi = std::max(f, i);
      // The lower node goes first, as best holds the shift of the higher one against it. Other
      // distances stay valid because only node i has changed.
      DIST(IMAX, lo, hi, Cre, Cim, dist[at(lo, hi)], best[at(lo, hi)]);
    }
    // Node 1 always lives: a joined pair is kept in its lower node.
    bool first = true;
    for (int k = 2; k <= Nr; ++k) {
      if (size[k] == 0) continue;
      for (int f = 1; f < k; ++f) {
        if (size[f] == 0) continue;
        const double d = dist[at(f, k)];
        if (first || d <= nearest) {
          first = false;
          nearest = d;
          ni = f;
          nj = k;
        }
      }
    }
  }
  for (int r = 1; r <= Nr; ++r) {
    const double c = std::cos(shift[r]), sn = std::sin(shift[r]);
    for (int q = 1; q <= IMAX - 2; ++q) {
      double er, ei;
      complexpow(c, sn, q + 1, er, ei);
      const double re = coeffsre[r][q], im = coeffsim[r][q];
      coeffsre[r][q] = re * er - im * ei;
      coeffsim[r][q] = re * ei + im * er;
    }
    hangleevents();
  }
}

// Gives the frequency SUBPOS normalises by, one less than the position named; 0 keeps the given
// starting point.
int hangleindex(Thanglestart start) {
  switch (start) {
  case Thanglestart::second:
    return 1;
  case Thanglestart::third:
    return 2;
  case Thanglestart::fourth:
    return 3;
  case Thanglestart::htree:
    return 5;
  default:
    return 0;
  }
}

// Frequency n of outline r lands in column n - 1 of row r. An outline that SUBFIT rejects writes
// nothing, and later outlines keep their row numbers. Without a step function report stays as it
// was found.
void hanglecoefficients(const TarrayDD& rows, const TarrayI& counts, int Marr,
                        const std::vector<std::string>& names, int NADJ, Thanglestart start,
                        TarrayDD& coeffsre, TarrayDD& coeffsim,
                        const std::function<void(double, double)>& step) {
  constexpr int NFFT = NFFTfixed, NCOEFF = NCOEFFfixed;
  // The outlines take the first half of the run and the matching the second.
  Thanglereport own{&step, 0, 2.0 * Marr};
  Thanglereport* const outer = report;
  if (step) report = &own;
  struct Trestore {
    Thanglereport* outer;
    // Also runs when step throws, so report cannot be left pointing at the dead local own.
    ~Trestore() { report = outer; }
  } restore{outer};
  Thanglerun run;
  hanglestart(run);
  const int INDEX = hangleindex(start);
  coeffsre = TarrayDD(Marr + 1, 511);
  coeffsim = TarrayDD(Marr + 1, 511);
  Thangleoutline o;
  TarrayD DOUTre, DOUTim, DEQV;
  for (int r = 1; r <= Marr; ++r) {
    own.done = r - 1;
    hangleevents();
    const int count = counts[r];
    TarrayD v(count + 1);
    for (int j = 1; j <= count; ++j)
      v[j] = rows[r][j];
    const std::string name = r - 1 < static_cast<int>(names.size()) ? names[r - 1] : std::string();
    if (!SUBFIT(run, v, count, NADJ, 0, NFFT, name, o)) continue;
    SUBPOS(INDEX, NCOEFF, NFFT, o.AOUT, DOUTre, DOUTim, DEQV);
    for (int p = 3; p <= NCOEFF; ++p) {
      coeffsre[r][p - 2] = DOUTre[p];
      coeffsim[r][p - 2] = DOUTim[p];
    }
  }
  matchprogress(0);
  if (start == Thanglestart::hmatch) HMATCH(NFFT, NCOEFF, Marr, coeffsre, coeffsim);
  if (start == Thanglestart::htree) HTREE(NFFT, NCOEFF, Marr, coeffsre, coeffsim);
}

// Rebuilds the tangent angle from m coefficients, starting at frequency 2, and integrates it to
// NFFT points on a curve of length 2 pi. Frequency 1 is not given, so Newton steps choose its
// cosine and sine parts such that the end meets the start; steps counts them. m may be at most
// NFFT / 2 - 2, or the mirrored half would overlap.
bool hangleshape(const TarrayD& re, const TarrayD& im, int m, TarrayD& X, TarrayD& Y, int& steps) {
  constexpr int NFFT = NFFTfixed;
  steps = 0;
  TarrayD Z(2 * NFFT + 1);
  for (int n = 2; n <= m + 1; ++n) {
    Z[2 * n + 1] = re[n - 1];
    Z[2 * n + 2] = im[n - 1];
    // The conjugate at the mirrored frequency makes the transform real.
    Z[2 * (NFFT - n) + 1] = re[n - 1];
    Z[2 * (NFFT - n) + 2] = -im[n - 1];
  }
  complexfft2(Z, NFFT, 1);
  TarrayD PHI(NFFT + 2), COSB(NFFT + 2), SINB(NFFT + 2);
  for (int k = 1; k <= NFFT; ++k) {
    PHI[k] = Z[2 * (k - 1) + 1] + twopi * (k - 1) / NFFT;
    COSB[k] = std::cos(twopi * (k - 1) / NFFT);
    SINB[k] = std::sin(twopi * (k - 1) / NFFT);
  }
  PHI[NFFT + 1] = PHI[1] + twopi;
  COSB[NFFT + 1] = COSB[1];
  SINB[NFFT + 1] = SINB[1];
  X = TarrayD(NFFT + 2);
  Y = TarrayD(NFFT + 2);
  const double d = twopi / NFFT;
  constexpr int maxsteps = 100;
  for (;;) {
    X[1] = Y[1] = 0;
    double Xa = 0, Ya = 0, Xb = 0, Yb = 0;
    for (int k = 2; k <= NFFT + 1; ++k) {
      // The angle runs linearly over a step, so the step is a circular arc: its chord is d sin(h)
      // / h long and points along mid. qd is the derivative of that ratio; at h = 0 the limits are
      // 1 and 0.
      const double mid = (PHI[k - 1] + PHI[k]) / 2, h = (PHI[k] - PHI[k - 1]) / 2;
      double q = 1, qd = 0;
      if (h != 0) {
        q = std::sin(h) / h;
        qd = (std::cos(h) - q) / h;
      }
      const double cm = std::cos(mid), sm = std::sin(mid);
      X[k] = X[k - 1] + d * q * cm;
      Y[k] = Y[k - 1] + d * q * sm;
      const double dc = COSB[k] - COSB[k - 1], sc = COSB[k - 1] + COSB[k];
      // Xa and Ya collect the derivatives of the end point by the cosine part, Xb and Yb by the
      // sine part.
      Xa += d / 2 * (dc * qd * cm - sc * q * sm);
      Ya += d / 2 * (dc * qd * sm + sc * q * cm);
      const double ds = SINB[k] - SINB[k - 1], ss = SINB[k - 1] + SINB[k];
      Xb += d / 2 * (ds * qd * cm - ss * q * sm);
      Yb += d / 2 * (ds * qd * sm + ss * q * cm);
    }
    const double XE = X[NFFT + 1], YE = Y[NFFT + 1];
    // Closed once the squared gap is lost beside 1, a gap of about 1e-8.
    if (XE * XE + 1 + YE * YE == 1) break;
    if (steps == maxsteps) {
      error("FAILED: OUTLINE DID NOT CLOSE");
      return false;
    }
    const double det = Xa * Yb - Ya * Xb;
    if (det == 0) {
      error("FAILED: NEED TO CATER FOR THE CASE ARG=0");
      return false;
    }
    const double a = -(XE * Yb - YE * Xb) / det, b = -(Xa * YE - Ya * XE) / det;
    // Limits the step while the gap is small against the correction: a gap of 0.5 with a = 1, b =
    // 0 gives r of about 0.16.
    const double r =
        std::min(1.0, std::sqrt(XE * XE + YE * YE) / ((a * a + b * b) * pi + 2 * std::fabs(a * b)));
    // Point NFFT + 1 gets the same change as point 1, so the full turn of 2 pi is kept.
    for (int k = 1; k <= NFFT + 1; ++k)
      PHI[k] += r * a * COSB[k] + r * b * SINB[k];
    ++steps;
  }
  double mx = 0, my = 0;
  // The closing copy is left out, or the starting point would count twice in the centre.
  for (int k = 1; k <= NFFT; ++k) {
    mx += X[k];
    my += Y[k];
  }
  mx /= NFFT;
  my /= NFFT;
  for (int k = 1; k <= NFFT; ++k) {
    X[k] -= mx;
    Y[k] -= my;
  }
  X[NFFT + 1] = X[1];
  Y[NFFT + 1] = Y[1];
  return true;
}

}  // namespace lumo
