/*
 * Estimates the power spectrum of a time series with uneven spacing and tests it against red
 * noise, an AR(1) process with persistence time tau. start() finds the data's spectrum and tau,
 * simulate() turns random AR(1) series on the same times into a bias correction and Monte Carlo
 * levels, and finish() adds the chi-square factors and the runs test. They must run in that order,
 * because simulate() reuses the trigonometric tables and windows that start() builds. The window
 * prepares the series, runs the three steps as a pool task, then copies the outcome into one
 * result that both plot and table read.
 */
#include "analyses/timeseries/redfitUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/brentminimum.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The highest frequency as a multiple of 1 / (2 * mean spacing). At 1.0 and an even segment length
// the last frequency falls exactly there: (nfreq - 1) * df = 1 / (2 * avgdt).
constexpr double hifac = 1.0;
// The refusal text in execute() spells this number out, so the two have to change together.
constexpr std::int32_t maxpairs = 6000;

double sign(double a) { return a > 0 ? 1 : a < 0 ? -1 : 0; }

double sum(const TarrayD& v, std::int32_t n) {
  double s = 0;
  for (std::int32_t k = 1; k <= n; ++k)
    s += v[k];
  return s;
}

// Scales v[1..n] so that its area with frequency step df is the data's variance.
void scaletovariance(double* v, std::int32_t n, double varx, double df) {
  double s = 0;
  for (std::int32_t k = 1; k <= n; ++k)
    s += v[k];
  // With values summing to 10, a step of 0.1 and a variance of 3, the area is 1 and every value is
  // multiplied by 3.
  const double f = varx / (df * s);
  for (std::int32_t k = 1; k <= n; ++k)
    v[k] *= f;
}

// Round to the nearest whole number, halves to the even one.
std::int32_t roundeven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

// ---- the computation --------------------------------------------------------------------------

// fnyq / df + 1 with the spacing cancelled: the quotient of the two rounded values can fall just
// short of a whole number (99.99999999999999 for 198 points) and lose the last frequency.
std::int32_t Tredfit::frequencies(std::int32_t nseg, double ofac, double hifac) {
  // The cast drops the fraction: 198 points without oversampling give 99 + 1 = 100 frequencies, 5
  // points give 3.5 and so 3. The + 1 counts frequency zero, which is entry 1.
  return static_cast<std::int32_t>(hifac * ofac * nseg / 2 + 1);
}

// The number of values in one of the two tables spectr() allocates, including the unused entries
// at index 0. For segments of 100 points, oversampling 2 and one segment it is 101 * 102 * 2 =
// 20604. The product is formed in double, so that a huge request gives a large number and not an
// integer overflow.
double Tredfit::tablevalues(std::int32_t np, const Tredfitoptions& options) {
  const std::int32_t nseg = segmentpoints(np, options.n50);
  const double nfreq = std::floor(hifac * options.ofac * nseg / 2 + 1);
  return (nseg + 1.0) * (nfreq + 1.0) * (options.n50 + 1.0);
}

// Shows only the first warning after each start(), which sets showerr again. tauest() runs once
// per segment, so a difficult series could otherwise raise a message for each of them.
void Tredfit::estimationwarning(const char* text) {
  if (!showerr) return;
  showerr = false;
  platform::showwarning(QLatin1String(text));
}

// Returns false with ierr = 1 when the segments are too short or no usable tau is found;
// simulate() must not follow then, as it divides by tau. The spectrum comes before gettau(), so
// its arrays are filled even when the estimate of tau fails.
bool Tredfit::start(const Tredfitoptions& options) {
  options_ = options;
  n50 = options.n50;
  mctest = options.mctest;
  // One simulated series is still needed without Monte Carlo, because the bias correction in
  // simulate() is formed from the simulated mean spectrum.
  nsim_ = mctest ? 1000 : 1;
  showerr = true;
  ierr = 0;
  avgdt_ = meanspacing();
  nseg_ = segmentpoints(np, n50);
  // Segments this short leave nothing to estimate tau from; gettau refuses them, and nothing
  // computed before it would be shown.
  if (nseg_ < 5) {
    ierr = 1;
    return false;
  }
  df_ = 1 / (options.ofac * avgdt_ * nseg_);
  nout = frequencies(nseg_, options.ofac, hifac);
  freq = TarrayD(nout + 1);
  gxx = TarrayD(nout + 1);
  spectrumat_ = 0;
  spectr(true, t, x, options.ofac, hifac, n50, options.iwin, freq, gxx);
  // freq[1] is zero, so freq[2] is the frequency step and the product is the area under the data's
  // spectrum. Every red-noise spectrum is later scaled to this same area, which makes their levels
  // comparable.
  varx_ = freq.at(2) * sum(gxx, nout);
  return gettau(tau);
}

