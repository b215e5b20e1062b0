#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>

#include "analyses/stratigraphy/rankingUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_ranking {

using rows = std::vector<std::vector<QString>>;

// A sheet of wells (rows named W1, W2, ...) by events E1, E2, ...: levels, "" for an empty cell.
QString wellsheet(const std::vector<std::vector<QString>>& levels) {
  const std::size_t events = levels.front().size();
  QString types, names;
  for (std::size_t e = 1; e <= events; ++e) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tE") + QString::number(e);
  }
  QString s = types + "\n" + names;
  for (std::size_t w = 0; w < levels.size(); ++w) {
    s += QStringLiteral("\nW") + QString::number(w + 1);
    for (const QString& v : levels[w])
      s += "\t" + v;
  }
  return s;
}

class rankingbench : public taskbench<TrankingForm> {
public:
  rankingbench() : taskbench("Stratigraphy/Ranking-Scaling") {}
  // The window after "Compute" on the sheet, with the options set first.
  TrankingForm* compute(const QString& fixture,
                        std::initializer_list<std::pair<const char*, const char*>> options = {}) {
    sheet(fixture);
    TrankingForm* w = run();
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    for (const auto& [name, value] : options)
      setoption(QLatin1String(name), QLatin1String(value));
    EXPECT_TRUE(click("goButton"));
    processevents();
    return w;
  }
};

rows gridrows(const Tresultgrid& g) {
  rows out;
  for (int r = 0; r < g.rowcount(); ++r) {
    std::vector<QString> row;
    for (int c = 0; c < g.colcount(); ++c)
      row.push_back(g.cell(c, r));
    out.push_back(row);
  }
  return out;
}

const std::vector<QString> rankingheader = {"Position", "Range", "Event"};
const std::vector<QString> scalingheader = {"Position",    "Event",  "Distance", "Cum. Dist.",
                                            "Sample size", "Weight", "Stdev"};

std::vector<const grobject*> objectsof(grcontextP grc, otype kind) {
  std::vector<const grobject*> out;
  for (const auto& o : grc->grobjects)
    if (o->otyp == kind) out.push_back(o.get());
  return out;
}

// normalscore(2.5 / 3), which scipy's norm.ppf gives as 0.967421566.
constexpr double d3 = 0.967421566;

// ---- the computations ----

TEST(rankingcore, rangecells) {
  const struct {
    int lo, hi;
    const char* text;
  } cases[] = {{-2, 1, "-2-1"}, {0, 3, "0-3"}, {0, 0, ""}, {-1, 0, "-1-0"}};
  for (const auto& c : cases)
    EXPECT_EQ(rangetext(c.lo, c.hi), QLatin1String(c.text)) << c.lo << " " << c.hi;
}

// The later event of a pair passes the earlier one when it lies below it in more wells than the
// other way round by more than the tolerance.
TEST(rankingcore, haytolerance) {
  for (const auto& [tol, exchanged] : {std::pair{0.0, true}, std::pair{1.5, false}}) {
    TarrayDD s2(3, 3);
    s2[1][2] = 1;
    s2[2][1] = 2;
    TarrayD rank{0, 1, 2};
    Thaystate state;
    scopedcapture capture;
    EXPECT_EQ(haymethod(s2, rank, 2, tol, state), Thayend::normal);
    EXPECT_EQ(state.exchanges, exchanged ? 1 : 0) << tol;
    EXPECT_EQ(rank[1], exchanged ? 2 : 1) << tol;
    EXPECT_EQ(s2[1][2], exchanged ? 2 : 1) << tol;
  }
}

// A cycle A < B, B < C, C < A (two wells of three each) at positions 1..3.
TarrayDD cyclicpairs() {
  TarrayDD s2(4, 4);
  for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 1}}) {
    s2[i][j] = 2;
    s2[j][i] = 1;
  }
  return s2;
}

