#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "analyses/ordination/nmdsUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/distances.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_nmds {

struct nmdsbench : taskbench<TnmdsForm> {
  nmdsbench() : taskbench("Multivariate/Ordination/Non-metric MDS") {}
  TnmdsForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  void compute() { EXPECT_TRUE(click("recomputeButton")); }
};

QString line(std::initializer_list<double> xs) {
  QStringList s;
  for (double x : xs)
    s << QString::number(x);
  return s.join('\t');
}

// The rows as a sheet of columns x and y.
QString xysheet(const std::vector<std::pair<double, double>>& rows, bool leadingcopy = false) {
  QString s = leadingcopy ? "\t-\t-\t-\n\tenv\tx\ty" : "\t-\t-\n\tx\ty";
  int i = 0;
  for (auto [x, y] : rows)
    s += "\n" + QString::number(++i) + "\t" + (leadingcopy ? line({x, x, y}) : line({x, y}));
  return s;
}

// The Shepard plot's dots as (target, obtained) pairs in the order of the obtained ranks.
std::vector<std::pair<double, double>> shepard(const TnmdsForm* w) {
  std::vector<std::pair<double, double>> dots;
  for (const auto& o : w->grc2->grobjects)
    if (o->otyp == otype::Dot) dots.emplace_back(o->x1, o->y1);
  std::sort(dots.begin(), dots.end(), [](auto a, auto b) { return a.second < b.second; });
  return dots;
}

std::vector<double> column(const Tresultgrid* g, int c) {
  std::vector<double> v;
  for (int r = 1; r < g->rowcount(); ++r)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

TEST(nmds, openingcomputesnothing) {
  nmdsbench bench;
  TnmdsForm* w = bench.open(datafixture("ordination_f12.txt"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Non-metric Multidimensional Scaling");
  EXPECT_FALSE(w->computed);
  EXPECT_TRUE(w->grc->grobjects.empty());
  EXPECT_TRUE(w->grc2->grobjects.empty());
  EXPECT_EQ(w->stressLabel->text(), "0");
  EXPECT_EQ(w->R2Label1->text(), "0");
  EXPECT_FALSE(w->dataCombo->isEnabled());
  EXPECT_TRUE(w->dim2DRadio->isChecked());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Six points on a line: the principal coordinates start is already a perfect fit, and no start
// can do better. Tie blocks of 5, 4, 3, 2 and 1 equal distances leave sum (lo - i)^2 = 30 + 14 +
// 5 + 1 + 0 = 50 against sum i^2 = 1240, so the stress is sqrt(50/1240). The coordinates are the
// centred line scaled to unit sum of squares: (i - 2.5)/sqrt(17.5).
TEST(nmds, collineartiedrows) {
  nmdsbench bench;
  TnmdsForm* w = bench.open(datafixture("ordination_f12.txt"));
  ASSERT_TRUE(w);
  bench.compute();
  ASSERT_TRUE(w->computed);
  EXPECT_EQ(w->stressLabel->text(), "0.2008");
  EXPECT_NEAR(w->beststress, std::sqrt(50.0 / 1240), 1e-12);
  const auto dots = shepard(w);
  ASSERT_EQ(dots.size(), 15u);
  const double targets[] = {1, 1, 1, 1, 1, 6, 6, 6, 6, 10, 10, 10, 13, 13, 15};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(dots[i].first, targets[i]) << i;
    EXPECT_EQ(dots[i].second, i + 1) << i;
  }
  EXPECT_EQ(w->R2Label1->text(), "1");
  EXPECT_TRUE(w->axis3Label->isHidden());
  EXPECT_TRUE(w->R2Label3->isHidden());
  EXPECT_FALSE(w->GroupBox2->isEnabled());
  EXPECT_TRUE(w->ax12Radio->isChecked());
  EXPECT_TRUE(w->dataCombo->isEnabled());

  const Tresultgrid* scores = w->TMSFMXGrid1;
  ASSERT_EQ(scores->colcount(), 3);
  EXPECT_EQ(scores->cell(0, 0), "Name");
  EXPECT_EQ(scores->cell(1, 0), "Axis 1");
  EXPECT_EQ(scores->cell(2, 0), "Axis 2");
  const double s = std::sqrt(17.5);
  std::vector<double> axis1 = column(scores, 1), want;
  for (int i = 0; i < 6; ++i)
    want.push_back((i - 2.5) / s);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(axis1[i], want[i], 1e-5) << i;
  EXPECT_EQ(scores->cell(1, 1), "-0.59761");

  const Tresultgrid* variance = w->TMSFMXGrid2;
  ASSERT_EQ(variance->colcount(), 1);
  ASSERT_EQ(variance->rowcount(), 7);
  EXPECT_EQ(variance->cell(0, 0), "All");
  const std::vector<double> spread = column(variance, 0),
                            wantspread = {2.5 / s, 1.5 / s, 0.5 / s, 0.5 / s, 1.5 / s, 2.5 / s};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(spread[i], wantspread[i], 1e-5) << i;
  // Weighted averages of the coordinates: column x weighs rows 2..6 by 1..5; y sums to 0.
  bench.setoption("dataCombo", "Column scores (WA)");
  ASSERT_EQ(scores->rowcount(), 3);
  EXPECT_EQ(scores->cell(0, 1), "x");
  EXPECT_NEAR(cellvalue(scores->cell(1, 1)), (0.5 * 3 + 1.5 * 4 + 2.5 * 5 - 1.5 * 1 - 0.5 * 2) / 15 / s,
              1e-5);
  EXPECT_EQ(scores->cell(1, 2), "0");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// With an environmental copy of x the distances, and so the stress, are those of F12; the copy
// correlates 1 with axis 1 and draws an arrow.
TEST(nmds, environmentalvariable) {
  nmdsbench bench;
  TnmdsForm* w = bench.open(xysheet({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true));
  ASSERT_TRUE(w);
  bench.setoption("envirNumber", "1");
  bench.compute();
  EXPECT_EQ(w->stressLabel->text(), "0.2008");
  bench.setoption("dataCombo", "Environmental variables");
  ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 2);
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 1), "env");
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), "1");
  int green = 0;
  for (const auto& o : w->grc->grobjects)
    if (o->otyp == otype::Line && o->Color == 0xFF008000) ++green;
  EXPECT_EQ(green, 1);
  bench.setoption("dataCombo", "Column scores (WA)");
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 1), "x");
}