// Needs the tau, varx_, df_ and tables of a successful start(). It fills the mean simulated
// spectrum, the theoretical one, the correction factor and, with Monte Carlo, the levels at each
// frequency.
void Tredfit::simulate() {
  grravg_ = TarrayD(nout + 1);
  TarrayD gredavg(nout + 1);
  // Monte Carlo keeps every simulated spectrum, one per row, since the levels need all values at a
  // frequency. Otherwise row 1 is the only one in use.
  grr = TarrayDD(mctest ? nsim_ + 1 : 2, nout + 1);
  // Discards a second normal value that gasdev() may still hold from an earlier run.
  iset = 0;
  TarrayD red(np + 1), gtmp(nout + 1), frq(nout + 1);
  for (std::int32_t iter = 1; iter <= nsim_; ++iter) {
    report(iter);
    spectrumat_ = iter;
    makear1(t, np, tau, red);
    // With ini false the tables, phase offsets and windows made for the data are reused. That is
    // valid because the simulated series has the same times, and it saves recomputing every sine
    // and cosine for each simulation.
    spectr(false, t, red, options_.ofac, hifac, n50, options_.iwin, frq, gtmp);
    double* row = grr[mctest ? iter : 1];
    for (std::int32_t k = 1; k <= nout; ++k)
      row[k] = gtmp[k];
    scaletovariance(row, nout, varx_, df_);
    for (std::int32_t k = 1; k <= nout; ++k)
      grravg_[k] += row[k];
  }
  for (std::int32_t k = 1; k <= nout; ++k)
    gredavg[k] = grravg_[k] / nsim_;
  scaletovariance(gredavg.data(), nout, varx_, df_);

  const double rho = std::exp(-avgdt_ / tau);
  const double fnyq = freq.at(nout);
  gredth = TarrayD(nout + 1);
  // The theoretical AR(1) spectrum for the coefficient rho at the mean spacing. With rho = 0.5 it
  // falls from 0.75 / 0.25 = 3 at frequency zero to 0.75 / 2.25 = 1/3 at the last one; only this
  // shape matters, as the scaling below sets the level.
  for (std::int32_t k = 1; k <= nout; ++k)
    gredth[k] = (1 - rho * rho) / (1 + rho * rho - 2 * rho * std::cos(pi * freq[k] / fnyq));
  scaletovariance(gredth.data(), nout, varx_, df_);

  corr = TarrayD(nout + 1);
  gxxc = TarrayD(nout + 1);
  // Uneven spacing distorts the estimated spectrum, and the simulations show by how much. Where
  // their mean is twice the theoretical value, corr is 2 and the data's power is halved.
  for (std::int32_t k = 1; k <= nout; ++k) {
    corr[k] = gredavg[k] / gredth[k];
    gxxc[k] = gxx[k] / corr[k];
  }

  for (TarrayD* ci : {&ci80, &ci90, &ci95, &ci99})
    *ci = TarrayD(nout + 1);
  if (!mctest) return;
  // Ranks in the sorted simulations: with 1000 of them the levels are the 800th, 900th, 950th and
  // 990th smallest values.
  const auto i80 = static_cast<std::int32_t>(0.8 * nsim_), i90 = static_cast<std::int32_t>(0.9 * nsim_);
  const auto i95 = static_cast<std::int32_t>(0.95 * nsim_), i99 = static_cast<std::int32_t>(0.99 * nsim_);
  TarrayD column(nsim_ + 1);
  for (std::int32_t k = 1; k <= nout; ++k) {
    if (k % 64 == 0) report(nsim_ + 1.0 + static_cast<double>(k) / nout);
    for (std::int32_t i = 1; i <= nsim_; ++i)
      column[i] = grr[i][k];
    sortvector(nsim_, column);
    // After this each column of grr is sorted on its own, so a row no longer holds the spectrum of
    // one simulated series.
    for (std::int32_t i = 1; i <= nsim_; ++i)
      grr[i][k] = column[i];
    // The simulated values carry the same distortion as the data, so the levels are divided by the
    // same factor as gxxc and can be compared with it.
    ci80[k] = column[i80] / corr[k];
    ci90[k] = column[i90] / corr[k];
    ci95[k] = column[i95] / corr[k];
    ci99[k] = column[i99] / corr[k];
  }
}

// Returns false if a chi-square value cannot be found. The factors are chi-square over degrees of
// freedom, so multiplying gredth by one gives the level at each frequency; the probability passed
// is one minus the level, 0.05 for 95 %.
bool Tredfit::finish() {
  double dof = 0;
  getdof(options_.iwin, n50, dof);
  fac80 = GETCHI2(dof, 0.2, ierr) / dof;
  fac90 = GETCHI2(dof, 0.1, ierr) / dof;
  fac95 = GETCHI2(dof, 0.05, ierr) / dof;
  fac99 = GETCHI2(dof, 0.01, ierr) / dof;
  if (ierr == 1) return false;
  // The critical level allows about one false peak per segment length: for 100 points alpha is
  // 0.01, and falsealarm below becomes 99 %.
  const double alpha = 1.0 / segmentpoints(np, n50);
  faccrit = GETCHI2(dof, alpha, ierr) / dof;
  if (ierr == 1) return false;

  // A run is a stretch of frequencies where the corrected spectrum stays on one side of the
  // theoretical one. The signs + + - + make three runs; a difference of exactly zero has a sign of
  // its own and so also breaks a run.
  runs = 1;
  for (std::int32_t k = 2; k <= nout; ++k)
    if (sign(gxxc[k] - gredth[k]) != sign(gxxc[k - 1] - gredth[k - 1])) ++runs;
  const double half = std::sqrt(nout / 2.0);
  // The 5 % acceptance interval for the number of runs, from a fit in the square root of half the
  // frequency count. For 100 frequencies, half is 7.071 and the bounds are 40.17 and 60.79,
  // rounded to 40 and 61.
  rlo = roundeven(std::pow(1.0088719 * half - 0.79557086, 2));
  rhi = roundeven(std::pow(0.9955133 * half + 0.75751462, 2));

  bandwidth = winbw(options_.iwin, freq.at(2) - freq.at(1), options_.ofac);
  falsealarm = (1 - alpha) * 100;
  return true;
}

// Runs all three steps in one call. The window calls them separately, to tell a failed tau from a
// failure in finish().
bool Tredfit::compute(const Tredfitoptions& options) {
  if (!start(options)) return false;
  simulate();
  return finish();
}

