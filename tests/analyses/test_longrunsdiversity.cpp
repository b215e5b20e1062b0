// Long computations of the diversity windows as background tasks: the diversity permutation test,
// quadrat richness, taxonomic distinctness, diversity profiles and individual rarefaction. On inputs
// of some seconds' work the event loop keeps turning, the bar advances, Stop ends the run at once
// with the earlier outputs kept and the sheet untouched, closing the window stops it, and a run to
// its end shows what the routines give in the foreground from the same seed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "divcomparetesting.h"
#include "longrunstesting.h"
#include "numlib/descriptivestats.h"
#include "numlib/distinctness.h"
#include "numlib/diversitycompare.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/rarefaction.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsdiversity {

const char* const permutation = "Diversity/Diversity permutation test";
const char* const quadrats = "Diversity/Quadrat richness";
const char* const distinctness = "Diversity/Taxonomic distinctness";
const char* const profiles = "Diversity/Diversity profiles";
const char* const rarefaction = "Diversity/Individual rarefaction";

// The count of taxon t in sample c: uneven, some 0, the same on every machine.
int count(int t, int c, int scale) {
  return ((t * 37 + c * 11) % 13) * ((t * 7 + c) % 5 == 0 ? 0 : scale) + (t % 3);
}

// Column c of table(taxa, ., scale) below, [1..taxa].
TarrayD samplecolumn(int taxa, int c, int scale) {
  TarrayD x(taxa + 1);
  for (int t = 1; t <= taxa; ++t)
    x[t] = count(t, c, scale);
  return x;
}

// taxa rows of `samples` count columns, then `groups` Group columns (taxa 1..k share group k / 10 at
// the first level, k / 100 at the second).
QString table(int taxa, int samples, int scale, int groups = 0) {
  QString types, names;
  for (int c = 1; c <= samples; ++c) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tS%1").arg(c);
  }
  for (int g = 1; g <= groups; ++g) {
    types += QStringLiteral("\tGroup");
    names += QStringLiteral("\tlevel%1").arg(g);
  }
  QString s = types + QStringLiteral("\n") + names;
  for (int t = 1; t <= taxa; ++t) {
    s += QStringLiteral("\ntaxon%1").arg(t);
    for (int c = 1; c <= samples; ++c)
      s += QStringLiteral("\t%1").arg(count(t, c, scale));
    for (int g = 1, size = 10; g <= groups; ++g, size *= 10)
      s += QStringLiteral("\tg%1").arg((t - 1) / size);
  }
  return s;
}

// The command on range of the sheet.
void commandon(workbench& b, const char* path, const char* range) {
  EXPECT_TRUE(b.select(range));
  EXPECT_EQ(b.command(path).status, workbench::outcome::ran);
}

struct longcase {
  const char* name;
  const char* path;
  std::function<QString()> sheet;  // an input of some seconds' work
  const char* bar;
  // After the command has started on the sheet: a run that ends soon in its place.
  std::function<void(workbench&)> shortrun;
  // Starts a long run.
  std::function<void(workbench&)> longrun;
};

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table_ = {
      {"diversity permutation test", permutation, [] { return table(4000, 2, 4); }, "TMSFMXProgressBar1",
       [](workbench& b) { commandon(b, permutation, "A1:B10"); },
       [](workbench& b) {
         commandon(b, permutation, "all");
         EXPECT_TRUE(b.set("unbiasCheck", "true"));  // the new option replaces the run just started
       }},
      {"quadrat richness", quadrats, [] { return table(20000, 60, 1); }, "ProgressBar1",
       [](workbench& b) { commandon(b, quadrats, "A1:E30"); },
       [](workbench& b) { commandon(b, quadrats, "all"); }},
      {"taxonomic distinctness", distinctness, [] { return table(3000, 8, 3, 2); }, "ProgressBar1",
       [](workbench& b) { commandon(b, distinctness, "A1:J30"); },
       [](workbench& b) { commandon(b, distinctness, "all"); }},
      // The limits asked for on the short run are computed again for the long one.
      {"diversity profiles", profiles, [] { return table(2000, 6, 2); }, "ProgressBar1",
       [](workbench& b) {
         commandon(b, profiles, "A1:B30");
         ASSERT_TRUE(b.waitidle());
         EXPECT_TRUE(b.set("bootCheck", "true"));
       },
       [](workbench& b) { commandon(b, profiles, "all"); }},
      {"individual rarefaction", rarefaction, [] { return table(3000, 20, 6); }, "ProgressBar1",
       [](workbench& b) { commandon(b, rarefaction, "A1:B30"); },
       [](workbench& b) { commandon(b, rarefaction, "all"); }},
  };
  return table_;
}

