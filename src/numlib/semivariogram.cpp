#include "numlib/semivariogram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numlib/descriptivestats.h"
#include "numlib/parallelfor.h"
#include "numlib/svdfit.h"

namespace lumo {

double semivariogramshape(int model, double a) {
  switch (model) {
  case 0:
    return a <= 1 ? 1.5 * a - 0.5 * a * a * a : 1;
  case 1:
    return 1 - std::exp(-a);
  case 2:
    return 1 - std::exp(-a * a);
  case 3: {
    const double a2 = a * a, a3 = a2 * a, a5 = a3 * a2, a7 = a5 * a2;
    return a <= 1 ? 7 * a2 - 8.75 * a3 + 3.5 * a5 - 0.75 * a7 : 1;
  }
  default:
    return 0;
  }
}

Tsemivariogramfit fitsemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                   TarrayD& a, TarrayDD& u, TarrayDD& v, TarrayD& w, std::int32_t& err) {
  auto basis = [model, range](double t, TarrayD& p) {
    p[1] = 1;
    p[2] = semivariogramshape(model, t / range);
  };
  svdfit(x, y, ndata, a, 2, u, v, w, err, basis);
  Tsemivariogramfit fit;
  TarrayD p(3);
  double ymean = 0;
  for (int i = 1; i <= ndata; ++i)
    ymean += y[i];
  ymean /= ndata;
  double sst = 0;
  for (int i = 1; i <= ndata; ++i) {
    basis(x[i], p);
    const double r = y[i] - (a[1] * p[1] + a[2] * p[2]);
    fit.chisq += r * r;
    sst += (y[i] - ymean) * (y[i] - ymean);
  }
  fit.r2 = 1 - fit.chisq / sst;
  const int df = (ndata - 1) - 1;
  fit.toofew = df <= 0;
  if (!fit.toofew) fit.F = ((sst - fit.chisq) / 1) / (fit.chisq / df);
  return fit;
}

double nonnegativesemivariogram(const TarrayD& x, const TarrayD& y, int ndata, int model, double range,
                                TarrayD& a) {
  auto chisq = [&](double nugget, double scale) {
    double sum = 0;
    for (int i = 1; i <= ndata; ++i) {
      const double r = y[i] - (nugget + scale * semivariogramshape(model, x[i] / range));
      sum += r * r;
    }
    return sum;
  };
  if (a[1] >= 0 && a[2] >= 0) return chisq(a[1], a[2]);
  // With two unknowns the constrained minimum lies on one of the two edges of the quadrant, where
  // the free one is a one-variable least squares clamped at 0.
  double sy = 0, sfy = 0, sff = 0;
  for (int i = 1; i <= ndata; ++i) {
    const double f = semivariogramshape(model, x[i] / range);
    sy += y[i];
    sfy += f * y[i];
    sff += f * f;
  }
  const double nuggetonly = ndata > 0 ? std::max(0.0, sy / ndata) : 0;
  const double scaleonly = sff > 0 ? std::max(0.0, sfy / sff) : 0;
  const double c1 = chisq(nuggetonly, 0), c2 = chisq(0, scaleonly);
  if (c1 <= c2) {
    a[1] = nuggetonly;
    a[2] = 0;
    return c1;
  }
  a[1] = 0;
  a[2] = scaleonly;
  return c2;
}

namespace semivariogram {

// Rows [first[p], first[p + 1]) of the pairs i > k hold about an equal share of them. The split
// depends on n and how many pieces only, never on the cores, so sums over pieces come out the same.
std::vector<std::int32_t> pairpieces(std::int32_t n, std::int64_t pieces) {
  const std::int64_t total = paircount(n);
  pieces = std::clamp<std::int64_t>(pieces, 1, std::max<std::int64_t>(1, n));
  std::vector<std::int32_t> first{1};
  std::int64_t done = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    done += i - 1;
    if (static_cast<double>(done) * static_cast<double>(pieces) >=
            static_cast<double>(total) * static_cast<double>(first.size()) &&
        i < n)
      first.push_back(i + 1);
  }
  first.push_back(n + 1);
  return first;
}

constexpr std::int64_t pairsperpiece = 1 << 20;

}  // namespace semivariogram

double farthestpair(const TarrayD& x, const TarrayD& y, std::int32_t n) {
  const std::vector<std::int32_t> first =
      semivariogram::pairpieces(n, paircount(n) / semivariogram::pairsperpiece);
  const auto pieces = static_cast<std::int64_t>(first.size()) - 1;
  std::vector<double> most(static_cast<std::size_t>(pieces), -1.0);
  parallelfor(pieces, [&](std::int64_t p) {
    double m = -1;
    for (std::int32_t i = first[p]; i < first[p + 1]; ++i) {
      const double xi = x[i], yi = y[i];
      const double* xk = &x[1];
      const double* yk = &y[1];
      double m0 = -1, m1 = -1;
      std::int32_t k = 0;
      // Two running maxima, so the loop is not bound by the latency of one comparison.
      for (; k + 2 <= i - 1; k += 2) {
        const double dx0 = xi - xk[k], dy0 = yi - yk[k], dx1 = xi - xk[k + 1], dy1 = yi - yk[k + 1];
        m0 = std::max(m0, dx0 * dx0 + dy0 * dy0);
        m1 = std::max(m1, dx1 * dx1 + dy1 * dy1);
      }
      for (; k < i - 1; ++k) {
        const double dx = xi - xk[k], dy = yi - yk[k];
        m0 = std::max(m0, dx * dx + dy * dy);
      }
      m = std::max(m, std::max(m0, m1));
    }
    most[static_cast<std::size_t>(p)] = m;
  });
  double m = -1;
  for (const double v : most)
    m = std::max(m, v);
  return m < 0 ? -missingvalue : std::sqrt(m);
}

