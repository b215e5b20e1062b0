/*
 * Computes the diversity figures of one sample from a one-based vector of counts per taxon, with
 * limits from variance formulas or from a bootstrap. diversityindices reduces the counts to
 * tallies with countsummary and passes these to the estimators; Chao-1 comes before ACE, which can
 * fall back on it, and ACE before the entropy, whose correction may use it. diversitybootstrap
 * takes that finished result for the same counts, redraws the sample B times and runs the same
 * Chao-1, iChao-1, ACE and squares functions on each replicate, so a change to one of them moves
 * both the observed figures and their limits.
 */
#include "numlib/diversity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// Two-sided 95 % point of the normal distribution; the bootstrap limits take quantiles instead.
constexpr double z975 = 1.96;

// Slot 0 is unused, so a length of 4 means 3 taxa; lengths 0 and 1 both mean none.
std::int32_t countof(const TarrayD& n) {
  return n.length() > 1 ? static_cast<std::int32_t>(n.length() - 1) : 0;
}

// Log-normal limits of an estimate S + T whose excess T over the observed S has variance V.
void lognormallimits(double S, double T, double V, double& lo, double& hi) {
  // T is a divisor, so callers need an excess above 0; the lower limit then stays above S. With S
  // = 10, T = 4, V = 16: K = exp(1.96 * sqrt(ln 2)) = 5.11, giving 10.78 to 30.45.
  const double K = std::exp(z975 * std::sqrt(std::log(1 + V / (T * T))));
  lo = S + T / K;
  hi = S + T * K;
}

}  // namespace

// S is the number of entries, zeros included, and a zero also counts as rare.
Tcountsummary countsummary(const TarrayD& n) {
  Tcountsummary c;
  c.S = countof(n);
  for (std::int32_t i = 1; i <= c.S; ++i) {
    const double v = n[i];
    // Fractions stay in X but are cut from N: counts 2.5 and 1 give X = 3.5 and N = 3. F1 to F4
    // test the uncut value while f is indexed by the cut one, so 2.5 enters f[2] but not F2.
    const std::int64_t t = static_cast<std::int64_t>(v);
    c.X += v;
    c.N += t;
    if (v == 1) ++c.F1;
    if (v == 2) ++c.F2;
    if (v == 3) ++c.F3;
    if (v == 4) ++c.F4;
    if (v > c.nmax) c.nmax = static_cast<std::int32_t>(std::min<std::int64_t>(t, 2147483647));
    if (v <= 10) {
      ++c.Srare;
      c.Nrare += t;
      if (t >= 1) ++c.f[t];
    } else {
      ++c.Sabund;
    }
  }
  return c;
}

double shannonentropy(const TarrayD& n, double X) {
  double h = 0;
  for (std::int32_t i = 1, S = countof(n); i <= S; ++i)
    if (n[i] > 0) {
      const double p = n[i] / X;
      h -= p * std::log(p);
    }
  return h;
}

// The second term keeps the variance above 0 for equal abundances: counts 5 and 5 make the first
// term 0 and leave 1 / 200 = 0.005. S here counts only the taxa present.
double shannonvariance(const TarrayD& n, double X) {
  double s1 = 0, s2 = 0;
  std::int32_t S = 0;
  for (std::int32_t i = 1, k = countof(n); i <= k; ++i)
    if (n[i] > 0) {
      const double p = n[i] / X, l = std::log(p);
      s1 += p * l;
      s2 += p * l * l;
      ++S;
    }
  return (s2 - s1 * s1) / X + (S - 1) / (2 * X * X);
}

double simpsonsum(const TarrayD& n, double X) {
  double s = 0;
  for (std::int32_t i = 1, k = countof(n); i <= k; ++i) {
    const double p = n[i] / X;
    s += p * p;
  }
  return s;
}

double simpsonvariance(const TarrayD& n, double X) {
  double P2 = 0, P3 = 0;
  for (std::int32_t i = 1, k = countof(n); i <= k; ++i) {
    const double p = n[i] / X;
    P2 += p * p;
    P3 += p * p * p;
  }
  // X must exceed 1, as m is squared in the divisor. For a single taxon P2 = P3 = 1 and the three
  // terms cancel to 0.
  const double m = X * (X - 1);
  return (4 * m * (X - 2) * P3 + 2 * m * P2 - 2 * m * (2 * X - 3) * P2 * P2) / (m * m);
}