TEST(rankingcore, haylimitsstoptheranking) {
  {
    scopedcapture capture;
    TarrayDD s2 = cyclicpairs();
    TarrayD rank{0, 1, 2, 3};
    Thaystate state;
    state.IA = 3001;  // 1500 cycles broken already
    EXPECT_EQ(haymethod(s2, rank, 3, 0, state), Thayend::toomanycycles);
    EXPECT_EQ(capture->texts(),
              std::vector<QString>{"Error: NUMBER OF CYCLES HAS EXCEEDED THE ALLOWED MAXIMUM"});
    EXPECT_EQ(state.exchanges, 0);
  }
  {
    // The cycle is broken at the 101st exchange; the limit falls on the exchange after it, so the
    // broken link stays out of the matrix.
    scopedcapture capture;
    TarrayDD s2 = cyclicpairs();
    TarrayD rank{0, 1, 2, 3};
    Thaystate state;
    state.exchanges = 90000 - 102;
    EXPECT_EQ(haymethod(s2, rank, 3, 0, state), Thayend::toomanyexchanges);
    EXPECT_EQ(capture->texts(),
              std::vector<QString>{"Error: NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED"});
    EXPECT_EQ(state.exchanges, 90000);
    ASSERT_EQ(state.IA, 3);
    int zeroed = 0;
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        if (p != q && s2[p][q] == 0) ++zeroed;
    EXPECT_EQ(zeroed, 2);
  }
  {
    // Without the limits the same cycle ends normally with its link put back.
    scopedcapture capture;
    TarrayDD s2 = cyclicpairs();
    TarrayD rank{0, 1, 2, 3};
    Thaystate state;
    EXPECT_EQ(haymethod(s2, rank, 3, 0, state), Thayend::normal);
    EXPECT_TRUE(capture->texts().empty());
    EXPECT_EQ(state.exchanges, 102);
    EXPECT_EQ(state.IA, 3);
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        if (p != q) {
          EXPECT_GT(s2[p][q], 0) << p << q;
        }
  }
}

// scipy: norm.cdf(z).
TEST(rankingcore, ztofagainstthenormaldistribution) {
  const std::pair<double, double> cases[] = {{-5, 2.866515718791933e-07},
                                             {-3.3, 0.00048342414238377744},
                                             {-1.645, 0.049984905539121376},
                                             {-0.5, 0.3085375387259869},
                                             {0, 0.5},
                                             {0.7, 0.758036347776927},
                                             {1.96, 0.9750021048517795},
                                             {2.5, 0.9937903346742238},
                                             {4.2, 0.9999866542509841},
                                             {5, 0.9999997133484281}};
  for (const auto& [z, p] : cases)
    EXPECT_NEAR(ZTOF(z), p, 1e-7) << z;
}

// A pair seen in one order in all its n wells is clipped at 1.645, and turning the z-values back
// gives n again; a pair without information goes back to nothing.
TEST(rankingcore, reordgivesbacksaturatedfrequencies) {
  for (int n = 1; n <= 12; ++n) {
    TarrayDD z(4, 4);
    z[1][2] = n;  // 1 before 2 in every well
    z[3][1] = n;  // 3 before 1 in every well
    TarrayI order{0, 1, 2, 3};
    compute_z(z, 3, saturatedz);
    EXPECT_EQ(z[1][2], saturatedz);
    EXPECT_EQ(z[1][3], -saturatedz);
    EXPECT_EQ(z[2][3], 9);
    REORD(z, 3, saturatedz, order);
    EXPECT_EQ(z[1][2], n);
    EXPECT_EQ(z[2][1], 0);
    EXPECT_EQ(z[3][1], n);
    EXPECT_EQ(z[1][3], 0);
    EXPECT_EQ(z[2][3], 0);
  }
}

// Five events whose z-values grow by 0.375 a position: every term of every interval (the pair's own
// z-value and each third event's difference) is exactly 0.375, with the weights of the wells' counts
// below the diagonal. The distances are 0.375 and the spread is 0 (the sums' rounding left it at
// -1e-17, the marker of a negative variance, in intervals 1, 2 and 4, and at 3e-9 in 3). A spread
// that is no rounding, with the variance's divisor (np - 1) sum w negative, keeps the marker.
TEST(rankingcore, equaltermshavenospread) {
  const int N = 5;
  const double counts[][5] = {{0}, {9}, {7, 1}, {7, 2, 3}, {1, 6, 3, 1}};
  auto run = [&](double pair12, int np1, TarrayD& st, TarrayD& QDAR) {
    TarrayDD z(N + 1, N + 1);
    for (int p = 1; p <= N; ++p)
      for (int q = p + 1; q <= N; ++q) {
        z[p][q] = 0.375 * (q - p);
        z[q][p] = counts[q - 1][p - 1];
      }
    z[1][2] = pair12;
    TarrayI JIRCOD(N + 1), MPAIR(N + 1), ssize(N + 1), ircode(N + 1);
    TarrayD wgt(N + 1);
    for (int p = 1; p <= N; ++p)
      JIRCOD[p] = p;
    QDAR = TarrayD(N + 2);
    st = TarrayD(N + 1);
    dist(z, N, QDAR, MPAIR, saturatedz);
    EXPECT_EQ(MPAIR[1], 4);
    MPAIR[1] = np1;
    wdist(z, N, JIRCOD, QDAR, MPAIR, saturatedz, st, wgt, ssize, ircode);
  };
  TarrayD st, QDAR;
  run(0.375, 4, st, QDAR);
  for (int p = 1; p < N; ++p) {
    EXPECT_EQ(st[p], 0) << p;
    EXPECT_NEAR(QDAR[p + 1] - QDAR[p], 0.375, 1e-15) << p;
  }
  // The pair of positions 1 and 2 at 0.5: the first interval's terms differ.
  run(0.5, 4, st, QDAR);
  EXPECT_GT(st[1], 0.01);
  run(0.5, 0, st, QDAR);
  EXPECT_EQ(st[1], -111.1111);
}

