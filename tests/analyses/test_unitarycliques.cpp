// The unitary associations window from the maximal cliques on: the cliques and their relation, the
// cycle breaking, the Z4 cycles, the longest path and the merges, the associations and the
// correlation of the samples with them. Expected values were worked out by hand from the sections of
// each fixture (taxa ranges, then cliques, arcs and associations).
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <algorithm>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/unitarybench.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"

using namespace lumo;
using namespace lumo::test;

namespace test_unitarycliques {

std::vector<int> members(const setofbyte16& s, int N) {
  std::vector<int> v;
  for (int t = 1; t <= N; ++t)
    if (inset16(t, s)) v.push_back(t);
  return v;
}

std::vector<std::vector<int>> sets(const Tlevellist& list, int N) {
  std::vector<std::vector<int>> v;
  for (const auto& l : list)
    v.push_back(members(l->taxa, N));
  return v;
}

std::vector<QString> labels(const Tlevellist& list) {
  std::vector<QString> v;
  for (const auto& l : list)
    v.push_back(l->levelabel);
  return v;
}

const QString unconnected = "Error: Some cliques left unconnected - compositing of sections recommended";

TEST(unitarycliques, consistentsectionsgiveonesequence) {
  constexpr int A = 1, B = 2, C = 3;
  struct runcase {
    const char* name;
    const char* fixture;
    bool skipmax, hardAaboveB;
    std::vector<QString> cliques;
    std::vector<std::vector<int>> cliquetaxa, uas;
  } cases[] = {
      {"F1", "unitary_f1.txt", false, false, {"s2a", "s2b", "s2c"}, {{C}, {B}, {A}}, {{A}, {B}, {C}}},
      // S2 swaps A and B: they co-occur, and the clique grown from B's horizon takes A in.
      {"F2", "unitary_f2.txt", false, false, {"s2a", "s2c*"}, {{C}, {A, B}}, {{A, B}, {C}}},
      {"F2 horizons as cliques", "unitary_f2.txt", true, false, {"s2a", "s2b", "s2c"}, {{C}, {A}, {B}}, {}},
      {"F1 with A above B",
       "unitary_f1.txt",
       false,
       true,
       {"s2a", "s2b", "s2c"},
       {{C}, {B}, {A}},
       {{B}, {A}, {C}}},
  };
  for (const runcase& r : cases) {
    SCOPED_TRACE(r.name);
    uabench bench;
    TunitaryForm* w = bench.open(fixturefile(r.fixture));
    ASSERT_TRUE(w);
    if (r.skipmax) bench.setoption("skipmaxCheck", "true");
    if (r.hardAaboveB) {
      w->hardsuperposGrid->setcell(0, 1, "A");
      w->hardsuperposGrid->setcell(1, 1, "B");
    }
    bench.compute(w);
    ASSERT_TRUE(w->BGE);
    EXPECT_EQ(labels(*w->BGE), r.cliques);
    EXPECT_EQ(sets(*w->BGE, 3), r.cliquetaxa);
    EXPECT_EQ(w->maxcliqLabel->text(), QString::number(r.cliques.size()));
    if (!r.uas.empty()) {
      ASSERT_TRUE(w->BGI);
      EXPECT_EQ(sets(*w->BGI, 3), r.uas);
      EXPECT_EQ(w->uaLabel->text(), QString::number(r.uas.size()));
    }
    EXPECT_TRUE(w->goButton->isEnabled());
    EXPECT_TRUE(w->statusLabel->text().isEmpty());
  }

  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  const std::vector<QString> statuses = bench.computewatching(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_EQ(w->contraLabel->text(), "0");
  EXPECT_EQ(w->cyclesLabel->text(), "0");
  EXPECT_EQ(w->virtuaLabel->text(), "0");
  EXPECT_EQ(w->MMM, 3);
  ASSERT_TRUE(w->pathmax);
  EXPECT_EQ(*w->pathmax, (std::vector<std::int32_t>{3, 2, 1}));
  // Every sample lies within one association: its own taxon's.
  const std::vector<std::pair<int, int>> ranges = {{3, 3}, {2, 2}, {1, 1}, {3, 3}, {2, 2}, {1, 1}};
  for (std::size_t l = 0; l < ranges.size(); ++l) {
    EXPECT_EQ((*w->BGA)[l]->ua1, ranges[l].first);
    EXPECT_EQ((*w->BGA)[l]->ua2, ranges[l].second);
  }
  for (int u = 1; u <= 3; ++u)
    for (int s = 1; s <= 2; ++s)
      EXPECT_EQ(w->BGL[u][s], 2);
  EXPECT_EQ(w->Bp[1][2], 1);
  EXPECT_EQ(w->Bp[2][1], -1);
  EXPECT_EQ(w->Bp[1][3], 1);
  EXPECT_TRUE(w->computed);
  EXPECT_EQ(w->numspecies, 3);
  // The tables are filled at the run's end, in one call on the UI thread with no status between.
  for (const char* s : {"Maximal cliques ...", "Removing cycles pass 1", "Generating UAs ...", "Z4 cycles ..."})
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), s), statuses.end()) << s;
}