Tchao1 chao1estimate(double S, std::int32_t F1, std::int32_t F2, double A, bool corrected) {
  Tchao1 c;
  const double f1 = F1, f2 = F2;
  if (F1 > 0 && F2 > 0) {
    c.kase = 'a';
    // With S = 20, F1 = 6, F2 = 3 and A = 0.99 the classic form gives 25.94 and the corrected one
    // 23.71. Both are returned because iChao-1 builds on the classic value.
    c.classic = S + A * f1 * f1 / (2 * f2);
    c.value = corrected ? S + A * f1 * (f1 - 1) / (2 * (f2 + 1)) : c.classic;
  } else if (F1 > 1 && F2 == 0) {
    // The classic quotient would divide by F2 = 0, so this case uses the corrected form at F2 = 0
    // for both values.
    c.kase = 'b';
    c.value = c.classic = S + A * f1 * (f1 - 1) / 2;
  } else {
    // No singletons, or one singleton without doubletons, gives no evidence of unseen taxa, so the
    // estimate stays at S.
    c.value = c.classic = S;
  }
  return c;
}

double ichao1estimate(double classic, std::int32_t F1, std::int32_t F2, std::int32_t F3, std::int32_t F4,
                      double X) {
  // F4 is a divisor, so 0 is replaced by 1. With X = 100, F1 = 10, F2 = 5, F3 = 3, F4 = 0: delta =
  // 10 - 7.35 = 2.65, which adds 0.97 * 0.75 * 2.65 = 1.93 to the classic value.
  const double f4 = F4 == 0 ? 1 : F4;
  const double delta = F1 - ((X - 3) / (X - 1)) * F2 * F3 / (2 * f4);
  return delta > 0 ? classic + ((X - 3) / X) * (F3 / (4 * f4)) * delta : classic;
}

double aceestimate(double S, double Sabund, double Srare, double Nrare, double F1, double G, double chao1) {
  if (Nrare == 0) return S;
  // C estimates the coverage of the rare taxa. It is 0 when every rare individual is a singleton,
  // and dividing by it is then impossible, hence the fallback to Chao-1.
  const double C = 1 - F1 / Nrare;
  if (C == 0) return chao1;
  if (F1 == 0) return Sabund + Srare / C;
  if (Nrare == 1) return chao1;
  // Six singletons and four taxa of 6 give Nrare = 30, C = 0.8, G = 120 and gamma2 = 1200 / 696 -
  // 1 = 0.72. The floor at 0 keeps very even rare counts from lowering the estimate.
  const double gamma2 = std::max(0.0, Srare * G / (C * Nrare * (Nrare - 1)) - 1);
  return Sabund + Srare / C + F1 * gamma2 / C;
}

double squaresestimate(double S, double F1, double sumsquares, double X) {
  // When all counts are 1, X, F1 and S are equal and the divisor is 0, so the result is infinite.
  return S + F1 * F1 * sumsquares / (X * X - F1 * S);
}

double fisherfx(double alpha, double N, std::int32_t S) { return alpha * std::log(1 + N / alpha) - S; }

double fisherrtbis(double x1, double x2, double xacc, double N, std::int32_t S) {
  const double f1 = fisherfx(x1, N, S);
  double f2 = fisherfx(x2, N, S);
  // Samples rich in singletons have roots far above the usual bracket; fx rises towards N - S.
  if (f1 < 0 && f2 < 0 && S < N)
    while (f2 < 0 && x2 < 1e10) {
      x2 *= 10;
      f2 = fisherfx(x2, N, S);
    }
  // Without a sign change there is no root to find, as when S = N, and the result is 0.
  if (!(f1 * f2 < 0)) return 0;
  double x, step;
  // x starts at the end where the function is negative and the signed step points to the other
  // end, so one loop serves rising and falling functions.
  if (f1 < 0) {
    x = x1;
    step = x2 - x1;
  } else {
    x = x2;
    step = x1 - x2;
  }
  // The usual bracket of 1000 needs 25 halvings to reach 0.00005 and one widened to 1e10 needs 48,
  // so the cap of 100 is only a backstop.
  for (int j = 0; j < 100; ++j) {
    step /= 2;
    const double m = x + step, fm = fisherfx(m, N, S);
    if (fm < 0) x = m;
    if (std::fabs(step) < xacc || fm == 0) break;
  }
  return x;
}

double fisheralpha(double N, std::int32_t S) { return fisherrtbis(0.0001, 1000, 0.00005, N, S); }