// Copies what the plot and the table read and leaves out the simulated spectra and the tables,
// which are far larger.
Tredfitresult Tredfit::result() const {
  Tredfitresult r;
  r.nout = nout;
  r.mctest = mctest;
  r.freq = freq;
  r.gxx = gxx;
  r.gredth = gredth;
  r.gxxc = gxxc;
  r.ci80 = ci80;
  r.ci90 = ci90;
  r.ci95 = ci95;
  r.ci99 = ci99;
  r.fac80 = fac80;
  r.fac90 = fac90;
  r.fac95 = fac95;
  r.fac99 = fac99;
  r.faccrit = faccrit;
  return r;
}

// Averages the spectra of n50 overlapping segments, each freed of its linear trend, windowed and
// transformed. With ini true it also builds the tables, phase offsets and windows, which are
// members; a call with ini false needs an earlier one with the same times, segments, oversampling
// and window.
void Tredfit::spectr(bool ini, const TarrayD& t, const TarrayD& x, double ofac, double hifac,
                     std::int32_t n50, std::int32_t iwin, TarrayD& frq, TarrayD& gxx) {
  const double avgdt = (t[np] - t[1]) / (np - 1);
  const std::int32_t nseg = segmentpoints(np, n50);
  const double df = 1 / (ofac * avgdt * nseg);
  const std::int32_t nfreq = frequencies(nseg, ofac, hifac), lfreq = 2 * nfreq;
  const double wz = twopi * df;
  for (std::int32_t k = 1; k <= nfreq; ++k)
    gxx[k] = 0;
  TarrayD ts(nseg + 1), xs(nseg + 1), ftrx(lfreq + 1), ftix(lfreq + 1);
  if (ini) {
    // The old tables go before the new ones are made, so the two are never held at once.
    tcos = TarrayDDD();
    tsin = TarrayDDD();
    tcos.setlength(n50 + 1, nfreq + 1, nseg + 1);
    tsin.setlength(n50 + 1, nfreq + 1, nseg + 1);
    havetrig = true;
    wtau = TarrayDD(nfreq + 1, n50 + 1);
    ww = TarrayDD(nseg + 1, n50 + 1);
  }
  for (std::int32_t iseg = 1; iseg <= n50; ++iseg) {
    // Each segment starts half a length after the one before: with 100 points the offsets are 0,
    // 50 and 100. gettau() cuts the series by the same rule.
    const std::int32_t first = nseg * (iseg - 1) / 2;
    for (std::int32_t j = 1; j <= nseg; ++j) {
      ts[j] = t.at(first + j);
      xs[j] = x.at(first + j);
    }
    removelineartrend(ts, xs, nseg);
    if (ini) winwgt(ts, nseg, iwin, iseg, ww);
    for (std::int32_t j = 1; j <= nseg; ++j)
      xs[j] *= ww[j][iseg];
    // The tables of a segment take half its share of the first spectrum, its transform the rest.
    segmentshare_ = ini ? 0.5 / n50 : 1.0 / n50;
    segmentfrom_ = static_cast<double>(iseg - 1) / n50;
    if (ini) {
      within(0);
      trig(iseg, ts, nseg, wz, nfreq);
      segmentfrom_ += segmentshare_;
    }
    ftfix(iseg, xs, ts, nseg, wz, nfreq, 1.0, lfreq, 0, ftrx, ftix);
    for (std::int32_t k = 1; k <= nfreq; ++k)
      gxx[k] += ftrx[k] * ftrx[k] + ftix[k] * ftix[k];
  }
  // Since df * ofac * nseg is 1 / avgdt, this equals 2 * avgdt / n50: the division by n50 turns
  // the sum over segments into a mean, and the factor 2 makes the spectrum one-sided.
  const double scale = 2 / (n50 * nseg * df * ofac);
  for (std::int32_t k = 1; k <= nfreq; ++k) {
    gxx[k] *= scale;
    frq[k] = (k - 1) * df;
  }
}

// Fills column wwcol of ww with the weights of one segment. The times must be ascending and span
// more than zero, since tlen is a divisor. The window numbers are 1 Welch, 2 Hanning, 3 triangle
// and 4 Blackman-Harris; any other number leaves all weights equal.
void Tredfit::winwgt(const TarrayD& t, std::int32_t n, std::int32_t iwin, std::int32_t wwcol, TarrayDD& ww) {
  const double tlen = t[n] - t[1];
  const double fac1 = n / 2.0 - 0.5, fac2 = 1 / (n / 2.0 + 0.5);
  double sumw2 = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    // The position comes from the time and not from the index, so the window keeps its shape in
    // time when the spacing is uneven. It runs from 0 to n: for Welch with n = 100 the first
    // weight is 1 - (49.5 / 50.5)^2 = 0.039 and the last is 0, before scaling.
    const double jeff = n * (t[j] - t[1]) / tlen;
    double w = 1;
    switch (iwin) {
    case 1:
      w = 1 - std::pow((jeff - fac1) * fac2, 2);
      break;
    case 2:
      w = 0.5 * (1 - std::cos(twopi * jeff / (n - 1)));
      break;
    case 3:
      w = 1 - std::fabs((jeff - fac1) * fac2);
      break;
    case 4:
      w = 0.4243801 - 0.4973406 * std::cos(twopi * jeff / (n - 1)) +
          0.0782793 * std::cos(2 * twopi * jeff / (n - 1));
      break;
    default:
      break;
    }
    ww[j][wwcol] = w;
    sumw2 += w * w;
  }
  // Unit power: the window changes the shape of the spectrum, not its level.
  const double scal = std::sqrt(n / sumw2);
  for (std::int32_t j = 1; j <= n; ++j)
    ww[j][wwcol] *= scal;
}

