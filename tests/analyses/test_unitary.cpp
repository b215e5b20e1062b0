// The unitary associations window up to the superposition matrix of the taxa: its input checks, the
// levels and horizons, the hard superpositions and marker beds with their files, the matrix itself,
// the section similarities, and the window while a run lets events through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <set>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/stratigraphy/unitaryfiles.h"
#include "analyses/unitarybench.h"
#include "app/bottompanel.h"
#include "app/numberbox.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_unitary {

const QStringList abc{"A", "B", "C"};
const std::vector<sample> F2 = {{"s1a", "S1", "001"}, {"s1b", "S1", "010"}, {"s1c", "S1", "100"},
                                {"s2a", "S2", "001"}, {"s2b", "S2", "100"}, {"s2c", "S2", "010"}};
constexpr int A = 1, B = 2, C = 3, D = 4;
const QString unconnected = "Error: Some cliques left unconnected - compositing of sections recommended";

std::vector<QString> labels(const Tlevellist& list) {
  std::vector<QString> v;
  for (const auto& l : list)
    v.push_back(l->levelabel);
  return v;
}

std::vector<int> members(const setofbyte16& s, int N) {
  std::vector<int> v;
  for (int t = 1; t <= N; ++t)
    if (inset16(t, s)) v.push_back(t);
  return v;
}

// The limits of 4095 and 4096 taxa are tried through lumo-probe (test_unitaryprobe), which reads
// such a wide sheet from a file.
TEST(unitary, refusesselectionsitcannotzone) {
  struct refusal {
    const char* name;
    int taxa;
    bool group;
    QString message;  // empty: the window opens
  } cases[] = {
      {"one taxon", 1, true, "Error: Too few taxa (min 2)"},
      {"no sections", 3, false, "Error: Need one group column (sections)"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.name);
    QString types, names, row1 = "r1", row2 = "r2";
    for (int t = 1; t <= r.taxa; ++t) {
      types += "\t-";
      names += "\tt" + QString::number(t);
      row1 += "\t1";
      row2 += "\t0";
    }
    if (r.group) types += "\tGroup", names += "\tg", row1 += "\tS1", row2 += "\tS1";
    uabench bench;
    TunitaryForm* w = bench.open(types + "\n" + names + "\n" + row1 + "\n" + row2);
    ASSERT_TRUE(w);
    if (r.message.isEmpty()) {
      EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(w->arr->numcolumns, r.taxa);
    } else {
      EXPECT_EQ(bench.messages().texts(), std::vector<QString>{r.message});
      EXPECT_FALSE(w->isVisible());
      EXPECT_FALSE(w->arr);
    }
  }
}

TEST(unitary, duplicatednamesaretoldonceandtherungoeson) {
  uabench bench;
  TunitaryForm* w =
      bench.open(uasheet({"Glob", "X", "Glob"},
                         {{"a", "S1", "100"}, {"b", "S1", "010"}, {"c", "S2", "100"}, {"d", "S2", "011"}}));
  ASSERT_TRUE(w);
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Taxon Glob duplicated"});
  EXPECT_EQ(w->reshorLabel->text(), "2");
  EXPECT_TRUE(w->BGD.length() > 0);
}

