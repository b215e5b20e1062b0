/*
 * Runs eight two-sample tests on a worker task and shows one report per tab. Execute copies two
 * columns into a Ttwosamplestate, and each test function turns that state into report markup while
 * passing its progress to a tick. The tab functions bundle a view, a routine and a step count, and
 * starttask runs such bundles and hands the finished texts to the views. The tests share the state
 * and run in list order, because one of them sorts the samples; the Mann-Whitney test works beside
 * them on a copy. A Recompute button starts a single bundle on the same state.
 */
#include "analyses/univariate/twosampleUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "graph/grfquantile.h"
#include "numlib/bayesfactor.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/distributiontests.h"
#include "numlib/mannwhitney.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

QString num(double x, int digits = 5) { return QString::fromStdString(formatg(x, digits, 2)); }
QString count(int n) { return QString::fromStdString(formatg(n)); }

// The largest pooled size whose splits are all enumerated: C(26, 13) = 10,400,600.
constexpr int exactlimit = 26;

// The valid values of a column, in row order.
TarrayD validvalues(const Tcolumn& c) {
  // The length is exactly n + 1, with element 0 unused. It has to fit, because mean and variance
  // are later called on the vector without a count.
  TarrayD v(c.n + 1);
  int k = 0;
  for (int i = 1; i <= c.nall; ++i)
    if (c.vec.at(i) != missingvalue) v.at(++k) = c.vec.at(i);
  return v;
}

// A report's first two rows: its title over the two sample names, and their sizes, the second
// sample's at the tab stop x of its name, its size at nx; ending closes the second row.
QString heading(const QString& title, const Ttwosamplestate& s, int x, int nx, const QString& ending) {
  const QString stop = QStringLiteral("<ind x=\"%1\">").arg(x);
  return QStringLiteral("<b>") + title + QStringLiteral("</b><br><br><i><b>") + s.name1 +
         QStringLiteral("</b></i>") + stop + QStringLiteral("<i><b>") + s.name2 +
         QStringLiteral("</b></i><br>") + QStringLiteral("<b>N:</b><ind x=\"100\">") + count(s.N1) + stop +
         QStringLiteral("<b>N:</b><ind x=\"%1\">").arg(nx) + count(s.N2) + ending;
}

// The basic bootstrap interval (2 estimate - upper, 2 estimate - lower) from B replicates reps[1..B],
// sorted here. Below 39 replicates the ranks of the limits would fall outside 1..B, so they are held
// to it; with no replicate there is no interval.
std::pair<QString, QString> basicinterval(TarrayD& reps, int B, double estimate) {
  if (B <= 0) return {QStringLiteral("N/A"), QStringLiteral("N/A")};
  sortvector(B, reps);
  // With B = 9999 the ranks are 10000 * 0.025 = 250 and 9750. With B = 10 they truncate to 0 and
  // 10, and the clamp raises the 0 to 1.
  const int lo = std::clamp(static_cast<int>((B + 1) * 0.025), 1, B);
  const int hi = std::clamp(static_cast<int>((B + 1) * 0.975), 1, B);
  // The upper replicate gives the lower limit and the other way round: an estimate of 5 with an
  // upper replicate of 7 has the lower limit 3.
  return {num(2 * estimate - reps.at(hi)), num(2 * estimate - reps.at(lo))};
}

// n deviates of the shared generator under one hold, reused from one replicate to the next.
const std::vector<double>& resampledraws(int n) {
  // One buffer per thread, so a test running beside the others has its own. The next call on the
  // same thread overwrites it, so the caller must finish with the reference first.
  thread_local std::vector<double> u;
  u.resize(static_cast<std::size_t>(std::max(n, 0)));
  uniformrandoms(u.data(), static_cast<std::int64_t>(u.size()));
  return u;
}

// The mean of n values drawn with replacement from v[1..n].
double resampledmean(const TarrayD& v, int n) {
  const std::vector<double>& u = resampledraws(n);
  double sum = 0;
  // Each deviate u is taken as at least 0 and below 1, so truncating u * n and adding 1 gives an
  // index in 1..n: u = 0.76 with n = 4 gives 3 + 1 = 4.
  for (int i = 1; i <= n; ++i)
    sum += v.at(static_cast<int>(u[static_cast<std::size_t>(i - 1)] * n) + 1);
  return sum / n;
}

}  // namespace

// The limits mirror each other around 1: 3, 10, 30 and 100 on one side, their reciprocals on the
// other. The order of the tests matters, and a value equal to a limit falls to the next line, so
// BF = 3 counts as no evidence either way.
QString bayesverdict(double BF) {
  if (BF > 100) return QStringLiteral("Decisive evidence for unequal means");
  if (BF > 30) return QStringLiteral("Very strong evidence for unequal means");
  if (BF > 10) return QStringLiteral("Strong evidence for unequal means");
  if (BF > 3) return QStringLiteral("Substantial evidence for unequal means");
  if (BF > 1.0 / 3) return QStringLiteral("No evidence for either equal or unequal means");
  if (BF > 0.1) return QStringLiteral("Substantial evidence for equal means");
  if (BF > 1.0 / 30) return QStringLiteral("Strong evidence for equal means");
  if (BF > 0.01) return QStringLiteral("Very strong evidence for equal means");
  return QStringLiteral("Decisive evidence for equal means");
}

