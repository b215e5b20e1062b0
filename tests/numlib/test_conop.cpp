#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numlib/conop.h"
#include "numlib/randomgenerators.h"

using namespace lumo;

namespace test_conop {

using sections = std::vector<std::vector<double>>;  // per section: FAD, LAD of taxon 1, then taxon 2, ...

// The tables of a run built from the sections.
Tconop tables(const sections& s) {
  const int nsct = static_cast<int>(s.size());
  const int ncol = static_cast<int>(s.front().size());
  TarrayDD data(nsct + 1, ncol + 1);
  for (int j = 1; j <= nsct; ++j)
    for (int k = 1; k <= ncol; ++k)
      data[j][k] = s[j - 1][k - 1];
  Tconop c;
  c.allocate(nsct, ncol / 2);
  c.build(data);
  return c;
}

std::vector<int> tail(const TarrayI& v) { return std::vector<int>(v.begin() + 1, v.end()); }

// A sequence from the positions of F1, F2, ..., L1, L2, ...
TarrayI sequence(std::initializer_list<int> positions) {
  TarrayI p(static_cast<std::ptrdiff_t>(positions.size()) + 1);
  int e = 0;
  for (int q : positions)
    p[++e] = q;
  return p;
}

bool ispermutation(const TarrayI& p) {
  std::vector<bool> seen(p.length(), false);
  for (int e = 1; e < p.length(); ++e) {
    if (p[e] < 1 || p[e] >= p.length() || seen[p[e]]) return false;
    seen[p[e]] = true;
  }
  return true;
}

// Keys and orders traced by hand through the Shell sort, equal keys included.
TEST(conop, indexsortkeepsitstieorder) {
  const struct {
    std::vector<double> keys;
    std::vector<int> order;
  } cases[] = {
      {{2, 1, 2, 1}, {4, 2, 3, 1}},
      {{0, 5, 0, 3, 5, 1}, {3, 1, 6, 4, 2, 5}},
      {{7}, {1}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.keys.size());
    TarrayD x(n + 1);
    TarrayI ix(n + 1);
    for (int i = 1; i <= n; ++i) {
      x[i] = c.keys[i - 1];
      ix[i] = static_cast<int>(c.keys[i - 1]);
    }
    TarrayI L, IL;
    ASORT(x, L, n);
    IASORT(ix, IL, n);
    EXPECT_EQ(tail(L), c.order);
    EXPECT_EQ(tail(IL), c.order);
    EXPECT_EQ(x[1], c.keys[0]);  // the keys stay as they were
  }
}

// The first gap is one below the largest power of two up to N, exactly also at the powers.
TEST(conop, indexsortgaps) {
  const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {8191, 4095}, {8192, 8191},
                                       {32767, 16383}, {32768, 32767}, {32769, 32767}};
  for (auto [n, gap] : cases)
    EXPECT_EQ(asortgap(n), gap) << n;
  // A sort of that size ends in order.
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> key(0, 999);
  for (int n : {8192, 32768}) {
    TarrayD x(n + 1);
    for (int i = 1; i <= n; ++i)
      x[i] = key(gen);
    TarrayI L;
    ASORT(x, L, n);
    for (int i = 1; i < n; ++i)
      ASSERT_LE(x[L[i]], x[L[i + 1]]) << n << " " << i;
  }
}

// Whether two taxa coexisted, from the levels of the sections.
TEST(conop, coexistence) {
  const struct {
    const char* name;
    sections s;
    bool coexist;
  } cases[] = {
      {"equal FADs", {{1, 2, 1, 3}}, true},
      {"a FAD at the other's LAD", {{1, 2, 2, 3}}, true},
      {"apart", {{1, 2, 3, 4}}, false},
      {"a FAD alone below the other's FAD", {{1, 0, 3, 4}, {1, 5, 3, 4}}, true},
      {"a FAD alone above the other's range", {{3, 0, 1, 2}, {3, 5, 1, 2}}, false},
      {"wholly below each other in opposite orders", {{1, 2, 3, 4}, {3, 4, 1, 2}}, true},
      {"wholly below in the same order twice", {{1, 2, 3, 4}, {1, 2, 5, 6}}, false},
  };
  for (const auto& c : cases) {
    const Tconop t = tables(c.s);
    EXPECT_EQ(t.COEXST[1][2], c.coexist ? 1 : 0) << c.name;
    EXPECT_EQ(t.COEXST[2][1], t.COEXST[1][2]) << c.name;
    EXPECT_EQ(t.COEXST[1][1], 1) << c.name;
    EXPECT_EQ(t.COEXST[2][2], 1) << c.name;
  }
}