// Expected values of F1 and F2 worked out by hand from the sections: A lies below B below C in both
// sections of F1; F2 swaps A and B in its second section.
TEST(unitary, consistentandcontradictedsections) {
  {
    uabench bench;
    TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
    ASSERT_TRUE(w);
    bench.compute(w);
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
    ASSERT_TRUE(w->BGB);
    EXPECT_EQ(w->BGB->size(), 6u);
    EXPECT_EQ(w->reshorLabel->text(), "3");
    EXPECT_EQ(labels(*w->BGC), (std::vector<QString>{"s2a", "s2b", "s2c"}));
    EXPECT_EQ(w->BGD.at(A, B), 2);
    EXPECT_EQ(w->BGD.at(A, C), 2);
    EXPECT_EQ(w->BGD.at(B, C), 2);
    EXPECT_EQ(w->BGD.at(B, A), 0);
    EXPECT_TRUE(w->revers.at(B, A));
    EXPECT_FALSE(w->revers.at(A, B));
    for (int t : {A, B, C})
      EXPECT_EQ(w->BGD.at(t, t), -1);
    EXPECT_TRUE(w->goButton->isEnabled());
    EXPECT_TRUE(w->statusLabel->text().isEmpty());
    EXPECT_EQ(gridtotext(*w->secsimGrid),
              "Section 1\tSection 2\tCommon species\tPercentage\r\nS1\tS2\t3\t100\r\n");
  }
  {
    uabench bench;
    TunitaryForm* w = bench.open(uasheet(abc, F2));
    ASSERT_TRUE(w);
    bench.compute(w);
    EXPECT_EQ(w->BGDOrig.at(A, B), 1);
    EXPECT_EQ(w->BGDOrig.at(B, A), 1);
    EXPECT_TRUE(w->revers.at(A, B));
    EXPECT_TRUE(w->revers.at(B, A));
    EXPECT_EQ(w->BGD.at(A, B), -1);
    EXPECT_EQ(w->BGD.at(B, A), -1);
    // C lies above both in every section.
    EXPECT_EQ(w->BGD.at(A, C), 2);
    EXPECT_EQ(w->BGDOrig.at(C, A), 0);
  }
  {
    uabench bench;
    TunitaryForm* w = bench.open(uasheet(abc, {{"a", "S1", "100"}, {"b", "S1", "011"}}));
    ASSERT_TRUE(w);
    EXPECT_EQ(gridtotext(*w->secsimGrid), "Section 1\tSection 2\tCommon species\tPercentage\r\n");
  }
}

// Percentages by hand: S1 {A,B}, S2 {B,C}, S3 {A,B,C}, S4 {} give S1-S3 2/3, S2-S3 2/3, S1-S2 1/3,
// and 0 for every pair with the empty section; sorted highest first, the deselected S4 included.
TEST(unitary, sectionsimilaritiessorthighestfirst) {
  uabench bench;
  TunitaryForm* w = bench.open(
      uasheet(abc, {{"a", "S1", "110"}, {"b", "S2", "011"}, {"c", "S3", "111"}, {"d", "S4", "000"}}));
  ASSERT_TRUE(w);
  Tresultgrid& g = *w->secsimGrid;
  ASSERT_EQ(g.rowcount(), 7);
  std::vector<QString> percent;
  for (int r = 1; r < g.rowcount(); ++r)
    percent.push_back(g.cell(3, r));
  EXPECT_EQ(percent, (std::vector<QString>{"66", "66", "33", "0", "0", "0"}));
  std::set<QString> top{g.cell(0, 1) + g.cell(1, 1), g.cell(0, 2) + g.cell(1, 2)};
  EXPECT_EQ(top, (std::set<QString>{"S1S3", "S2S3"}));
  EXPECT_EQ(g.cell(0, 3) + g.cell(1, 3) + g.cell(2, 3), "S1S21");
}

