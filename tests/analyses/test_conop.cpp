#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <random>

#include "analyses/stratigraphy/conopUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_conop {

using rows = std::vector<std::vector<QString>>;

// A sheet of sections (rows S1, S2, ...) by taxa, a FAD and a LAD column for each (T1, T1 LAD, ...).
QString sectionsheet(const rows& levels) {
  const std::size_t columns = levels.front().size();
  QString types, names;
  for (std::size_t k = 0; k < columns; ++k) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tT") + QString::number(k / 2 + 1) + (k % 2 ? QStringLiteral(" LAD") : QString());
  }
  QString s = types + "\n" + names;
  for (std::size_t r = 0; r < levels.size(); ++r) {
    s += QStringLiteral("\nS") + QString::number(r + 1);
    for (const QString& v : levels[r])
      s += "\t" + v;
  }
  return s;
}

// Sections of taxa with overlapping, shifted ranges, every event observed: FAD below LAD.
QString generatedsheet(int sections, int taxa, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> level(1, 60), length(1, 25);
  rows r(sections);
  for (auto& row : r)
    for (int t = 0; t < taxa; ++t) {
      const int f = level(gen);
      row.push_back(QString::number(f));
      row.push_back(QString::number(f + length(gen)));
    }
  return sectionsheet(r);
}

class conopbench : public taskbench<TconopForm> {
public:
  conopbench() : taskbench("Stratigraphy/Constrained optimization") {}
  // The window after "Compute" on the sheet from that seed of the second generator, the options
  // set first.
  TconopForm* compute(const QString& fixture, std::uint32_t seed,
                      std::initializer_list<std::pair<const char*, const char*>> options = {}) {
    sheet(fixture);
    TconopForm* w = run();
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    for (const auto& [name, value] : options)
      setoption(QLatin1String(name), QLatin1String(value));
    secondrandomseed(seed);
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

// The line objects of a graph, in the order of their coordinates.
std::vector<std::vector<double>> lines(grcontextP grc) {
  std::vector<std::vector<double>> out;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Line) out.push_back({o->x1, o->y1, o->x2, o->y2});
  std::sort(out.begin(), out.end());
  return out;
}

// Two taxa in the same order in three sections: the start sequence costs nothing and no move can
// do better, so the result is the same for every seed.
TEST(conop, threeconcordantsections) {
  for (std::uint32_t seed : {1u, 2024u, 987654321u}) {
    SCOPED_TRACE(seed);
    conopbench bench;
    TconopForm* w = bench.compute(filesheet("conop_sections3.txt", "\t-\t-\t-\t-"), seed);
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().texts().empty());
    EXPECT_EQ(w->penaltyLabel->text(), "0   ");
    // 400 x 0.95^299 = 8.738119e-05 (python3), shown with 4 digits.
    EXPECT_EQ(w->tempLabel->text(), "0.00008738       ");
    EXPECT_EQ(gridrows(*w->rangeGrid), (rows{{"Taxon", "FAD", "LAD"}, {"T1", "1", "3"}, {"T2", "2", "4"}}));
    ASSERT_EQ(w->Thistory.length(), 301);
    // python3: 400 * 0.95**300
    EXPECT_NEAR(w->Thistory[300], 8.301213391072224e-05, 1e-15);
    for (int k = 1; k <= 300; ++k)
      ASSERT_EQ(w->Phistory[k], 0) << k;
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());

    bench.setoption("sectionCombo", "1");
    EXPECT_EQ(lines(w->PaintBox2->graph()), (std::vector<std::vector<double>>{{1, 1, 1, 3}, {2, 2, 2, 4}}));
  }
}

// Copy takes the page in view: the grid as text, nothing from "Control".
TEST(conop, copy) {
  conopbench bench;
  TconopForm* w = bench.compute(filesheet("conop_sections3.txt", "\t-\t-\t-\t-"), 1, {{"trialsNumber", "1"}});
  ASSERT_TRUE(w);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("before");
  w->TabControl1->setCurrentIndex(0);
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), "before");
  w->TabControl1->setCurrentIndex(2);
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->rangeGrid));
  EXPECT_TRUE(clipboard->text().startsWith("Taxon\tFAD\tLAD"));
}