// The rows of the sections' event lists and the rows each event is held to.
TEST(conop, sectiontables) {
  // Section 1: T1 1-3, T2 2-0 (no LAD of T2 anywhere); section 2 only T1.
  const Tconop t = tables({{1, 3, 2, 0}, {4, 6, 0, 0}});
  EXPECT_EQ(t.NOBS, 3);
  EXPECT_EQ(t.NSE[1], 3);
  EXPECT_EQ(t.NSE[2], 2);
  // Section 1 from the bottom: F1 at 1, F2 at 2, L1 at 3.
  const double rows1[3][3] = {{1, 1, 1}, {2, 1, 2}, {1, 2, 3}};
  for (int r = 1; r <= 3; ++r)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(t.BLDSCT[r][k + 1], rows1[r - 1][k]) << r << " " << k;
  EXPECT_EQ(t.HOFROW[1], 2);
  EXPECT_EQ(t.LOLROW[1], 3);
  EXPECT_EQ(t.ROWREF[1][1], 1);
  EXPECT_EQ(t.ROWREF[2][1], 2);
  EXPECT_EQ(t.ROWREF[1][2], 3);
  // T2's FAD, not seen in section 2, is held to that section's highest FAD.
  EXPECT_EQ(t.ROWREF[2][3], t.HOFROW[2]);
  EXPECT_EQ(t.W[1][2][2], 0);
  // A LAD observed nowhere keeps target rows of 0.
  EXPECT_EQ(t.ROWREF[2][2], 0);
  EXPECT_EQ(t.ROWREF[2][4], 0);
}

// A blank cell is an event not observed there, as 0 is.
TEST(conop, missingvalueisnotobserved) {
  const Tconop blank = tables({{1, missingvalue, 2, 4}, {1, 3, 2, 4}});
  const Tconop zero = tables({{1, 0, 2, 4}, {1, 3, 2, 4}});
  EXPECT_EQ(blank.B[1][1], 0);
  EXPECT_EQ(blank.NSE[1], 3);
  EXPECT_EQ(blank.W[2][1][1], 0);
  for (int t = 1; t <= 2; ++t)
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(blank.ROWREF[t][k], zero.ROWREF[t][k]);
  TarrayI s = sequence({1, 2, 3, 4});
  Tconop b = blank, z = zero;
  EXPECT_EQ(b.FNABR(s), z.FNABR(s));
}

// Penalties of one event at one level, worked out by hand: contracting a range costs 77 times the
// distance, extending it the distance.
TEST(conop, eventpenalty) {
  const struct {
    const char* name;
    int type;
    double target, placed, weight, penalty;
  } cases[] = {
      {"FAD 2 above", 1, 1, 3, 1, 154}, {"LAD 2 above", 2, 1, 3, 1, 2},  {"LAD 2 below", 2, 3, 1, 1, 154},
      {"FAD 2 below", 1, 3, 1, 1, 2},   {"at its level", 1, 2, 2, 1, 0}, {"not observed", 1, 1, 3, 0, 0},
  };
  for (const auto& c : cases) {
    Tconop t;
    t.allocate(1, 1);
    t.EVENTS[1][1] = 1;
    t.EVENTS[1][2] = c.type;
    t.EVENTS[1][3] = c.target;
    t.W[c.type][1][1] = c.weight;
    EXPECT_EQ(t.EPEN(1, c.placed, 1), c.penalty) << c.name;
  }
}

// The sequence F1 F2 L1 L2 against one section with T1 below T2 and one with T2 below T1. Placed by
// hand: in the first, F2 and L1 share row 3 (cost 1); in the second, both LADs rise to row 4 and
// F1 comes down to row 1 (cost 2 + 2).
TEST(conop, sequencepenalty) {
  Tconop t = tables({{1, 2, 3, 4}, {3, 4, 1, 2}});
  const TarrayI s = sequence({1, 2, 3, 4});
  EXPECT_EQ(t.FNABR(s), 5);
  // The event list runs from the top of the sequence: L2, L1, F2, F1.
  const double events[4][2] = {{2, 2}, {1, 2}, {2, 1}, {1, 1}};
  const double placed[4][2] = {{4, 4}, {3, 4}, {3, 1}, {1, 1}};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(t.EVENTS[r][1], events[r - 1][0]) << r;
    EXPECT_EQ(t.EVENTS[r][2], events[r - 1][1]) << r;
    EXPECT_EQ(t.EVENTS[r][6], placed[r - 1][0]) << r;
    EXPECT_EQ(t.EVENTS[r][7], placed[r - 1][1]) << r;
  }
  EXPECT_EQ(t.SCTPEN(2), 4);
  EXPECT_EQ(t.SCTPEN(1), 1);
  // L1 and F2 at row 3 of the first section would cost 2 + 77 at row 4 (level 4).
  EXPECT_EQ(t.EVENTS[2][5], 3);
  EXPECT_EQ(t.EVENTS[3][5], 3);
  EXPECT_EQ(t.DPPEN(3, 3, 4, 1), 79);
  // The sequence of the sections' own order costs nothing there.
  Tconop one = tables({{1, 3, 2, 4}, {1, 3, 2, 4}});
  EXPECT_EQ(one.FNABR(sequence({1, 2, 3, 4})), 0);
}