// Distinct distances along a line reach stress 0 from the principal coordinates start, in 2-D and
// in 3-D.
TEST(nmds, distinctdistancesfitexactly) {
  for (const char* dims : {"dim2DRadio", "dim3DRadio"}) {
    SCOPED_TRACE(dims);
    nmdsbench bench;
    TnmdsForm* w = bench.open(xysheet({{0, 0}, {1, 0}, {3, 0}, {7, 0}, {15, 0}}));
    ASSERT_TRUE(w);
    bench.setoption(dims, "true");
    bench.compute();
    EXPECT_EQ(w->stressLabel->text(), "0");
    const auto dots = shepard(w);
    ASSERT_EQ(dots.size(), 10u);
    for (const auto& [target, obtained] : dots)
      EXPECT_EQ(target, obtained);
    EXPECT_EQ(w->R2Label1->text(), "1");
    EXPECT_LE(w->vec1[1], w->vec1[5]);
    const bool three = QString(dims) == "dim3DRadio";
    EXPECT_EQ(w->GroupBox2->isEnabled(), three);
    EXPECT_EQ(!w->axis3Label->isHidden(), three);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), three ? 4 : 3);
  }
}

// Two rows: a single pair, nothing moves; each axis is turned so the first row is not above the
// second. The axis fit over one pair has no spread and shows 0.
TEST(nmds, tworows) {
  nmdsbench bench;
  TnmdsForm* w = bench.open(xysheet({{3, 1}, {1, 2}}));
  ASSERT_TRUE(w);
  bench.compute();
  EXPECT_EQ(w->stressLabel->text(), "0");
  const auto dots = shepard(w);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0], std::make_pair(1.0, 1.0));
  EXPECT_LE(w->vec1[1], w->vec1[2]);
  EXPECT_LE(w->vec2[1], w->vec2[2]);
  EXPECT_EQ(w->R2Label1->text(), "0");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Identical rows: the start has every point at the centre, which is reported, and the computation
