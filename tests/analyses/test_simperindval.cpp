#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyses/multitests/genestatUnit.h"
#include "analyses/multitests/indvalUnit.h"
#include "analyses/multitests/similarityUnit.h"
#include "analyses/multitests/simperUnit.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_simperindval {

struct simperbench : taskbench<TsimperForm> {
  simperbench() : taskbench("Multivariate/Tests/SIMPER") {}
};
// The indicator species' permutations run as a background task.
struct indvalbench : taskbench<TindvalForm> {
  indvalbench() : taskbench("Multivariate/Tests/Indicator species") {}
};
struct similaritybench : taskbench<TsimilarityForm> {
  similaritybench() : taskbench("Multivariate/Similarity and distance indices") {}
};
struct genestatbench : commandbench<TgenestatForm> {
  genestatbench() : commandbench("Multivariate/Genetic sequence stats") {}
};

QStringList gridrowtexts(const Tresultgrid* g, int r) {
  QStringList row;
  for (int c = 0; c < g->colcount(); ++c)
    row << g->cell(c, r);
  return row;
}

// Rows of numbers named r1, r2, ... under columns x1, x2, ...
QString rowsheet(const std::vector<QStringList>& rows, const QStringList& groups = {}) {
  const qsizetype n = rows[0].size();
  QString types, names;
  for (qsizetype j = 0; j < n; ++j) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tx%1").arg(j + 1);
  }
  if (!groups.isEmpty()) {
    types += QStringLiteral("\tGroup");
    names += QStringLiteral("\tg");
  }
  QString s = types + "\n" + names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    s += QStringLiteral("\nr%1\t").arg(i + 1) + rows[i].join('\t');
    if (!groups.isEmpty()) s += "\t" + groups.value(static_cast<qsizetype>(i));
  }
  return s;
}

// F2, a against b. R: s <- summary(vegan::simper(F2, g, permutations = 0))$a_b; average x 100,
// cusum x 100, ava and avb give the Bray-Curtis rows. Euclidean: the mean squared differences over
// the 9 pairs, by hand. Cosine and Chord: scipy, mean of 1 - cdist(a, b, "cosine") and of the squared
// Euclidean distances of the rows scaled to unit length. Pooled: the Bray-Curtis terms summed over
// the 27 pairs of rows of different groups (numpy).
TEST(simper, contributionsbymeasureandpooled) {
  simperbench bench;
  bench.sheet(datafixture("multitests_f2.txt"));
  TsimperForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "SIMPER");
  EXPECT_EQ(w->groupCombo1->currentText(), "a");
  EXPECT_EQ(w->groupCombo2->currentText(), "b");
  const Tresultgrid* g = w->simperGrid;
  EXPECT_EQ(w->deltaLabel->text(), "59.77");
  ASSERT_EQ(g->colcount(), 6);
  ASSERT_EQ(g->rowcount(), 4);
  EXPECT_EQ(gridrowtexts(g, 0),
            (QStringList{"Taxon", "Av. dissim", "Contrib. %", "Cumulative %", "Mean a", "Mean b"}));
  EXPECT_EQ(gridrowtexts(g, 1), (QStringList{"t2", "24.58", "41.12", "41.12", "1", "5"}));
  EXPECT_EQ(gridrowtexts(g, 2), (QStringList{"t1", "22.96", "38.41", "79.53", "1.33", "5"}));
  EXPECT_EQ(gridrowtexts(g, 3), (QStringList{"t3", "12.23", "20.47", "100", "3", "1"}));

  // A changed measure waits for "Recompute".
  bench.setoption("distCombo", "Euclidean");
  EXPECT_EQ(w->deltaLabel->text(), "59.77");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->deltaLabel->text(), "37");
  EXPECT_EQ(g->cell(0, 1), "t2");
  EXPECT_EQ(g->cell(1, 1), "17.33");
  EXPECT_EQ(g->cell(1, 2), "14.33");
  EXPECT_EQ(g->cell(1, 3), "5.333");
  bench.setoption("distCombo", "Cosine");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->deltaLabel->text(), "0.5693");
  bench.setoption("distCombo", "Chord");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->deltaLabel->text(), "0.8614");

  bench.setoption("distCombo", "Bray-Curtis");
  bench.setoption("poolCheck", "true");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->deltaLabel->text(), "53.38");
  ASSERT_EQ(g->colcount(), 7);
  EXPECT_EQ(gridrowtexts(g, 0), (QStringList{"Taxon", "Av. dissim", "Contrib. %", "Cumulative %", "Mean a",
                                             "Mean b", "Mean c"}));
  EXPECT_EQ(g->cell(0, 1), "t2");
  EXPECT_EQ(g->cell(1, 1), "21.71");
  EXPECT_EQ(g->cell(0, 2), "t3");
  EXPECT_EQ(g->cell(1, 2), "19.27");
  EXPECT_EQ(g->cell(0, 3), "t1");
  EXPECT_EQ(g->cell(1, 3), "12.4");
  EXPECT_EQ(g->cell(3, 3), "100");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

  // The same group twice is refused and the table stays.
  bench.setoption("poolCheck", "false");
  bench.setoption("groupCombo2", "a");
  const QString before = gridtotext(*g);
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(messagetexts(bench.messages()), QStringList{"Please select two different groups"});
  EXPECT_EQ(gridtotext(*g), before);
  EXPECT_EQ(w->deltaLabel->text(), "53.38");
}