TEST(unitary, horizons) {
  struct horizoncase {
    const char* name;
    std::vector<sample> rows;
    bool endemic;
    std::vector<QString> local;            // BGB by sample
    std::vector<std::vector<int>> filled;  // taxa of each BGA level after the filling
    bool oneresidual;
  } cases[] = {
      {"top and bottom fill the samples between",
       {{"a", "S1", "100"}, {"b", "S1", "010"}, {"c", "S1", "100"}, {"d", "S2", "001"}, {"e", "S2", "010"}},
       false,
       {"b", "d", "e"},
       {{A}, {A, B}, {A}, {C}, {B}},
       false},
      {"of equal samples the later stays",
       {{"a", "S1", "110"}, {"b", "S1", "110"}, {"c", "S2", "001"}, {"d", "S2", "100"}},
       false,
       {"b", "c", "d"},
       {{A, B}, {A, B}, {C}, {A}},
       false},
      {"empty section leaves one empty horizon",
       {{"a", "S1", "000"}, {"b", "S1", "000"}, {"c", "S2", "100"}, {"d", "S2", "010"}},
       false,
       {"b", "c", "d"},
       {{}, {}, {A}, {B}},
       false},
      {"endemic taxa are removed",
       {{"a", "S1", "101"}, {"b", "S1", "010"}, {"c", "S2", "100"}, {"d", "S2", "010"}},
       true,
       {"a", "b", "c", "d"},
       {{A}, {B}, {A}, {B}},
       false},
      {"all samples equal",
       {{"a", "S1", "110"}, {"b", "S2", "110"}},
       false,
       {"a", "b"},
       {{A, B}, {A, B}},
       true},
  };
  for (const horizoncase& h : cases) {
    SCOPED_TRACE(h.name);
    uabench bench;
    TunitaryForm* w = bench.open(uasheet(abc, h.rows));
    ASSERT_TRUE(w);
    if (h.endemic) bench.setoption("endemicCheck", "true");
    bench.compute(w);
    EXPECT_EQ(labels(*w->BGB), h.local);
    std::vector<std::vector<int>> filled;
    for (const auto& l : *w->BGA)
      filled.push_back(members(l->taxa, 3));
    EXPECT_EQ(filled, h.filled);
    if (h.endemic) {
      for (const auto& l : *w->BGA)
        EXPECT_FALSE(inset16(C, l->origtaxa));
    }
    EXPECT_EQ(bench.messages().texts(),
              h.oneresidual
                  ? std::vector<QString>{"Error: Only one residual horizon - no stratigraphic information"}
                  : std::vector<QString>{});
    EXPECT_TRUE(w->goButton->isEnabled());
    EXPECT_TRUE(w->statusLabel->text().isEmpty());
  }
  // Every section deselected leaves no level.
  uabench bench;
  TunitaryForm* w = bench.open(uasheet(abc, F2));
  ASSERT_TRUE(w);
  w->sectionListBox->clearSelection();
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Only one residual horizon - no stratigraphic information"});
  EXPECT_TRUE(w->BGA->empty());
  EXPECT_TRUE(w->goButton->isEnabled());
  EXPECT_TRUE(w->statusLabel->text().isEmpty());
}

TEST(unitary, inputfilesreadandwrite) {
  Tresultgrid grid;
  auto fresh = [&](int columns) {
    grid.setsize(columns, 2);
    grid.clearcells();
  };
  auto cells = [&](int columns) {
    QStringList v;
    for (int r = 1; r < grid.rowcount(); ++r)
      for (int c = 0; c < columns; ++c)
        v << grid.cell(c, r);
    return v;
  };
  fresh(2);
  readgridfile(grid, "A\tB\r\nC\t.\r\n", 2);
  EXPECT_EQ(cells(2), (QStringList{"A", "B", "C", "", "", ""}));
  EXPECT_EQ(writegridfile(grid, 2), "A\tB\t\r\nC\t.\t\r\n");
  // What it writes reads back as it was.
  const QByteArray written = writegridfile(grid, 2);
  fresh(2);
  readgridfile(grid, written, 2);
  EXPECT_EQ(writegridfile(grid, 2), written);
  fresh(2);
  readgridfile(grid, "A B C\r\n", 2);
  EXPECT_EQ(cells(2).mid(0, 2), (QStringList{"A", "B"}));
  EXPECT_EQ(grid.colcount(), 2);
  // A last token without a separator, and lines ended by LF alone.
  fresh(2);
  readgridfile(grid, "A\tB", 2);
  EXPECT_EQ(cells(2).mid(0, 2), (QStringList{"A", "B"}));
  fresh(2);
  readgridfile(grid, "A\tB\nC\tD\n", 2);
  EXPECT_EQ(cells(2).mid(0, 4), (QStringList{"A", "B", "C", "D"}));
  fresh(3);
  grid.setrowcount(4);
  grid.setcell(0, 1, "x");
  grid.setcell(1, 3, "y");
  grid.setcell(2, 3, "m");
  EXPECT_EQ(writegridfile(grid, 3), "x\t.\t.\t\r\n.\t.\t.\t\r\n.\ty\tm\t\r\n");
  // Rows below those read keep their content.
  readgridfile(grid, ".x\tq\r\n", 3);
  EXPECT_EQ(grid.cell(0, 1), "");
  EXPECT_EQ(grid.cell(1, 1), "q");
  EXPECT_EQ(grid.cell(1, 3), "y");
  // The program's code page.
  fresh(2);
  readgridfile(grid,
               "Gl\xF6"
               "b\tx\r\n",
               2);
  EXPECT_EQ(grid.cell(0, 1), QString::fromUtf8("Gl\u00F6b"));
  EXPECT_EQ(writegridfile(grid, 2),
            "Gl\xF6"
            "b\tx\t\r\n");
}