// F3: x1 lies below y1 in two sections, y2 below x2 in one; x1 and x2 co-occur in S4, y1 and y2 in S5.
TEST(unitarycliques, contradictedcliquesandavirtualedge) {
  constexpr int x1 = 1, x2 = 2, y1 = 3, y2 = 4;
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f3.txt"));
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_EQ(labels(*w->BGE), (std::vector<QString>{"g", "h"}));
  // Weight below: (2 + 1) for x1-y1; above: (1 + 1) for x2-y2.
  EXPECT_EQ(w->BGF[1][2], 3);
  EXPECT_EQ(w->BGF[2][1], -3);
  EXPECT_EQ(w->contraLabel->text(), "1");
  ASSERT_EQ(w->contralist->size(), 1u);
  const contraT& c = w->contralist->front();
  EXPECT_EQ(c.cliq1, 2);
  EXPECT_EQ(c.cliq2, 1);
  EXPECT_EQ(c.levelabel1, "h");
  EXPECT_EQ(c.levelabel2, "g");
  EXPECT_EQ(c.ibelowj, 1);
  EXPECT_EQ(c.jbelowi, 1);
  ASSERT_EQ(c.arcs.size(), 2u);
  EXPECT_EQ(std::tie(c.arcs[0].tax1, c.arcs[0].tax2, c.arcs[0].weight), std::make_tuple(y1, x1, -2));
  EXPECT_EQ(std::tie(c.arcs[1].tax1, c.arcs[1].tax2, c.arcs[1].weight), std::make_tuple(y2, x2, 1));
  // The sequence puts x2 entirely below y2, against S3: both reach into the other association.
  EXPECT_EQ(w->virtuaLabel->text(), "1");
  EXPECT_EQ(sets(*w->BGI, 4), (std::vector<std::vector<int>>{{x1, x2, y2}, {x2, y1, y2}}));
  for (std::size_t e : {4u, 5u}) {
    EXPECT_EQ((*w->BGA)[e]->ua1, 1);
    EXPECT_EQ((*w->BGA)[e]->ua2, 2);
  }
  // S3's two samples span both; S1's each identify one alone.
  EXPECT_EQ(w->BGL[1][3], 1);
  EXPECT_EQ(w->BGL[2][3], 1);
  EXPECT_EQ(w->BGL[1][1], 2);
  EXPECT_EQ(w->BGL[2][1], 2);
}

// F4: S1 has a below b below c; S2 puts d below c only, so d's clique lies beside a and b.
TEST(unitarycliques, cliquesoffthepath) {
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f4.txt"));
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{unconnected});
  ASSERT_TRUE(w->pathmax);
  std::vector<std::vector<int>> path;
  for (const std::int32_t c : *w->pathmax)
    path.push_back(members((*w->BGE)[static_cast<std::size_t>(c - 1)]->taxa, 4));
  EXPECT_EQ(path, (std::vector<std::vector<int>>{{1}, {2}, {3}}));
  ASSERT_EQ(w->BGE->size(), 4u);
  const levelT& d = *(*w->BGE)[3];
  EXPECT_EQ(d.levelabel, "s2b");
  EXPECT_TRUE(d.cherry);
  EXPECT_TRUE(d.notmerged);
  EXPECT_EQ(d.ua1, 1);
  EXPECT_EQ(d.ua2, 2);
  const levelT& s2b = *w->BGA->back();
  EXPECT_EQ(s2b.ua1, 2147483647);
  EXPECT_EQ(s2b.ua2, 0);
}