// Identical groups leave no dissimilarity to share out; a missing cell takes its column's mean.
TEST(simper, identicalgroupsandmissingcells) {
  {
    simperbench bench;
    bench.sheet(rowsheet({{"1", "2"}, {"1", "2"}, {"1", "2"}, {"1", "2"}}, {"a", "a", "b", "b"}));
    TsimperForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->deltaLabel->text(), "0");
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(w->simperGrid->cell(2, r), "0");
      EXPECT_EQ(w->simperGrid->cell(3, r), "0");
    }
  }
  // x1 of row 2 missing: the column mean (1 + 3 + 5) / 3 = 3 stands in. Rows a (1,1) (3,1), b (3,1)
  // (5,1): Euclidean terms of x1 (1-3)^2, (1-5)^2, 0, (3-5)^2 -> mean 6; x2 0. Means of x1: a (1 + 3) / 2,
  // b (3 + 5) / 2.
  simperbench bench;
  bench.sheet(rowsheet({{"1", "1"}, {"", "1"}, {"3", "1"}, {"5", "1"}}, {"a", "a", "b", "b"}));
  TsimperForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("distCombo", "Euclidean");
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_EQ(w->deltaLabel->text(), "6");
  EXPECT_EQ(gridrowtexts(w->simperGrid, 1), (QStringList{"x1", "6", "100", "100", "2", "4"}));
}

TEST(simperindval, badinputleavesnowindow) {
  struct badcase {
    const char* path;
    QString sheet;
    const char* message;
  };
  const QString threerows = rowsheet({{"1", "2"}, {"2", "3"}, {"3", "1"}}, {"a", "a", "b"});
  const QString onegroup4 = rowsheet({{"1", "2"}, {"2", "3"}, {"3", "1"}, {"1", "1"}}, {"a", "a", "a", "a"});
  const QString unknowngroup = rowsheet({{"1", "2"}, {"2", "3"}, {"3", "1"}, {"1", "1"}}, {"a", "?", "b", "b"});
  const QString fiverows = rowsheet({{"1", "2"}, {"2", "3"}, {"3", "1"}, {"1", "1"}, {"2", "2"}},
                                    {"a", "a", "b", "b", "b"});
  const QString onegroup6 = rowsheet({{"1", "2"}, {"2", "3"}, {"3", "1"}, {"1", "1"}, {"2", "2"}, {"0", "1"}},
                                     {"a", "a", "a", "a", "a", "a"});
  const badcase cases[] = {
      {"Multivariate/Tests/SIMPER", threerows, "Must have at least 4 rows and 2 columns"},
      {"Multivariate/Tests/SIMPER", onegroup4, "Must have at least two groups"},
      {"Multivariate/Tests/SIMPER", unknowngroup, "Group column can not contain unknown values"},
      {"Multivariate/Tests/Indicator species", fiverows, "At least 6 rows required"},
      {"Multivariate/Tests/Indicator species", onegroup6, "At least two groups required"},
      {"Multivariate/Similarity and distance indices", rowsheet({{"1", "2"}}), "At least two rows required"},
      {"Multivariate/Ordination/Seriation", rowsheet({{"1"}, {"0"}, {"1"}}), "At least 2 rows and 2 columns required"},
  };
  for (const badcase& c : cases) {
    workbench bench;
    bench.fill(c.sheet, 3, 1);
    ASSERT_TRUE(bench.select("all"));
    bench.command(QLatin1String(c.path));
    bench.processevents();
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{QLatin1String(c.message)}) << c.path;
    ASSERT_TRUE(bench.commandwindow()) << c.path;
    EXPECT_FALSE(bench.commandwindow()->isVisible()) << c.path;
  }
}