Tdiversityindices diversityindices(const TarrayD& n, const Tdiversityoptions& options) {
  Tdiversityindices r;
  const Tcountsummary& c = r.counts = countsummary(n);
  const std::int32_t count = c.S;
  const double S = c.S, X = c.X, A = (X - 1) / X, F1 = c.F1, F2 = c.F2;

  double pairs = 0, sumsquares = 0, lnfactorials = 0;
  double esum = 0, evar = 0, kesum = 0;  // over the frequency counts, for Chao-1 of case c
  for (std::int32_t i = 1; i <= count; ++i) {
    const double v = n[i];
    pairs += v * (v - 1);
    sumsquares += v * v;
    lnfactorials += loggammalanczos(v + 1);
    // These sums use whole counts, and counts below 1 are left out.
    const double k = std::trunc(v);
    if (k >= 1) {
      const double e = std::exp(-k);
      esum += e;
      evar += e - std::exp(-2 * k);
      kesum += k * e;
    }
  }
  r.D = options.unbiased ? pairs / (X * (X - 1)) : simpsonsum(n, X);
  r.brillouin = (loggammalanczos(static_cast<double>(c.N) + 1) - lnfactorials) / X;

  // With F1 = 1 the corrected form would equal S exactly, and lognormallimits would divide by an
  // excess of 0; the classic form avoids that.
  const Tchao1 chao = chao1estimate(S, c.F1, c.F2, A, options.unbiased && c.F1 > 1);
  r.chao1 = chao.value;
  double V = 0, Vclassic = 0;
  if (chao.kase == 'a') {
    const double q = F1 / F2;
    Vclassic = F2 * ((A / 2) * q * q + A * A * q * q * q + (A * A / 4) * q * q * q * q);
    // The corrected value is below the classic one whenever F1 > 0, so equality here means that no
    // correction was applied and the classic variance fits.
    V = chao.value == chao.classic
            ? Vclassic
            : A * F1 * (F1 - 1) / (2 * (F2 + 1)) +
                  A * A * F1 * (2 * F1 - 1) * (2 * F1 - 1) / (4 * (F2 + 1) * (F2 + 1)) +
                  A * A * F1 * F1 * F2 * (F1 - 1) * (F1 - 1) / (4 * std::pow(F2 + 1, 4));
  } else if (chao.kase == 'b') {
    V = Vclassic = A * F1 * (F1 - 1) / 2 + A * A * F1 * (2 * F1 - 1) * (2 * F1 - 1) / 4 -
                   A * A * std::pow(F1, 4) / (4 * chao.value);
  } else {
    V = Vclassic = evar - kesum * kesum / X;
  }
  if (chao.kase == 'c') {
    const double P = esum / S, root = z975 * std::sqrt(V) / (1 - P);
    // This case has no excess over S for the log-normal form, so the limits are symmetric about S
    // / (1 - P), and the lower one is held at S or above.
    r.chao1lo = std::max(S, S / (1 - P) - root);
    r.chao1hi = S / (1 - P) + root;
  } else {
    lognormallimits(S, r.chao1 - S, V, r.chao1lo, r.chao1hi);
  }

  r.ichao1 = ichao1estimate(chao.classic, c.F1, c.F2, c.F3, c.F4, X);
  // iChao-1 extends the classic estimate, hence Vclassic. Without an excess the limits keep their
  // initial values, since lognormallimits divides by its square.
  if (r.ichao1 - S >= 1e-100) lognormallimits(S, r.ichao1 - S, Vclassic, r.ichao1lo, r.ichao1hi);

  double G = 0;
  for (int k = 1; k <= std::min(10, c.nmax); ++k)
    G += static_cast<double>(k) * (k - 1) * c.f[k];
  r.ace = aceestimate(S, c.Sabund, c.Srare, static_cast<double>(c.Nrare), F1, G, r.chao1);

  r.H = shannonentropy(n, X);
  // Adds the bias correction (S - 1) / (2X): 11 taxa among 100 individuals raise H by 0.05.
  if (options.unbiased) r.H += ((options.aceforS ? r.ace : S) - 1) / (2 * X);

  r.squares = squaresestimate(S, F1, sumsquares, X);

  r.alpha = fisheralpha(X, count);
  const double a = r.alpha;
  // If fisheralpha found no root, a is 0, the variance becomes 0 and both limits are 0.
  const double Va = a * a * a * ((X + a) * (X + a) * std::log((2 * X + a) / (X + a)) - a * X) /
                    std::pow(S * X + S * a - X * a, 2);
  r.alphalo = a - z975 * std::sqrt(Va);
  r.alphahi = a + z975 * std::sqrt(Va);

  // The half-widths ignore the unbiased option: it moves the centres H and D but not the
  // variances.
  const double hw = z975 * std::sqrt(shannonvariance(n, X)), dw = z975 * std::sqrt(simpsonvariance(n, X));
  r.Hlo = r.H - hw;
  r.Hhi = r.H + hw;
  r.Dlo = r.D - dw;
  r.Dhi = r.D + dw;
  return r;
}

