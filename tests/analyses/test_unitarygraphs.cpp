// The graphs of the unitary associations window and the contradiction details window. The fixtures
// are those of the other unitary tests (F1: A below B below C in two sections; F2: S2 swaps A and B,
// so they co-occur; F3: x1 below y1 twice, y2 below x2 once, x1 with x2 and y1 with y2 together).
// Positions were worked out by hand: node k of n sits at angle 2 pi (k - 1) / n on the unit circle
// and its label at 1.08 times that point, shifted by (-0.03, 0.03); so with three nodes the labels
// lie at (1.05, 0.03) and (-0.57, 0.03 +- 1.08 sin 120 deg) = (-0.57, 0.965307 / -0.905307).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/unitarybench.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"

using namespace lumo;
using namespace lumo::test;

namespace test_unitarygraphs {

constexpr Talphacolor black = 0xFF000000, blue = 0xFF0000FF, red = 0xFFFF0000, green = 0xFF008000,
                      purple = 0xFF800080;
constexpr auto solid = Tstrokedash::solid, dash = Tstrokedash::dash, dot = Tstrokedash::dot;

struct text {
  double x, y;
  QString s;
  Talphacolor color;
};

std::vector<text> textsof(grcontextP grc) {
  std::vector<text> v;
  for (const auto& o : grc->grobjects)
    // The label repel moves a text's drawing position; its anchor is where it was put.
    if (o->otyp == otype::Txt) v.push_back({o->x1r, o->y1r, o->text, o->Color});
  return v;
}

std::vector<const grobject*> linesof(grcontextP grc) {
  std::vector<const grobject*> v;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Line) v.push_back(o.get());
  return v;
}

bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

void expecttexts(grcontextP grc, const std::vector<text>& expected) {
  const std::vector<text> got = textsof(grc);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(expected[i].s.toStdString());
    EXPECT_EQ(got[i].s, expected[i].s);
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-6);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-6);
    EXPECT_EQ(got[i].color, expected[i].color);
  }
}

// A drawn relation between nodes of the circle: a directed one is two lines that meet at the
// chord's midpoint (tail from a, head to b), a chord one solid line.
struct relation {
  int a, b;
  Talphacolor color;
  Tstrokedash tail, head;  // a chord: both solid
  bool chord;
  bool operator==(const relation&) const = default;
};

int nodeat(double x, double y, int n) {
  for (int k = 1; k <= n; ++k) {
    const double a = 2 * std::numbers::pi * (k - 1) / n;
    if (near(x, std::cos(a)) && near(y, std::sin(a))) return k;
  }
  return 0;
}

// Reads the lines of a circular graph of n nodes back as relations, in the order drawn.
std::vector<relation> relationsof(grcontextP grc, int n) {
  const std::vector<const grobject*> l = linesof(grc);
  std::vector<relation> v;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const int a = nodeat(l[i]->x1, l[i]->y1, n), b = nodeat(l[i]->x2, l[i]->y2, n);
    EXPECT_EQ(l[i]->tag, 0);
    EXPECT_EQ(l[i]->width, -1);
    if (a > 0 && b > 0) {
      v.push_back({a, b, l[i]->Color, l[i]->style, l[i]->style, true});
      continue;
    }
    // A tail: from a node to the midpoint, where the head starts.
    EXPECT_GT(a, 0);
    EXPECT_LT(i + 1, l.size());
    if (a == 0 || i + 1 >= l.size()) return v;
    const grobject* h = l[++i];
    const int e = nodeat(h->x2, h->y2, n);
    EXPECT_TRUE(near(h->x1, l[i - 1]->x2) && near(h->y1, l[i - 1]->y2));
    EXPECT_EQ(h->Color, l[i - 1]->Color);
    const double mx = (std::cos(2 * std::numbers::pi * (a - 1) / n) + h->x2) / 2;
    EXPECT_TRUE(near(h->x1, mx));
    v.push_back({a, e, h->Color, l[i - 1]->style, h->style, false});
  }
  return v;
}