// F9. The tables from the formulas by hand: group 1 sums (12, 1, 1), group 2 (1, 9, 3), three rows
// each; A = mean / sum of means, B = share of rows present, IndVal = 100 A B.
TEST(indval, tablespermutationsandplot) {
  indvalbench bench;
  bench.sheet(datafixture("multitests_f9.txt"));
  setrandomseed(-2);
  TindvalForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Indicator species");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->colcount(), 4);
  ASSERT_EQ(g->rowcount(), 3);
  EXPECT_EQ(gridrowtexts(g, 0), (QStringList{"", "t1", "t2", "t3"}));
  EXPECT_EQ(gridrowtexts(g, 1), (QStringList{"1", "92.31", "3.333", "8.333"}));
  EXPECT_EQ(gridrowtexts(g, 2), (QStringList{"2", "2.564", "90", "50"}));
  bench.setoption("ComboBox1", "Specificity A");
  EXPECT_EQ(g->cell(1, 1), "0.9231");
  bench.setoption("ComboBox1", "Fidelity B");
  EXPECT_EQ(g->cell(3, 2), "0.6667");

  bench.setoption("ComboBox1", "p(raw)");
  std::vector<double> p;
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j) {
      const double v = cellvalue(g->cell(j, k));
      EXPECT_NEAR(v * 10000, std::round(v * 10000), 1e-6) << g->cell(j, k).toStdString();
      EXPECT_GE(v, 0.0001);
      EXPECT_EQ(g->background(j, k), v < 0.05 ? 0xFFFAEBD7u : 0xFFFFFFFFu);
      p.push_back(v);
    }
  // Taxon 1 in group 1 is the strongest indicator: 2 of the 20 splits reach its IndVal or more.
  EXPECT_LT(p[0], 0.2);
  bench.setoption("ComboBox1", "p(Bonferroni)");
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(cellvalue(g->cell(j, k)), std::min(1.0, 6 * p[static_cast<std::size_t>((k - 1) * 3 + j - 1)]),
                  1e-3);

  // The shared generator from the same seed gives the same p values.
  const TarrayDD first = w->parr;
  setrandomseed(-2);
  EXPECT_EQ(bench.command("Multivariate/Tests/Indicator species").status, workbench::outcome::ran);
  EXPECT_TRUE(bench.waitidle());
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(w->parr[k][j], first[k][j]);

  // The circle of taxon 1 in group 1 (top row of the plot).
  const grcontext* grc = w->grc;
  const grobject* circle = nullptr;
  int circles = 0;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Colcircle) {
      if (!circle) circle = o.get();
      ++circles;
    }
  ASSERT_TRUE(circle);
  EXPECT_EQ(circles, 6);
  EXPECT_DOUBLE_EQ(circle->x1, 0.5);
  EXPECT_DOUBLE_EQ(circle->y1, 1.5);
  EXPECT_NEAR(circle->r, 0.41538, 1e-5);
  EXPECT_EQ(*grc->ylabelstringlist, (QStringList{"1", "2"}));
  EXPECT_DOUBLE_EQ(grc->colorscalemax, 100);
}

// The significance marks at the edge: p exactly 0.05 is neither boxed nor crossed and keeps its circle
// when the non-significant ones are left blank.
TEST(indval, significancemarks) {
  indvalbench bench;
  bench.sheet(datafixture("multitests_f9.txt"));
  TindvalForm* w = bench.run();
  ASSERT_TRUE(w);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j)
      w->parr[k][j] = 0.5;
  w->parr[1][1] = 0.01;
  w->parr[1][2] = 0.05;
  w->parr[2][3] = 0.005;
  auto count = [&](otype kind) {
    int n = 0;
    for (const auto& o : w->grc->grobjects)
      n += o->otyp == kind;
    return n;
  };
  bench.setoption("ppinkRadio", "true");
  EXPECT_EQ(count(otype::Rec), 2);
  EXPECT_EQ(count(otype::Colcircle), 6);
  bench.setoption("pcrossRadio", "true");
  EXPECT_EQ(count(otype::Rec), 0);
  EXPECT_EQ(count(otype::Line), 2 * 3);
  bench.setoption("pblankRadio", "true");
  EXPECT_EQ(count(otype::Line), 0);
  EXPECT_EQ(count(otype::Colcircle), 3);
  // Times N g = 6: 0.01 -> 0.06 and 0.05 -> 0.3 are no longer significant, 0.005 -> 0.03 still is.
  bench.setoption("bonfCheck", "true");
  EXPECT_EQ(count(otype::Colcircle), 1);
  bench.setoption("ppinkRadio", "true");
  EXPECT_EQ(count(otype::Rec), 1);
}