TEST(unitary, hardsuperpositionsfromthetable) {
  uabench bench;
  TunitaryForm* w = bench.open(fixturefile("unitary_f1.txt"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->hardsuperposGrid->cell(0, 0), "Taxon above");
  EXPECT_EQ(w->hardsuperposGrid->cell(1, 0), "Taxon below");
  EXPECT_EQ(w->markerGrid->cell(2, 0), "Marker name");
  bench.load(w->hardsuperpos_loadButton, "A\tB\r\nQ\tC\r\n");
  EXPECT_EQ(w->hardsuperposGrid->cell(0, 1), "A");
  EXPECT_EQ(bench.messages().filters.back(), "All files (*.*);;Text files (*.txt)");
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_EQ(w->BGD.at(B, A), hardsuperpos);
  EXPECT_EQ(w->BGD.at(A, B), 0);
  // Q is no taxon of the selection: C keeps what the sections say.
  EXPECT_EQ(w->BGD.at(A, C), 2);
  EXPECT_EQ(w->BGD.at(C, A), 0);
  EXPECT_EQ(w->hardsupertaxlist->size(), 2u);
  EXPECT_EQ(bench.save(w->hardsuperpos_saveButton), "A\tB\t\r\nQ\tC\t\r\n");
  EXPECT_EQ(bench.messages().filters.back(), "Text (*.txt)");
  // A save that fails says why, with the file's name.
  const QString nowhere = bench.dir.filePath("missing/table.txt");
  bench.messages().clear();
  bench.messages().queue(savefile{nowhere, "Text (*.txt)"});
  w->savemarkerButton->click();
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Could not save \"" + nowhere + "\": No such file or directory"});
  bench.messages().clear();
  // A file that cannot be read leaves the table as it was.
  const QString before = gridtotext(*w->hardsuperposGrid);
  bench.messages().queue(bench.dir.filePath("missing/none.txt"));
  w->hardsuperpos_loadButton->click();
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Could not open file"});
  EXPECT_EQ(gridtotext(*w->hardsuperposGrid), before);
}

namespace {

const QStringList abcd{"A", "B", "C", "D"};
const std::vector<sample> beds = {
    {"s1a", "S1", "0100"}, {"s1b", "S1", "1000"}, {"s2a", "S2", "0001"}, {"s2b", "S2", "0010"}};

}  // namespace

// Expected matrix worked out by hand: the bed puts S2's s2b above S1's s1b, so A (at s1b) lies below
// C and D, C is above A, and B (at s1a, above the bed) has no relation to C.
TEST(unitary, markerbedslinksections) {
  uabench bench;
  TunitaryForm* w = bench.open(uasheet(abcd, beds));
  ASSERT_TRUE(w);
  bench.load(w->loadmarkerButton, "s1b\t.\tm\t\r\n.\ts2b\tm\t\r\n");
  const std::vector<QString> statuses = bench.computewatching(w);
  // B, above the bed, lies beside the path A, C, D.
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{unconnected});
  ASSERT_TRUE(w->markerlinklist);
  ASSERT_EQ(w->markerlinklist->size(), 1u);
  EXPECT_EQ((*w->markerlinklist)[0].upper, 3);
  EXPECT_EQ((*w->markerlinklist)[0].lower, 1);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Superpositions: taxon 1"), statuses.end());
  EXPECT_EQ(w->BGD.at(A, C), 1);
  EXPECT_EQ(w->BGD.at(A, D), 1);
  EXPECT_EQ(w->BGD.at(B, C), 0);
  EXPECT_TRUE(w->revers.at(C, A));
  EXPECT_FALSE(w->revers.at(A, C));
  EXPECT_TRUE(w->statusLabel->text().isEmpty());
}