Tpairbins semivariogrambins(const TarrayD& x, const TarrayD& y, const TarrayD& z, std::int32_t n,
                            std::int32_t bins, double maxd, bool histogram) {
  const auto width = static_cast<std::size_t>(bins) + 2;
  // Each piece sums into bins of its own; fewer pieces when the bins are many keep that small.
  const std::int64_t pieces = std::min<std::int64_t>(paircount(n) / semivariogram::pairsperpiece,
                                                     (std::int64_t{1} << 22) / (bins + 2));
  const std::vector<std::int32_t> first = semivariogram::pairpieces(n, pieces);
  const auto used = static_cast<std::size_t>(first.size()) - 1;
  std::vector<double> sumd(used * width, 0.0), sums(used * width, 0.0);
  std::vector<std::int64_t> count(used * width, 0), counted(histogram ? used * width : 0, 0);
  const bool binned = maxd > 0;
  // The lower edges (j - 1) maxd / bins, j = 1 .. bins + 1; a pair's bin is guessed by one product
  // and then settled by these edges themselves, so the guess's rounding never moves a pair.
  std::vector<double> lower(width);
  for (std::int32_t j = 1; j <= bins + 1; ++j)
    lower[static_cast<std::size_t>(j)] = (j - 1) * maxd / bins;
  const double guess = bins / maxd;
  // With no spread (all points at one place) no pair is in a bin.
  parallelfor(binned ? static_cast<std::int64_t>(used) : 0, [&](std::int64_t p) {
    const std::size_t base = static_cast<std::size_t>(p) * width;
    double* sd = &sumd[base];
    double* ss = &sums[base];
    std::int64_t* c = &count[base];
    std::int64_t* h = histogram ? &counted[base] : nullptr;
    const double* edge = lower.data();
    std::vector<double> row(static_cast<std::size_t>(first[static_cast<std::size_t>(p) + 1]));
    for (std::int32_t i = first[static_cast<std::size_t>(p)]; i < first[static_cast<std::size_t>(p) + 1];
         ++i) {
      const double xi = x[i], yi = y[i], zi = z[i];
      // The squared distances of the row first, in one loop the compiler runs several at a time.
      for (std::int32_t k = 1; k < i; ++k)
        row[static_cast<std::size_t>(k)] = (xi - x[k]) * (xi - x[k]) + (yi - y[k]) * (yi - y[k]);
      for (std::int32_t k = 1; k < i; ++k) {
        const double d = std::sqrt(row[static_cast<std::size_t>(k)]);
        if (h && d != missingvalue) ++h[histogrambin(d, bins, 0, maxd)];
        // A NaN class (an infinite distance) is left out before it becomes an index; the class is
        // not negative, so truncation is its floor.
        const double q = d * guess;
        if (!(q >= 0)) continue;
        std::int32_t j = q < bins ? static_cast<std::int32_t>(q) + 1 : bins + 1;
        while (j > 1 && d < edge[j])
          --j;
        while (j <= bins && d >= edge[j + 1])
          ++j;
        if (j > bins) continue;
        ++c[j];
        sd[j] += d;
        ss[j] += 0.5 * (zi - z[k]) * (zi - z[k]);
      }
    }
  });
  Tpairbins out;
  out.meand = TarrayD(bins + 1, 0.0);
  out.means = TarrayD(bins + 1, 0.0);
  out.count.assign(static_cast<std::size_t>(bins) + 1, 0);
  out.histogram.assign(static_cast<std::size_t>(bins) + 1, 0);
  for (std::size_t p = 0; p < used; ++p)
    for (std::int32_t j = 1; j <= bins; ++j) {
      const std::size_t at = p * width + static_cast<std::size_t>(j);
      out.meand[j] += sumd[at];
      out.means[j] += sums[at];
      out.count[static_cast<std::size_t>(j)] += count[at];
      if (histogram) out.histogram[static_cast<std::size_t>(j)] += counted[at];
    }
  for (std::int32_t j = 1; j <= bins; ++j)
    if (const auto c = out.count[static_cast<std::size_t>(j)]; c > 0) {
      out.meand[j] /= static_cast<double>(c);
      out.means[j] /= static_cast<double>(c);
    }
  return out;
}

}  // namespace lumo