relation arc(int a, int b, Talphacolor color, Tstrokedash tail, Tstrokedash head) {
  return {a, b, color, tail, head, false};
}
relation chord(int a, int b, Talphacolor color) { return {a, b, color, solid, solid, true}; }

void PrintTo(const relation& r, std::ostream* os) {
  *os << r.a << (r.chord ? "-" : "->") << r.b << " color " << std::hex << r.color << std::dec << " "
      << static_cast<int>(r.tail) << "/" << static_cast<int>(r.head);
}

struct uarun {
  uabench bench;
  TunitaryForm* w = nullptr;
  explicit uarun(const QString& fixture, bool run = true) {
    w = bench.open(fixture.endsWith(".txt") ? fixturefile(fixture) : fixture);
    EXPECT_TRUE(w);
    if (w && run) bench.compute(w);
  }
  grcontextP graph(int k) const {
    Tgraphbox* boxes[] = {w->PaintBox1, w->PaintBox2, w->PaintBox3, w->PaintBox4};
    return boxes[k - 1]->graph();
  }
};

const std::vector<text> threelabels = {
    {1.05, 0.03, "1", black}, {-0.57, 0.965307, "2", black}, {-0.57, -0.905307, "3", black}};

void processdeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

TEST(unitarygraphs, cyclegroups) {
  // Each relation: entries v -> u with adjacency[v][u] > 0 (the transposes negative, as in the
  // clique relation); the groups as the sets of vertices that reach each other.
  const struct {
    const char* name;
    int M;
    std::vector<std::pair<int, int>> arcs;
    std::vector<std::vector<int>> together;  // vertices of one group; every other pair apart
  } cases[] = {
      {"chain", 3, {{1, 2}, {2, 3}}, {}},
      {"three-cycle with a tail", 4, {{4, 1}, {1, 2}, {2, 3}, {3, 1}}, {{1, 2, 3}}},
      {"two cycles joined one way", 5, {{1, 2}, {2, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}, {{1, 2}, {3, 4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TarrayII a(c.M + 1, c.M + 1, 0);
    for (auto [v, u] : c.arcs) {
      a[v][u] = 1;
      if (a[u][v] == 0) a[u][v] = -1;
    }
    const std::vector<std::int32_t> g = cyclegroups(a, c.M);
    ASSERT_EQ(g.size(), static_cast<std::size_t>(c.M) + 1);
    for (int v = 1; v <= c.M; ++v)
      for (int u = v + 1; u <= c.M; ++u) {
        bool same = false;
        for (const auto& t : c.together)
          same |= std::find(t.begin(), t.end(), v) != t.end() && std::find(t.begin(), t.end(), u) != t.end();
        EXPECT_EQ(g[v] == g[u], same) << v << " " << u;
      }
  }
}

TEST(unitarygraphs, cumulativeplot) {
  const struct {
    const char* fixture;
    std::vector<std::pair<double, double>> dots;
  } cases[] = {
      // F1: one taxon per association.
      {"unitary_f1.txt", {{1, 1}, {2, 2}, {3, 3}}},
      // F3: {x1, x2, y2} then {x2, y1, y2}: three first, y1 next; x1 last in the first, three in the top.
      {"unitary_f3.txt", {{3, 1}, {4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    uarun r(c.fixture);
    grcontextP g = r.graph(4);
    EXPECT_EQ(g->xlabeltext, "Cumulated FADs");
    EXPECT_EQ(g->ylabeltext, "Cumulated LADs");
    EXPECT_TRUE(g->axes);
    std::vector<std::pair<double, double>> dots;
    for (const auto& o : g->grobjects) {
      EXPECT_EQ(o->otyp, otype::Dot);
      EXPECT_EQ(o->Color, blue);
      dots.emplace_back(o->x1, o->y1);
    }
    EXPECT_EQ(dots, c.dots);
  }
  // A single association of four taxa: first and last appearances all in it.
  uarun r("unitary_f1.txt");
  r.w->BGI = std::make_unique<Tlevellist>();
  levelP ua = newlevel(*r.w->BGI, 0, 1, 0);
  for (int t : {1, 2, 3, 7})
    includeset16(ua->taxa, t);
  r.w->cumulplot();
  ASSERT_EQ(r.graph(4)->grobjects.size(), 1u);
  EXPECT_EQ(r.graph(4)->grobjects[0]->x1, 4);
  EXPECT_EQ(r.graph(4)->grobjects[0]->y1, 4);
}

TEST(unitarygraphs, graphofcliques) {
  // F1's cliques: 1 = {C}, 2 = {B}, 3 = {A}, each lower one below the others uncontradicted.
  uarun r("unitary_f1.txt");
  grcontextP g = r.graph(1);
  EXPECT_FALSE(g->axes);
  EXPECT_EQ(g->xscalestart, -1.2);
  EXPECT_EQ(g->yscaleend, 1.2);
  expecttexts(g, threelabels);
  EXPECT_EQ(linesof(g).size(), 6u);
  EXPECT_EQ(relationsof(g, 3),
            (std::vector<relation>{arc(2, 1, blue, dash, solid), arc(3, 1, blue, dash, solid),
                                   arc(3, 2, blue, dash, solid)}));
  ASSERT_EQ(r.w->maxcliqCombo->count(), 4);
  EXPECT_EQ(r.w->maxcliqCombo->itemText(0), "All");
  EXPECT_EQ(r.w->maxcliqCombo->itemText(3), "3");
  r.bench.setoption("maxcliqCombo", "3");
  expecttexts(g, threelabels);
  EXPECT_EQ(relationsof(g, 3),
            (std::vector<relation>{arc(3, 1, blue, dash, solid), arc(3, 2, blue, dash, solid)}));
  r.bench.setoption("maxcliqCombo", "All");

  // An option changed while a run is rebuilding the cliques waits for the run's own drawing. The
  // change is made as the run starts (the run is busy from the click on), so that it falls within
  // the run however soon a loaded machine ends it.
  r.w->goButton->click();
  ASSERT_TRUE(r.w->processing);
  ASSERT_TRUE(r.w->BGE);
  r.w->noncontraCheck->setChecked(false);
  EXPECT_EQ(linesof(g).size(), 6u);
  EXPECT_TRUE(r.bench.waitidle());
  r.bench.processevents();
  EXPECT_TRUE(linesof(g).empty());
  EXPECT_EQ(r.bench.messages().texts(), std::vector<QString>{});

  // F3: clique 1 (g) below clique 2 (h) by a majority of contradicted pairs.
  uarun f3("unitary_f3.txt");
  EXPECT_EQ(relationsof(f3.graph(1), 2), (std::vector<relation>{arc(1, 2, red, dash, solid)}));
  f3.bench.setoption("contraCheck", "false");
  EXPECT_TRUE(linesof(f3.graph(1)).empty());

  // F1 with A above B: B's clique (2) lies below A's (3) by the hard superposition.
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  w->hardsuperposGrid->setcell(0, 1, "A");
  w->hardsuperposGrid->setcell(1, 1, "B");
  bench.compute(w);
  const std::vector<relation> hard = relationsof(w->PaintBox1->graph(), 3);
  EXPECT_NE(std::find(hard.begin(), hard.end(), arc(2, 3, black, dash, solid)), hard.end());
  bench.setoption("hardCheck", "false");
  const std::vector<relation> soft = relationsof(w->PaintBox1->graph(), 3);
  EXPECT_EQ(std::find(soft.begin(), soft.end(), arc(2, 3, black, dash, solid)), soft.end());
}

TEST(unitarygraphs, cliquearconacycleisdrawntwice) {
  uarun r("unitary_f1.txt");
  // Three cliques in a cycle 1 -> 2 -> 3 -> 1, the first arc hard.
  r.w->BGF.setlength(0, 0);
  r.w->BGF.setlength(4, 4, 0);
  const std::int32_t values[][3] = {{1, 2, hardsuperpos}, {2, 3, cleansuperpos}, {3, 1, 7}};
  for (const auto& [i, l, v] : values) {
    r.w->BGF[i][l] = v;
    r.w->BGF[l][i] = -v;
  }
  r.bench.setoption("cycleCheck", "true");
  EXPECT_EQ(relationsof(r.graph(1), 3),
            (std::vector<relation>{arc(1, 2, black, dash, solid), arc(1, 2, green, dash, solid),
                                   arc(2, 3, blue, dash, solid), arc(2, 3, green, dash, solid),
                                   arc(3, 1, red, dash, solid), arc(3, 1, green, dash, solid)}));
  // Without the arc back to 1 there is no cycle.
  r.w->BGF[3][1] = r.w->BGF[1][3] = 0;
  r.w->graphcliqplot();
  EXPECT_EQ(relationsof(r.graph(1), 3),
            (std::vector<relation>{arc(1, 2, black, dash, solid), arc(2, 3, blue, dash, solid)}));
}

TEST(unitarygraphs, reproducibilitygraph) {
  uarun r("unitary_f1.txt");
  grcontextP g = r.graph(2);
  EXPECT_FALSE(g->axes);
  expecttexts(g, threelabels);
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{arc(1, 2, blue, dot, dash), arc(1, 3, blue, dot, dash),
                                                      arc(2, 3, blue, dot, dash)}));
  // A merge suggested where 1 lay below 3 (11 / -11), and one between 2 and 3 without (10 both ways):
  // a chord for each ordered pair marked as a merge.
  r.w->Bp[1][3] = 11;
  r.w->Bp[3][1] = -11;
  r.w->Bp[2][3] = r.w->Bp[3][2] = 10;
  r.bench.setoption("repromergeCheck", "true");
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{arc(1, 2, blue, dot, dash), arc(1, 3, blue, dot, dash),
                                                      chord(1, 3, red), chord(2, 3, red), chord(3, 2, red)}));
  r.bench.setoption("reprosuperCheck", "false");
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{chord(1, 3, red), chord(2, 3, red), chord(3, 2, red)}));
  // One association: its label alone.
  r.w->Bp.setlength(0, 0);
  r.w->Bp.setlength(2, 2, 0);
  r.w->graphreproplot();
  expecttexts(g, {{1.05, 0.03, "1", black}});
  EXPECT_TRUE(linesof(g).empty());
}

TEST(unitarygraphs, biostratigraphicgraph) {
  // F2: A and B co-occur (S2 swaps them), both below C; one chord although both orders are met.
  uarun f2("unitary_f2.txt");
  grcontextP g = f2.graph(3);
  EXPECT_FALSE(g->axes);
  expecttexts(g, threelabels);
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{chord(2, 1, blue)}));

  // F1: each superposition from the lower taxon to the upper one.
  uarun r("unitary_f1.txt");
  g = r.graph(3);
  r.bench.setoption("biostratarcCheck", "true");
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{arc(1, 2, red, dot, dash), arc(1, 3, red, dot, dash),
                                                      arc(2, 3, red, dot, dash)}));
  r.bench.setoption("biostratlabelCheck", "true");
  expecttexts(g, {{1.05, 0.03, "A", black}, {-0.57, 0.965307, "B", black}, {-0.57, -0.905307, "C", black}});
  // Only the relations of taxon 3, but every label.
  r.bench.setoption("biostratCombo", "3");
  EXPECT_EQ(textsof(g).size(), 3u);
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{arc(1, 3, red, dot, dash), arc(2, 3, red, dot, dash)}));
  r.bench.setoption("biostratCombo", "All");

  // A and C made to co-occur while B lies above A and below C: an S3 cycle through B.
  r.bench.setoption("biostratedgeCheck", "false");
  r.bench.setoption("biostratarcCheck", "false");
  r.w->BGD[1][3] = r.w->BGD[3][1] = -1;
  r.bench.setoption("biostrats3Check", "true");
  EXPECT_EQ(relationsof(g, 3), (std::vector<relation>{chord(3, 1, purple), arc(2, 3, purple, dot, dash),
                                                      arc(1, 2, purple, dot, dash)}));
  r.bench.setoption("biostrats3Check", "false");

  // A taxon cycle A -> B -> C -> A: each of its superpositions also in green.
  r.w->BGD[1][3] = 0;
  r.w->BGD[3][1] = 3;
  r.bench.setoption("biostratcycleCheck", "true");
  EXPECT_EQ(relationsof(g, 3),
            (std::vector<relation>{arc(1, 2, green, dot, dash), arc(2, 3, green, dot, dash),
                                   arc(3, 1, green, dot, dash)}));
}

