/*
 * Works out what three abundance models expect of a sample. For the log series, logseriesx finds
 * x, the alpha taken from it goes into logseriesexpected, and that searches each rank's abundance
 * through expint. lognormalfit sorts the taxa with abundanceoctave, corrects their mean and
 * variance through THETA, then takes class counts and curve from the normal distribution. The
 * table of theta is built at first use and kept.
 */
#include "numlib/abundancemodels.h"

#include <array>
#include <cmath>

#include "numlib/numlibmessage.h"

namespace lumo {

double expint(double x) {
  constexpr int maxit = 100;
  constexpr double euler = 0.5772156649, eps = 1e-7, fpmin = 1e30;
  if (x <= 0) return 0;
  if (x > 1) {
    // c starts huge so that a / c vanishes on the first pass; h then gathers the factors c * d
    // until one is within eps of 1.
    double b = x + 1, c = fpmin, d = 1 / b, h = d;
    for (int i = 1; i <= maxit; ++i) {
      const double a = -static_cast<double>(i) * i;
      b += 2;
      d = 1 / (a * d + b);
      c = b + a / c;
      const double del = c * d;
      h *= del;
      if (std::fabs(del - 1) < eps) return h * std::exp(-x);
    }
    numlibmessage("Continued fraction failed in expint", messagekind::error);
    return expintfailed;
  }
  // f runs through (-x)^i / i!, so the terms added are x, -x^2/4, x^3/18 and so on.
  double s = -std::log(x) - euler, f = 1;
  for (int i = 1; i <= maxit; ++i) {
    f = -f * x / i;
    const double del = -f / i;
    s += del;
    if (std::fabs(del) < std::fabs(s) * eps) return s;
  }
  numlibmessage("Series failed in expint", messagekind::error);
  return expintfailed;
}

void brokenstickexpected(const TarrayD& abund, std::int32_t S, TarrayD& E) {
  std::int64_t N = 0;
  for (std::int32_t r = 1; r <= S; ++r)
    N += static_cast<std::int64_t>(std::trunc(abund[r]));
  E = TarrayD(S + 1, 0);
  double tail = 0;
  // From the last rank up, so that one running tail serves every rank: with N = 6 and S = 3, E[3]
  // is 2/3, E[2] is 5/3 and E[1] is 11/3.
  for (std::int32_t r = S; r >= 1; --r) {
    tail += 1.0 / r;
    E[r] = static_cast<double>(N) / S * tail;
  }
}

namespace {

// x against the ratio N/S the log series has there, x / ((1 - x)(-ln(1 - x))).
struct Tstartrow {
  double x, ratio;
};
constexpr std::array<Tstartrow, 34> startrows{{
    {0.5, 1.443},    {0.6, 1.637},    {0.7, 1.938},      {0.8, 2.483},      {0.85, 2.987},   {0.9, 3.909},
    {0.91, 4.198},   {0.92, 4.551},   {0.93, 4.995},     {0.94, 5.567},     {0.95, 6.34},    {0.96, 7.458},
    {0.97, 9.214},   {0.98, 12.53},   {0.985, 15.63},    {0.99, 21.47},     {0.991, 23.38},  {0.992, 25.68},
    {0.993, 28.58},  {0.994, 32.38},  {0.995, 37.48},    {0.996, 45.11},    {0.997, 57.21},  {0.998, 80.33},
    {0.999, 144.6},  {0.9992, 175.1}, {0.9994, 224.5},   {0.9996, 319.4},   {0.9998, 586.9}, {0.9999, 1086},
    {0.99995, 2020}, {0.99999, 8696}, {0.999995, 16390}, {0.999999, 71430},
}};

// Takes the row before the first larger ratio: 2.0 stops at 2.483 and starts from 0.7. Ratios past
// the last row start from 0.999995.
double logseriesstart(double ratio) {
  for (std::size_t row = 1; row < startrows.size(); ++row)
    if (startrows[row].ratio > ratio) return startrows[row - 1].x;
  return startrows[32].x;
}

}  // namespace

double logseriesx(double N, std::int32_t S) {
  double x = logseriesstart(N / S);
  if (S > 4000) return x;
  const double share = S / N;
  while (!(share > -((1 - x) / x) * std::log(1 - x))) {
    const double step = x > 0.985 ? 0.000001 : x > 0.95 ? 0.00001 : 0.0001;
    // At 1 the test has no value; the last x below it stands. Half a step of slack keeps the
    // rounding of the sums from taking one step more, to within 1e-11 of 1.
    if (x + step >= 1 - step / 2) break;
    x += step;
  }
  return x;
}

Tlogseriesfit logseriesexpected(double N, std::int32_t S, double alpha, TarrayD& E,
                                const std::function<void(std::int32_t r)>& rankstep) {
  constexpr int maxevaluations = 3000;
  E = TarrayD(S + 1, 0);
  const double d = std::log(1 + alpha / N);
  for (std::int32_t r = 1; r <= S; ++r) {
    if (rankstep) rankstep(r);
    double n = std::trunc(N / (r + 1)), step = 0;
    bool raised = false, lowered = false;
    int evaluations = 0;
    // E1 falls as n grows, so f above 0 asks for a larger n. The search ends within 0.001 of the
    // rank, or once it has stepped both ways and so straddled it.
    while (!(raised && lowered)) {
      step = n < 300 ? 0.1 : n < 500 ? 1 : n < 1000 ? 2 : n < 2000 ? 5 : 10;
      const double e1 = expint(n * d);
      if (e1 == expintfailed) return Tlogseriesfit::expintfailed;
      const double f = alpha * e1 - r;
      if (++evaluations > maxevaluations) break;
      if (f > 0.001) {
        n += step;
        raised = true;
      } else if (f < -0.001) {
        if (n - step <= 0) break;
        n -= step;
        lowered = true;
      } else {
        break;
      }
    }
    E[r] = n - step;
  }
  double sum = 0;
  for (std::int32_t r = 1; r <= S; ++r)
    sum += E[r];
  if (!(sum > 0)) return Tlogseriesfit::noexpected;
  for (std::int32_t r = 1; r <= S; ++r)
    E[r] *= N / sum;
  return Tlogseriesfit::ok;
}

namespace {

constexpr int thetarows = 810;

// gamma and theta of Cohen's relation at the standardized truncation point xi.
void cohen(double xi, double& gamma, double& theta) {
  // Z is the mean of a standard normal cut off below xi, and 1 + xi Z - Z^2 its variance; gamma is
  // that variance over the squared distance from cut to mean. At xi = 0, gamma is 0.571 and theta
  // 1.
  const double phi = std::exp(-0.5 * xi * xi) / std::sqrt(2 * 3.14159265358979323846);
  const double Z = phi / (0.5 * std::erfc(xi / std::sqrt(2.0)));
  gamma = (1 + xi * Z - Z * Z) / ((Z - xi) * (Z - xi));
  theta = Z / (Z - xi);
}

// theta at gamma, by bisection on xi (gamma rises with xi; -10 .. 3 spans gamma 0.01 .. 0.88).
double thetaat(double gamma) {
  double lo = -10, hi = 3, g, theta;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    cohen(mid, g, theta);
    (g < gamma ? lo : hi) = mid;
  }
  cohen(0.5 * (lo + hi), g, theta);
  return theta;
}

// T[k] = theta at gamma 0.049 + 0.001 k, k = 1..810.
const std::array<double, thetarows + 1>& thetatable() {
  static const std::array<double, thetarows + 1> table = [] {
    std::array<double, thetarows + 1> t{};
    for (int k = 1; k <= thetarows; ++k)
      t[k] = thetaat(0.049 + 0.001 * k);
    return t;
  }();
  return table;
}

}  // namespace