// A taxon absent from every sample indicates no group.
TEST(indval, absenttaxon) {
  indvalbench bench;
  bench.sheet(rowsheet({{"5", "0"}, {"3", "0"}, {"4", "0"}, {"0", "0"}, {"1", "0"}, {"0", "0"}},
                       {"1", "1", "1", "2", "2", "2"}));
  TindvalForm* w = bench.run();
  ASSERT_TRUE(w);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(w->Aarr[k][2], 0);
    EXPECT_EQ(w->IVarr[k][2], 0);
    EXPECT_EQ(w->parr[k][2], 1);
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Euclidean by hand: sqrt(1 + 9 + 16); Bray-Curtis R: 1 - vegdist(F2[1:2, ], "bray"); geodesic
// distances pyproj.Geod(ellps = "WGS84").inv (Vincenty on WGS-84).
TEST(similarity, matrixbyindex) {
  similaritybench bench;
  bench.sheet(rowsheet({{"2", "4", "1"}, {"3", "1", "5"}}));
  TsimilarityForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->corrCombo->count(), 26);
  EXPECT_EQ(w->corrCombo->itemText(22), "Geographical distance");
  const Tresultgrid* g = w->simGrid;
  EXPECT_EQ(gridtotext(*g), "\tr1\tr2\r\nr1\t0\t5.0990195\r\nr2\t5.0990195\t0\r\n");

  similaritybench f2;
  f2.sheet(datafixture("multitests_f2.txt"));
  TsimilarityForm* fw = f2.run("A1:C2");
  ASSERT_TRUE(fw);
  f2.setoption("corrCombo", "Bray-Curtis");
  EXPECT_EQ(fw->simGrid->cell(1, 2), "0.72727273");
  EXPECT_EQ(fw->simGrid->cell(1, 1), "1");

  similaritybench geo;
  geo.sheet(rowsheet({{"0", "0"}, {"0", "1"}, {"1", "0"}}));
  TsimilarityForm* gw = geo.run();
  ASSERT_TRUE(gw);
  geo.setoption("corrCombo", "Geographical distance");
  EXPECT_EQ(gw->simGrid->cell(1, 2), "111319.49");
  EXPECT_EQ(gw->simGrid->cell(1, 3), "110574.39");
  EXPECT_TRUE(geo.messages().messages.empty());
  // A failing routine leaves every data cell empty: the user matrix needs as many columns as rows.
  geo.setoption("corrCombo", "User-supplied distance");
  EXPECT_EQ(gridtotext(*gw->simGrid), "\tr1\tr2\tr3\r\nr1\t\t\t\r\nr2\t\t\t\r\nr3\t\t\t\r\n");
  EXPECT_FALSE(geo.messages().messages.empty());

  // The user's similarities shown as distances from the first diagonal element.
  similaritybench user;
  user.sheet(rowsheet({{"1", "0.5"}, {"0.5", "0.8"}}));
  TsimilarityForm* uw = user.run();
  ASSERT_TRUE(uw);
  user.setoption("corrCombo", "User-supplied similarity");
  EXPECT_EQ(gridtotext(*uw->simGrid), "\tr1\tr2\r\nr1\t0\t0.5\r\nr2\t0.5\t0.2\r\n");
}