// ends normally with all coordinates 0.
TEST(nmds, identicalrows) {
  nmdsbench bench;
  TnmdsForm* w = bench.open(xysheet({{1, 2}, {1, 2}, {1, 2}, {1, 2}}));
  ASSERT_TRUE(w);
  bench.compute();
  EXPECT_EQ(messagetexts(bench.messages()), QStringList({"All points coincide"}));
  EXPECT_TRUE(w->computed);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(w->vec1[i], 0);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
}

TEST(nmds, badinput) {
  for (const char* range : {"A1:B1", "A1:A6"}) {
    nmdsbench bench;
    TnmdsForm* w = bench.open(datafixture("ordination_f12.txt"), range);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 2 rows and 2 columns required"}));
  }
  {
    nmdsbench bench;
    TnmdsForm* w = bench.open(datafixture("ordination_f1.txt").replace("\t-\t-\t-", "\t-\t-\t-\t-"));
    ASSERT_TRUE(w);
    bench.setoption("envirNumber", "3");
    bench.compute();
    EXPECT_EQ(messagetexts(bench.messages()), QStringList({"At least 2 rows and 5 columns required"}));
    EXPECT_FALSE(w->computed);
    EXPECT_TRUE(w->isVisible());
  }
  // Rows 1 and 2 share no known column: Euclidean fails, Bray-Curtis does not.
  nmdsbench bench;
  TnmdsForm* w = bench.open(
      columnsheet({{"a", {"1", "", "2", "4"}}, {"b", {"", "3", "1", "2"}}, {"c", {"", "", "5", "1"}}}));
  ASSERT_TRUE(w);
  bench.setoption("corrCombo", "Bray-Curtis");
  bench.compute();
  ASSERT_TRUE(w->computed);
  const QString shown = gridtotext(*w->TMSFMXGrid1) + gridtotext(*w->TMSFMXGrid2) + w->stressLabel->text();
  bench.setoption("corrCombo", "Euclidean");
  bench.setoption("dim3DRadio", "true");
  bench.compute();
  EXPECT_EQ(messagetexts(bench.messages()),
            QStringList({"Matrix contains pairs of rows with no common known values"}));
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid1) + gridtotext(*w->TMSFMXGrid2) + w->stressLabel->text(), shown);
  EXPECT_EQ(w->nd, 2);
  EXPECT_TRUE(w->recomputeButton->isEnabled());
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
}