double THETA(double X) {
  if (X < 0.05) return 0;
  // 0.1234 gives 74.4, so the result lies 0.4 of the way from T[74] to T[75]. The offset sits just
  // under 0.049 so that rounding cannot drop 0.05 into row 0.
  const double q = (X - 0.04899999) * 1000;
  const double k = std::trunc(q);
  // The last row has no successor to interpolate towards; NaN stops here too, before the cast to
  // int.
  if (!(k < thetarows)) return 0;
  const auto& T = thetatable();
  const int i = static_cast<int>(k);
  return T[i] + (T[i + 1] - T[i]) * (q - k);
}

std::int32_t abundanceoctave(double w) {
  if (!(w >= 1) || w >= 32768) return 0;
  std::int32_t l = 1;
  for (double upper = 2; w >= upper; upper *= 2)
    ++l;
  return l;
}

Tlognormalfit lognormalfit(const TarrayD& abund, std::int32_t S) {
  Tlognormalfit fit;
  double s1 = 0, s2 = 0, lowest = 0, highest = 0;
  for (std::int32_t r = 1; r <= S; ++r) {
    const std::int32_t l = abundanceoctave(abund[r]);
    if (l == 0) continue;
    const double lw = std::log10(abund[r]);
    fit.C[l] += 1;
    if (fit.t == 0 || lw < lowest) lowest = lw;
    if (fit.t == 0 || lw > highest) highest = lw;
    ++fit.t;
    s1 += lw;
    s2 += lw * lw;
  }
  // One taxon has no variance, and one abundance no spread to standardize by.
  if (fit.t < 2 || lowest == highest) return fit;
  const double t = fit.t, x0 = std::log10(0.5);
  const double m = s1 / t, v = (s2 - s1 * s1 / t) / (t - 1);
  // Counted abundances are at least 1, so m is at least 0 and span at least 0.301: the division
  // below is never by 0.
  const double span = m - x0;
  const double theta = THETA(v / (span * span));
  fit.mu = m - theta * span;
  fit.sigma2 = v + theta * span * span;
  const double sigma = std::sqrt(fit.sigma2), mu = fit.mu;
  // t counts only taxa above the cut; dividing by the curve's share above it adds those below: 45
  // taxa with 10 percent cut off give 50.
  fit.Stot = t / (1 - PROB((x0 - mu) / sigma));
  const double F0 = fit.Stot * PROB((-0.301031 - mu) / sigma);
  auto F = [&](double u) { return fit.Stot * PROB((std::log10(u) - mu) / sigma); };
  double below = F0;
  for (int l = 1; l <= 16; ++l) {
    // Octaves 1 to 15 end halfway between whole abundances, at 1.5, 3.5, 7.5 and so on.
    const double Fl = F(l == 16 ? 65533 : std::ldexp(1.0, l) - 0.5);
    fit.E[l] = Fl - below;
    below = Fl;
  }
  below = F0;
  for (int k = 1; k <= 31; ++k) {
    // k = 1 ends at 1.5, k = 2 near 2.33 and k = 3 at 3.5: every second bound is the end of an
    // octave.
    const double V = F(std::pow(2.0, 0.5 * (k + 1)) - 0.5);
    // After the first, each point covers half an octave; doubled to a height per octave.
    fit.y[k] = k == 1 ? V - below : 2 * (V - below);
    below = V;
  }
  fit.fitted = true;
  return fit;
}

}  // namespace lumo