// Expects the absolute effect size, as ttests passes it. A value equal to a limit gets the larger
// word: 0.2 is "Small" and 0.8 is "Large".
QString effectsizeword(double D) {
  if (D < 0.01) return QStringLiteral("Tiny");
  if (D < 0.2) return QStringLiteral("Very small");
  if (D < 0.5) return QStringLiteral("Small");
  if (D < 0.8) return QStringLiteral("Medium");
  if (D < 1.2) return QStringLiteral("Large");
  if (D < 2) return QStringLiteral("Very large");
  return QStringLiteral("Huge");
}

// Writes the descriptive rows first, so they remain in the report even when the tests cannot be
// done. The bootstrap then runs before the permutations, and both feed one progress count.
QString ttests(Ttwosamplestate& s, int permN, int bootN, const Ttesttick& tick) {
  const int N1 = s.N1, N2 = s.N2, N = N1 + N2;
  const double m1 = mean(s.vec1), m2 = mean(s.vec2);
  const double v1 = variance(s.vec1), v2 = variance(s.vec2);
  // The difference is taken without its sign; the intervals and the permutation tests below all
  // refer to this absolute value.
  const double d = std::fabs(m1 - m2);
  double t1 = 0, t2 = 0;
  tquantile(0.975, N1 - 1, t1);
  tquantile(0.975, N2 - 1, t2);
  // Half-width of each mean's own interval, t times the standard error. Four values with variance
  // 4 have standard error 1, and t for 3 degrees of freedom is 3.182, so the mean gets plus or
  // minus 3.182.
  const double h1 = t1 * std::sqrt(v1) / std::sqrt(double(N1)),
               h2 = t2 * std::sqrt(v2) / std::sqrt(double(N2));

  QString r = heading(QStringLiteral("t tests for equal means"), s, 220, 320, QStringLiteral("<br>"));
  r += QStringLiteral("<b>Mean:</b><ind x=\"100\">") + num(m1) +
       QStringLiteral("<ind x=\"220\"><b>Mean:</b><ind x=\"320\">") + num(m2) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf.:</b><ind x=\"100\">(") + num(m1 - h1) + u' ' + num(m1 + h1) +
       QStringLiteral(")<ind x=\"220\"><b>95% conf.:</b><ind x=\"320\">(") + num(m2 - h2) + u' ' +
       num(m2 + h2) + QStringLiteral(")<br>");
  r += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + num(v1) +
       QStringLiteral("<ind x=\"220\"><b>Variance:</b><ind x=\"320\">") + num(v2) +
       QStringLiteral("<br><br>");
  // The product is 0 as soon as one sample is constant, and the report then ends here.
  if (v1 * v2 == 0) return r + QStringLiteral("<b>Zero variance, can not perform tests<br>");

  // The parametric interval of the difference.
  double ss = 0;
  for (int i = 1; i <= N1; ++i)
    ss += (s.vec1.at(i) - m1) * (s.vec1.at(i) - m1);
  for (int i = 1; i <= N2; ++i)
    ss += (s.vec2.at(i) - m2) * (s.vec2.at(i) - m2);
  // hm is the harmonic mean of the sizes, so 2 * sp2 / hm equals sp2 * (1/N1 + 1/N2). Sizes 4 and
  // 12 give hm = 6, and both forms come to sp2 / 3.
  const double sp2 = ss / (N - 2), hm = 2 / (1.0 / N1 + 1.0 / N2);
  double tc = 0;
  tquantile(0.975, N - 2, tc);
  const double w = tc * std::sqrt(2 * sp2 / hm);

  // The bootstrap interval: every replicate draws all of sample 1, then all of sample 2.
  TarrayD reps(std::max(bootN, 0) + 1);
  {
    // The inner block limits this object to the bootstrap loop, so it is gone before the
    // permutation test starts drawing.
    const Tdrawahead ahead;
    for (int b = 1; b <= bootN; ++b) {
      const double b1 = resampledmean(s.vec1, N1);
      const double b2 = resampledmean(s.vec2, N2);
      // The direction is fixed by the original means and not chosen again for each replicate, so a
      // replicate may be negative. Taking absolute values here would fold the distribution at 0
      // and distort the interval.
      reps.at(b) = m1 > m2 ? b1 - b2 : b2 - b1;
      if (tick) tick(b);
    }
  }
  const auto [bootlower, bootupper] = basicinterval(reps, bootN, d);

  double t = 0, p = 0, tw = 0, pw = 0, pmc = 0;
  pooledttest(v1, v2, m1, m2, N1, N2, t, p);
  welchttest(v1, v2, m1, m2, N1, N2, tw, pw);
  // The permutation test counts from its own start, so the finished replicates are added. With
  // 9999 of each, the ticks run on from 9999 to 19998, the sum that ttab announces as its steps.
  const std::int64_t booted = std::max(bootN, 0);
  permtestmeans(s.vec1, s.vec2, d, pmc, permN, [&](std::int64_t done) {
    if (tick) tick(booted + done);
  });

  r += QStringLiteral("<b>Difference between means:</b><ind x=\"220\">") + num(d) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf. interval (parametric):</b><ind x=\"220\">(") + num(d - w) + u' ' +
       num(d + w) + QStringLiteral(")<br>");
  r += QStringLiteral("<b>95% conf. interval (bootstrap):</b><ind x=\"220\">(") + bootlower + u' ' +
       bootupper + QStringLiteral(")<br><br>");
  // The statistics are shown without sign, in line with the absolute difference. The critical
  // value tc is the one used for the parametric interval, with N - 2 degrees of freedom.
  r += QStringLiteral("<b><i>t</i> :</b><ind x=\"100\">") + num(std::fabs(t)) +
       QStringLiteral("<ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") + num(p) +
       QStringLiteral("<ind x=\"440\"><b>Critical <i>t</i> value (p=0.05):</b><ind x=\"600\">") + num(tc) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">") + num(std::fabs(tw)) +
       QStringLiteral("<ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") + num(pw) +
       QStringLiteral("<br>");
  r += QStringLiteral(
           "<b>Monte Carlo permutation:</b><ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") +
       num(pmc) + QStringLiteral("<br>");
  // The number of splits grows very fast with N, so larger samples get no exact line at all.
  if (N <= exactlimit) {
    double pexact = 1;
    exactpermtestmeans(s.vec1, s.vec2, d, pexact);
    r += QStringLiteral(
             "<b>Exact permutation:</b><ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") +
         num(pexact) + QStringLiteral("<br>");
  }

  // The pooled standard deviation, here from the two variances; it is the root of sp2 above.
  const double sp = std::sqrt(((N1 - 1) * v1 + (N2 - 1) * v2) / (N - 2));
  const double D = std::fabs((m1 - m2) / sp);
  // N1 * N2 / N plays the part of the sample size in the two-sample case: two samples of 10 count
  // as 100 / 20 = 5.
  const double BF = bayesttest(t, double(N1) * N2 / N, N - 2, s.midinfs);
  r += QStringLiteral("<br><b>Bayes factor:</b><ind x=\"220\">") + num(BF, 4) +
       QStringLiteral("<ind x=\"410\"><b>Cohen\u00B4s <i>D</i>:</b><ind x=\"540\">") + num(D, 4) +
       QStringLiteral("<br>");
  r += bayesverdict(BF) + QStringLiteral("<ind x=\"540\">") + effectsizeword(D) +
       QStringLiteral(" effect size<br>");
  return r;
}