// R: coef(lm(y ~ x + I(x^2))), and coef(lm(y ~ x)) where the parabola turns inside the positions.
TEST(rankingcore, fitquadagainstleastsquares) {
  const struct {
    std::vector<double> x, y;
    double a1, a2, a3;
  } cases[] = {
      {{1, 2, 3, 4, 5}, {3.5, 7, 11.5, 17, 23.5}, 1, 2, 0.5},
      {{1, 2, 3, 4, 5, 6}, {3, 7, 8, 12, 18, 27}, 4.3, -1.1392857143, 0.8035714286},
      {{2, 3, 5, 8}, {40, 31, 30, 45}, 30.928571429, 1.238095238, 0},
      {{1, 2, 3, 4, 5}, {4, 1, 0, 1, 4}, 2, 0, 0},
      // Too few points for a parabola: the line through two, the level of one, the mean at one position.
      {{1, 3}, {5, 9}, 3, 2, 0},
      {{4}, {7}, 7, 0, 0},
      {{2, 2, 2}, {1, 2, 6}, 3, 0, 0},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.x.size());
    TarrayD x(n + 1), y(n + 1), a;
    for (int i = 1; i <= n; ++i) {
      x[i] = c.x[i - 1];
      y[i] = c.y[i - 1];
    }
    fitquad(x, y, a, n);
    ASSERT_EQ(a.length(), 4);
    EXPECT_NEAR(a[1], c.a1, 1e-9) << n << " " << c.y[0];
    EXPECT_NEAR(a[2], c.a2, 1e-9) << n << " " << c.y[0];
    EXPECT_NEAR(a[3], c.a3, 1e-9) << n << " " << c.y[0];
  }
}

// R: match(x, sort(unique(x))).
TEST(rankingcore, denseranks) {
  TarrayD levels{0, 250, 100, 100, 7, 250};
  EXPECT_EQ(elements(denseranks(levels, 5)), (std::vector<double>{3, 2, 2, 1, 3}));
}

// ---- the window ----

TEST(ranking, windowandthresholds) {
  rankingbench bench;
  // E1 in three wells, E2 in two, E3 in all four, E4 in none.
  const QString fixture =
      wellsheet({{"1", "5", "2", "0"}, {"2", "0", "3", "0"}, {"3", "6", "1", "0"}, {"0", "0", "4", "0"}});
  TrankingForm* w = bench.compute(fixture, {{"wellthreshNumber", "3"}});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Ranking-scaling");
  EXPECT_EQ(w->TabControl1->count(), 7);
  EXPECT_EQ(w->TabControl1->tabText(3), "Event distrib.");
  EXPECT_EQ(w->N, 2);
  EXPECT_EQ(elements(w->eventindices), (std::vector<std::int32_t>{1, 3}));
  const rows three = gridrows(*w->rankingGrid);
  const rows scaledthree = gridrows(*w->scalingGrid);
  ASSERT_EQ(three.size(), 3u);

  // Lowering the threshold and again raising it: every run starts from the copy.
  bench.setoption("wellthreshNumber", "2");
  ASSERT_TRUE(bench.click("goButton"));
  EXPECT_EQ(w->N, 3);
  EXPECT_EQ(gridrows(*w->rankingGrid).size(), 4u);
  bench.setoption("wellthreshNumber", "3");
  ASSERT_TRUE(bench.click("goButton"));
  EXPECT_EQ(gridrows(*w->rankingGrid), three);
  EXPECT_EQ(gridrows(*w->scalingGrid), scaledthree);
  EXPECT_EQ(w->events.length(), 5);
  EXPECT_EQ(w->events.width(), 3);

  // No event in five wells: header rows only.
  bench.setoption("wellthreshNumber", "5");
  ASSERT_TRUE(bench.click("goButton"));
  EXPECT_EQ(gridrows(*w->rankingGrid), rows{rankingheader});
  EXPECT_EQ(gridrows(*w->scalingGrid), rows{scalingheader});
  EXPECT_EQ(w->Label10->text(), "0");
  EXPECT_EQ(w->Label6->text(), "1");
  EXPECT_TRUE(bench.messages().texts().empty());

  // The spin boxes take every well and every column, accepted or not.
  EXPECT_EQ(w->wellSpin->maximum(), 4);
  EXPECT_EQ(w->varianceSpin->maximum(), 4);
}