// Generated community tables (the R and numpy steps are in bench/nmds_metamds.R): sites at uniform
// points (x, y) of a 10 x 10 square, 30 species with Gaussian responses (optima uniform in
// -2..12, tolerance 3, top 20) and Poisson counts; Bray-Curtis distances. vegan 2.6-4:
// set.seed(1); m <- metaMDS(vegdist(x, "bray"), k = 2, trymax = 50); m$stress is 0.0473892 for 20
// sites and 0.0611473 for 200; scores(m) are the columns vegan1 and vegan2. The window's best
// configuration must reach Kruskal's stress within 10 % of vegan's and lie on vegan's (Procrustes
// correlation, as vegan's protest gives it, above 0.95).
TEST(nmds, agreeswithmetamdsongeneratedcommunities) {
  const struct {
    const char* file;
    int n;
    double stress;
  } cases[] = {{"nmds_community20.txt", 20, 0.0473892}, {"nmds_community200.txt", 200, 0.0611473}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString fixture = datafixture(c.file);
    TarrayD v1(c.n + 1), v2(c.n + 1), none;
    const QStringList lines = fixture.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), c.n + 2);
    for (int i = 1; i <= c.n; ++i) {
      const QStringList cells = lines[i + 1].split('\t');
      v1[i] = cells[33].toDouble();
      v2[i] = cells[34].toDouble();
    }
    nmdsbench bench;
    TnmdsForm* w = bench.open(fixture, QStringLiteral("C1:AF%1").arg(c.n));
    ASSERT_TRUE(w);
    bench.setoption("corrCombo", "Bray-Curtis");
    bench.compute();
    ASSERT_TRUE(w->computed);
    // The stress function reproduces vegan's own value on vegan's configuration.
    EXPECT_NEAR(TnmdsForm::kruskalstress(v1, v2, none, 2, w->carr, c.n), c.stress, 2e-5);
    const double ours = TnmdsForm::kruskalstress(w->vec1, w->vec2, none, 2, w->carr, c.n);
    EXPECT_LT(ours, 1.1 * c.stress);
    // Symmetric Procrustes correlation: both centred and scaled to unit sum of squares, the sum
    // of the singular values of X'Y, for 2 x 2 sqrt(|A|^2 + 2 |det A|).
    auto centred = [&](const TarrayD& v) {
      std::vector<double> u(v.begin() + 1, v.end());
      const double m = std::accumulate(u.begin(), u.end(), 0.0) / c.n;
      for (double& x : u)
        x -= m;
      return u;
    };
    const std::vector<double> x1 = centred(w->vec1), x2 = centred(w->vec2), y1 = centred(v1), y2 = centred(v2);
    auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
      return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
    };
    const double sx = std::sqrt(dot(x1, x1) + dot(x2, x2)), sy = std::sqrt(dot(y1, y1) + dot(y2, y2));
    const double a = dot(x1, y1) / (sx * sy), b = dot(x1, y2) / (sx * sy), cc = dot(x2, y1) / (sx * sy),
                 d = dot(x2, y2) / (sx * sy);
    const double r = std::sqrt(a * a + b * b + cc * cc + d * d + 2 * std::fabs(a * d - b * cc));
    EXPECT_GT(r, 0.95);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// The sort on its own. Distinct values have one sorted order, so the permutations are known.
TEST(nmds, spsortflagsandoffsets) {
  const struct {
    int kflag, startindex;
    std::vector<int> perm;
    std::vector<double> after;
  } cases[] = {
      {1, 1, {2, 4, 3, 1}, {4, 1, 3, 2}},  {2, 1, {2, 4, 3, 1}, {1, 2, 3, 4}},
      {-1, 1, {1, 3, 4, 2}, {4, 1, 3, 2}}, {-2, 1, {1, 3, 4, 2}, {4, 3, 2, 1}},
      {1, 0, {2, 4, 3, 1}, {4, 1, 3, 2}},  {2, 3, {2, 4, 3, 1}, {1, 2, 3, 4}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.kflag << " from " << t.startindex);
    TarrayD X(t.startindex + 4, -99.0);
    const double values[] = {4, 1, 3, 2};
    for (int k = 0; k < 4; ++k)
      X[t.startindex + k] = values[k];
    TarrayI perm(5);
    std::int32_t ier = -1;
    TnmdsForm::SPSORT(X, 4, perm, t.kflag, ier, t.startindex);
    EXPECT_EQ(ier, 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(perm[k + 1], t.perm[k]) << k;
      EXPECT_EQ(X[t.startindex + k], t.after[k]) << k;
    }
    for (int k = 0; k < t.startindex; ++k)
      EXPECT_EQ(X[k], -99.0);
  }
  TarrayD one{0, 5};
  TarrayI perm(3, 7);
  std::int32_t ier = -1;
  TnmdsForm::SPSORT(one, 1, perm, 2, ier, 1);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(perm[1], 1);
  EXPECT_EQ(one[1], 5);
  TnmdsForm::SPSORT(one, 0, perm, 1, ier, 1);
  EXPECT_EQ(ier, 1);
  TnmdsForm::SPSORT(one, 1, perm, 3, ier, 1);
  EXPECT_EQ(ier, 2);
}