// Tabulates cosine and sine for every frequency and point of one segment. Frequency 1 is zero and
// has no row, as ftfix() handles it by itself.
void Tredfit::trig(std::int32_t iseg, const TarrayD& tsamp, std::int32_t nn, double wz, std::int32_t nfreq) {
  constexpr double tol = 1e-4;
  for (std::int32_t i = 2; i <= nfreq; ++i) {
    if (i % 16 == 0) within(static_cast<double>(i) / nfreq);
    const double w = (i - 1) * wz;
    double C = 0, S = 0, CT = 0, ST = 0;
    for (std::int32_t j = 1; j <= nn; ++j) {
      const double a = 2 * w * tsamp[j];
      const double c = std::cos(a), s = std::sin(a);
      C += c;
      S += s;
      CT += tsamp[j] * c;
      ST += tsamp[j] * s;
    }
    // Where both sums vanish the phase offset is taken from the time-weighted sums instead.
    const double tau2 = std::fabs(S) > tol || std::fabs(C) > tol ? std::atan2(S, C) : std::atan2(-CT, ST);
    // Half the angle of the doubled-frequency sums is the shift, in radians, that makes the cosine
    // and sine columns orthogonal over these uneven times. ftfix() can then fit the two
    // separately, and it undoes the shift at the end.
    const double offset = tau2 / 2;
    wtau[i][iseg] = offset;
    double* cosrow = tcos[iseg][i];
    double* sinrow = tsin[iseg][i];
    for (std::int32_t j = 1; j <= nn; ++j) {
      const double phase = w * tsamp[j] - offset;
      cosrow[j] = std::cos(phase);
      sinrow[j] = std::sin(phase);
    }
  }
}

// The Fourier transform of one segment at uneven times, read from the tables that trig() filled
// for the same iseg.
void Tredfit::ftfix(std::int32_t iseg, const TarrayD& xx, const TarrayD& tsamp, std::int32_t nn, double wz,
                    std::int32_t nfreq, double si, std::int32_t lfreq, double tzero, TarrayD& ftrx,
                    TarrayD& ftix) const {
  constexpr double const1 = 0.7071067811865475, tol1 = 1e-4, tol2 = 1e-8;
  const double const2 = si * const1;
  const double sumx = sum(xx, nn), rootn = std::sqrt(static_cast<double>(nn));
  ftrx[1] = sumx / rootn;
  ftix[1] = 0;
  for (std::int32_t i = 2; i <= nfreq; ++i) {
    if (i % 16 == 0) within(static_cast<double>(i) / nfreq);
    const double w = (i - 1) * wz;
    const double* cosrow = tcos[iseg][i];
    const double* sinrow = tsin[iseg][i];
    double scos2 = 0, ssin2 = 0, sumr = 0, sumi = 0, cross = 0;
    for (std::int32_t j = 1; j <= nn; ++j) {
      const double c = cosrow[j], s = sinrow[j];
      scos2 += c * c;
      ssin2 += s * s;
      sumr += xx[j] * c;
      sumi += xx[j] * s;
      cross += tsamp[j] * c * s;
    }
    // Normalized by the actual sum of squared cosines. With even spacing that sum is usually nn /
    // 2, and the expression becomes sumr / sqrt(nn), the same scale as the zero-frequency term.
    const double ftrd = const1 * sumr / std::sqrt(scos2);
    double ftid;
    // The sine column can vanish, for instance at the highest frequency of an evenly spaced
    // series. Dividing by its sum of squares would then blow up rounding noise, so a substitute
    // value is used.
    if (ssin2 <= tol1)
      ftid = std::fabs(cross) > tol2 ? 0 : const2 * sumx / rootn;
    else
      ftid = const2 * sumi / std::sqrt(ssin2);
    // Turns the pair back by the offset from trig(). A rotation leaves the sum of squares
    // unchanged, so it affects the phase but not the power that spectr() adds up.
    const double phase = wtau[i][iseg] - w * tzero;
    const double cp = std::cos(phase), sp = std::sin(phase);
    ftrx[i] = ftrd * cp - ftid * sp;
    ftix[i] = ftrd * sp + ftid * cp;
  }
  // The conjugate-symmetric upper half of the transform; the spectrum reads only 1..nfreq.
  for (std::int32_t i = nfreq + 1; i <= lfreq; ++i) {
    ftrx[i] = 0;
    ftix[i] = 0;
  }
  // With nfreq = 3 and lfreq = 6, entries 2 and 3 are mirrored to 6 and 5, and entry 4 stays zero.
  for (std::int32_t l = 2; l <= lfreq / 2; ++l) {
    ftrx[lfreq - l + 2] = ftrx[l];
    ftix[lfreq - l + 2] = -ftix[l];
  }
}

// The table follows the order of the window list. df * ofac cancels the oversampling, which makes
// the frequency grid finer but does not improve the resolution. An unlisted window gives 0.
double Tredfit::winbw(std::int32_t iwin, double df, double ofac) {
  static const double factor[] = {1.21, 1.59, 2.0, 1.78, 2.26};
  return iwin >= 0 && iwin <= 4 ? df * ofac * factor[iwin] : 0;
}

// Overlapping segments share data, so each adds fewer than two degrees of freedom. One segment
// gives exactly 2; two with the rectangular window give 4 / (1 + 0.5 - 0.25) = 3.2 and not 4. A
// window number outside the table is clamped to its ends.
void Tredfit::getdof(std::int32_t iwin, std::int32_t n50, double& dof) {
  static const double c50[] = {0.5, 0.344, 0.167, 0.25, 0.096};
  const double c2 = 2 * c50[std::clamp(iwin, 0, 4)] * c50[std::clamp(iwin, 0, 4)];
  dof = 2.0 * n50 / (1 + c2 - c2 / n50);
}

