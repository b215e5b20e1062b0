#include "numlib/rarefaction.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "numlib/distributions.h"
#include "numlib/diversity.h"
#include "numlib/randomgenerators.h"

namespace lumo {

std::int32_t rarefactionstep(std::int64_t Nmax) {
  if (Nmax > 1000000) return 10000;
  if (Nmax > 100000) return 1000;
  if (Nmax > 10000) return 100;
  if (Nmax > 1000) return 10;
  return 1;
}

namespace {

// Taxa with the same count contribute alike to every sum, so a sample is worked as its distinct
// counts with their multiplicities.
struct Tcountclass {
  std::int64_t count = 0;
  double taxa = 0;
};

}  // namespace

Trarefied rarefysample(const TarrayD& counts, std::int32_t step, const Tstepfunction& progress) {
  Trarefied r;
  std::map<std::int64_t, double> tally;
  double Sobs = 0;
  for (std::ptrdiff_t j = 1; j < counts.length(); ++j) {
    const double v = counts[j];
    if (ismissing(v) || !(v > 0)) continue;
    const auto c = static_cast<std::int64_t>(std::trunc(v));
    if (c <= 0) continue;
    tally[c] += 1;
    r.N += c;
    Sobs += 1;
  }
  r.L = static_cast<std::int32_t>(r.N / std::max(step, 1));
  for (TarrayD* a : {&r.richness, &r.sd, &r.sdopen, &r.expH, &r.invD})
    *a = TarrayD(r.L + 1);
  if (r.L == 0) return r;

  std::vector<Tcountclass> classes;
  for (const auto& [c, w] : tally)
    classes.push_back({c, w});
  const std::int64_t N = r.N;
  // ln k! for every k the sums need, each the value of lnGamma(k + 1), so that every term is one
  // exponential: ln(a! / (a - b)!) and the log of the binomial coefficient (a over b).
  std::vector<double> lf(N + 1);
  for (std::int64_t k = 0; k <= N; ++k)
    lf[k] = loggammalanczos(k + 1.0);
  auto LnPermute = [&](std::int64_t a, std::int64_t b) { return lf[a] - lf[a - b]; };
  auto bico = [&](std::int64_t a, std::int64_t b) { return lf[a] - lf[b] - lf[a - b]; };

  // The pair terms of the variance depend only on the sum of the two counts: the number of taxon
  // pairs with each sum.
  std::map<std::int64_t, double> pairsums;
  for (std::size_t a = 0; a < classes.size(); ++a) {
    const Tcountclass& x = classes[a];
    if (x.taxa > 1) pairsums[2 * x.count] += x.taxa * (x.taxa - 1) / 2;
    for (std::size_t b = a + 1; b < classes.size(); ++b)
      if (x.count + classes[b].count <= N) pairsums[x.count + classes[b].count] += x.taxa * classes[b].taxa;
  }

  double f1 = 0, f2 = 0;
  if (tally.count(1)) f1 = tally[1];
  if (tally.count(2)) f2 = tally[2];
  const double Sest =
      chao1estimate(Sobs, static_cast<std::int32_t>(f1), static_cast<std::int32_t>(f2), 1, false).value;

  const std::int64_t maxcount = classes.back().count;
  std::vector<double> q(classes.size()), shannon(maxcount + 1), simpson(maxcount + 1);
  for (std::int32_t l = 1; l <= r.L; ++l) {
    if (progress) progress(l - 1, r.L);
    const std::int64_t n = static_cast<std::int64_t>(l - 1) * step + 1;
    const double A = LnPermute(N, n);
    double E = 0, sumq = 0, sumq2 = 0, V = 0;
    for (std::size_t a = 0; a < classes.size(); ++a) {
      const std::int64_t rest = N - classes[a].count;
      q[a] = rest >= n ? std::exp(LnPermute(rest, n) - A) : 0;
      const double w = classes[a].taxa;
      E += w * (1 - q[a]);
      sumq += w * q[a];
      sumq2 += w * q[a] * q[a];
      V += w * q[a] * (1 - q[a]);
    }
    r.richness[l] = E;

    // Expected frequency counts of the subsample, summed straight into the two indices: taxon j
    // holds m of the n drawn individuals with the hypergeometric probability.
    const double lnNn = bico(N, n), dn = static_cast<double>(n);
    for (std::int64_t m = 1; m <= std::min(maxcount, n); ++m) {
      const double p = m / dn;
      shannon[m] = -p * std::log(p);
      simpson[m] = p * p;
    }
    double H = 0, D = 0;
    for (const Tcountclass& x : classes) {
      const std::int64_t c = x.count, rest = N - c;
      double h = 0, d = 0;
      for (std::int64_t m = std::max<std::int64_t>(1, n - rest); m <= std::min(c, n); ++m) {
        const double F = std::exp(bico(c, m) + bico(rest, n - m) - lnNn);
        h += shannon[m] * F;
        d += simpson[m] * F;
      }
      H += x.taxa * h;
      D += x.taxa * d;
    }
    r.expH[l] = std::exp(H);
    r.invD[l] = 1 / D;

    // sum over pairs j < k of 2 q_jk - 2 q_j q_k, the second part from the sums of q and q^2.
    double pairs = 0;
    for (const auto& [s, count] : pairsums)
      if (N - s >= n) pairs += count * std::exp(LnPermute(N - s, n) - A);
    V += 2 * pairs - (sumq * sumq - sumq2);
    r.sd[l] = V < 1e-6 ? 0 : std::sqrt(V);

    if (n == 1) {
      r.sdopen[l] = 0;
    } else {
      double U = 0;
      for (const Tcountclass& x : classes) {
        const double t = 1 - std::pow(1 - dn / static_cast<double>(N), static_cast<double>(x.count));
        U += t * t * x.taxa;
      }
      U -= E * E / Sest;
      r.sdopen[l] = U < 1e-6 ? 0 : std::sqrt(U);
    }
  }
  return r;
}

double alphajh(std::int32_t bigH, std::int32_t j, std::int32_t h) {
  if (j + h > bigH) return 0;
  return std::exp(loggammalanczos(bigH - h + 1.0) + loggammalanczos(bigH - j + 1.0) -
                  loggammalanczos(bigH - h - j + 1.0) - loggammalanczos(bigH + 1.0));
}

Tmaotau maotau(const TarrayI& s, std::int32_t H) {
  Tmaotau t;
  t.H = H;
  t.tau = TarrayD(4 * H + 1);
  t.sigma = TarrayD(4 * H + 1);
  for (std::int32_t j = 1; j <= H; ++j)
    t.Sobs += s[j];
  const double Sobs = t.Sobs;
  t.Sest = chao1estimate(Sobs, s[1], H >= 2 ? s[2] : 0, (H - 1.0) / H, false).value;
  for (std::int32_t h = 1; h <= H; ++h) {
    double missed = 0, V = 0;
    for (std::int32_t j = 1; j <= H; ++j) {
      if (s[j] == 0) continue;
      const double alpha = alphajh(H, j, h);
      missed += alpha * s[j];
      V += (1 - alpha) * (1 - alpha) * s[j];
    }
    t.tau[h] = Sobs - missed;
    if (t.Sest != 0) {
      V -= t.tau[h] * t.tau[h] / t.Sest;
      t.sigma[h] = V < 0 ? 0 : std::sqrt(V);
    }
  }
  // Without uniques nothing is left to find: the extrapolated curve stays at S_obs.
  const double Q0 = t.Sest - Sobs, s1 = s[1];
  for (std::int32_t m = 1; m <= 3 * H; ++m)
    t.tau[H + m] = s1 == 0 ? Sobs : Sobs + Q0 * (1 - std::pow(1 - s1 / (s1 + H * Q0), m));
  return t;
}

namespace {

struct Tincidences {
  double Sobs = 0, Q1 = 0, Q2 = 0, T = 0;
};

Tincidences incidences(const TarrayI& k) {
  Tincidences c;
  for (std::ptrdiff_t i = 1; i < k.length(); ++i) {
    if (k[i] <= 0) continue;
    c.Sobs += 1;
    c.Q1 += k[i] == 1;
    c.Q2 += k[i] == 2;
    c.T += k[i];
  }
  return c;
}

}  // namespace

Tquadratestimates quadratestimates(const TarrayI& k, std::int32_t m) {
  const Tincidences c = incidences(k);
  const double dm = m, t = (dm - 1) / dm;
  Tquadratestimates e;
  e.Sobs = c.Sobs;
  e.chao2 =
      chao1estimate(c.Sobs, static_cast<std::int32_t>(c.Q1), static_cast<std::int32_t>(c.Q2), t, true).value;
  e.jack1 = c.Sobs + c.Q1 * (dm - 1) / dm;
  e.jack2 = c.Sobs + c.Q1 * (2 * dm - 3) / dm - c.Q2 * (dm - 2) * (dm - 2) / (dm * (dm - 1));
  e.boot = c.Sobs;
  for (std::ptrdiff_t i = 1; i < k.length(); ++i)
    if (k[i] > 0) e.boot += std::pow(1 - k[i] / dm, dm);
  return e;
}

double chao2sd(const Tquadratestimates& e, const TarrayI& k, std::int32_t m) {
  const Tincidences c = incidences(k);
  const double t = (m - 1.0) / m, Q1 = c.Q1, Q2 = c.Q2;
  double var = 0;
  if (Q1 > 0 && Q2 > 0) {
    const double b = Q2 + 1;
    var = t * Q1 * (Q1 - 1) / (2 * b) + t * t * Q1 * (2 * Q1 - 1) * (2 * Q1 - 1) / (4 * b * b) +
          t * t * Q1 * Q1 * Q2 * (Q1 - 1) * (Q1 - 1) / (4 * b * b * b * b);
  } else if (Q1 > 0) {
    var = t * Q1 * (Q1 - 1) / 2 + t * t * Q1 * (2 * Q1 - 1) * (2 * Q1 - 1) / 4 -
          t * t * Q1 * Q1 * Q1 * Q1 / (4 * e.chao2);
  } else {
    if (c.Sobs == 0) return std::nan("");
    const double x = std::exp(-c.T / c.Sobs);
    var = c.Sobs * x * (1 - x);
  }
  return std::sqrt(var);
}

double jack1sd(const TarrayI& k, const TarrayI& uniques, std::int32_t m) {
  const Tincidences c = incidences(k);
  double sum = 0;
  for (std::int32_t q = 1; q <= m; ++q)
    sum += static_cast<double>(uniques[q]) * uniques[q];
  return std::sqrt((m - 1.0) / m * (sum - c.Q1 * c.Q1 / m));
}

std::vector<Tquadratestimates> quadratbootstrap(const std::vector<std::vector<std::int32_t>>& present,
                                                std::int32_t m, std::int32_t replicates,
                                                const Tstepfunction& step) {
  std::vector<Tquadratestimates> out;
  out.reserve(replicates);
  TarrayI drawn(m + 1), k(static_cast<std::ptrdiff_t>(present.size()) + 1);
  for (std::int32_t r = 0; r < replicates; ++r) {
    if (step) step(r, replicates);
    drawn.fill(0);
    for (std::int32_t p = 1; p <= m; ++p)
      drawn[static_cast<std::int32_t>(std::trunc(uniformrandom() * m)) + 1] += 1;
    // A quadrat drawn twice counts twice.
    for (std::size_t i = 0; i < present.size(); ++i) {
      std::int32_t ki = 0;
      for (std::int32_t qd : present[i])
        ki += drawn[qd];
      k[static_cast<std::ptrdiff_t>(i) + 1] = ki;
    }
    out.push_back(quadratestimates(k, m));
  }
  return out;
}

Tsqsresult shareholderquorum(const TarrayD& counts, const Tsqsoptions& o, const Tstepfunction& step) {
  Tsqsresult res;
  std::vector<std::int64_t> c;
  for (std::ptrdiff_t i = 1; i < counts.length(); ++i) {
    const double v = counts[i];
    if (ismissing(v) || !(v > 0)) continue;
    const auto ci = static_cast<std::int64_t>(std::trunc(v));
    if (ci >= 1) c.push_back(ci);
  }
  res.S = static_cast<std::int32_t>(c.size());
  double f1 = 0, f2 = 0;
  std::size_t dominant = c.size();
  for (std::size_t i = 0; i < c.size(); ++i) {
    res.N += c[i];
    f1 += c[i] == 1;
    f2 += c[i] == 2;
    if (o.ignoredominant && (dominant == c.size() || c[i] > c[dominant])) dominant = i;
  }
  if (res.N == 0) {
    res.status = sqsstatus::empty;
    return res;
  }
  if (res.N > sqsmaxindividuals) {
    res.status = sqsstatus::toomany;
    return res;
  }
  const double D = dominant < c.size() ? static_cast<double>(c[dominant]) : 0;
  const double N = static_cast<double>(res.N), S = res.S;
  res.u = 1 - f1 / (N - D);
  if (res.u == 0) {
    res.status = sqsstatus::allsingletons;
    return res;
  }
  std::vector<double> p(c.size());
  double C = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    p[i] = (c[i] - (f1 + f2 / 2) / S) / (N - D);
    C += p[i];
  }
  const double q = o.quorum;
  if (q > C || q >= N) {
    res.status = sqsstatus::quotatoolarge;
    return res;
  }
  std::vector<char> counting(c.size());
  for (std::size_t i = 0; i < c.size(); ++i)
    counting[i] = i != dominant && !(o.ignoresingletons && c[i] == 1);
  std::vector<std::int32_t> pool;
  pool.reserve(res.N);
  for (std::size_t i = 0; i < c.size(); ++i)
    pool.insert(pool.end(), c[i], static_cast<std::int32_t>(i));

