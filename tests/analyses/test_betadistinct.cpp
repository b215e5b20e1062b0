#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <vector>

#include "analyses/diversity/betadivUnit.h"
#include "analyses/diversity/distinctUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "divcomparetesting.h"
#include "numlib/distinctness.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_betadistinct {

const QString sipoo = (QString(LUMO_TEST_DATA) + QStringLiteral("/sipoo.dat"));

struct betabench : commandbench<TbetadivForm> {
  betabench() : commandbench("Diversity/Beta diversity") {}
};
struct distinctbench : taskbench<TdistinctForm> {
  distinctbench() : taskbench("Diversity/Taxonomic distinctness") {}
};

// Rows of named taxa under a type row and a name row, as commandbench::sheet reads them.
QString taxasheet(const QStringList& types, const QStringList& names, const std::vector<QStringList>& rows) {
  QString s = "\t" + types.join('\t') + "\n\t" + names.join('\t');
  int k = 0;
  for (const QStringList& row : rows)
    s += "\ntaxon" + QString::number(++k) + "\t" + row.join('\t');
  return s;
}

// The community table with its genus and family columns.
QString communitytaxa() {
  const char* const counts[10][3] = {{"25", "14", "9"}, {"12", "11", "7"}, {"7", "5", "4"}, {"4", "3", "3"},
                                     {"3", "3", "2"},   {"2", "1", "2"},   {"2", "1", "1"}, {"1", "1", "0"},
                                     {"1", "0", "0"},   {"1", "0", "5"}};
  const char* const genus[10] = {"g1", "g1", "g2", "g2", "g2", "g3", "g4", "g4", "g5", "g5"};
  const char* const family[10] = {"f1", "f1", "f1", "f1", "f1", "f2", "f2", "f2", "f3", "f3"};
  std::vector<QStringList> rows;
  for (int t = 0; t < 10; ++t)
    rows.push_back({counts[t][0], counts[t][1], counts[t][2], genus[t], family[t]});
  return taxasheet({"-", "-", "-", "Group", "Group"}, {"S1", "S2", "S3", "genus", "family"}, rows);
}

// The global indices by an R transcription of their formulas on vegan's sipoo (gains and losses
// between neighbouring islands); the pair Asplandet / Onas by vegan betadiver "w", "c", "-2", "-3"
// and "I" / ln 10.
TEST(betadiversity, sipooislands) {
  betabench bench;
  bench.open(sipoo);
  TbetadivForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(shownerrors(bench), "");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Beta diversity");
  const QString text = w->TMSFMXHTMLText1->plaintext();
  for (const char* line : {"Global beta diversities", "Whittaker:\t3.4776", "Harrison:\t0.20457", "Cody:\t74",
                           "Routledge:\t0.36264", "Wilson-Shmida:\t6.6269", "Mourelle:\t0.38982",
                           "Harrison 2:\t0.027682", "Williams:\t0.32"})
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();

  const Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.colcount(), 19);
  ASSERT_EQ(g.rowcount(), 19);
  EXPECT_EQ(g.cell(10, 0), "Asplandet");
  EXPECT_EQ(g.cell(0, 18), "Onas");
  EXPECT_EQ(g.cell(5, 5), "0");
  struct pair {
    const char *index, *value;
  };
  for (const pair& p :
       {pair{"Whittaker", "0.7619"}, pair{"Harrison", "0.7619"}, pair{"Cody", "16"},
        pair{"Routledge", "0.13979"}, pair{"Wilson-Shmida", "0.7619"}, pair{"Mourelle", "0.7619"},
        pair{"Harrison 2", "0.088235"}, pair{"Williams", "0.081081"}}) {
    bench.setoption("indexCombo", p.index);
    EXPECT_EQ(g.cell(10, 18), p.value) << p.index;
    EXPECT_EQ(g.cell(18, 10), p.value) << p.index;
  }
}