namespace {

// The series that the replicates fill, and where a figure's limits come from.
enum series {
  sS,
  sD,
  sH,
  sSimpson,
  sJ,
  sBerger,
  sEven,
  sBrill,
  sChao1,
  siChao1,
  sACE,
  sSquares,
  // Sizes the table of replicates, so it must stay last.
  seriescount
};

}  // namespace

Tdiversitylimits diversitybootstrap(const TarrayD& n, const Tdiversityindices& observed,
                                    const Tdiversityoptions& options, std::int32_t B, bool centered,
                                    const std::function<void(std::int32_t r)>& onreplicate) {
  const Tcountsummary& c = observed.counts;
  const std::int32_t count = c.S;
  const double X = c.X, A = (X - 1) / X, N = static_cast<double>(c.N);
  const double lnN1 = loggammalanczos(N + 1);
  std::vector<TarrayD> rep(seriescount, TarrayD(B + 1));
  std::vector<std::int64_t> k(count + 1);

  for (std::int32_t r = 1; r <= B; ++r) {
    if (onreplicate) onreplicate(r);
    std::int64_t remaining = c.N;
    double taken = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
      const double p = n[i] / X;
      // Draws a multinomial sample taxon by taxon, each from the individuals left and with its
      // share of the probability left. Counts 5, 3, 2 use 0.5, then 0.3 / 0.5 = 0.6, then 0.2 /
      // 0.2 = 1.
      k[i] = binomialrandom(remaining, p / (1 - taken));
      remaining -= k[i];
      taken += p;
    }

    std::int32_t S = 0, F1 = 0, F2 = 0, F3 = 0, F4 = 0, Srare = 0, Sabund = 0;
    std::int64_t nmax = 0, Nrare = 0;
    double Q = 0, G = 0, H = 0, lnfactorials = 0, pairs = 0, sumq2 = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
      const std::int64_t v = k[i];
      // Taxa missing from a replicate are skipped, so S counts those drawn, and log(q) never sees
      // 0.
      if (v <= 0) continue;
      const double d = static_cast<double>(v), q = d / X;
      ++S;
      F1 += v == 1;
      F2 += v == 2;
      F3 += v == 3;
      F4 += v == 4;
      nmax = std::max(nmax, v);
      if (v <= 10) {
        ++Srare;
        Nrare += v;
        G += d * (d - 1);
      } else {
        ++Sabund;
      }
      Q += d * d;
      H -= q * std::log(q);
      lnfactorials += loggammalanczos(d + 1);
      pairs += d * (d - 1);
      sumq2 += q * q;
    }

    const double Sb = S;
    const Tchao1 chao = chao1estimate(Sb, F1, F2, A, options.unbiased);
    const double ace = aceestimate(Sb, Sabund, Srare, static_cast<double>(Nrare), F1, G, chao.value);
    const double D = options.unbiased ? pairs / (X * (X - 1)) : sumq2;
    if (options.unbiased) H += ((options.aceforS ? ace : Sb) - 1) / (2 * X);

    rep[sS][r] = Sb;
    rep[sD][r] = D;
    rep[sH][r] = H;
    rep[sSimpson][r] = 1 - D;
    // ln 1 = 0 would be the divisor with a single taxon.
    rep[sJ][r] = S > 1 ? H / std::log(Sb) : 0;
    rep[sBerger][r] = static_cast<double>(nmax) / X;
    if (options.aceforS)
      rep[sEven][r] = ace <= 0 ? 0 : std::exp(H) / ace;
    else
      rep[sEven][r] = S == 0 ? 0 : std::exp(H) / Sb;
    rep[sBrill][r] = (lnN1 - lnfactorials) / X;
    rep[sChao1][r] = chao.value;
    rep[siChao1][r] = ichao1estimate(chao.classic, F1, F2, F3, F4, X);
    rep[sACE][r] = ace;
    rep[sSquares][r] = squaresestimate(Sb, F1, Q, X);
  }

  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (TarrayD& s : rep) {
    // NaN has no place in an ordering and would spoil the sort; as infinity, such replicates
    // gather at the upper end.
    for (std::int32_t r = 1; r <= B; ++r)
      if (!std::isfinite(s[r])) s[r] = infinity;
    sortvector(B, s);
  }
  // Below 40 replicates the 2.5 % position is 0, which holds no replicate.
  const std::int32_t lo = std::clamp(static_cast<std::int32_t>(0.025 * B), 1, B);
  // B = 9999 gives positions 249 and 9749. B must be at least 1, or the bounds of clamp would
  // cross.
  const std::int32_t hi = std::clamp(static_cast<std::int32_t>(0.975 * B), 1, B);

  // Figures with a series of their own are listed here; Menhinick, Margalef and Fisher's alpha are
  // derived further down from the taxa quantiles. observed is read only for centred limits.
  struct Tfrom {
    diversityfigure figure;
    series s;
    double observed;
  };
  const double Sobs = c.S, H = observed.H;
  const Tfrom from[] = {{dTaxa, sS, Sobs},
                        {dDominance, sD, observed.D},
                        {dSimpson, sSimpson, 1 - observed.D},
                        {dShannon, sH, H},
                        {dBrillouin, sBrill, observed.brillouin},
                        {dEvenness, sEven, std::exp(H) / Sobs},
                        {dEquitability, sJ, c.S >= 2 ? H / std::log(Sobs) : 0},
                        {dBerger, sBerger, c.nmax / N},
                        {dChao1, sChao1, observed.chao1},
                        {diChao1, siChao1, observed.ichao1},
                        {dACE, sACE, observed.ace},
                        {dSquares, sSquares, observed.squares}};
  Tdiversitylimits L;
  for (const Tfrom& f : from) {
    double qlo = rep[f.s][lo], qhi = rep[f.s][hi];
    if (f.figure == dTaxa) {
      qlo = std::trunc(qlo);
      qhi = std::trunc(qhi);
    }
    if (!centered) {
      L.lo[f.figure] = qlo;
      L.hi[f.figure] = qhi;
    } else if (f.figure == dEquitability && c.S < 2) {
      L.lo[f.figure] = L.hi[f.figure] = 0;
    } else {
      // Keeps the width of the interval but puts its middle on the observed value: quantiles 0.60
      // and 0.70 around an observed 0.75 become 0.70 and 0.80.
      const double h = (qhi - qlo) / 2;
      L.lo[f.figure] = f.observed - h;
      L.hi[f.figure] = f.observed + h;
    }
  }
  // The number of individuals is fixed by the resampling, so it has no spread.
  L.lo[dIndividuals] = L.hi[dIndividuals] = N;

  const double Slo = L.lo[dTaxa], Shi = L.hi[dTaxa];
  if (centered) {
    // The centred taxa limits are no longer the quantiles the figures below are built from.
    const double qlo = std::trunc(rep[sS][lo]), qhi = std::trunc(rep[sS][hi]);
    // With N fixed the index is linear in S, so the half-width scales along: Sobs = 20, N = 100
    // and quantiles 15 and 19 give 2 ± 0.2.
    const double m = Sobs / std::sqrt(N), hm = (qhi - qlo) / (2 * std::sqrt(N));
    L.lo[dMenhinick] = m - hm;
    L.hi[dMenhinick] = m + hm;
    // ln 1 = 0 would be the divisor for one individual; the limits then keep their initial values.
    if (c.N >= 2) {
      const double g = (Sobs - 1) / std::log(N), hg = (qhi - qlo) / (2 * std::log(N));
      L.lo[dMargalef] = g - hg;
      L.hi[dMargalef] = g + hg;
    }
    // Alpha is not linear in S, so it is solved at both taxa quantiles and half the difference is
    // used.
    const double alo = fisheralpha(N, static_cast<std::int32_t>(qlo)),
                 ahi = fisheralpha(N, static_cast<std::int32_t>(qhi)), ha = (ahi - alo) / 2;
    L.lo[dFisher] = observed.alpha - ha;
    L.hi[dFisher] = observed.alpha + ha;
  } else {
    // Menhinick and Margalef rise with S at a fixed sample size, so the taxa limits convert
    // directly into theirs.
    L.lo[dMenhinick] = Slo / std::sqrt(X);
    L.hi[dMenhinick] = Shi / std::sqrt(X);
    if (c.N >= 2) {
      L.lo[dMargalef] = (Slo - 1) / std::log(N);
      L.hi[dMargalef] = (Shi - 1) / std::log(N);
    }
    L.lo[dFisher] = fisheralpha(N, static_cast<std::int32_t>(Slo));
    L.hi[dFisher] = fisheralpha(N, static_cast<std::int32_t>(Shi));
  }
  return L;
}

}  // namespace lumo