// A sheet whose S1 orders A and B while S2 and S3 hold C and D alone: with S1 deselected no clique
// lies below another. The run ends there, and the results of the earlier complete run go with it
// (they were once kept, and the graphs drawn from them beside this run's matrices).
TEST(unitarycliques, runwithoutsuperpositionsendsandclearsthelastresults) {
  uabench bench;
  TunitaryForm* w = bench.open(
      uasheet({"A", "B", "C", "D"},
              {{"a", "S1", "1000"}, {"b", "S1", "0100"}, {"c", "S2", "0010"}, {"d", "S3", "0001"}}));
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{unconnected});
  EXPECT_TRUE(w->computed);
  EXPECT_EQ(w->numspecies, 4);
  bench.messages().clear();
  w->sectionListBox->item(0)->setSelected(false);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: No superpositions between cliques - no stratigraphic information"});
  EXPECT_FALSE(w->computed);
  EXPECT_EQ(w->numspecies, 0);
  EXPECT_FALSE(w->BGI);
  EXPECT_TRUE(w->goButton->isEnabled());
  EXPECT_TRUE(w->statusLabel->text().isEmpty());
}

// Cliques 1 {A, B} below 2 {C} below 3 {D} on the path, and 4 {B, E} below 3 only: its candidates
// are 1 and 2, and it shares one of the three taxa of its union with 1.
TEST(unitarycliques, mergethresholdbysimilarity) {
  struct thresholdcase {
    double threshold;
    bool merged;
  } cases[] = {{0, true}, {33, true}, {34, false}, {100, false}};
  for (const thresholdcase& t : cases) {
    SCOPED_TRACE(t.threshold);
    uabench bench;
    TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
    ASSERT_TRUE(w);
    const int N = 5;
    w->BGE = std::make_unique<Tlevellist>();
    for (const std::vector<int>& taxa : std::vector<std::vector<int>>{{1, 2}, {3}, {4}, {2, 5}}) {
      levelP c = newlevel(*w->BGE, 1, 1, 0);
      for (int x : taxa)
        includeset16(c->taxa, x);
    }
    w->BGG.setlength(5, 5, 0);
    for (auto [lo, hi] : {std::pair{1, 2}, {2, 3}, {4, 3}}) {
      w->BGG[lo][hi] = cleansuperpos;
      w->BGG[hi][lo] = -cleansuperpos;
    }
    w->mergeNumber->setvalue(t.threshold);
    w->takeoptions(*w);
    EXPECT_EQ(w->maximumpath(N), 0);
    EXPECT_EQ(*w->pathmax, (std::vector<std::int32_t>{1, 2, 3}));
    const levelT& c4 = *(*w->BGE)[3];
    EXPECT_TRUE(c4.cherry);
    EXPECT_EQ(c4.notmerged, !t.merged);
    EXPECT_EQ(w->BGH[1][5], t.merged ? 1 : 0);
    EXPECT_EQ(bench.messages().texts(),
              t.merged ? std::vector<QString>{} : std::vector<QString>{unconnected});
  }
}

// More cliques than a taxon set holds: a chain of 4099 and one clique above the 4097th and below the
// 4099th, which only the neighbour merge can place (it shares no taxon).
TEST(unitarycliques, neighbourmergebeyond4095cliques) {
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  const int M = 4100, chain = 4099;
  w->BGE = std::make_unique<Tlevellist>();
  for (int c = 1; c <= M; ++c)
    includeset16(newlevel(*w->BGE, 1, c, 0)->taxa, c == M ? 3 : 1);
  w->BGG.setlength(M + 1, M + 1, 0);
  auto below = [&](int lo, int hi) {
    w->BGG[lo][hi] = cleansuperpos;
    w->BGG[hi][lo] = -cleansuperpos;
  };
  for (int c = 1; c < chain; ++c)
    below(c, c + 1);
  below(4097, M);
  below(M, chain);
  w->mergeNumber->setvalue(100);
  w->takeoptions(*w);
  EXPECT_EQ(w->maximumpath(3), 0);
  EXPECT_EQ(w->bghM, chain);
  EXPECT_FALSE(w->BGE->back()->notmerged);
  EXPECT_FALSE(w->BGE->back()->cherry);
  EXPECT_EQ(w->BGH[4098][3], 1);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
}