// Estimates the AR(1) coefficient in each detrended segment, corrects its bias, averages the
// results and converts the mean to a time. On failure it sets ierr and leaves tau unchanged.
bool Tredfit::gettau(double& tau) {
  const std::int32_t nseg = segmentpoints(np, n50);
  // The bias correction below divides by nseg - 4.
  if (nseg < 5 || n50 < 1) {
    ierr = 1;
    return false;
  }
  TarrayD ts(nseg + 1), xs(nseg + 1);
  double rhosum = 0;
  for (std::int32_t i = 1; i <= n50; ++i) {
    const std::int32_t first = (i - 1) * nseg / 2;
    for (std::int32_t j = 1; j <= nseg; ++j) {
      ts[j] = t.at(first + j);
      xs[j] = x.at(first + j);
    }
    removelineartrend(ts, xs, nseg);
    double segtau = 0, rho = 0;
    tauest(ts, xs, nseg, segtau, rho);
    if (ierr == 1) return false;
    // Short series underestimate persistence, and this raises the estimate: 0.5 from 100 points
    // becomes 50.5 / 96 = 0.526.
    rho = (rho * (nseg - 1) + 1) / (nseg - 4);
    rhosum += rho;
  }
  const double rho = rhosum / n50;
  // Written as a negation so that a value that is not a number is refused too. Within the range
  // the logarithm below is negative and tau positive.
  if (!(rho > 0 && rho < 1)) {
    ierr = 1;
    return false;
  }
  tau = -meanspacing() / std::log(rho);
  return true;
}

// Fits the persistence time of one segment by least squares at its actual times. x must already be
// detrended, because only its scale is normalized here and not its mean.
void Tredfit::tauest(const TarrayD& t, const TarrayD& x, std::int32_t np, double& tau, double& rhoavg) {
  // The fit runs backwards in time on a negated axis, so the times stay ascending.
  TarrayD ts(np + 1), xs(np + 1);
  for (std::int32_t j = 1; j <= np; ++j) {
    ts[j] = -t[np + 1 - j];
    xs[j] = x[np + 1 - j];
  }
  double ave = 0, var = 0;
  avevar(xs, np, ave, var);
  const double sd = std::sqrt(var);
  for (std::int32_t j = 1; j <= np; ++j)
    xs[j] /= sd;
  const double delta = (ts[np] - ts[1]) / (np - 1);
  double rho = 0;
  rhoest(np, xs, rho);
  // Only the scaling of the time axis depends on this first guess, so a value out of range is
  // replaced and the fit goes on. The negated test also catches a value that is not a number.
  if (!(rho > 0)) {
    rho = 0.05;
    estimationwarning("rho estimation: < 0");
  } else if (rho > 1) {
    rho = 0.95;
    estimationwarning("rho estimation: > 1");
  }
  // On this scale the coefficient to find lies near 1/e.
  const double scal = -std::log(rho) / delta;
  for (std::int32_t j = 1; j <= np; ++j)
    ts[j] *= scal;
  double amin = 0;
  std::int32_t nmu = 0;
  minls(np, ts, xs, amin, nmu);
  if (ierr == 1) {
    platform::showwarning(QStringLiteral("Error in MNILS"));
    return;
  }
  if (nmu == 1)
    estimationwarning("Estimation problem: LS function has > 1 minima");
  else if (!(amin > 0))
    estimationwarning("Estimation problem: a_min =< 0");
  else if (amin >= 1)
    estimationwarning("Estimation problem: a_min >= 1");
  // A coefficient outside (0, 1) gives no persistence time.
  if (!(amin > 0 && amin < 1)) {
    ierr = 1;
    return;
  }
  // Undoes the scaling: amin = 1/e gives tau = 1 / scal, which in the example above is 2.89, or -2
  // / ln 0.5.
  tau = -1 / (scal * std::log(amin));
  rhoavg = std::exp(-delta / tau);
}

// The lag-one coefficient from neighbouring points, as if the spacing were even. It is only a
// starting guess for tauest(), so that approximation is enough.
void Tredfit::rhoest(std::int32_t n, const TarrayD& x, double& rho) {
  double sum1 = 0, sum2 = 0;
  for (std::int32_t i = 2; i <= n; ++i) {
    sum1 += x[i] * x[i - 1];
    sum2 += x[i] * x[i];
  }
  rho = sum1 / sum2;
}

// Searches the whole range from -2 to 2, then the parts above and below 1/e, to notice a second
// minimum. nmu_ = 1 means that a partial search ended neither at the main minimum nor at its own
// 1/e end; tauest() warns about it but still uses amin, taken from the lowest of the three.
void Tredfit::minls(std::int32_t n, const TarrayD& t, const TarrayD& x, double& amin, std::int32_t& nmu_) {
  constexpr double a1 = 0.367879441, tol = 3e-8, same = 1e-6;
  nmu_ = 0;
  double a11 = 0, a12 = 0, a13 = 0;
  const double m1 = brent(-2, a1, 2, tol, a11, t, x, n);
  const double m2 = brent(a1, (a1 + 1) / 2, 2, tol, a12, t, x, n);
  const double m3 = brent(-2, (a1 - 1) / 2, a1, tol, a13, t, x, n);
  if (ierr == 1) {
    platform::showerror(QStringLiteral("Error in MINLS (call to brent)"));
    return;
  }
  if ((std::fabs(a12 - a11) > same && std::fabs(a12 - a1) > same) ||
      (std::fabs(a13 - a11) > same && std::fabs(a13 - a1) > same))
    nmu_ = 1;
  const double m = std::min({m1, m2, m3});
  amin = m == m2 ? a12 : m == m3 ? a13 : a11;
}

// The squared error of predicting each point from the one before, with the coefficient raised to
// the time step: for a = 0.5 and a step of 2, a value of 4 predicts 1. The sign is kept apart
// because a negative base with a fractional power has no real value.
double Tredfit::ls(double a, const TarrayD& t, const TarrayD& x, std::int32_t n) {
  const double sa = sign(a), aa = std::fabs(a);
  double s = 0;
  for (std::int32_t i = 2; i <= n; ++i) {
    const double r = x[i] - x[i - 1] * sa * std::pow(aa, t[i] - t[i - 1]);
    s += r * r;
  }
  return s;
}