TEST(unitary, markerbedmessages) {
  struct messagecase {
    const char* name;
    std::vector<sample> rows;
    QByteArray file;
    QString message;
    bool deselectS3 = false;
  } cases[] = {
      {"unknown sample", beds, "X\t.\tm\t\r\n", "Error: Marker bed sample X not found"},
      {"blank row", beds, ".\t.\tm\t\r\ns1a\t.\tm\t\r\n",
       "Error: Marker bed above and below sample are blank"},
      {"name in two sections",
       {beds[0], beds[1], beds[2], beds[3], {"s1b", "S3", "0110"}},
       "s1b\t.\tm\t\r\n",
       "Error: Marker bed sample s1b not unique"},
      {"name in a deselected section",
       {beds[0], beds[1], beds[2], beds[3], {"s1b", "S3", "0110"}},
       "s1b\t.\tm\t\r\n",
       "",
       true},
      {"both samples", beds, "s1b\ts2b\tm\t\r\n",
       "Error: Both below and above sample given for marker bed - exiting"},
  };
  for (const messagecase& m : cases) {
    SCOPED_TRACE(m.name);
    uabench bench;
    TunitaryForm* w = bench.open(uasheet(abcd, m.rows));
    ASSERT_TRUE(w);
    if (m.deselectS3) w->sectionListBox->item(2)->setSelected(false);
    bench.load(w->loadmarkerButton, m.file);
    bench.compute(w);
    // The cliques that the run leaves beside its path without the links are no concern here.
    std::vector<QString> texts = bench.messages().texts();
    std::erase(texts, unconnected);
    EXPECT_EQ(texts, m.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{m.message});
    // The run goes on, without links.
    ASSERT_TRUE(w->markerlinklist);
    EXPECT_TRUE(w->markerlinklist->empty());
    EXPECT_EQ(w->BGD.length(), 5);
  }
  // Two beds that put S1's bottom s1b above S2's top s2a and S2's bottom s2b above S1's top s1a: the
  // walks for E, found nowhere, come back to the level they started from.
  std::vector<sample> rows;
  for (const sample& b : beds)
    rows.push_back({b.name, b.section, b.presence + "0"});
  uabench bench;
  TunitaryForm* w = bench.open(uasheet({"A", "B", "C", "D", "E"}, rows));
  ASSERT_TRUE(w);
  bench.load(w->loadmarkerButton, ".\ts1b\tm\t\r\ns2a\t.\tm\t\r\n.\ts2b\tn\t\r\ns1a\t.\tn\t\r\n");
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Cycle in section superpositions"});
  EXPECT_FALSE(w->BGB);
  EXPECT_TRUE(w->goButton->isEnabled());
  EXPECT_TRUE(w->statusLabel->text().isEmpty());
}