TEST(unitarycliques, cyclebreaking) {
  auto cycle = [](const std::vector<double>& weights) {
    // Clique k lies below k + 1, the last below the first.
    const auto n = static_cast<std::int32_t>(weights.size());
    TarrayII relation(n + 1, n + 1, 0);
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::int32_t next = k % n + 1;
      relation[k][next] = cleansuperpos;
      relation[next][k] = -cleansuperpos;
    }
    Tcliquearcs arcs = cliquearcs(relation, n);
    for (std::int32_t k = 1; k <= n; ++k)
      for (Tcliquearc& a : arcs[static_cast<std::size_t>(k)]) {
        const bool forward = a.to == k % n + 1;
        a.weight = weights[static_cast<std::size_t>((forward ? k : a.to) - 1)];
      }
    return arcs;
  };
  auto removed = [](const Tcliquearcs& arcs) {
    std::vector<std::pair<int, int>> v;
    for (std::size_t k = 1; k < arcs.size(); ++k)
      for (const Tcliquearc& a : arcs[k])
        if (a.value == 0) v.emplace_back(static_cast<int>(k), a.to);
    return v;
  };
  struct cyclecase {
    const char* name;
    std::vector<double> weights;  // of the arcs 1-2, 2-3, 3-1
    std::vector<std::pair<int, int>> removed;
  } cases[] = {
      {"the most contradicted arc", {0, 0.2, 0.5}, {{1, 3}, {3, 1}}},
      {"a hard arc stays", {-1, 0.3, 0}, {{2, 3}, {3, 2}}},
      {"first of equals", {0, 0, 0}, {{1, 2}, {2, 1}}},
  };
  for (const cyclecase& c : cases) {
    SCOPED_TRACE(c.name);
    Tcliquearcs arcs = cycle(c.weights);
    std::vector<std::int32_t> passes;
    EXPECT_EQ(breakcycles(arcs, [&](std::int32_t p) { passes.push_back(p); }), 3);
    EXPECT_EQ(passes, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(removed(arcs), c.removed);
  }
  // Beyond the 4096 members of a taxon set every clique still counts.
  Tcliquearcs arcs = cycle(std::vector<double>(5000, 0.0));
  EXPECT_EQ(breakcycles(arcs, {}), 5000);
  EXPECT_EQ(removed(arcs), (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));

  // In a run: A below B in S1, B below C in S2, C below A in S3; the cliques are B, A, C.
  uabench bench;
  TunitaryForm* w = bench.open(uasheet({"A", "B", "C"}, {{"a", "S1", "010"},
                                                         {"b", "S1", "100"},
                                                         {"c", "S2", "001"},
                                                         {"d", "S2", "010"},
                                                         {"e", "S3", "100"},
                                                         {"f", "S3", "001"}}));
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_EQ(w->cyclesLabel->text(), "3");
  EXPECT_EQ(w->BGF[2][1], cleansuperpos);
  EXPECT_EQ(w->BGG[2][1], 0);
  EXPECT_EQ(w->BGG[1][2], 0);
  EXPECT_EQ(*w->pathmax, (std::vector<std::int32_t>{1, 3, 2}));
  // The removed A below B is a virtual edge of the sequence B, C, A: B and A meet C in the middle,
  // and the split of what remains puts every taxon back, as each co-occurs with itself.
  EXPECT_EQ(w->virtuaLabel->text(), "1");
  EXPECT_EQ(sets(*w->BGI, 3), (std::vector<std::vector<int>>{{1, 2, 3}}));
}

namespace {

// One single-sample section per edge (its two taxa present), and a section with Z above t1, which
// gives the run an order of cliques.
QString edgesheet(int taxa, const std::vector<std::pair<int, int>>& edges) {
  QStringList names;
  for (int t = 1; t <= taxa; ++t)
    names << "t" + QString::number(t);
  names << "Z";
  std::vector<sample> rows;
  auto row = [&](std::initializer_list<int> present) {
    QString p(taxa + 1, '0');
    for (int t : present)
      p[t - 1] = '1';
    return p;
  };
  for (std::size_t e = 0; e < edges.size(); ++e)
    rows.push_back(
        {"e" + QString::number(e + 1), "E" + QString::number(e + 1), row({edges[e].first, edges[e].second})});
  rows.push_back({"z1", "Z", row({taxa + 1})});
  rows.push_back({"z2", "Z", row({1})});
  return uasheet(names, rows);
}

std::vector<QString> gridrow(const Tresultgrid& g, int r) {
  return {g.cell(0, r), g.cell(1, r), g.cell(2, r), g.cell(3, r)};
}

}  // namespace