TEST(unitarygraphs, nothingisdrawnbeforeasuccessfulrun) {
  // S2 and S3 alone hold C and D apart: the run stops at the longest path, with the taxon matrix
  // built but no associations.
  uarun r(uasheet({"A", "B", "C", "D"},
                  {{"a", "S1", "1000"}, {"b", "S1", "0100"}, {"c", "S2", "0010"}, {"d", "S3", "0001"}}),
          false);
  r.w->sectionListBox->item(0)->setSelected(false);
  r.bench.compute(r.w);
  r.bench.messages().clear();
  ASSERT_FALSE(r.w->computed);
  for (const char* option : {"biostratlabelCheck", "biostratedgeCheck", "biostratarcCheck",
                             "biostratcycleCheck", "biostrats3Check", "reprosuperCheck", "repromergeCheck"})
    r.bench.setoption(option, r.w->findChild<QCheckBox*>(option)->isChecked() ? "false" : "true");
  EXPECT_TRUE(r.graph(3)->grobjects.empty());
  EXPECT_TRUE(r.graph(2)->grobjects.empty());
  EXPECT_TRUE(r.graph(4)->grobjects.empty());
  EXPECT_EQ(r.bench.messages().texts(), std::vector<QString>{});
}

// After a complete run, a new selection and a run that stops at a stage each leave the window
// empty: no graph, table or option list drawn from the matrices of the earlier run.
TEST(unitarygraphs, newselectionandfailedrunclearthelastresults) {
  const QString stops =
      uasheet({"A", "B", "C", "D"},
              {{"a", "S1", "1000"}, {"b", "S1", "0100"}, {"c", "S2", "0010"}, {"d", "S3", "0001"}});
  auto expectempty = [](uarun& r, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(r.w->computed);
    for (int k = 1; k <= 4; ++k)
      EXPECT_TRUE(r.graph(k)->grobjects.empty()) << k;
    for (Tresultgrid* g : {r.w->uaGrid, r.w->corrGrid, r.w->maxcliqGrid, r.w->cooccurGrid, r.w->reproGrid})
      for (int row = 0; row < g->rowcount(); ++row)
        for (int c = 0; c < g->colcount(); ++c)
          EXPECT_TRUE(g->cell(c, row).isEmpty()) << g->objectName().toStdString() << " " << c << "," << row;
    EXPECT_EQ(r.w->maxcliqCombo->count(), 1);
    EXPECT_EQ(r.w->biostratCombo->count(), 1);
    // Options that redraw find nothing of the earlier run to draw from.
    for (const char* option : {"hardCheck", "biostratlabelCheck", "reprosuperCheck"})
      r.bench.setoption(option, r.w->findChild<QCheckBox*>(option)->isChecked() ? "false" : "true");
    for (int k = 2; k <= 4; ++k)
      EXPECT_TRUE(r.graph(k)->grobjects.empty()) << k;
    // The graph of cliques shows the cliques of this run, if it got that far.
    const std::size_t cliques = r.w->BGE ? r.w->BGE->size() : 0;
    EXPECT_EQ(textsof(r.graph(1)).size(), r.w->BGF.length() > 0 ? cliques : 0u);
  };
  auto expectfull = [](uarun& r) {
    ASSERT_TRUE(r.w->computed);
    for (int k = 1; k <= 4; ++k)
      ASSERT_FALSE(r.graph(k)->grobjects.empty()) << k;
    ASSERT_FALSE(r.w->uaGrid->cell(0, 1).isEmpty());
  };
  {
    uarun r("unitary_f3.txt");
    expectfull(r);
    // A new selection: the window opens again on another sheet.
    r.bench.mainform().grid().initializeGrid();
    r.bench.sheet(stops);
    ASSERT_EQ(r.bench.run(), r.w);
    expectempty(r, "new selection");
  }
  {
    uarun r("unitary_f3.txt");
    expectfull(r);
    r.bench.mainform().grid().initializeGrid();
    r.bench.sheet(stops);
    ASSERT_EQ(r.bench.run(), r.w);
    r.w->sectionListBox->item(0)->setSelected(false);
    r.bench.compute(r.w);
    EXPECT_FALSE(r.bench.messages().texts().empty());
    r.bench.messages().clear();
    expectempty(r, "run stopped at the longest path");
    EXPECT_EQ(r.bench.messages().texts(), std::vector<QString>{});
  }
  {
    // The same window, computed again on another section choice that stops: the earlier complete
    // run of this selection goes too.
    uarun r("unitary_f3.txt");
    expectfull(r);
    r.w->sectionListBox->clearSelection();
    r.bench.compute(r.w);
    r.bench.messages().clear();
    expectempty(r, "run stopped at the residual horizons");
  }
}