TEST(longrunsdiversity, responsivestoppableandclosable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.sheet());
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    expectstoppableandclosable(bench, w, c.bar, {}, c.shortrun, [&](workbench& b) { c.longrun(b); });
  }
}

// The probabilities the window shows are those of the permutations run in the foreground from the
// same seed, and so are the figures of the two samples.
TEST(longrunsdiversity, permutationtotheendasintheforeground) {
  taskbench<TdivcompareForm> bench(permutation);
  bench.sheet(table(30, 2, 2));
  secondrandomseed(41);
  TdivcompareForm* w = bench.run();
  ASSERT_TRUE(w);
  const TarrayD x1 = samplecolumn(30, 1, 2), x2 = samplecolumn(30, 2, 2);
  secondrandomseed(41);
  const Tdivpermutation p = divpermutation(x1, x2, false, 9999);
  const Tdivfigures f = divfigures(x2, false);
  ASSERT_EQ(p.ifault, 0);
  const Tresultgrid& g = *w->divpermGrid;
  for (int r = pDominance; r <= divpermrows; ++r) {
    EXPECT_EQ(g.cell(3, r), QString::fromStdString(formatg(p.p[r], 4, 2))) << r;
    EXPECT_EQ(g.cell(2, r), QString::fromStdString(formatg(f.value[r], 4, 2))) << r;
  }
  EXPECT_EQ(shownerrors(bench), "");
}

// The report is the one made in the foreground from the same seed.
TEST(longrunsdiversity, quadratstotheendasintheforeground) {
  taskbench<TquadratForm> bench(quadrats);
  bench.sheet(table(60, 7, 1));
  setrandomseed(-9);
  TquadratForm* w = bench.run();
  ASSERT_TRUE(w);
  setrandomseed(-9);
  Treportview reference;
  reference.settext(quadratreport(w->arr->arr, 60, 7));
  EXPECT_EQ(w->TMSFMXHTMLText1->plaintext(), reference.plaintext());
  EXPECT_EQ(shownerrors(bench), "");
}

// The figures and limits of every sample are those of the routine in the foreground from the same
// seed.
TEST(longrunsdiversity, distinctnesstotheendasintheforeground) {
  taskbench<TdistinctForm> bench(distinctness);
  bench.sheet(table(40, 3, 2, 2));
  setrandomseed(-4);
  TdistinctForm* w = bench.run();
  ASSERT_TRUE(w);
  TarrayI genus(41), family(41);
  TarrayDD a(41, 4);
  for (int t = 1; t <= 40; ++t) {
    // The sheet's group names numbered as the selection numbers them: in order of appearance.
    genus[t] = (t - 1) / 10 + 1;
    family[t] = 1;
    for (int c = 1; c <= 3; ++c)
      a[t][c] = count(t, c, 2);
  }
  setrandomseed(-4);
  const std::vector<Tdistinctness> d = taxonomicdistinctness(Ttaxonomy({genus, family}, 40), a, 3, 1000);
  const Tresultgrid& g = *w->distinctGrid;
  auto g4 = [](double x) { return QString::fromStdString(formatg(x, 4, 2)); };
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE(s);
    const Tdistinctness& r = d[s - 1];
    ASSERT_TRUE(r.observed);
    EXPECT_EQ(g.cell(s, 1), g4(r.delta));
    EXPECT_EQ(g.cell(s, 2), g4(r.deltalo));
    EXPECT_EQ(g.cell(s, 3), g4(r.deltahi));
    EXPECT_EQ(g.cell(s, 4), g4(r.deltastar));
    EXPECT_EQ(g.cell(s, 5), g4(r.starlo));
    EXPECT_EQ(g.cell(s, 6), g4(r.starhi));
  }
  EXPECT_EQ(shownerrors(bench), "");
}