// "No level below" is a position no selection reaches: with more than 99,999 samples the level at
// position 99,999 is a real one and ends a link like any other.
TEST(unitary, largesectionsplacemarkersbeyondformerlimit) {
  auto a = std::make_unique<Tmyarray>();
  const int rows = 100003;
  a->numrows = rows;
  a->numcolumns = 2;
  a->colnames = {"A", "B"};
  a->arr.setlength(rows + 1, 3, 0.0);
  a->group1nums.setlength(rows + 1, 1);
  a->group1names = {"S1", "S2"};
  a->numgroups = a->numgroups1 = 1;
  for (int r = 1; r <= rows; ++r) {
    a->rownames << "r" + QString::number(r);
    a->arr[r][1 + r % 2] = 1;
    if (r > 100000) a->group1nums[r] = 2;
  }
  TunitaryForm w(nullptr);
  w.arr = std::move(a);
  w.sectionListBox->addItems({"S1", "S2"});
  w.sectionListBox->selectAll();
  // The bed lies below r99999 (position 99,998) in S1, whose next level r100000 is at 99,999, and
  // below S2's top r100001 (position 100,000).
  w.markerGrid->setrowcount(3);
  w.markerGrid->setcell(1, 1, "r99999");
  w.markerGrid->setcell(2, 1, "m");
  w.markerGrid->setcell(1, 2, "r100001");
  w.markerGrid->setcell(2, 2, "m");
  w.takeoptions(w);
  w.buildlevels();
  w.makemarkerlinklist();
  ASSERT_TRUE(w.markerlinklist);
  ASSERT_EQ(w.markerlinklist->size(), 2u);
  EXPECT_EQ((*w.markerlinklist)[0].upper, 99998);
  EXPECT_EQ((*w.markerlinklist)[0].lower, 100001);
  EXPECT_EQ((*w.markerlinklist)[1].upper, 100000);
  EXPECT_EQ((*w.markerlinklist)[1].lower, 99999);
  // The sample at S1's very bottom has nothing below it.
  w.markerGrid->setcell(1, 1, "r100000");
  w.setupmarkers();
  w.makemarkerlinklist();
  EXPECT_EQ((*w.markerlist)[0].belowlevel, nolevel);
  EXPECT_EQ((*w.markerlist)[0].abovelevel, 99999);
  ASSERT_EQ(w.markerlinklist->size(), 1u);
  EXPECT_EQ((*w.markerlinklist)[0].upper, 99999);
  EXPECT_EQ((*w.markerlinklist)[0].lower, 100001);
}

TEST(unitary, busywhileitcomputes) {
  // 2000 samples of 300 taxa in 10 sections of 200: taxon t lives around row 2t/3 of each section,
  // a little shifted from section to section, and is seen where a fixed hash says so.
  QString s;
  for (int t = 1; t <= 300; ++t)
    s += "\t-";
  s += "\tGroup\n";
  for (int t = 1; t <= 300; ++t)
    s += "\tt" + QString::number(t);
  s += "\tSection";
  std::uint32_t h = 12345;
  for (int r = 1; r <= 2000; ++r) {
    const int section = (r - 1) / 200, row = (r - 1) % 200;
    s += "\nr" + QString::number(r);
    for (int t = 1; t <= 300; ++t) {
      h = h * 1664525u + 1013904223u;
      const bool inrange = std::abs(row - (2 * t / 3 + 7 * section % 20)) < 10;
      s += inrange && (h >> 28) < 8 ? "\t1" : "\t0";
    }
    s += "\tS" + QString::number(section + 1);
  }
  uabench bench;
  TunitaryForm* w = bench.open(s);
  ASSERT_TRUE(w);
  // While the run goes on in the background its options and "Compute" are off, Copy and Close
  // stay usable (closing stops the run; the long-run tests show that).
  bool sawbusy = false;
  QTimer::singleShot(0, w, [&] {
    sawbusy = w->processing && !w->goButton->isEnabled() && w->bottomPanel->closeButton->isEnabled() &&
              !w->endemicCheck->isEnabled() && !w->skipmaxCheck->isEnabled() &&
              !w->mergeNumber->isEnabled() && !w->sectionListBox->isEnabled() &&
              !w->loadmarkerButton->isEnabled() && w->bottomPanel->copyButton->isEnabled();
  });
  bench.compute(w);
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{});
  EXPECT_TRUE(sawbusy);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->processing);
  for (QWidget* c : std::initializer_list<QWidget*>{w->goButton, w->bottomPanel->closeButton, w->endemicCheck,
                                                    w->mergeNumber, w->sectionListBox, w->loadmarkerButton})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_EQ(w->BGD.length(), 301);

  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("untouched");
  w->TabControl1->setCurrentIndex(0);
  w->controlTabs->setCurrentIndex(0);
  w->bottomPanel->copyButton->click();
  EXPECT_EQ(clipboard->text(), "untouched");
  w->controlTabs->setCurrentIndex(3);
  w->bottomPanel->copyButton->click();
  EXPECT_EQ(clipboard->text(), gridtotext(*w->markerGrid));
  w->TabControl1->setCurrentIndex(2);
  w->cliquesTabs->setCurrentIndex(1);
  EXPECT_EQ(w->shownpage().grid, w->contrasGrid);
}

}  // namespace test_unitary