// Three wells in which E1 < E2 < E3: every pair saturated; the pair term corrected to
// normalscore(2.5 / 3) = 0.96742 (scipy norm.ppf 0.967422) with weight
// 3 exp(-x^2) / (2 pi (5/6)(1/6)) = 1.3484; the third-event terms add no weight.
TEST(ranking, orderedwells) {
  rankingbench bench;
  TrankingForm* w = bench.compute(filesheet("rankingwells.txt", "\t-\t-\t-"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Label8->text(), "0");
  EXPECT_EQ(w->Label10->text(), "0");
  EXPECT_EQ(w->Label6->text(), "1");
  EXPECT_EQ(gridrows(*w->rankingGrid),
            (rows{rankingheader, {"3", "", "E3"}, {"2", "", "E2"}, {"1", "", "E1"}}));
  EXPECT_EQ(gridrows(*w->scalingGrid), (rows{scalingheader,
                                             {"3", "E3", "", "", "", "", ""},
                                             {"2", "E2", "0.9674", "1.935", "1", "1.348", "1000"},
                                             {"1", "E1", "0.9674", "0.9674", "1", "1.348", "1000"}}));
  EXPECT_TRUE(bench.messages().texts().empty());
}

// Five such wells: normalscore(4.5 / 5) = 1.2816 (scipy 1.281552), weight 5 exp(-x^2) / (2 pi 0.9 0.1).
TEST(ranking, orderedfivewells) {
  rankingbench five;
  TrankingForm* w = five.compute(
      wellsheet({{"10", "20", "30"}, {"1", "2", "3"}, {"5", "6", "9"}, {"2", "4", "8"}, {"3", "5", "7"}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(gridrows(*w->scalingGrid)[2],
            (std::vector<QString>{"2", "E2", "1.282", "2.563", "1", "1.711", "1000"}));
}

// Hand-run of the ranking: the three orders of A, B, C cycle; the cycle is found at the 101st
// exchange at position 1 and broken between B and A. (Two events the other way round in two wells of
// three, below, are put in order by the presorting alone.)
TEST(ranking, cycle) {
  rankingbench bench;
  QString fixture = wellsheet({{"1", "2", "3"}, {"3", "1", "2"}, {"2", "3", "1"}});
  fixture.replace("E1", "A").replace("E2", "B").replace("E3", "C");
  TrankingForm* w = bench.compute(fixture);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Label8->text(), "102");
  EXPECT_EQ(w->Label10->text(), "1");
  const rows r = gridrows(*w->rankingGrid);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1][0], "3");
  EXPECT_EQ(r[1][2], "A");
  EXPECT_EQ(r[2][2], "C");
  EXPECT_EQ(r[3][0], "1");
  EXPECT_EQ(r[3][2], "B");
}

TEST(ranking, presortingalone) {
  rankingbench pair;
  TrankingForm* w = pair.compute(wellsheet({{"1", "2"}, {"2", "1"}, {"2", "1"}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Label8->text(), "0");
  EXPECT_EQ(gridrows(*w->rankingGrid), (rows{rankingheader, {"2", "", "E1"}, {"1", "", "E2"}}));
}

TEST(ranking, graphsoftheorderedwells) {
  rankingbench bench;
  TrankingForm* w = bench.compute(filesheet("rankingwells.txt", "\t-\t-\t-"));
  ASSERT_TRUE(w);
  grcontextP g2 = w->PaintBox2->graph();
  auto dotsat = [&] {
    std::vector<std::pair<double, double>> out;
    for (const grobject* o : objectsof(g2, otype::Dot)) {
      EXPECT_EQ(o->Color, 0xFF0000FFu);
      out.emplace_back(o->x1, o->y1);
    }
    return out;
  };
  using pts = std::vector<std::pair<double, double>>;
  EXPECT_EQ(dotsat(), (pts{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(w->wellLabel->text(), "1");
  const auto texts = objectsof(g2, otype::Txt);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2]->text, "E3");
  EXPECT_FALSE(texts[2]->visible);
  EXPECT_TRUE(objectsof(g2, otype::Polyline).empty());

  bench.setoption("scaledoptseqCheck", "true");
  const pts scaled = dotsat();
  ASSERT_EQ(scaled.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(scaled[i].first, i * d3, 1e-6);

  bench.setoption("LOCCheck", "true");
  const auto lines = objectsof(g2, otype::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(lines[1]->Color, 0xFF0000FFu);
  EXPECT_EQ(lines[2]->Color, 0xFF0000FFu);
  for (const grobject* l : lines)
    EXPECT_EQ(l->pointlistx.size(), 50u);
  // The levels lie on a line: the curve runs through them.
  EXPECT_NEAR(lines[0]->pointlistx.back(), 2 * d3, 1e-6);
  EXPECT_NEAR(lines[0]->pointlisty.back(), 30, 1e-6);

  // Dense ranks: R match(c(100, 100, 250), sort(unique(...))) = 1, 1, 2.
  bench.setoption("scaledoptseqCheck", "false");
  bench.setoption("LOCCheck", "false");
  bench.setoption("rankdepthCheck", "true");
  EXPECT_EQ(dotsat(), (pts{{1, 1}, {2, 2}, {3, 3}}));

  // The dendrogram: both gaps d, joined in order to position 1.
  grcontextP g3 = w->PaintBox3->graph();
  const auto segs = objectsof(g3, otype::Line);
  ASSERT_EQ(segs.size(), 4u);
  const double want[4][4] = {{0, 2, d3, 2}, {d3, 2, d3, 1}, {0, 3, d3, 3}, {d3, 3, d3, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(segs[i]->x1, want[i][0], 1e-6) << i;
    EXPECT_NEAR(segs[i]->y1, want[i][1], 1e-6) << i;
    EXPECT_NEAR(segs[i]->x2, want[i][2], 1e-6) << i;
    EXPECT_NEAR(segs[i]->y2, want[i][3], 1e-6) << i;
  }
  const auto labels = objectsof(g3, otype::Txt);
  ASSERT_EQ(labels.size(), 5u);
  const struct {
    const char* text;
    double x, y;
  } wantlabels[] = {{"E1", d3 + 0.4, 1.2},
                    {"0.9674", d3 + 0.05, 1.6},
                    {"E2", d3 + 0.4, 2.2},
                    {"0.9674", d3 + 0.05, 2.6},
                    {"E3", d3 + 0.4, 3.2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(labels[i]->text, QLatin1String(wantlabels[i].text));
    EXPECT_NEAR(labels[i]->x1r, wantlabels[i].x, 1e-6) << i;
    EXPECT_NEAR(labels[i]->y1r, wantlabels[i].y, 1e-6) << i;
  }
  EXPECT_NEAR(g3->xscaleend, d3 + 0.8, 1e-6);
  EXPECT_EQ(g3->yscalestart, 0);
  EXPECT_EQ(g3->yscaleend, 4);

  // The variance graph: all levels on the line of correlation, so three bars of height 0 or nearly.
  grcontextP g4 = w->PaintBox4->graph();
  EXPECT_EQ(objectsof(g4, otype::Rec).size(), 3u);
  EXPECT_EQ(w->eventLabel->text(), "E1");
  EXPECT_EQ(g4->xscaleend, 4);

  // The events per well, largest count first.
  grcontextP g1 = w->PaintBox1->graph();
  const auto steps = objectsof(g1, otype::Line);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->y1, 3);
  EXPECT_EQ(steps[0]->Color, 0xFFFF0000u);
}

// A well without events, and a column that was not accepted, give no bars; the scattergram of that
// well is empty and has no line of correlation.
TEST(ranking, emptywellsandcolumns) {
  rankingbench bench;
  TrankingForm* w =
      bench.compute(wellsheet({{"1", "2", "0"}, {"0", "0", "0"}, {"2", "3", "0"}, {"3", "1", "5"}}),
                    {{"wellthreshNumber", "2"}});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->N, 2);
  grcontextP g4 = w->PaintBox4->graph();
  EXPECT_EQ(objectsof(g4, otype::Rec).size(), 3u);  // wells 1, 3 and 4
  bench.setoption("varianceSpin", "3");
  EXPECT_EQ(w->eventLabel->text(), "E3");
  EXPECT_TRUE(objectsof(g4, otype::Rec).empty());
  bench.setoption("LOCCheck", "true");
  bench.setoption("wellSpin", "2");
  EXPECT_EQ(w->wellLabel->text(), "W2");
  EXPECT_TRUE(w->PaintBox2->graph()->grobjects.empty());
}

// What a run shows: both tables, and the objects of the graphs of the second well and column.
struct shown {
  rows ranking, scaling;
  std::vector<std::vector<double>> graphs[4];
  std::size_t dots = 0;
};

shown showrun(const std::vector<std::vector<QString>>& levels) {
  rankingbench bench;
  TrankingForm* w = bench.compute(wellsheet(levels));
  shown out;
  if (!w) return out;
  bench.setoption("wellSpin", "2");
  bench.setoption("varianceSpin", "2");
  out.ranking = gridrows(*w->rankingGrid);
  out.scaling = gridrows(*w->scalingGrid);
  Tgraphbox* boxes[4] = {w->PaintBox1, w->PaintBox2, w->PaintBox3, w->PaintBox4};
  for (int g = 0; g < 4; ++g)
    for (const auto& o : boxes[g]->graph()->grobjects)
      out.graphs[g].push_back({double(o->otyp), o->x1r, o->y1r, o->x1, o->y1, o->x2, o->y2});
  out.dots = objectsof(w->PaintBox2->graph(), otype::Dot).size();
  return out;
}

// An empty cell is an event not seen in the well, exactly like 0.
TEST(ranking, emptycellcountsasabsent) {
  const std::vector<std::vector<QString>> zero = {
      {"10", "20", "30"}, {"1", "2", "0"}, {"5", "6", "9"}, {"3", "7", "4"}};
  std::vector<std::vector<QString>> blank = zero;
  blank[1][2] = "";
  const shown a = showrun(zero), b = showrun(blank);
  ASSERT_EQ(a.ranking.size(), 4u);
  EXPECT_EQ(b.ranking, a.ranking);
  EXPECT_EQ(b.scaling, a.scaling);
  for (int g = 0; g < 4; ++g)
    EXPECT_EQ(b.graphs[g], a.graphs[g]) << g;
  // W2 holds two events: the smallest count, drawn last.
  ASSERT_EQ(b.graphs[0].size(), 3u);
  EXPECT_EQ(b.graphs[0].back()[6], 2);
  EXPECT_EQ(b.dots, 2u);
}

// The wells saved as RASC files and opened again rank and scale the same.
TEST(ranking, rascfilesroundtrip) {
  QTemporaryDir dir;
  rankingbench bench;
  TrankingForm* w = bench.compute(filesheet("rankingwells.txt", "\t-\t-\t-"));
  ASSERT_TRUE(w);
  const rows ranking = gridrows(*w->rankingGrid), scaled = gridrows(*w->scalingGrid);
  w->close();
  bench.processevents();
  bench.messages().queue(savefile{dir.filePath("wells.dic"), "RASC (*.dic)"});
  bench.mainform().MenuSaveAsClick();
  bench.open(dir.filePath("wells.dat"));
  w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.click("goButton"));
  EXPECT_EQ(gridrows(*w->rankingGrid), ranking);
  EXPECT_EQ(gridrows(*w->scalingGrid), scaled);
  EXPECT_TRUE(bench.messages().texts().empty());
}

// Before the first "Compute" the options show the chosen names over empty graphs; Copy on a table
// copies its text.
TEST(ranking, beforecomputeandcopy) {
  rankingbench bench;
  bench.sheet(filesheet("rankingwells.txt", "\t-\t-\t-"));
  TrankingForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  bench.setoption("wellSpin", "3");
  EXPECT_EQ(w->wellLabel->text(), "3");
  bench.setoption("varianceSpin", "2");
  EXPECT_EQ(w->eventLabel->text(), "E2");
  EXPECT_TRUE(w->PaintBox2->graph()->grobjects.empty());
  EXPECT_TRUE(objectsof(w->PaintBox4->graph(), otype::Rec).empty());
  EXPECT_EQ(w->Label8->text(), "0");
  ASSERT_TRUE(bench.click("goButton"));
  w->TabControl1->setCurrentIndex(1);
  bench.processevents();
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gridtotext(*w->rankingGrid));
}

}  // namespace test_ranking