namespace {

// The Monte Carlo and exact permutation tests of the Mann-Whitney U on the mid-ranks of the pooled
// values: every n1-subset of the ranks once, each adding one leaf. up carries the subset's partial
// rank sum down the levels.
void placezeros(const TarrayD& ix, int pos, int level, int n1, int n, double u, double c1, double c2,
                double& up, std::int64_t& numexact, double& exactsig) {
  // Positions that would leave too few behind for the remaining levels add no leaf.
  const int last = n - (n1 - level);
  // Positions are chosen in ascending order, so no subset comes twice. For n = 4 and n1 = 2 the
  // first level runs over 1..3 and the second up to 4, which gives the 6 pairs 12, 13, 14, 23, 24
  // and 34.
  for (int off = pos + 1; off <= last; ++off) {
    if (level == n1) {
      // The last rank is added here without touching up. Subtracting c1, the smallest possible
      // rank sum, turns the sum into a U, and c2 - Us is the U of the other sample.
      const double Us = up + ix.at(off) - c1;
      ++numexact;
      // A split counts when its smaller U is at most the observed one. Mid-ranks are multiples of
      // one half, so the sums are exact and ties compare as equal.
      if (u >= std::min(Us, c2 - Us)) exactsig += 1;
    } else {
      up += ix.at(off);
      placezeros(ix, off, level + 1, n1, n, u, c1, c2, up, numexact, exactsig);
      // Taking the rank off again restores the sum for the next position at this level.
      up -= ix.at(off);
    }
  }
}

// The p values start at 1 and keep it where no test is run: both permutation values when all data
// are tied, and exactsig when the pooled size is above exactlimit.
struct Tmannresult {
  double zz = 0, sig = 1, u = 0, permsig = 1, exactsig = 1;
};

// Also writes sum1, sum2, c1 and c2 into the state, and manntests reads the rank sums from there
// afterwards.
Tmannresult mannwhit(Ttwosamplestate& s, int permn, const Ttesttick& tick) {
  const int n1 = s.N1, n2 = s.N2, N = n1 + n2;
  const Tmannwhitney mw = mannwhitney(s.vec1, n1, s.vec2, n2);
  s.sum1 = mw.sum1;
  s.sum2 = mw.sum2;
  // c1 is the rank sum of a first sample holding the lowest ranks, and c2 is the sum of the two U
  // values. Sizes 3 and 4 give c1 = 6 and c2 = 12.
  s.c1 = n1 * (n1 + 1.0) / 2;
  s.c2 = double(n1) * n2;
  Tmannresult r;
  r.zz = mw.z;
  r.sig = mw.p;
  r.u = mw.u;
  // Every arrangement of one tied value ties the observed U.
  if (mw.allequal) return r;

  // The permutations exchange a random position of each sample at a time, N exchanges each, and go
  // on from the last arrangement; the first sample's rank sum follows every exchange.
  TarrayI A(n1 + 1), B(n2 + 1);
  int na = 0, nb = 0;
  // A and B hold positions in the pooled ranking, split by label, where 0 marks the first sample.
  // The permutations swap positions and leave the ranks alone.
  for (int i = 1; i <= N; ++i)
    (mw.labels.at(i) == 0 ? A.at(++na) : B.at(++nb)) = i;
  double R = mw.sum1;
  std::int64_t hits = 0;
  for (int perm = 0; perm < permn; ++perm) {
    // The 2 N draws of a permutation taken as a block of the second generator's sequence.
    std::uint32_t seed = secondrandomtake(2 * static_cast<std::uint64_t>(N));
    // Each turn takes exactly two steps of the sequence, which uses up the 2 N reserved above. A
    // change in the number of draws here must be matched in that reservation.
    for (int k = 0; k < N; ++k) {
      seed = secondrandomstep(seed);
      const int a = secondrandomintof(seed, n1) + 1;
      seed = secondrandomstep(seed);
      const int b = secondrandomintof(seed, n2) + 1;
      // Has to come before the swap, while A[a] is still the position that leaves. Exchanging rank
      // 2 for rank 5 raises R by 3, which saves summing all ranks again.
      R += mw.ranks[B[b]] - mw.ranks[A[a]];
      std::swap(A[a], B[b]);
    }
    const double U = R - s.c1;
    if (r.u >= std::min(U, s.c2 - U)) ++hits;
    if (tick) tick(perm + 1);
  }
  // The observed arrangement counts as one of the permutations, so p cannot be 0: 499 hits in 9999
  // give 500 / 10000 = 0.05, and no permutations give 1.
  r.permsig = (hits + 1.0) / (std::max(permn, 0) + 1.0);

  if (N <= exactlimit) {
    double up = 0, exactsig = 0;
    std::int64_t numexact = 0;
    placezeros(mw.ranks, 0, 1, n1, N, r.u, s.c1, s.c2, up, numexact, exactsig);
    // numexact has counted the leaves, which is the number of ways to choose n1 of N, so the
    // quotient is the share of splits at least as extreme.
    r.exactsig = exactsig / double(numexact);
  }
  return r;
}

// A replicate's coefficient of variation: n values drawn with replacement from v[1..n].
double resampledcv(const TarrayD& v, int n, TarrayD& sample) {
  // The caller's sample vector must have length n + 1, since stdev and mean take it without a
  // count. It is filled anew for each replicate.
  const std::vector<double>& u = resampledraws(n);
  for (int i = 1; i <= n; ++i)
    sample.at(i) = v.at(static_cast<int>(u[static_cast<std::size_t>(i - 1)] * n) + 1);
  return 100 * stdev(sample) / mean(sample);
}

}  // namespace