// A search that does not converge sets ierr and still returns its last value; minls() checks ierr
// after all three searches.
double Tredfit::brent(double ax, double bx, double cx, double tol, double& xmin, const TarrayD& xfunc,
                      const TarrayD& yfunc, std::int32_t nfunc) {
  bool converged = true;
  const double fx = brentminimum(
      ax, bx, cx, tol, 1e-18, [&](double a) { return ls(a, xfunc, yfunc, nfunc); }, xmin, converged);
  if (!converged) {
    platform::showerror(QStringLiteral("brent: exceed maximum iterations"));
    ierr = 1;
  }
  return fx;
}

// Each value keeps exp(-dt / tau) of the previous one and adds noise sized so that the variance
// stays 1 for any spacing. For dt = tau the two factors are 0.368 and 0.930, whose squares sum to
// 1. The times must be ascending and tau positive.
void Tredfit::makear1(const TarrayD& t, std::int32_t np, double tau, TarrayD& red) {
  red[1] = gasdev();
  for (std::int32_t i = 2; i <= np; ++i) {
    const double dt = t[i] - t[i - 1];
    red[i] = std::exp(-dt / tau) * red[i - 1] + std::sqrt(1 - std::exp(-2 * dt / tau)) * gasdev();
  }
}

// The polar method: a random point inside the unit circle yields two independent normal values,
// one returned now and the other held in gset for the next call. r = 0 is rejected because of the
// logarithm and the division.
double Tredfit::gasdev() {
  if (iset == 1) {
    iset = 0;
    return gset;
  }
  double v1, v2, r;
  do {
    v1 = 2 * secondrandom() - 1;
    v2 = 2 * secondrandom() - 1;
    r = v1 * v1 + v2 * v2;
  } while (r >= 1 || r == 0);
  const double f = std::sqrt(-2 * std::log(r) / r);
  gset = v1 * f;
  iset = 1;
  return v2 * f;
}

void Tredfit::avevar(const TarrayD& data, std::int32_t n, double& ave, double& vvar) {
  ave = sum(data, n) / n;
  double s = 0, ep = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    const double d = data[j] - ave;
    ep += d;
    s += d * d;
  }
  // In exact arithmetic ep is zero; subtracting its square removes the rounding error of the mean.
  // The divisor n - 1 requires at least two values.
  vvar = (s - ep * ep / n) / (n - 1);
}

// ---- the window -------------------------------------------------------------------------------

namespace {

QString g(double x, int digits) { return formatnumber(x, digits); }

QLabel* boldlabel(const char* text, const char* name = nullptr) {
  auto* l = new QLabel(QLatin1String(text));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  if (name) l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace

TredfitForm::TredfitForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("redfitForm"), QStringLiteral("REDFIT spectral analysis"), 660,
                     520);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  const Tspectrumtabs tabs =
      addspectrumtabs(TabControl1, this, QStringLiteral("Frequency"), QStringLiteral("Power"));
  PaintBox1 = tabs.graph;
  graphsetButton = tabs.settings;
  TMSFMXGrid1 = tabs.grid;
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  TMSFMXGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TMSFMXGrid1->setdefaultcolwidth(90);
  // No axes and no frame until the first spectrum: a new window shows a white plot.
  framed_ = PaintBox1->graph()->frame;
  PaintBox1->graph()->axes = false;
  PaintBox1->graph()->frame = false;

  QGridLayout* col = tabs.labels;
  auto addrow = [col](QWidget* caption, QWidget* control) {
    const int row = col->rowCount();
    if (caption) col->addWidget(caption, row, 0);
    col->addWidget(control, row, caption ? 1 : 0, 1, caption ? 1 : 2);
  };
  winCombo = withname(new QComboBox, "winCombo");
  // The index of the chosen entry is passed on as iwin, so this order has to match the cases in
  // winwgt() and the tables in winbw() and getdof().
  winCombo->addItems({QStringLiteral("Rectangle"), QStringLiteral("Welch"), QStringLiteral("Hanning"),
                      QStringLiteral("Triangle"), QStringLiteral("Blackman-Harris")});
  winCombo->setCurrentIndex(0);
  addrow(new QLabel(QStringLiteral("Window:")), winCombo);
  ofacSpinBox = withname(new QSpinBox, "ofacSpinBox");
  ofacSpinBox->setRange(1, 64);
  ofacSpinBox->setValue(2);
  addrow(new QLabel(QStringLiteral("Oversample:")), ofacSpinBox);
  segSpinBox = withname(new QSpinBox, "segSpinBox");
  segSpinBox->setRange(1, 10);
  segSpinBox->setValue(2);
  addrow(new QLabel(QStringLiteral("Segments:")), segSpinBox);
  monteCheck = namedcheckbox("monteCheck", "Monte Carlo");
  addrow(nullptr, monteCheck);
  computeButton = withname(new QPushButton(QStringLiteral("Compute")), "computeButton");
  computeButton->setAutoDefault(false);
  addrow(nullptr, computeButton);