// By hand: identical samples of three taxa gain and lose nothing (Routledge: log10 6 - log10 2 -
// log10 3); disjoint samples of three taxa each: gamma 6, alpha 3, Smax 3.
TEST(betadiversity, identicaldisjointandempty) {
  betabench bench;
  bench.sheet(columnsheet({{"a", {"1", "2", "5", "0", "0", "0"}},
                           {"b", {"4", "1", "1", "0", "0", "0"}},
                           {"c", {"0", "0", "0", "1", "1", "1"}},
                           {"d", {"0", "0", "0", "0", "0", "0"}},
                           {"e", {"0", "-1", "", "0", "0", "0"}}}));
  TbetadivForm* w = bench.run();
  ASSERT_TRUE(w);
  const Tresultgrid& g = *w->TMSFMXGrid1;
  const char* const names[8] = {"Whittaker",     "Harrison", "Cody",       "Routledge",
                                "Wilson-Shmida", "Mourelle", "Harrison 2", "Williams"};
  const char* const disjoint[8] = {"1", "1", "3", "0.30103", "1", "1", "1", "0.5"};
  for (int k = 0; k < 8; ++k) {
    bench.setoption("indexCombo", names[k]);
    EXPECT_EQ(g.cell(2, 1), "0") << names[k];
    EXPECT_EQ(g.cell(3, 1), disjoint[k]) << names[k];
    EXPECT_EQ(g.cell(1, 3), disjoint[k]) << names[k];
    // Empty, and negative or missing cells are absences.
    EXPECT_EQ(g.cell(5, 4), "NA") << names[k];
    EXPECT_EQ(g.cell(4, 5), "NA") << names[k];
  }
  // The summary counts gains and losses between neighbours only: a b c d e gives 0 + 6 + 3 + 0.
  const QString text = w->TMSFMXHTMLText1->plaintext();
  EXPECT_TRUE(text.contains("Cody:\t4.5")) << text.toStdString();

  betabench none;
  none.sheet(columnsheet({{"a", {"0", "0"}}, {"b", {"0", ""}}}));
  TbetadivForm* v = none.run();
  ASSERT_TRUE(v);
  EXPECT_EQ(shownerrors(none), "");
  EXPECT_TRUE(v->TMSFMXHTMLText1->plaintext().contains("Whittaker:\tNA"));
  EXPECT_TRUE(v->TMSFMXHTMLText1->plaintext().contains("Cody:\tNA"));
  EXPECT_EQ(v->TMSFMXGrid1->cell(1, 2), "NA");

  betabench one;
  one.sheet(columnsheet({{"a", {"1", "0"}}}));
  TbetadivForm* u = one.run();
  ASSERT_TRUE(u);
  EXPECT_EQ(shownerrors(one), "Error: At least two columns (samples) required");
  EXPECT_FALSE(u->isVisible());
}

// vegan: taxondive(x, taxa2dist(tax, varstep = FALSE)), whose path lengths are ours times 100 / 3.
TEST(distinctness, communitygenusfamily) {
  QStringList first;
  for (int run = 0; run < 2; ++run) {
    distinctbench bench;
    bench.sheet(communitytaxa());
    setrandomseed(-2);
    TdistinctForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Taxonomic distinctness with pooled 95% conf.");
    const Tresultgrid& g = *w->distinctGrid;
    ASSERT_EQ(g.colcount(), 4);
    ASSERT_EQ(g.rowcount(), 7);
    EXPECT_EQ(g.cell(1, 0), "S1");
    EXPECT_EQ(g.cell(0, 1), "Diversity");
    EXPECT_EQ(g.cell(0, 2), "Lower limit");
    EXPECT_EQ(g.cell(0, 4), "Distinctness");
    EXPECT_EQ(g.cell(0, 6), "Upper limit");
    const char* const delta[3] = {"1.52", "1.447", "1.943"};
    const char* const star[3] = {"2.002", "1.851", "2.28"};
    QStringList cells;
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(g.cell(s, 1), delta[s - 1]);
      EXPECT_EQ(g.cell(s, 4), star[s - 1]);
      EXPECT_LE(gridnumber(g.cell(s, 2)), gridnumber(g.cell(s, 3)));
      EXPECT_LE(gridnumber(g.cell(s, 5)), gridnumber(g.cell(s, 6)));
      for (int r = 1; r <= 6; ++r)
        cells << g.cell(s, r);
    }
    if (run == 0)
      first = cells;
    else
      EXPECT_EQ(cells, first);
  }
}