QString Ftests(Ttwosamplestate& s, int permN, const Ttesttick& tick) {
  const double v1 = variance(s.vec1), v2 = variance(s.vec2);
  QString r = heading(QStringLiteral("F test for equal variances"), s, 200, 310, QStringLiteral("<br>"));
  r += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + num(v1) +
       QStringLiteral("<ind x=\"200\"><b>Variance:</b><ind x=\"310\">") + num(v2) +
       QStringLiteral("<br><br>");
  // A single constant sample is enough to end the report, as the ratio of variances would be 0 or
  // have a zero denominator.
  if (v1 * v2 == 0) return r + QStringLiteral("<b>Zero variance, can not perform tests</b><br>");
  double F = 0, p = 0, df1 = 0, df2 = 0, pmc = 0;
  ftestvariances(v1, v2, s.N1, s.N2, F, p, df1, df2);
  // The upper 2.5 % point, because the 5 % of a two-sided test is divided between the tails.
  const double Fc = fcritical(df1, df2, 0.025);
  // There is no bootstrap in this test, so the permutation count goes to the progress bar
  // unchanged.
  permtestvariances(s.vec1, s.vec2, F, pmc, permN, tick);
  r += QStringLiteral("<b><i>F</i> :</b><ind x=\"100\">") + num(F) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">") + num(p) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>Critical <i>F</i> value (p=0.05):</b><ind x=\"200\">") + num(Fc) +
       QStringLiteral("<br>");
  r += QStringLiteral(
           "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">") +
       num(pmc) + QStringLiteral("<br>");
  if (s.N1 + s.N2 <= exactlimit) {
    double pexact = 1;
    exactpermtestvariances(s.vec1, s.vec2, F, pexact);
    r += QStringLiteral(
             "<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">") +
         num(pexact);
  }
  return r;
}

QString manntests(Ttwosamplestate& s, int permN, const Ttesttick& tick) {
  // Must come first: the mean ranks below are computed from the rank sums that this call stores in
  // the state.
  const Tmannresult m = mannwhit(s, permN, tick);
  QString r =
      heading(QStringLiteral("Mann-Whitney test for \"equal medians\""), s, 200, 310, QStringLiteral("<br>"));
  r += QStringLiteral("<b>Mean rank:</b><ind x=\"100\">") + num(s.sum1 / s.N1) +
       QStringLiteral("<ind x=\"200\"><b>Mean rank:</b><ind x=\"310\">") + num(s.sum2 / s.N2) +
       QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Mann-Whitn <i>U </i>:</b><ind x=\"100\">") + num(m.u) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>z</i> :</b><ind x=\"100\">") + num(m.zz) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">") + num(m.sig) +
       QStringLiteral("<br>");
  r += QStringLiteral(
           "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">") +
       num(m.permsig) + QStringLiteral("<br>");
  // Above the limit exactsig still holds its starting value of 1, which is not a result and is
  // therefore not shown.
  if (s.N1 + s.N2 <= exactlimit)
    r += QStringLiteral(
             "<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">") +
         num(m.exactsig);
  return r;
}

QString moodtests(const Ttwosamplestate& s) {
  const int N1 = s.N1, N2 = s.N2, N = N1 + N2;
  // The median of both samples together; under the hypothesis about half of each sample lies above
  // it.
  const double M = median(pooledsamples(s.vec1, N1, s.vec2, N2));
  int a1 = 0, a2 = 0;
  // Only values strictly above M are counted, so values equal to the median go to the lower row of
  // the table.
  for (int i = 1; i <= N1; ++i)
    a1 += s.vec1.at(i) > M;
  for (int j = 1; j <= N2; ++j)
    a2 += s.vec2.at(j) > M;
  const double O[2][2] = {{double(a1), double(a2)}, {double(N1 - a1), double(N2 - a2)}};
  const double rows[2] = {double(a1 + a2), double(N - a1 - a2)}, cols[2] = {double(N1), double(N2)};
  // Rows and columns count only if they hold something. A full table gives df = 4 - 2 - 2 + 1 = 1;
  // if no value exceeds the median the upper row is empty and df = 2 - 1 - 2 + 1 = 0.
  const int r = (rows[0] > 0) + (rows[1] > 0), c = (cols[0] > 0) + (cols[1] > 0);
  const int df = r * c - r - c + 1;
  double chi2 = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double E = rows[i] * cols[j] / N;
      // The small addend keeps an empty row, where both O and E are 0, from becoming 0 / 0; its
      // cells then add nothing.
      chi2 += (O[i][j] - E) * (O[i][j] - E) / (E + 1e-10);
    }
  // Without a degree of freedom there is nothing to compare, and p is set to 1.
  const double p = df != 0 ? GAMMQ(df / 2.0, chi2 / 2) : 1;
  return heading(QStringLiteral("Mood test for equal medians"), s, 200, 310, QStringLiteral("<br><br>")) +
         QStringLiteral("<b>Chi<sup>2</sup>:</b><ind x=\"100\">") + num(chi2) +
         QStringLiteral("<ind x=\"200\"><b><i>p</i> (same med.):</b><ind x=\"310\">") + num(p) +
         QStringLiteral("<br>");
}