  // "Significance lines": a header that folds its check boxes away, folded at first.
  Expander1 = withname(new QToolButton, "Expander1");
  Expander1->setText(QStringLiteral("Significance lines"));
  Expander1->setCheckable(true);
  Expander1->setChecked(false);
  Expander1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Expander1->setArrowType(Qt::RightArrow);
  addrow(nullptr, Expander1);
  significancePanel = withname(new QWidget, "significancePanel");
  auto* sl = new QVBoxLayout(significancePanel);
  sl->setContentsMargins(8, 0, 0, 0);
  AR1Check = namedcheckbox("AR1Check", "Theoretical AR(1)");
  chi80Check = namedcheckbox("chi80Check", "80% level chi2");
  chi90Check = namedcheckbox("chi90Check", "90% level chi2");
  chi95Check = namedcheckbox("chi95Check", "95% level chi2");
  chi99Check = namedcheckbox("chi99Check", "99% level chi2");
  chicritCheck = namedcheckbox("chicritCheck", "Critical level chi2");
  mc80Check = namedcheckbox("mc80Check", "80% Monte Carlo");
  mc90Check = namedcheckbox("mc90Check", "90% Monte Carlo");
  mc95Check = namedcheckbox("mc95Check", "95% Monte Carlo");
  mc99Check = namedcheckbox("mc99Check", "99% Monte Carlo");
  for (QCheckBox* c : {AR1Check, chi80Check, chi90Check, chi95Check, chi99Check, chicritCheck, mc80Check,
                       mc90Check, mc95Check, mc99Check}) {
    sl->addWidget(c);
    // A tick only redraws the stored result; no line needs a new computation.
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  }
  significancePanel->setVisible(false);
  addrow(nullptr, significancePanel);
  connect(Expander1, &QToolButton::toggled, this, [this](bool open) {
    Expander1->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    significancePanel->setVisible(open);
  });