TEST(distinctness, limitsandlevels) {
  {
    distinctbench bench;
    bench.sheet(communitytaxa());
    TdistinctForm* w = bench.run("A1:A10");  // the Group columns are not in this block
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "Error: At least one Group column must be included");
    EXPECT_FALSE(w->isVisible());
  }
  // A sample holding every individual of the pool: each subsample is the sample itself.
  {
    std::vector<QStringList> rows;
    const char* const counts[10] = {"25", "12", "7", "4", "3", "2", "2", "1", "1", "1"};
    const char* const genus[10] = {"g1", "g1", "g2", "g2", "g2", "g3", "g4", "g4", "g5", "g5"};
    const char* const family[10] = {"f1", "f1", "f1", "f1", "f1", "f2", "f2", "f2", "f3", "f3"};
    for (int t = 0; t < 10; ++t)
      rows.push_back({counts[t], genus[t], family[t]});
    distinctbench bench;
    bench.sheet(taxasheet({"-", "Group", "Group"}, {"S1", "genus", "family"}, rows));
    TdistinctForm* w = bench.run();
    ASSERT_TRUE(w);
    const Tresultgrid& g = *w->distinctGrid;
    EXPECT_EQ(g.cell(1, 1), "1.52");
    EXPECT_EQ(g.cell(1, 2), "1.52");
    EXPECT_EQ(g.cell(1, 3), "1.52");
    EXPECT_EQ(g.cell(1, 4), "2.002");
    EXPECT_EQ(g.cell(1, 5), "2.002");
    EXPECT_EQ(g.cell(1, 6), "2.002");
  }
  // One group holding every taxon: Delta* 1; every taxon its own group at two levels: Delta* 3, in
  // every subsample too. A sample of one taxon has no values.
  {
    distinctbench bench;
    bench.sheet(taxasheet({"-", "-", "Group"}, {"a", "b", "one"},
                          {{"3", "5", "x"}, {"2", "0", "x"}, {"4", "0", "x"}}));
    TdistinctForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->distinctGrid->cell(1, 4), "1");
    EXPECT_EQ(w->distinctGrid->cell(1, 5), "1");
    EXPECT_EQ(w->distinctGrid->cell(1, 6), "1");
    EXPECT_EQ(w->distinctGrid->cell(2, 0), "b");
    for (int r = 1; r <= 6; ++r)
      EXPECT_EQ(w->distinctGrid->cell(2, r), "") << r;
    bench.sheet(taxasheet({"-", "-", "Group", "Group"}, {"a", "b", "own", "own2"},
                          {{"3", "5", "p", "p"}, {"2", "0", "q", "q"}, {"4", "0", "r", "r"}}));
    ASSERT_EQ(bench.run(), w);
    EXPECT_EQ(w->distinctGrid->cell(1, 4), "3");
    EXPECT_EQ(w->distinctGrid->cell(1, 5), "3");
    EXPECT_EQ(w->distinctGrid->cell(1, 6), "3");
  }
  // Levels that do not nest (taxa 1 and 2 share a genus but not a family): w(1,2) = 1, w(1,3) = 3,
  // w(2,3) = 2; with counts 2, 1, 1: A = 2 + 6 + 2, B = 5, C = 1, so Delta 10/6 and Delta* 2.
  {
    distinctbench bench;
    bench.sheet(taxasheet({"-", "Group", "Group"}, {"y", "genus", "family"},
                          {{"2", "a", "x"}, {"1", "a", "y"}, {"1", "b", "y"}}));
    TdistinctForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->distinctGrid->cell(1, 1), "1.667");
    EXPECT_EQ(w->distinctGrid->cell(1, 4), "2");
    EXPECT_EQ(w->distinctGrid->cell(1, 2), "1.667");
  }
  {
    distinctbench bench;
    bench.sheet(taxasheet({"-", "Group"}, {"y", "g"}, {{"2", "a"}}));
    TdistinctForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownerrors(bench), "Error: At least two rows must be selected");
    EXPECT_FALSE(w->isVisible());
  }
}

// Where the levels nest the sums skip the loop over pairs; they must agree with the path weights.
TEST(distinctness, nestedsumsmatchpathweights) {
  const std::int32_t taxa = 40;
  std::vector<TarrayI> groups(3, TarrayI(taxa + 1));
  TarrayD y(taxa + 1);
  for (std::int32_t t = 1; t <= taxa; ++t) {
    groups[0][t] = (t - 1) / 2 + 1;  // pairs
    groups[1][t] = (t - 1) / 6 + 1;  // threes of pairs
    groups[2][t] = (t - 1) / 18 + 1;
    y[t] = (t * 7) % 5;
  }
  // First levels that nest; then a taxon without a family, which its genus mate has, breaks the
  // nesting.
  for (std::int32_t pass = 0; pass < 2; ++pass) {
    if (pass == 1) groups[2][11] = 0;
    const Ttaxonomy taxonomy(groups, taxa);
    double A = 0, B = 0, C = 0;
    for (std::int32_t i = 1; i <= taxa; ++i) {
      C += y[i] * (y[i] - 1) / 2;
      for (std::int32_t j = 1; j < i; ++j) {
        A += taxonomy.weight(i, j) * y[i] * y[j];
        B += y[i] * y[j];
      }
    }
    const Ttaxonomy::Tsums s = taxonomy.sums(y);
    EXPECT_NEAR(s.A, A, 1e-9 * A) << pass;
    EXPECT_DOUBLE_EQ(s.B, B);
    EXPECT_DOUBLE_EQ(s.C, C);
  }
  std::vector<TarrayI> two(2, TarrayI(4));
  two[0][1] = two[0][2] = 1, two[0][3] = 2;
  two[1][1] = 1, two[1][2] = two[1][3] = 2;
  const Ttaxonomy t(two, 3);
  EXPECT_EQ(t.weight(2, 1), 1);
  EXPECT_EQ(t.weight(3, 1), 3);
  EXPECT_EQ(t.weight(3, 2), 2);
}

}  // namespace test_betadistinct