QString kstests(Ttwosamplestate& s, int permN, const Ttesttick& tick) {
  double D = 0, p = 1, pmc = 1;
  // Gives the observed D, which the permutation call after it takes as its input, so the two
  // cannot change places.
  kstwosample(s.N1, s.N2, s.vec1, s.vec2, D, p);
  kstwoperm(s.N1, s.N2, permN, s.vec1, s.vec2, D, pmc, tick);
  return heading(QStringLiteral("Kolmogorov-Smirnov test for equal distributions"), s, 200, 310,
                 QStringLiteral("<br><br>")) +
         QStringLiteral("<b><i>D</i> :</b><ind x=\"100\">") + num(D) +
         QStringLiteral("<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">") + num(p) +
         QStringLiteral("<br>") +
         QStringLiteral(
             "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">") +
         num(pmc) + QStringLiteral("<br>");
}

// The one place that decides whether the permutations run. The test, its report and the step count
// in execute all ask here, so the progress total agrees with the work: 3999 values give 999
// permutations and 4000 give none.
int adtestcount(const Ttwosamplestate& s) {
  // The permutations cost O(N) each; the limit keeps the report's promise of a large sample.
  return s.N1 + s.N2 < 4000 ? 999 : 0;
}

QString adtest(const Ttwosamplestate& s, const Ttesttick& tick) {
  const bool permute = adtestcount(s) > 0;
  const Tandersondarling ad = andersondarling(s.vec1, s.N1, s.vec2, s.N2, adtestcount(s), tick);
  QString r = heading(QStringLiteral("Anderson-Darling test for equal distributions"), s, 230, 330,
                      QStringLiteral("<br><br>"));
  r += QStringLiteral("<b><i>A<sup>2</sup><sub>mn</sub></i> :</b><ind x=\"100\">") + num(ad.A2) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b><i>Z</i> :</b><ind x=\"100\">") + num(ad.Z) +
       QStringLiteral("<ind x=\"230\"><b><i>p</i> (same dist.)</b>:<ind x=\"330\">") + num(ad.p, 4) +
       QStringLiteral("<br>");
  // The caption spells out N=999, so it has to be changed together with the count in adtestcount.
  if (permute)
    r += QStringLiteral(
             "<b>Monte Carlo permutation, N=999:</b><ind x=\"230\"><b><i>p</i> (same dist.)</b>:<ind "
             "x=\"330\">") +
         num(ad.permp) + QStringLiteral("<br>");
  else
    r += QStringLiteral("<br>Monte Carlo permutation test not executed because of large sample size<br>");
  return r;
}

QString eppstest(const Ttwosamplestate& s) {
  double W2 = 0, p = 1;
  eppssingleton(s.N1, s.N2, s.vec1, s.vec2, W2, p);
  QString r = heading(QStringLiteral("Epps-Singleton test for equal distributions"), s, 200, 310,
                      QStringLiteral("<br><br>"));
  // The statistic has been requested already, but for samples below the minimum its result is left
  // out and the requirement is written instead.
  if (s.N1 < eppsminimum || s.N2 < eppsminimum)
    return r + QStringLiteral("<i>At least ") + QString::number(eppsminimum) +
           QStringLiteral(" values in each sample required</i><br>");
  // A W2 equal to missingvalue is the sign that the test could not be computed, so it must be
  // caught before the number is formatted.
  if (W2 == missingvalue) return r + QStringLiteral("<i>Singular matrix, could not compute the test</i><br>");
  r += QStringLiteral("<b><i>W<sub>2</sub></i> :</b><ind x=\"100\">") + num(W2) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">") + num(p) +
       QStringLiteral("<br><br>");
  if (s.N1 < 25 && s.N2 < 25) r += QStringLiteral("Small sample correction was applied<br><br>");
  r += p < 0.05 ? QStringLiteral("Distributions are significantly different<br>")
                : QStringLiteral("Distributions are not significantly different<br>");
  return r;
}