  // Each trial draws without replacement from the pool and then puts back only what it moved, in
  // reverse order, so that the next trial starts from the same pool without a copy of it: a trial
  // costs its draws, not the pool's size.
  std::vector<std::int32_t>& left = pool;
  std::vector<std::pair<std::int32_t, std::int32_t>> moved;  // (place, individual drawn there)
  std::vector<std::int32_t> seenlist;
  std::vector<char> seen(c.size());
  double K = 0, sumlog = 0;
  for (std::int32_t t = 0; t < o.trials; ++t) {
    if (step) step(t, o.trials);
    double coverage = 0;
    std::int32_t rt = 0;
    auto remaining = static_cast<std::int32_t>(left.size());
    moved.clear();
    // A trial whose pool runs out before the quorum (taxa that add no coverage) ends with what it has.
    while (coverage < q && remaining > 0) {
      const std::int32_t k = secondrandomint(remaining);
      const std::int32_t i = left[k];
      moved.emplace_back(k, i);
      left[k] = left[--remaining];
      if (seen[i]) continue;
      seen[i] = 1;
      seenlist.push_back(i);
      if (counting[i]) coverage += p[i];
      if (coverage < q)
        ++rt;
      else if (secondrandom() <= p[i])
        ++rt;
    }
    if (rt > 0) {
      K += 1;
      sumlog += std::log(static_cast<double>(rt));
    }
    // Each draw left the place it emptied as it was, so undoing the moves last first restores the pool.
    for (auto m = moved.rbegin(); m != moved.rend(); ++m)
      left[static_cast<std::size_t>(m->first)] = m->second;
    for (std::int32_t i : seenlist)
      seen[static_cast<std::size_t>(i)] = 0;
    seenlist.clear();
  }
  res.sqs = K > 0 ? std::exp(sumlog / K) * K / o.trials : 0;
  return res;
}

}  // namespace lumo