// The profiles and their limits are those of the routines in the foreground from the same seed,
// the limits alike whether they are asked for after the profiles or with them.
TEST(longrunsdiversity, profilestotheendasintheforeground) {
  taskbench<TdivfamilyForm> bench(profiles);
  bench.sheet(table(50, 3, 2));
  TdivfamilyForm* w = bench.run();
  ASSERT_TRUE(w);
  std::vector<TarrayD> x(4);
  std::vector<double> T(4, 0);
  for (int c = 1; c <= 3; ++c) {
    x[c] = samplecolumn(50, c, 2);
    T[c] = sumvalues(x[c]);
  }
  for (int c = 1; c <= 3; ++c)
    for (int k = 1; k <= profileorders; ++k)
      ASSERT_EQ(w->dxy[k][c], hillnumber(x[c], T[c], profileorder(k))) << c << " " << k;

  std::vector<TarrayD> lo(4), hi(4);
  secondrandomseed(8);
  for (int c = 1; c <= 3; ++c)
    profilebootstrap(x[c], 2000, lo[c], hi[c]);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    secondrandomseed(8);
    if (attempt == 0) {
      bench.setoption("bootCheck", "true");
    } else {
      ASSERT_TRUE(bench.run());
    }
    ASSERT_TRUE(w->haveboot);
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= profileorders; ++k) {
        ASSERT_EQ(w->bootlo[k][c], lo[c][k]) << c << " " << k;
        ASSERT_EQ(w->boothi[k][c], hi[c][k]) << c << " " << k;
      }
  }
  EXPECT_EQ(shownerrors(bench), "");
}

// The curves are those of the routine in the foreground, in the window's steps and by one.
TEST(longrunsdiversity, rarefactiontotheendasintheforeground) {
  taskbench<TrarefactForm> bench(rarefaction);
  bench.sheet(table(40, 2, 30));
  TrarefactForm* w = bench.run();
  ASSERT_TRUE(w);
  for (bool byone : {false, true}) {
    SCOPED_TRACE(byone);
    if (byone) bench.setoption("CheckBox1", "true");
    std::vector<TarrayD> x(3);
    double Nmax = 0;
    for (int c = 1; c <= 2; ++c) {
      x[c] = samplecolumn(40, c, 30);
      Nmax = std::max(Nmax, sumvalues(x[c]));
    }
    const std::int32_t step = byone ? 1 : rarefactionstep(static_cast<std::int64_t>(Nmax));
    for (int c = 1; c <= 2; ++c) {
      const Trarefied r = rarefysample(x[c], step);
      ASSERT_EQ(w->veclens[c], r.L);
      for (std::int32_t l = 1; l <= r.L; ++l) {
        ASSERT_EQ(w->nv[l], (l - 1) * step + 1);
        ASSERT_EQ(w->rfv[l][c], r.richness[l]) << l;
        ASSERT_EQ(w->sdv[l][c], r.sd[l]) << l;
        ASSERT_EQ(w->sdvopen[l][c], r.sdopen[l]) << l;
        ASSERT_EQ(w->hrfv[l][c], r.expH[l]) << l;
        ASSERT_EQ(w->drfv[l][c], r.invD[l]) << l;
      }
    }
  }
  EXPECT_EQ(shownerrors(bench), "");
}

}  // namespace test_longrunsdiversity