QString cvartests(Ttwosamplestate& s, int bootN, const Ttesttick& tick) {
  QString r = heading(QStringLiteral("Fligner-Kileen test for equal coefficients of variation"), s, 220, 330,
                      QStringLiteral("<br>"));
  const TarrayD* samples[2] = {&s.vec1, &s.vec2};
  const int sizes[2] = {s.N1, s.N2};
  // Both samples are checked before any replicate is drawn. With positive values alone, the mean
  // that divides the standard deviation is positive in the samples and in every resample.
  for (int k = 0; k < 2; ++k)
    for (int i = 1; i <= sizes[k]; ++i)
      if (samples[k]->at(i) <= 0)
        return r + QStringLiteral("<b>Zero or negative value in column %1</b><br>").arg(k + 1);

  // The intervals: all replicates of sample 1 before those of sample 2.
  QString limits[2][2];
  double cv[2];
  for (int k = 0; k < 2; ++k) {
    // In percent: a standard deviation of 5 around a mean of 50 gives 10.
    cv[k] = 100 * stdev(*samples[k]) / mean(*samples[k]);
    TarrayD reps(std::max(bootN, 0) + 1), sample(sizes[k] + 1);
    {
      const Tdrawahead ahead;
      for (int b = 1; b <= bootN; ++b) {
        reps.at(b) = resampledcv(*samples[k], sizes[k], sample);
        // The second sample continues the count of the first. With 9999 replicates it ticks from
        // 10000 to 19998, the 2 * bootN steps that cvartab announces.
        if (tick) tick(std::int64_t{k} * bootN + b);
      }
    }
    std::tie(limits[k][0], limits[k][1]) = basicinterval(reps, bootN, cv[k]);
  }
  const Tcvranktest t = cvranktest(s.vec1, s.N1, s.vec2, s.N2);
  r += QStringLiteral("<b>CV:</b><ind x=\"100\">") + num(cv[0]) +
       QStringLiteral("<ind x=\"220\"><b>CV:</b><ind x=\"330\">") + num(cv[1]) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf.:</b><ind x=\"100\">(") + limits[0][0] + u' ' + limits[0][1] +
       QStringLiteral(")<ind x=\"220\"><b>95% conf.:</b><ind x=\"330\">(") + limits[1][0] + u' ' +
       limits[1][1] + QStringLiteral(")<br><br>");
  r += QStringLiteral("<b><i>T </i>:</b><ind x=\"100\">") + num(t.T) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Expected <i>T </i>:</b><ind x=\"100\">") + num(t.E) + QStringLiteral("<br>");
  // z divides by the standard error of T, so without a positive variance the report stops after T
  // and its expectation.
  if (t.var <= 0) return r + QStringLiteral("<br>Zero standard error on <i>T</i>, <i>z</i> test failed<br>");
  r += QStringLiteral("<b><i>z </i>:</b><ind x=\"100\">") + num(t.z) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (one-tailed):</b><ind x=\"100\">") + num(t.p1) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (two-tailed):</b><ind x=\"100\">") + num(t.p2) + QStringLiteral("<br>");
  return r;
}

TtwosampleForm::TtwosampleForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("twosampleForm"));
  setWindowTitle(QStringLiteral("Two-sample tests"));
  // Closing deletes the window, so a task that is still running must not depend on its members; it
  // gets the state through a shared pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(753, 468);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  auto* contentlayout = new QVBoxLayout(Layout1);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(TabControl1);

  // A tab: its report above a row of its counts and its "Recompute".
  struct Tcountbox {
    const char *caption, *name;
    Tnumberbox** box;
  };
  // Builds one tab and returns its report view with its button. The button is null for a tab
  // without counts, and those callers take just the view. The number boxes are stored through the
  // member pointers in the count list.
  auto addtab = [this](const char* caption, const char* tabname, const char* reportname,
                       std::initializer_list<Tcountbox> counts, const char* buttonname) {
    auto* page = named(new QWidget, tabname);
    auto* report = named(new Treportview(page), reportname);
    auto* pagelayout = new QVBoxLayout(page);
    pagelayout->setContentsMargins(0, 0, 0, 0);
    pagelayout->addWidget(report, 1);
    QPushButton* button = nullptr;
    if (counts.size() > 0) {
      auto* options = new QWidget(page);
      auto* row = new QHBoxLayout(options);
      row->setContentsMargins(6, 4, 6, 4);
      for (const Tcountbox& c : counts) {
        row->addWidget(new QLabel(QLatin1String(c.caption), options));
        *c.box = named(new Tnumberbox(0, 999999, 9999, options), c.name);
        (*c.box)->setFixedWidth(90);
        row->addWidget(*c.box);
      }
      button = named(new QPushButton(QStringLiteral("Recompute"), options), buttonname);
      button->setAutoDefault(false);
      row->addWidget(button);
      row->addStretch(1);
      pagelayout->addWidget(options);
    }
    TabControl1->addTab(page, QLatin1String(caption));
    return std::pair{report, button};
  };
  std::tie(t_HTMLText, computeButton) = addtab("t test", "tTabItem", "t_HTMLText",
                                               {{"Permutation N:", "ttest_permN_Number", &ttest_permN_Number},
                                                {"Bootstrap N:", "ttest_bootN_Number", &ttest_bootN_Number}},
                                               "computeButton");
  std::tie(F_HTMLText, F_computeButton) =
      addtab("F test", "FTabItem", "F_HTMLText",
             {{"Permutation N:", "ftest_permN_Number", &ftest_permN_Number}}, "F_computeButton");
  std::tie(mann_HTMLText, mann_computeButton) =
      addtab("Mann-Whitney", "MWTabItem", "mann_HTMLText",
             {{"Permutation N:", "mwtest_permN_Number", &mwtest_permN_Number}}, "mann_computeButton");
  mood_HTMLText = addtab("Mood median", "moodTabItem", "mood_HTMLText", {}, nullptr).first;
  std::tie(ks_HTMLText, ks_computeButton) =
      addtab("Kolm-Smirnov", "KSTabItem", "ks_HTMLText",
             {{"Permutation N:", "kstest_permN_Number", &kstest_permN_Number}}, "ks_computeButton");
  ad_HTMLText = addtab("Anderson", "andersonTabItem", "ad_HTMLText", {}, nullptr).first;
  es_HTMLText = addtab("Epps-Singleton", "eppsTabItem", "es_HTMLText", {}, nullptr).first;
  std::tie(cvar_HTMLText, cvar_computeButton) =
      addtab("Coeff of variation", "cvarTabItem", "cvar_HTMLText",
             {{"Bootstrap N:", "cv_bootN_Number", &cv_bootN_Number}}, "cvar_computeButton");
  TabControl1->setCurrentIndex(0);
  t_HTMLText->settext(QStringLiteral("Computing ..."));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twosample.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Layout1, 1);
  layout->addWidget(bottomPanel);

  // Created after the progress bar, since the task is given that pointer here.
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();

  connect(computeButton, &QPushButton::clicked, this, &TtwosampleForm::computeButtonClick);
  connect(F_computeButton, &QPushButton::clicked, this, &TtwosampleForm::F_computeButtonClick);
  connect(mann_computeButton, &QPushButton::clicked, this, &TtwosampleForm::mann_computeButtonClick);
  connect(ks_computeButton, &QPushButton::clicked, this, &TtwosampleForm::ks_computeButtonClick);
  connect(cvar_computeButton, &QPushButton::clicked, this, &TtwosampleForm::cvar_computeButtonClick);
}