TEST(conop, startsequence) {
  // Every event seen in the first section and no swap: its order, without a random number.
  {
    Tconop t = tables({{2, 5, 1, 3}, {1, 2, 3, 4}});
    secondrandomseed(11);
    const double first = secondrandom();
    secondrandomseed(11);
    TarrayI s;
    t.START(1, s);
    EXPECT_EQ(tail(s), (std::vector<int>{2, 1, 4, 3}));
    EXPECT_EQ(secondrandom(), first);
  }
  // T1 below T2 in the first section but overlapping it in the second: T1's LAD swaps with T2's FAD.
  {
    Tconop t = tables({{1, 2, 3, 4}, {1, 3, 2, 4}});
    TarrayI s;
    t.START(1, s);
    EXPECT_EQ(tail(s), (std::vector<int>{1, 2, 3, 4}));
  }
  // Events missing from the first section: FADs at random places at the bottom, LADs at the top.
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    Tconop t = tables({{0, 7, 0, 8, 5, 0, 6, 0}, {1, 7, 2, 8, 5, 9, 6, 10}});
    secondrandomseed(seed);
    TarrayI s;
    t.START(1, s);
    ASSERT_TRUE(ispermutation(s));
    EXPECT_LE(std::max(s[1], s[2]), 2) << seed;
    EXPECT_GE(std::min(s[7], s[8]), 7) << seed;
    EXPECT_EQ(s[3], 3);  // F3, F4, L1 and L2 in their order between them
    EXPECT_EQ(s[4], 4);
    EXPECT_EQ(s[5], 5);
    EXPECT_EQ(s[6], 6);
  }
}

// Every neighbour is one move away, keeps each taxon's FAD below its LAD and every coexisting pair
// overlapping.
TEST(conop, neighbourskeeptheconstraints) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> level(1, 20), length(1, 8);
  sections s(6, std::vector<double>(12));
  for (auto& row : s)
    for (int t = 0; t < 6; ++t) {
      row[2 * t] = level(gen);
      row[2 * t + 1] = row[2 * t] + length(gen);
    }
  Tconop t = tables(s);
  secondrandomseed(9);
  TarrayI h;
  t.START(1, h);
  ASSERT_FALSE(t.breakscoexistence(h));
  TarrayI n;
  for (int k = 0; k < 2000; ++k) {
    ASSERT_TRUE(t.NABR(h, n));
    ASSERT_TRUE(ispermutation(n));
    int changed = 0;
    for (int e = 1; e <= 12; ++e)
      changed += n[e] != h[e];
    ASSERT_GE(changed, 2);
    for (int tx = 1; tx <= 6; ++tx)
      ASSERT_LT(n[tx], n[6 + tx]);
    ASSERT_FALSE(t.breakscoexistence(n));
    std::swap(h, n);
  }
}

// Two pairs of coexisting taxa each out of order: no single move mends both, so every draw is
// discarded. The trial keeps the sequence, and the annealing ends.
TEST(conop, nomovemendsthesequence) {
  Tconop t = tables({{1, 2, 3, 4, 5, 6, 7, 8}});
  t.COEXST[1][2] = t.COEXST[2][1] = 1;
  t.COEXST[3][4] = t.COEXST[4][3] = 1;
  // F1 L1 F2 L2 F3 L3 F4 L4 from the bottom.
  TarrayI h = sequence({1, 3, 5, 7, 2, 4, 6, 8});
  ASSERT_TRUE(t.breakscoexistence(h));
  TarrayI n;
  EXPECT_FALSE(t.NABR(h, n));
  EXPECT_EQ(tail(n), tail(h));
  double best = -1, T = 10;
  TarrayI bestseq;
  TarrayD th, ph;
  t.ANNEAL(h, 2, 2, best, bestseq, 0.5, T, th, ph);
  EXPECT_EQ(tail(bestseq), tail(h));
  EXPECT_EQ(best, 0);
  EXPECT_EQ(T, 2.5);
}

// Two taxa in the same order in three sections: no sequence costs less than the start, which costs
// nothing, so the best stays the start whatever the seed (a later sequence of equal penalty does not
// replace it); the temperature falls by the ratio at every step.
TEST(conop, annealingkeepsthefirstbestofequalpenalties) {
  for (std::uint32_t seed : {1u, 77u, 4096u}) {
    Tconop t = tables({{1, 3, 2, 4}, {1, 3, 2, 4}, {1, 3, 2, 4}});
    secondrandomseed(seed);
    TarrayI h;
    t.START(1, h);
    double best = -1, T = 400;
    TarrayI bestseq;
    TarrayD th, ph;
    std::vector<int> progress;
    std::vector<double> temps;
    Tannealhooks hooks;
    hooks.progress = [&](int p) { progress.push_back(p); };
    hooks.temperature = [&](double x) { temps.push_back(x); };
    t.ANNEAL(h, 30, 20, best, bestseq, 0.95, T, th, ph, hooks);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(tail(bestseq), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(th.length(), 31);
    // 400 x 0.95^k for k = 1 and 30 (python3: 400 * 0.95**30).
    EXPECT_DOUBLE_EQ(th[1], 380);
    EXPECT_NEAR(th[30], 85.85550557717491, 1e-9);
    for (int k = 1; k <= 30; ++k)
      EXPECT_EQ(ph[k], 0);
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    ASSERT_EQ(temps.size(), 3u);
    EXPECT_NEAR(temps[2], 400 * std::pow(0.95, 29), 1e-9);
  }
}

}  // namespace test_conop