// Long inputs through the partitioning and insertion paths: distinct values match a reference
// sort, and tied values come out in order with every element once.
TEST(nmds, spsortlonginputs) {
  std::mt19937 gen(11);
  for (bool ties : {false, true}) {
    const int n = 5000;
    TarrayD X(n + 1);
    std::vector<double> ref;
    for (int k = 1; k <= n; ++k) {
      X[k] = ties ? static_cast<double>(gen() % 17) : std::uniform_real_distribution<double>(-1, 1)(gen);
      ref.push_back(X[k]);
    }
    TarrayI perm(n + 1);
    std::int32_t ier = 0;
    TnmdsForm::SPSORT(X, n, perm, -1, ier, 1);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ref[a - 1] > ref[b - 1]; });
    std::vector<int> seen(n + 1, 0);
    for (int k = 1; k <= n; ++k) {
      ++seen[perm[k]];
      if (!ties) {
        EXPECT_EQ(perm[k], order[k - 1]) << k;
      }
      if (k > 1) {
        EXPECT_GE(ref[perm[k - 1] - 1], ref[perm[k] - 1]) << k;
      }
      EXPECT_EQ(X[k], ref[k - 1]);  // KFLAG -1 leaves the values as they were
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
  }
}


// The eleven runs go on all cores from starts drawn beforehand in their order: from the same seed
// of the second generator
// the best run is the one the window found running them one after the other, to the bit. The
// reference is that loop: each run in turn (its start drawn as it begins), its rank stress from the
// pairs' target intervals, the first of the lowest kept.
TEST(nmds, runsonallcoresasoneaftertheother) {
  const struct {
    const char* name;
    int n;
    bool ties;
  } cases[] = {{"two rows", 2, false}, {"tied distances", 30, true}, {"distinct distances", 80, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TarrayDD X(c.n + 1, 4, 0.0);
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= 3; ++j)
        X[i][j] = c.ties ? (i * j) % 4 : std::sin(i * 1.7 + j) * 10 + i % 7;
    TnmdsForm form(nullptr);
    std::int32_t err = 0;
    euclideandist(X, form.carr, c.n, 3, err);
    ASSERT_EQ(err, 0);

    secondrandomseed(7);
    TarrayD x(c.n + 1), y(c.n + 1), z(c.n + 1), bx, by;
    std::vector<double> shepard;
    double beststress = 2147483647.0;
    for (int r = 1; r <= 11; ++r) {
      form.mds(x, y, z, c.n, r == 1);
      double num = 0, den = 0;
      std::vector<double> targets;
      for (std::int32_t i = 1; i <= form.ntbnd; ++i) {
        const std::int32_t pos = form.iperm[i];
        const double lo = form.nbdrnk[0][form.nbdwk[0][pos]][form.nbdwk[1][pos]];
        num += (lo - i) * (lo - i);
        den += static_cast<double>(i) * i;
        targets.push_back(lo);
      }
      const double stress = den > 0 ? std::sqrt(num / den) : 0;
      if (stress < beststress) {
        beststress = stress;
        bx = x;
        by = y;
        shepard = targets;
      }
    }
    const double next = secondrandom();

    secondrandomseed(7);
    const TnmdsForm::Tbestrun best = TnmdsForm::bestrun(form.carr, c.n, 2, {});
    EXPECT_EQ(best.stress, beststress);
    EXPECT_FALSE(best.coincide);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(best.vec1[i], bx[i]) << i;
      EXPECT_EQ(best.vec2[i], by[i]) << i;
    }
    ASSERT_EQ(static_cast<std::size_t>(best.shep1.length()), shepard.size() + 1);
    for (std::size_t i = 0; i < shepard.size(); ++i)
      EXPECT_EQ(best.shep1[static_cast<std::ptrdiff_t>(i) + 1], shepard[i]) << i;
    EXPECT_EQ(secondrandom(), next);
  }
}

}  // namespace test_nmds