// A task still running keeps its own state; its hand-over will find no window.
TtwosampleForm::~TtwosampleForm() = default;

// A run still going is replaced by the new one.
void TtwosampleForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // The new selection goes into a temporary first, so columns, state and reports of the last run
  // survive when nothing usable is selected.
  TcolumnsP temp;
  if (!m->getcolumns(temp)) return;
  if (temp->columnlist.empty()) {
    platform::showerror(QStringLiteral("No data selected"));
    m->freecolumns(temp);
    return;
  }
  m->freecolumns(columns);
  // Both pointers refer to columns inside the set just given back, so they are cleared with it.
  col1 = col2 = nullptr;
  // Two or more columns are taken as they are, while a single one is split by its groups. Exactly
  // two must result, so three selected columns are refused below and not cut down to two.
  if (temp->columnlist.size() >= 2)
    columns = std::move(temp);
  else
    m->getgroups_ascolumns(temp, columns);
  m->freecolumns(temp);
  if (!columns || columns->columnlist.size() != 2) {
    platform::showerror(QStringLiteral("Two columns or groups must be selected"));
    m->freecolumns(columns);
    return;
  }
  col1 = columns->columnlist[0].get();
  col2 = columns->columnlist[1].get();
  // Counts valid values and not rows. Three per sample leave at least 2 degrees of freedom for the
  // interval of each mean.
  if (col1->n < 3 || col2->n < 3) {
    platform::showerror(QStringLiteral("At least 3 values required for each sample"));
    m->freecolumns(columns);
    col1 = col2 = nullptr;
    return;
  }
  // A new state for the new samples; a task of an earlier run, if any, keeps its own.
  state = std::make_shared<Ttwosamplestate>();
  // Names and values are copied, so the task never reads the columns and they can be replaced
  // while it runs.
  state->name1 = col1->name;
  state->name2 = col2->name;
  state->N1 = col1->n;
  state->N2 = col2->n;
  state->vec1 = validvalues(*col1);
  state->vec2 = validvalues(*col2);

  show();
  bringtofront(this);
  // The tests run in the task, in this order, since the Kolmogorov-Smirnov test leaves the samples
  // sorted for the tests after it; the median test needs no count and draws nothing.
  starttask({{mood_HTMLText, [](Ttwosamplestate& s, const Ttesttick&) { return moodtests(s); }},
             ttab(),
             Ftab(),
             manntab(),
             kstab(),
             {ad_HTMLText, [](Ttwosamplestate& s, const Ttesttick& tick) { return adtest(s, tick); },
              double(adtestcount(*state))},
             {es_HTMLText, [](Ttwosamplestate& s, const Ttesttick&) { return eppstest(s); }},
             cvartab()});
}

TtwosampleForm::Ttabrun TtwosampleForm::ttab() const {
  // The counts are read now, on the UI thread; a change while the task runs counts from the next run.
  const int permN = static_cast<int>(ttest_permN_Number->value());
  const int bootN = static_cast<int>(ttest_bootN_Number->value());
  // The steps are the sum of both loops, in line with the ticks of ttests. Negative counts are
  // taken as 0 here as they are there.
  return {t_HTMLText,
          [permN, bootN](Ttwosamplestate& s, const Ttesttick& tick) { return ttests(s, permN, bootN, tick); },
          double(std::max(permN, 0)) + std::max(bootN, 0)};
}

TtwosampleForm::Ttabrun TtwosampleForm::Ftab() const {
  const int permN = static_cast<int>(ftest_permN_Number->value());
  return {F_HTMLText, [permN](Ttwosamplestate& s, const Ttesttick& tick) { return Ftests(s, permN, tick); },
          double(std::max(permN, 0))};
}