// R: ape::dist.dna(as.DNAbin(...), model = "raw" / "JC69" / "TS" / "TV", pairwise.deletion = TRUE),
// TS and TV divided by the 6 common sites.
TEST(genestat, sequencestatistics) {
  genestatbench bench;
  bench.sheet(rowsheet({{"A", "C", "G", "T", "A", "A"}, {"A", "C", "G", "T", "G", "A"},
                        {"A", "T", "G", "T", "A", "C"}}));
  TgenestatForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Genetic sequence statistics");
  EXPECT_EQ(gridtotext(*w->statGrid),
            "Total length\t6\r\nPolymorphic sites\t3\r\nAverage gap\t0\r\nAverage A\t2.333\r\n"
            "Average T or U\t1.333\r\nAverage C\t1\r\nAverage G\t1.333\r\nAverage p dist\t0.3333\r\n"
            "Av. Jukes-Cantor d\t0.4844\r\nMax Jukes-Cantor d\t0.824\r\nAv. transitions (P)\t0.2222\r\n"
            "Av. transversions (Q)\t0.1111\r\nR=P/Q\t2\r\n");
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(genestat, undefinedratios) {
  struct undefinedcase {
    const char* name;
    std::vector<QStringList> rows;
    std::vector<std::pair<int, QString>> values;  // table row, value
  };
  const QString U = QStringLiteral("Undefined");
  const undefinedcase cases[] = {
      // p = 1: Jukes-Cantor undefined, the rest as usual.
      {"p above 0.75", {{"A", "A"}, {"C", "C"}}, {{7, "1"}, {8, U}, {9, U}, {11, "1"}, {12, "0"}}},
      // one transition out of two sites, no transversion; a gap in the second sequence is polymorphic.
      {"no transversion", {{"A", "C", "T"}, {"G", "C", ""}}, {{1, "2"}, {2, "0.5"}, {10, "0.5"}, {11, "0"}, {12, U}}},
      {"no common site", {{"A", ""}, {"", "C"}}, {{7, U}, {8, U}, {9, U}, {10, U}, {11, U}, {12, U}}},
      {"one sequence", {{"A", "C"}}, {{1, "0"}, {7, U}, {8, U}, {9, U}, {10, U}, {11, U}, {12, U}}},
  };
  for (const undefinedcase& c : cases) {
    genestatbench bench;
    bench.sheet(rowsheet(c.rows));
    TgenestatForm* w = bench.run();
    ASSERT_TRUE(w) << c.name;
    for (const auto& [row, text] : c.values)
      EXPECT_EQ(w->statGrid->cell(1, row), text) << c.name << " row " << row;
  }
}

// The contributions as one loop over the pairs sums them, the routine's form before the pairs ran in
// runs of rows on all cores; kept as the reference (Bray-Curtis and squared chord).
TarrayD oneloopcontributions(const TarrayDD& x, const TarrayI& group, int m, int n, int measure, bool pooled) {
  TarrayD rowsums(m + 1, 0.0), rowsqr(m + 1, 0.0), c(n + 1, 0.0);
  for (int r = 1; r <= m; ++r)
    for (int i = 1; i <= n; ++i) {
      rowsums[r] += x[r][i];
      rowsqr[r] += x[r][i] * x[r][i];
    }
  for (int j = 1; j <= m; ++j)
    for (int k = 1; k <= m; ++k)
      if (pooled ? group[j] > group[k] : group[j] == 1 && group[k] == 2)
        for (int i = 1; i <= n; ++i) {
          if (measure == 0) {
            const double s = rowsums[j] + rowsums[k];
            c[i] += s == 0 ? 0 : std::fabs(x[j][i] - x[k][i]) * 100 / s;
          } else {
            const double d = x[j][i] / std::sqrt(rowsqr[j]) - x[k][i] / std::sqrt(rowsqr[k]);
            c[i] += rowsqr[j] * rowsqr[k] > 0 ? d * d : 0;
          }
        }
  return c;
}

// 1,500 rows in three groups (17 runs of rows): the one loop's sums to rounding, pooled or for two
// groups, and a row of zeros among them.
TEST(simper, runsofrowsasoneloop) {
  const int m = 1500, n = 7;
  TarrayDD x(m + 1, n + 1);
  TarrayI group(m + 1, 0);
  for (int r = 1; r <= m; ++r) {
    group[r] = 1 + r % 3;
    for (int i = 1; i <= n; ++i)
      x[r][i] = r == 700 ? 0 : (r * 13 + i * 7 + group[r] * i) % 11;
  }
  for (const int measure : {0, 3})
    for (const bool pooled : {false, true}) {
      SCOPED_TRACE(measure * 10 + pooled);
      const TarrayD got = simpercontributions({&x, &group, m, n, measure, 1, 2, pooled});
      const TarrayD want = oneloopcontributions(x, group, m, n, measure, pooled);
      for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-11 * std::fabs(want[i])) << i;
    }
}

}  // namespace test_simperindval