TEST(unitarygraphs, graphsbeforetheirfirstdrawing) {
  uarun r("unitary_f1.txt", false);
  // Settings of graphs not drawn do nothing; their bitmaps keep their first size whatever the page.
  for (int k = 1; k <= 4; ++k) {
    ASSERT_TRUE(r.bench.click(QString("graphsetButton%1").arg(k)));
    EXPECT_FALSE(r.graph(k)->prefForm->isVisible()) << k;
  }
  r.w->TabControl1->setCurrentWidget(r.w->cliqgraphTabs);
  r.w->cliqgraphTabs->setCurrentIndex(0);
  r.w->resize(900, 700);
  r.bench.processevents();
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(r.bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(472, 392));

  r.bench.compute(r.w);
  ASSERT_TRUE(r.bench.click("graphsetButton1"));
  EXPECT_TRUE(r.graph(1)->prefForm->isVisible());
  r.graph(1)->prefForm->close();
  // Once drawn, a graph follows its box.
  r.w->resize(1000, 760);
  r.bench.processevents();
  EXPECT_EQ(r.graph(1)->bitmap.size(), r.w->PaintBox1->size());
  EXPECT_NE(r.graph(1)->bitmap.size(), QSize(472, 392));
}

TEST(unitarygraphs, contradictiondetails) {
  uarun r("unitary_f3.txt");
  // The anchors that name no contradiction open nothing.
  for (const char* anchor : {"", "x", "0", "2", "-1", "1.5"}) {
    r.w->contrasGridCellAnchorClick(5, 1, anchor);
    EXPECT_FALSE(r.w->findChild<TuacontdetailForm*>()) << anchor;
  }
  // Row 1's link, clicked as the user clicks it.
  Tresultgrid& grid = *r.w->contrasGrid;
  emit grid.clicked(grid.model()->index(0, 5));
  r.bench.processevents();
  QPointer<TuacontdetailForm> d = r.w->findChild<TuacontdetailForm*>();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Contradiction details");
  EXPECT_EQ(d->underclique->text(), "2: h");
  EXPECT_EQ(d->overclique->text(), "1: g");
  const QString table =
      "2: h\t1: g\tOver/under\tReproducibility\r\n"
      "y1\tx1\tover\t2\r\n"
      "y2\tx2\tunder\t1\r\n";
  EXPECT_EQ(gridtotext(*d->contGrid), table);
  d->TabControl1->setCurrentIndex(1);
  d->copyButtonClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), table);

  // Bottom row the later clique's taxa y1 (3), y2 (4); top row the earlier's x1 (1), x2 (2).
  grcontextP g = d->PaintBox1->graph();
  EXPECT_FALSE(g->axes);
  EXPECT_EQ(g->xscalestart, -0.2);
  EXPECT_EQ(g->yscaleend, 1.2);
  expecttexts(g, {{0.25, 0.07, "3", black},
                  {0.75, 0.02, "4", black},
                  {0.25, 1.03, "1", black},
                  {0.75, 0.98, "2", black}});
  // y1 lies above x1 (weight -2): dashed up to the middle, dotted above; y2 below x2 the other way.
  const std::vector<const grobject*> l = linesof(g);
  const struct {
    double x1, y1, x2, y2;
    Tstrokedash style;
  } lines[] = {{0.25, 0.1, 0.25, 0.5, dash},
               {0.25, 0.5, 0.25, 0.9, dot},
               {0.75, 0.1, 0.75, 0.5, dot},
               {0.75, 0.5, 0.75, 0.9, dash}};
  ASSERT_EQ(l.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(l[i]->x1, lines[i].x1, 1e-12);
    EXPECT_NEAR(l[i]->y1, lines[i].y1, 1e-12);
    EXPECT_NEAR(l[i]->x2, lines[i].x2, 1e-12);
    EXPECT_NEAR(l[i]->y2, lines[i].y2, 1e-12);
    EXPECT_EQ(l[i]->style, lines[i].style);
    EXPECT_EQ(l[i]->Color, blue);
    EXPECT_EQ(l[i]->tag, 0);
  }
  r.bench.setoption("reproCheck", "true");
  const std::vector<text> t = textsof(g);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[4].s, "2");
  EXPECT_EQ(t[5].s, "1");
  for (const text& x : {t[4], t[5]}) {
    EXPECT_EQ(x.color, red);
    EXPECT_EQ(x.y, 0.5);
  }
  EXPECT_EQ(t[4].x, 0.25);
  EXPECT_EQ(t[5].x, 0.75);
  r.bench.setoption("reproCheck", "false");
  r.bench.setoption("codeCheck", "true");
  expecttexts(g, {{0.25, 0.07, "y1", black},
                  {0.75, 0.02, "y2", black},
                  {0.25, 1.03, "x1", black},
                  {0.75, 0.98, "x2", black}});
  EXPECT_EQ(gridtotext(*d->contGrid), table);
  d->TabControl1->setCurrentIndex(0);
  d->copyButtonClick();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), g->bitmap.size());

  // A second click reuses the window, with the contradiction of its row.
  contraT other;
  other.cliq1 = 2;
  other.cliq2 = 1;
  other.levelabel1 = "p";
  other.levelabel2 = "q";
  other.arcs = {{4, 1, 5}, {4, 2, -3}};
  r.w->contralist->push_back(other);
  r.w->contrasGridCellAnchorClick(5, 2, "2");
  EXPECT_EQ(r.w->findChildren<TuacontdetailForm*>().size(), 1u);
  EXPECT_EQ(d->underclique->text(), "2: p");
  EXPECT_EQ(gridtotext(*d->contGrid),
            "2: p\t1: q\tOver/under\tReproducibility\r\n"
            "y2\tx1\tunder\t5\r\n"
            "y2\tx2\tover\t3\r\n");
  // Both pairs share y2: drawn once, in the middle of the bottom row.
  expecttexts(g, {{0.5, 0.07, "y2", black}, {0.25, 1.03, "x1", black}, {0.75, 0.98, "x2", black}});

  // A new run frees the contradictions the window was opened from; it draws its own copy.
  r.w->contrasGridCellAnchorClick(5, 1, "1");
  r.bench.compute(r.w);
  r.w->contralist.reset();
  r.bench.setoption("codeCheck", "false");
  d->resize(700, 520);
  r.bench.processevents();
  EXPECT_EQ(g->bitmap.size(), d->PaintBox1->size());
  expecttexts(g, {{0.25, 0.07, "3", black},
                  {0.75, 0.02, "4", black},
                  {0.25, 1.03, "1", black},
                  {0.75, 0.98, "2", black}});
  EXPECT_EQ(gridtotext(*d->contGrid), table);

  // Closing destroys it; so does closing its owner.
  d->close();
  processdeletes();
  EXPECT_TRUE(d.isNull());
  r.bench.compute(r.w);
  r.w->contrasGridCellAnchorClick(5, 1, "1");
  d = r.w->findChild<TuacontdetailForm*>();
  ASSERT_TRUE(d);
  r.w->close();
  processdeletes();
  EXPECT_TRUE(d.isNull());
}

}  // namespace test_unitarygraphs