TEST(unitarycliques, z4cycles) {
  struct z4case {
    const char* name;
    int taxa;
    std::vector<std::pair<int, int>> edges;
    QString count, saturation;
    std::vector<QString> first;
  } cases[] = {
      // igraph count_subgraph_isomorphisms(make_ring(4), make_lattice(c(2,2,2)), "lad", induced = TRUE) / 8
      // gives 6, one per face; 6 / Zmax(9 taxa) = 6 / 60.
      {"cube",
       8,
       {{1, 2}, {1, 3}, {1, 5}, {2, 4}, {2, 6}, {3, 4}, {3, 7}, {4, 8}, {5, 6}, {5, 7}, {6, 8}, {7, 8}},
       "6",
       "0.1",
       {"t1", "t2", "t4", "t3"}},
      // One square: 1 / Zmax(5 taxa) = 1 / 3.
      {"square", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, "1", "0.3333", {"t1", "t2", "t3", "t4"}},
      {"square with a chord", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}}, "0", "0", {}},
  };
  for (const z4case& c : cases) {
    SCOPED_TRACE(c.name);
    uabench bench;
    TunitaryForm* w = bench.open(edgesheet(c.taxa, c.edges));
    ASSERT_TRUE(w);
    bench.compute(w);
    EXPECT_EQ(w->z4Label->text(), c.count);
    EXPECT_EQ(w->z4satLabel->text(), c.saturation);
    EXPECT_EQ(w->Z4Grid->rowcount(), c.count.toInt());
    if (!c.first.empty()) {
      EXPECT_EQ(gridrow(*w->Z4Grid, 0), c.first);
    }
    EXPECT_TRUE(bench.messages().questions.empty());
  }

  // K(15,16): C(15,2) * C(16,2) = 12600 chordless four-cycles (igraph agrees), past the question.
  std::vector<std::pair<int, int>> edges;
  for (int a = 1; a <= 15; ++a)
    for (int b = 16; b <= 31; ++b)
      edges.emplace_back(a, b);
  const QString sheet = edgesheet(31, edges);
  for (const bool truncate : {true, false}) {
    SCOPED_TRACE(truncate);
    uabench bench;
    TunitaryForm* w = bench.open(sheet);
    ASSERT_TRUE(w);
    if (truncate)
      bench.messages().queue(true);
    else
      bench.messages().queue(false);
    bench.compute(w);
    EXPECT_EQ(bench.messages().questions,
              std::vector<QString>{"Truncate list after 10000 cycles, to save memory?"});
    EXPECT_EQ(w->z4Label->text(), "12600");
    EXPECT_EQ(w->Z4Grid->rowcount(), truncate ? 9999 : 12600);
    // 12600 / (32 * 30 / 8)^2
    EXPECT_EQ(w->z4satLabel->text(), "0.875");
  }
}

TEST(unitarycliques, z4maximum) {
  // The four-cycles of K(2,2), K(2,3), K(4,5) and of K(500,500), K(500,501): C(a,2) * C(b,2).
  EXPECT_DOUBLE_EQ(z4maximum(4), 1);
  EXPECT_DOUBLE_EQ(z4maximum(5), 3);
  EXPECT_DOUBLE_EQ(z4maximum(9), 60);
  EXPECT_DOUBLE_EQ(z4maximum(1000), 15562562500.0);
  EXPECT_DOUBLE_EQ(z4maximum(1001), 15624937500.0);
}

TEST(unitarycliques, reproducibilitymarks) {
  struct markcase {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    std::vector<std::int32_t> marks;
  } cases[] = {
      {"a range of two UAs alone", {{3, 4}}, {1}},
      {"the narrower range's bound lies in the wider", {{5, 5}, {4, 6}}, {2, 0}},
      {"the wider first in the section", {{4, 6}, {5, 5}}, {0, 2}},
      {"disjoint ranges", {{1, 2}, {4, 6}, {3, 3}}, {1, 1, 2}},
      {"a sample no UA holds", {{2147483647, 0}, {2, 3}}, {1, 1}},
  };
  for (const markcase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reproductionmarks(c.ranges), c.marks);
  }
}