// The true at the end asks starttask to run this test on a thread of its own with its own copy of
// the samples.
TtwosampleForm::Ttabrun TtwosampleForm::manntab() const {
  const int permN = static_cast<int>(mwtest_permN_Number->value());
  // The Mann-Whitney permutations draw from the second generator, which nothing else of the run uses.
  return {mann_HTMLText,
          [permN](Ttwosamplestate& s, const Ttesttick& tick) { return manntests(s, permN, tick); },
          double(std::max(permN, 0)), true};
}

// Stays in the common sequence, because the sorted samples it leaves behind have to reach the
// tests after it.
TtwosampleForm::Ttabrun TtwosampleForm::kstab() const {
  const int permN = static_cast<int>(kstest_permN_Number->value());
  return {ks_HTMLText, [permN](Ttwosamplestate& s, const Ttesttick& tick) { return kstests(s, permN, tick); },
          double(std::max(permN, 0))};
}

TtwosampleForm::Ttabrun TtwosampleForm::cvartab() const {
  const int bootN = static_cast<int>(cv_bootN_Number->value());
  // Two steps per replicate, one for each sample.
  return {cvar_HTMLText,
          [bootN](Ttwosamplestate& s, const Ttesttick& tick) { return cvartests(s, bootN, tick); },
          2.0 * std::max(bootN, 0)};
}

// Serves both the full run of execute and the single test of a Recompute button. The texts are
// gathered in one shared vector, with the same index for a run, its view and its report.
void TtwosampleForm::starttask(std::vector<Ttabrun> runs) {
  // Without accepted samples there is no state, and a Recompute click then does nothing.
  if (!state) return;
  std::vector<Treportview*> views;
  double total = 0;
  for (const Ttabrun& run : runs) {
    // The views are collected here because runs is moved into the work function, while the closing
    // function still needs to know where the texts go.
    views.push_back(run.view);
    total += run.steps;
  }
  auto reports = std::make_shared<std::vector<QString>>(runs.size());
  task_->start(
      {computeButton, F_computeButton, mann_computeButton, ks_computeButton, cvar_computeButton},
      [s = state, reports, runs = std::move(runs), total](Ttaskcontrol& control) {
        // One bar for the whole run: the sum of every test's replicates so far.
        const std::size_t n = runs.size();
        // One counter per test, written by the thread that runs it. They are atomic because show
        // adds them up from several threads; relaxed order is enough, as they carry nothing but
        // progress.
        std::vector<std::atomic<double>> done(n);
        auto show = [&] {
          double sum = 0;
          for (const auto& d : done)
            sum += d.load(std::memory_order_relaxed);
          control.step(sum, total);
        };
        // One failing test leaves the others' reports; its tab shows what went wrong.
        auto run = [&](std::size_t i, Ttwosamplestate& on) {
          const Ttesttick tick = [&done, &show, i](std::int64_t count) {
            done[i].store(static_cast<double>(count), std::memory_order_relaxed);
            show();
          };
          show();
          // A fault comes back as text and takes the place of the report, so the loop goes on to
          // the next test.
          const QString fault = control.guarded([&] { (*reports)[i] = runs[i].routine(on, tick); });
          if (!fault.isEmpty()) (*reports)[i] = QStringLiteral("<b>") + fault + QStringLiteral("</b><br>");
          // Sets the test to its full share even if it ended early, for example on zero variance,
          // so that the bar can still reach the total.
          done[i].store(runs[i].steps, std::memory_order_relaxed);
        };
        // A stop reaches the threads beside at their next tick; they end before the work does.
        std::vector<std::thread> beside;
        std::atomic<bool> besidestopped{false};
        auto joinbeside = [&] {
          for (std::thread& t : beside)
            if (t.joinable()) t.join();
        };
        try {
          // The threads start before the sequence below, and the copy of the state is made here on
          // the starting thread. Made later or inside the thread, it could read the samples while
          // another test is sorting them.
          for (std::size_t i = 0; i < n; ++i)
            if (runs[i].beside)
              beside.emplace_back([&, i, own = std::make_shared<Ttwosamplestate>(*s)] {
                // An exception leaving a std::thread ends the program, so a stop is caught here
                // and passed on through the flag.
                try {
                  run(i, *own);
                } catch (const Ttaskstopped&) {
                  besidestopped = true;
                }
              });
          // The remaining tests share the state itself and therefore run one after another, in the
          // order of the list.
          for (std::size_t i = 0; i < n; ++i)
            if (!runs[i].beside) run(i, *s);
        } catch (...) {
          // The threads use done, runs and other locals by reference, and destroying a joinable
          // std::thread ends the program. They must be joined before the exception leaves this
          // scope.
          joinbeside();
          throw;
        }
        joinbeside();
        // Raises the stop again on the task's own thread, so it ends the work in the same way as a
        // stop met in the sequence.
        if (besidestopped) throw Ttaskstopped{};
      },
      [reports, views](bool) {
        // The work fills strings and leaves the widgets alone; the views receive their texts here.
        for (std::size_t i = 0; i < views.size(); ++i)
          views[i]->settext((*reports)[i]);
      });
}

// Each button repeats one test with the counts now in its boxes, on the samples of the last
// accepted execute and not on the current selection. The other tabs keep their reports.
void TtwosampleForm::computeButtonClick() { starttask({ttab()}); }
void TtwosampleForm::F_computeButtonClick() { starttask({Ftab()}); }
void TtwosampleForm::mann_computeButtonClick() { starttask({manntab()}); }
void TtwosampleForm::ks_computeButtonClick() { starttask({kstab()}); }
void TtwosampleForm::cvar_computeButtonClick() { starttask({cvartab()}); }

}  // namespace lumo