TEST(conop, options) {
  const struct {
    const char* name;
    const char* box;
    const char* value;
    std::vector<QString> messages;
    int steps;
    double T1;  // temperature after the first step
  } cases[] = {
      {"one cooling step", "coolstepsNumber", "1", {"Error: Invalid cooling steps, using 300"}, 300, 380},
      {"ratio 100", "coolNumber", "100", {}, 300, 400},
      {"ratio 150", "coolNumber", "150", {"Error: Invalid cooling ratio, using 95"}, 300, 380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conopbench bench;
    TconopForm* w = bench.compute(filesheet("conop_sections3.txt", "\t-\t-\t-\t-"), 5,
                                  {{"trialsNumber", "1"}, {c.box, c.value}});
    ASSERT_TRUE(w);
    EXPECT_EQ(bench.messages().texts(), c.messages);
    ASSERT_EQ(w->Thistory.length(), c.steps + 1);
    EXPECT_DOUBLE_EQ(w->Thistory[1], c.T1);
    if (c.T1 == 400) {
      EXPECT_EQ(w->Thistory[c.steps], 400);
    }
  }
  // Values the boxes cannot take.
  const struct {
    double steps, trials, temperature, ratio;
    const char* message;
  } checks[] = {
      {300, 0, 400, 95, "Error: Invalid trials per step, using 100"},
      {300, 20, 0, 95, "Error: Invalid initial temperature, using 400"},
      {300, 20, 400, 0, "Error: Invalid cooling ratio, using 95"},
  };
  for (const auto& c : checks) {
    conopbench bench;
    const Tconopoptions o = checkconopoptions(c.steps, c.trials, c.temperature, c.ratio);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    EXPECT_EQ(o.coolsteps, 300);
    EXPECT_EQ(o.trials, c.trials == 0 ? 100 : 20);
    EXPECT_EQ(o.temperature, 400);
    EXPECT_EQ(o.ratio, 0.95);
  }
}

TEST(conop, manysectionswarn) {
  conopbench bench;
  bench.sheet(sectionsheet(rows(21, {"1", "3", "2", "4"})));
  TconopForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: 21 sections - will be slow!"});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->sectionCombo->count(), 22);
  EXPECT_EQ(w->sectionCombo->itemText(0), "Composite");
  EXPECT_EQ(w->sectionCombo->itemText(21), "S21");
  EXPECT_FALSE(w->randomRadio->isEnabled());
  EXPECT_TRUE(w->firstRadio->isChecked());
}

// Selections the search cannot serve are refused before the window shows.
TEST(conop, refusals) {
  const struct {
    const char* name;
    rows levels;
    const char* message;
  } cases[] = {
      {"odd columns", {{"1", "2", "3"}, {"1", "2", "3"}}, "Error: Even number of columns required (FAD and LAD of each taxon)"},
      {"one taxon", {{"1", "2"}, {"1", "2"}}, "Error: At least two taxa (four columns) required"},
      {"no LAD", {{"1", "3", "2", "0"}, {"1", "3", "2", ""}}, "Error: No LAD of T2 in any section"},
      {"no FAD", {{"0", "3", "2", "4"}, {"0", "3", "2", "4"}}, "Error: No FAD of T1 in any section"},
      {"FAD above LAD", {{"1", "3", "2", "4"}, {"1", "3", "5", "4"}}, "Error: FAD above LAD of T2 in section S2"},
      {"negative level", {{"1", "3", "-2", "4"}, {"1", "3", "2", "4"}}, "Error: Negative level of T2 in section S1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conopbench bench;
    bench.sheet(sectionsheet(c.levels));
    TconopForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{c.message});
    if (w) {
      EXPECT_FALSE(w->isVisible());
      EXPECT_FALSE(w->arr);
    }
  }
}

// What a run shows, for comparing two runs.
struct outcome {
  double penalty = -1;
  QString label;
  rows grid;
  std::vector<double> history;
  std::vector<QString> messages;
};

outcome runof(const rows& levels, std::uint32_t seed, const char* steps) {
  conopbench bench;
  TconopForm* w = bench.compute(sectionsheet(levels), seed, {{"coolstepsNumber", steps}});
  outcome o;
  EXPECT_TRUE(w);
  if (!w) return o;
  o.penalty = w->BSTPEN;
  o.label = w->penaltyLabel->text();
  o.grid = gridrows(*w->rangeGrid);
  o.history = elements(w->Phistory);
  o.messages = bench.messages().texts();
  return o;
}

// A section without events is reported and left out; the sections after it still count.
TEST(conop, emptysection) {
  const outcome with = runof({{"1", "2", "3", "4"}, {"0", "0", "0", "0"}, {"3", "4", "1", "2"}}, 8, "20");
  const outcome without = runof({{"1", "2", "3", "4"}, {"3", "4", "1", "2"}}, 8, "20");
  EXPECT_EQ(with.messages, std::vector<QString>{"Error: I>TWOSPC"});
  EXPECT_TRUE(without.messages.empty());
  // The two sections contradict each other, so the third counting shows as a penalty above 0.
  EXPECT_GT(with.penalty, 0);
  EXPECT_EQ(with.penalty, without.penalty);
  EXPECT_EQ(with.label, without.label);
  EXPECT_EQ(with.grid, without.grid);
  EXPECT_EQ(with.history, without.history);
}

// A blank LAD cell counts as a LAD not seen there, exactly as 0 does.
TEST(conop, blankcelllikezero) {
  const rows blank = {{"1", "", "2", "5"}, {"1", "3", "2", "5"}, {"2", "4", "1", "3"}};
  rows zero = blank;
  zero[0][1] = "0";
  const outcome a = runof(blank, 3, "30"), b = runof(zero, 3, "30");
  EXPECT_TRUE(a.messages.empty());
  ASSERT_EQ(a.grid.size(), 3u);
  EXPECT_LT(a.penalty, 1000);
  EXPECT_EQ(a.penalty, b.penalty);
  EXPECT_EQ(a.grid, b.grid);
  EXPECT_EQ(a.history, b.history);
}

TEST(conop, nothingbeforethefirstrunandbackgroundduringone) {
  conopbench bench;
  bench.sheet(generatedsheet(30, 40, 17));
  TconopForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: 30 sections - will be slow!"});
  bench.messages().clear();

  // Graph settings and the section combo do nothing yet.
  EXPECT_TRUE(bench.click("graphsetButton1"));
  EXPECT_TRUE(bench.click("graphsetButton2"));
  for (Tgraphbox* b : {w->PaintBox1, w->PaintBox2}) {
    QWidget* pref = b->graph()->prefForm.data();
    EXPECT_TRUE(!pref || !pref->isVisible());
  }
  bench.setoption("sectionCombo", "S3");
  EXPECT_TRUE(w->PaintBox2->graph()->grobjects.empty());
  EXPECT_EQ(w->rangeGrid->rowcount(), 0);

  bench.setoption("coolstepsNumber", "10");
  bench.setoption("trialsNumber", "2");
  const Tmyarray* copy = w->arr.get();
  // The run goes on in the background: Compute waits for it, Stop is shown, and the command again
  // only raises the window, the run keeping its copy.
  secondrandomseed(1);
  w->goButton->click();
  EXPECT_TRUE(w->processing);
  EXPECT_FALSE(w->goButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(w->findChild<QPushButton*>("stopButton")->isVisible());
  EXPECT_EQ(bench.command("Stratigraphy/Constrained optimization").status, workbench::outcome::ran);
  EXPECT_EQ(w->arr.get(), copy);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().texts().empty());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->goButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_EQ(w->rangeGrid->rowcount(), 41);
  EXPECT_TRUE(w->penaltyLabel->text().endsWith("   "));
  EXPECT_NE(w->penaltyLabel->text(), "-");

  // Each section view draws a bar or dot per taxon.
  bench.setoption("sectionCombo", "S3");
  int bars = 0;
  for (const auto& o : w->PaintBox2->graph()->grobjects)
    if (o->otyp == otype::Line || o->otyp == otype::Dot) ++bars;
  EXPECT_EQ(bars, 40);
}

}  // namespace test_conop