// The superpositions of UAs identified alone in one section, and the merges suggested for the UAs
// off their longest chain.
TEST(unitarycliques, suggestedmerges) {
  struct bpcase {
    const char* name;
    std::vector<std::vector<int>> uas;                // taxa of each UA
    std::vector<std::vector<int>> alone;              // per section, the UAs marked 2
    std::vector<std::tuple<int, int, int>> expected;  // Bp entries
  } cases[] = {
      {"2 and 7 in one section",
       {{1}, {2}, {3}, {4}, {5}, {6}, {7}},
       {{2, 7}},
       {{2, 7, 1}, {7, 2, -1}, {2, 3, 0}}},
      // Chain 1-3; UA 2 shares two taxa with 3 and one with 1.
      {"never alone", {{1}, {1, 2}, {1, 2, 3}}, {{1, 3}}, {{1, 3, 1}, {2, 3, 10}, {3, 2, 10}, {2, 1, 0}}},
      // Chain 1-2-3 in S1; 4 is alone with 1 in S2 and shares most with 1.
      {"a superposition off the chain",
       {{1, 4}, {2}, {3}, {4}},
       {{1, 2, 3}, {1, 4}},
       {{1, 4, 11}, {4, 1, -11}, {1, 2, 1}}},
      {"no two alone", {{1}, {2}}, {{1}}, {{1, 2, 0}, {2, 1, 0}}},
  };
  for (const bpcase& c : cases) {
    SCOPED_TRACE(c.name);
    uabench bench;
    TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
    ASSERT_TRUE(w);
    const auto U = static_cast<std::int32_t>(c.uas.size());
    w->BGI = std::make_unique<Tlevellist>();
    for (const auto& taxa : c.uas) {
      levelP l = newlevel(*w->BGI, 0, 1, 0);
      for (int t : taxa)
        includeset16(l->taxa, t);
    }
    w->numsections = static_cast<std::int32_t>(c.alone.size());
    w->BGL.setlength(U + 1, w->numsections + 1, 0);
    for (std::size_t s = 0; s < c.alone.size(); ++s)
      for (int u : c.alone[s])
        w->BGL[u][static_cast<std::int32_t>(s) + 1] = 2;
    w->computeBp(8);
    w->reducebiozones(8);
    for (const auto& [i, j, v] : c.expected)
      EXPECT_EQ(w->Bp[i][j], v) << i << "," << j;
  }
}

TEST(unitarycliques, reachability) {
  // 1 below 2 below 3, and 4 below 2, read from either half of the relation.
  TarrayII r(5, 5, 0);
  for (auto [lo, hi] : {std::pair{1, 2}, {2, 3}, {4, 2}}) {
    r[lo][hi] = 1;
    r[hi][lo] = -1;
  }
  auto of = [](const Tbitset& s) {
    std::vector<int> v;
    for (std::size_t i = s.next(0); i < s.size(); i = s.next(i + 1))
      v.push_back(static_cast<int>(i));
    return v;
  };
  Tbitset pred(5), succ(5), predrev(5), succrev(5);
  findpredecessors(2, pred, 4, r);
  findsuccessors(2, succ, 4, r);
  findpredecessors_rev(2, predrev, 4, r);
  findsuccessors_rev(2, succrev, 4, r);
  EXPECT_EQ(of(pred), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(of(predrev), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(of(succ), (std::vector<int>{2, 3}));
  EXPECT_EQ(of(succrev), (std::vector<int>{2, 3}));
  EXPECT_EQ(vertex_wo_incoming(r, 4), 1);
  const TarrayI order = topologicalorder(r, 4);
  EXPECT_EQ((std::vector<int>{order[1], order[2], order[3], order[4]}), (std::vector<int>{1, 4, 2, 3}));
  // Equally long chains 1-2-3 and 4-2-3: the lower start.
  EXPECT_EQ(longestchain(r, 4), (std::vector<std::int32_t>{1, 2, 3}));
  TarrayI lengths;
  setlengths(4, 4, r, order, lengths);
  EXPECT_EQ((std::vector<int>{lengths[1], lengths[2], lengths[3], lengths[4]}),
            (std::vector<int>{-1, 1, 2, 0}));
  // Two equally long ends from 1: the lower end.
  TarrayII fork(4, 4, 0);
  for (auto [lo, hi] : {std::pair{1, 3}, {1, 2}}) {
    fork[lo][hi] = 1;
    fork[hi][lo] = -1;
  }
  EXPECT_EQ(longestchain(fork, 3), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(longestchain(TarrayII(4, 4, 0), 3).empty());
}

}  // namespace test_unitarycliques