  auto addvalue = [col](const char* caption, const char* name) {
    QLabel* v = addcaptionedvalue(col, caption, name);
    v->setText(QStringLiteral("-"));
    return v;
  };
  tauLabel = addvalue("tau:", "tauLabel");
  bwLabel = addvalue("Bandwidth:", "bwLabel");
  alLabel = addvalue("False-alarm:", "alLabel");
  Label7 = boldlabel("Red-noise test:", "Label7");
  addrow(nullptr, Label7);
  runsLabel = addvalue("Runs:", "runsLabel");
  runsintLabel = addvalue("5% interval:", "runsintLabel");
  // The captions made by addvalue() are found by position, as the left cells of the last two rows.
  // A row added between the two calls above and these lines would make them pick the wrong labels.
  Label8 = qobject_cast<QLabel*>(col->itemAtPosition(col->rowCount() - 2, 0)->widget());
  Label9 = qobject_cast<QLabel*>(col->itemAtPosition(col->rowCount() - 1, 0)->widget());
  Label8->setObjectName(QStringLiteral("Label8"));
  Label9->setObjectName(QStringLiteral("Label9"));
  col->setRowStretch(col->rowCount(), 1);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("redfit.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  connect(computeButton, &QPushButton::clicked, this, &TredfitForm::computeButtonClick);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TredfitForm::~TredfitForm() {
  // The task goes first, because its completion handler writes to the labels and the results of
  // this window.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Takes over the selected columns, centres and sorts the series and shows the window; the spectrum
// waits for the Compute button. redfit changes only after every check has passed, so a refused
// selection leaves the earlier series in place.
void TredfitForm::execute() {
  // A new selection ends the run under way, which belonged to the series before it.
  task_->stop();
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns == 0) return fail("No data selected");
  if (columns->numcolumns >= 3) return fail("One or two columns must be selected");
  TarrayD t, x;
  std::int32_t n = 0;
  if (const char* refusal = selectedseries(*columns, maxpairs, "Max N=6000 for REDFIT", t, x, n))
    return fail(refusal);
  double s = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    s += x[i];
  const double xbar = s / n;
  for (std::int32_t i = 1; i <= n; ++i)
    x[i] -= xbar;
  // Sorting puts equal times next to each other, so comparing neighbours finds every duplicate.
  // The computation needs strictly ascending times.
  sortpair(n, t, x);
  for (std::int32_t i = 2; i <= n; ++i)
    if (t[i] == t[i - 1]) return fail("Duplicate time values not supported");

  redfit.t = std::move(t);
  redfit.x = std::move(x);
  redfit.np = n;
  show();
  bringtofront(this);
}

void TredfitForm::compute() {
  // A run under way is replaced by this one.
  if (redfit.np < 2) return;
  Tredfitoptions options;
  options.iwin = winCombo->currentIndex();
  options.ofac = ofacSpinBox->value();
  options.n50 = segSpinBox->value();
  options.mctest = monteCheck->isChecked();
  // The tables grow with the square of the points: an oversize request is refused before anything
  // is allocated, and what is shown stays.
  if (Tredfit::tablevalues(redfit.np, options) > Tredfit::maxtablevalues) {
    platform::showerror(QStringLiteral("Too many frequencies and points for REDFIT"));
    return;
  }
  // The computation works on its own copy of the series; the tables of the last one go with it, so
  // that two sets are never held at once. The window's copy of the series stays for the next run.
  auto run = std::make_shared<Tredfit>(std::move(redfit));
  redfit = Tredfit();
  redfit.t = run->t;
  redfit.x = run->x;
  redfit.np = run->np;
  // Shared pointers, because compute() returns while the task still runs; the work function sets
  // the flags and the completion handler reads them.
  auto started = std::make_shared<bool>(false);
  auto finished = std::make_shared<bool>(false);
  task_->start(
      {monteCheck, ofacSpinBox, winCombo, segSpinBox},
      [run, options, started, finished](Ttaskcontrol& control) {
        run->step = [&control](double done, double total) { control.step(done, total); };
        control.guarded([&] {
          *started = run->start(options);
          if (!*started) return;
          run->simulate();
          *finished = run->finish();
        });
        // The callback holds a reference to control, which belongs to this run, while the object
        // lives on and is moved into redfit.
        run->step = nullptr;
      },
      [this, run, options, started, finished](bool completed) {
        if (!completed) return;
        // The object is taken over even after a failed start; it still holds its series, so the
        // user can change the settings and compute again. A stopped run returns above and leaves
        // the shown result as it was.
        redfit = std::move(*run);
        if (!*started) {
          platform::showerror(QStringLiteral("Error in GETTAU"));
          return;
        }
        tauLabel->setText(g(redfit.tau, 5));
        // If finish() failed, only the new tau appears, and the plot, the table and the other
        // labels keep their previous content.
        if (!*finished) return;
        runguarded([&] { showcomputed(options); }, {}, fpcheck::off);
      });
}

void TredfitForm::showcomputed(const Tredfitoptions& options) {
  // The runs test treats neighbouring frequencies as independent. Oversampling, tapering windows
  // and overlapping segments all link them, so the result is shown only without these.
  const bool runstest = options.iwin == 0 && options.ofac == 1 && options.n50 == 1 && options.mctest;
  for (QLabel* caption : {Label7, Label8, Label9})
    caption->setEnabled(runstest);
  runsLabel->setVisible(runstest);
  runsintLabel->setVisible(runstest);
  if (runstest) {
    runsLabel->setText(QString::number(redfit.runs));
    runsintLabel->setText(QStringLiteral("%1-%2").arg(redfit.rlo).arg(redfit.rhi));
  }
  for (QCheckBox* c : {mc80Check, mc90Check, mc95Check, mc99Check}) {
    if (!options.mctest) {
      // Without the blocker, unticking would call columnsplot() while shown still holds the
      // previous result.
      const QSignalBlocker quiet(c);
      c->setChecked(false);
    }
    c->setEnabled(options.mctest);
  }
  bwLabel->setText(g(redfit.bandwidth, 4));
  alLabel->setText(g(redfit.falsealarm, 4));
  // Has to come before the two calls below, which read shown and not redfit.
  shown = redfit.result();
  columnsplot();
  fillgrid();
}

void TredfitForm::columnsplot() {
  const Tredfitresult& r = shown;
  // Ticking a box before the first run leads here with an empty result, and the white plot stays.
  if (r.nout < 1) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  if (!plotted_) {
    grc->axes = true;
    grc->frame = framed_;
    plotted_ = true;
  }
  setscale(grc);
  TarrayD f(r.nout + 1), y(r.nout + 1);
  for (std::int32_t k = 1; k <= r.nout; ++k)
    f[k] = r.freq[k];
  auto line = [&](const TarrayD& values, double factor, Talphacolor color) {
    for (std::int32_t k = 1; k <= r.nout; ++k)
      y[k] = factor * values[k];
    addpolyline(grc, f, y, 2, color, Tstrokedash::solid, false, -1);
  };
  // The corrected spectrum is drawn only with Monte Carlo; without it the correction rests on a
  // single random series, so the raw one is shown.
  line(r.mctest ? r.gxxc : r.gxx, 1, black);
  if (AR1Check->isChecked()) line(r.gredth, 1, red);
  const std::pair<QCheckBox*, double> chi[] = {{chi80Check, r.fac80},
                                               {chi90Check, r.fac90},
                                               {chi95Check, r.fac95},
                                               {chi99Check, r.fac99},
                                               {chicritCheck, r.faccrit}};
  for (const auto& [check, factor] : chi)
    if (check->isChecked()) line(r.gredth, factor, green);
  // Levels of a run without simulations are empty: their boxes are then unticked and disabled.
  if (r.mctest) {
    const std::pair<QCheckBox*, const TarrayD*> mc[] = {
        {mc80Check, &r.ci80}, {mc90Check, &r.ci90}, {mc95Check, &r.ci95}, {mc99Check, &r.ci99}};
    for (const auto& [check, level] : mc)
      if (check->isChecked()) line(*level, 1, red);
  }
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TredfitForm::fillgrid() {
  const Tredfitresult& r = shown;
  static const char* const headers[] = {"Freq",     "Power",    "Theor.AR(1)", "chi2 80%",
                                        "chi2 90%", "chi2 95%", "chi2 99%",    "chi2 crit.",
                                        "MoCa 80%", "MoCa 90%", "Moca 95%",    "Moca 99%"};
  // The last four columns exist only with Monte Carlo, so the cell function is not asked for
  // levels that were not computed.
  const int cols = r.mctest ? 12 : 8;
  TMSFMXGrid1->beginupdate();
  TMSFMXGrid1->setcellsource(cols, r.nout + 1, [this](int c, int row) {
    // Reads the member at each call, because the reference outside ends with fillgrid(). Row 0 is
    // the header, which lets the other rows serve directly as indices into the arrays that start
    // at 1.
    const Tredfitresult& r = shown;
    if (row == 0) return QString(QLatin1String(headers[c]));
    double v = 0;
    switch (c) {
    case 0:
      v = r.freq.at(row);
      break;
    case 1:
      v = r.mctest ? r.gxxc.at(row) : r.gxx.at(row);
      break;
    case 2:
      v = r.gredth.at(row);
      break;
    case 3:
      v = r.fac80 * r.gredth.at(row);
      break;
    case 4:
      v = r.fac90 * r.gredth.at(row);
      break;
    case 5:
      v = r.fac95 * r.gredth.at(row);
      break;
    case 6:
      v = r.fac99 * r.gredth.at(row);
      break;
    case 7:
      v = r.faccrit * r.gredth.at(row);
      break;
    case 8:
      v = r.ci80.at(row);
      break;
    case 9:
      v = r.ci90.at(row);
      break;
    case 10:
      v = r.ci95.at(row);
      break;
    default:
      v = r.ci99.at(row);
      break;
    }
    return QString::fromStdString(formatg(v, 5));
  });
  TMSFMXGrid1->endupdate();
}

}  // namespace lumo
