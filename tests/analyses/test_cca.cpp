#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "analyses/ordination/ccaUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_cca {

struct ccabench : commandbench<TccaForm> {
  ccabench() : commandbench("Multivariate/Ordination/Canonical correspondence (CCA)") {}
  // The sheet, then the command with that answer to its question.
  TccaForm* open(const QString& fixture, const QString& answer = "3") {
    sheet(fixture);
    messages().queue(answer);
    return run();
  }
};

QString sipoo() { return datafixture("sipooenv.txt"); }

// The grid row whose name is name.
int namedrow(const Tresultgrid* g, const QString& name) {
  for (int r = 0; r < g->rowcount(); ++r)
    if (g->cell(0, r) == name) return r;
  ADD_FAILURE() << name.toStdString();
  return 0;
}

std::vector<std::pair<double, double>> arrowtips(const grcontext* g) {
  std::vector<std::pair<double, double>> tips;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Line && o->x1 == 0 && o->y1 == 0) tips.emplace_back(o->x2, o->y2);
  return tips;
}

int countkind(const grcontext* g, otype kind) {
  int n = 0;
  for (const auto& o : g->grobjects)
    n += o->otyp == kind;
  return n;
}

// R: m <- vegan::cca(sipoo ~ N + E + area, sipoo.map): m$CCA$eig 0.36597869 0.17368704 0.09678085,
// m$tot.chi 2.443599; species m$CCA$v; sites m$CCA$wa %*% diag(sqrt(m$CCA$eig)); the variables'
// scores the correlations of the standardised variables with the WA site scores. The regression on
// uncentred variables would give eigenvalues of 1e-9 and below here.
TEST(cca, sipooeigenvaluesandscores) {
  ccabench bench;
  TccaForm* w = bench.open(sipoo());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Canonical Correspondence");
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid2),
            "Axis\tEigenvalue\t% of constr. in.\t% of total inertia\r\n"
            "1\t0.36598\t57.5\t14.98\r\n"
            "2\t0.17369\t27.29\t7.108\r\n"
            "3\t0.096781\t15.21\t3.961\r\n");
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 1 + 50 + 18 + 3);
  const std::vector<double> pandhali = gridrow(g, namedrow(g, "Pandhali")),
                            svartholm = gridrow(g, namedrow(g, "Svartholm")),
                            area = gridrow(g, namedrow(g, "area"));
  const std::vector<double> rp = {3.3738653, -0.8544016, 0.1203605},
                            rs = {-0.7739050, -1.2535351, -0.8129075};
  for (int k = 0; k < 3; ++k) {
    // One sign per axis, shared by species, sites and variables.
    const double sign = pandhali[k] * rp[k] > 0 ? 1 : -1;
    EXPECT_NEAR(pandhali[k], sign * rp[k], 2e-5) << k;
    EXPECT_NEAR(svartholm[k], sign * rs[k], 2e-5) << k;
    if (k == 0) {
      EXPECT_NEAR(area[0], sign * 0.935822, 2e-6);
    }
  }
  // The permutation tab waits for its first test.
  EXPECT_EQ(w->traceLabel->text(), "-");
  EXPECT_EQ(w->tracepLabel->text(), "-");
}

TEST(cca, permutationtestandits_n) {
  ccabench bench;
  TccaForm* w = bench.open(sipoo());
  ASSERT_TRUE(w);
  for (const char* n : {"1", "100000"}) {
    bench.setoption("permEdit", n);
    ASSERT_TRUE(bench.click("permButton"));
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{"Illegal permutation N value"}) << n;
    bench.messages().messages.clear();
    EXPECT_EQ(w->traceLabel->text(), "-");
    EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 1);
  }
  bench.setoption("permEdit", "999");
  ASSERT_TRUE(bench.click("permButton"));
  EXPECT_TRUE(bench.messages().messages.empty());
  // Sum of m$CCA$eig, as above.
  EXPECT_EQ(w->traceLabel->text(), "0.6364");
  QStringList ps{w->tracepLabel->text()};
  ASSERT_EQ(w->TMSFMXGrid3->rowcount(), 4);
  for (int k = 1; k <= 3; ++k)
    ps << w->TMSFMXGrid3->cell(2, k);
  for (const QString& p : ps) {
    const double v = cellvalue(p);
    EXPECT_GE(v, 0.001);
    EXPECT_LE(v, 1);
    EXPECT_NEAR(v * 1000, std::round(v * 1000), 1e-9) << p.toStdString();
  }
  // numpy: the trace of the fit on row-permuted variables (weights kept with the table) reached the
  // observed 0.63645 in 343 of 9,999 free permutations, p 0.0344. Fewer than 4 or more than 79
  // exceedances in 999 rounds are more than 5 standard deviations away.
  const double tracepvalue = cellvalue(w->tracepLabel->text());
  EXPECT_GE(tracepvalue, 0.005);
  EXPECT_LE(tracepvalue, 0.08);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->permButton->isEnabled());
  EXPECT_FALSE(w->processing);

  // A new computation leaves the test's results standing.
  const QString before = gridtotext(*w->TMSFMXGrid3), tracep = w->tracepLabel->text();
  bench.messages().queue(QString("3"));
  bench.run();
  EXPECT_EQ(gridtotext(*w->TMSFMXGrid3), before);
  EXPECT_EQ(w->tracepLabel->text(), tracep);
  EXPECT_EQ(w->traceLabel->text(), "0.6364");
}

// Lines of the fixture: 0 the type row, 1 the names, then the sites; cells: 0 the row name, 1 N, 2 E,
// 3 area, 4 the first species (Pandhali).
TEST(cca, questionandinputchecks) {
  const QStringList lines = sipoo().split('\n', Qt::SkipEmptyParts);
  auto edited = [&](const std::function<void(QStringList & cells, int line)>& edit,
                    bool mysterylast = false) {
    QStringList out = lines, moved;
    for (int l = 2; l < out.size(); ++l) {
      QStringList c = out[l].split('\t');
      edit(c, l);
      out[l] = c.join('\t');
    }
    if (mysterylast)
      for (int l = out.size() - 1; l >= 2; --l)
        if (out[l].split('\t')[1] == "?") moved.prepend(out.takeAt(l));
    return (out + moved).join('\n');
  };
  auto mystery = [](QStringList& c) { c[1] = c[2] = c[3] = "?"; };
  struct refused {
    QString fixture, answer, message;
  };
  const std::vector<refused> cases = {
      {sipoo(), "1", "At least 2 rows, 2 envir. and 2 count data columns required"},
      {sipoo(), "x", "'x' is not a valid integer value"},
      {edited([&](QStringList& c, int l) {
         if (l == 2) mystery(c);
       }),
       "3", "Mystery rows (all ? for environmental variables) must be at the bottom of the matrix"},
      // Every island where Pandhali was seen becomes a mystery row at the bottom.
      {edited(
           [&](QStringList& c, int) {
             if (c[4] != "0") mystery(c);
           },
           true),
       "3", "Zero column total for column \"Pandhali\""},
      {edited([](QStringList& c, int) { c[2] = "5"; }), "3", "Zero standard deviation in envir. variable 2"},
  };
  for (const refused& r : cases) {
    ccabench bench;
    TccaForm* w = bench.open(r.fixture, r.answer);
    ASSERT_TRUE(w) << r.message.toStdString();
    EXPECT_EQ(messagetexts(bench.messages()), QStringList{r.message});
    EXPECT_FALSE(w->isVisible()) << r.message.toStdString();
    EXPECT_FALSE(w->processing);
    EXPECT_FALSE(w->arr) << r.message.toStdString();
  }

  // Cancel and an empty answer end with nothing shown.
  for (const answer& a : std::vector<answer>{cancel{}, QString()}) {
    ccabench bench;
    bench.sheet(sipoo());
    bench.messages().queue(a);
    TccaForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->arr);
  }

  // A mystery row at the bottom (L.Hogholm's counts) is placed after the sites.
  QStringList extra = lines[3].split('\t');
  extra[0] = "Mystery";
  mystery(extra);
  ccabench bench;
  TccaForm* w = bench.open((lines + QStringList{extra.join('\t')}).join('\n'));
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join('|').toStdString();
  EXPECT_EQ(w->Nmyst, 1);
  const Tresultgrid* g = w->TMSFMXGrid1;
  ASSERT_EQ(g->rowcount(), 1 + 50 + 19 + 3);
  EXPECT_EQ(g->cell(0, 50 + 18), lines.last().split(QChar('\t'))[0]);
  EXPECT_EQ(g->cell(0, 50 + 19), "Mystery");
  EXPECT_EQ(g->cell(0, 50 + 20), "N");
  // Its profile is L.Hogholm's, but its masses are not, so its scores are its own and known.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NE(g->cell(k, 50 + 19), g->cell(k, 50 + 3));
    EXPECT_TRUE(std::isfinite(cellvalue(g->cell(k, 50 + 19))));
  }
}

// The triplot's options, on sipoo with three axes.
TEST(cca, triplotoptions) {
  // sipoo with a Group column of three groups of six islands.
  QStringList lines = sipoo().split('\n', Qt::SkipEmptyParts);
  lines[0] += "\tGroup";
  lines[1] += "\tisle";
  for (int l = 2; l < lines.size(); ++l)
    lines[l] += QStringLiteral("\t") + QChar('a' + (l - 2) / 6);
  ccabench bench;
  TccaForm* w = bench.open(lines.join('\n'));
  ASSERT_TRUE(w);
  EXPECT_TRUE(arrowtips(w->grc).empty());  // "Triplot" starts off
  bench.setoption("triplotCheck", "true");
  const auto tips = arrowtips(w->grc);
  ASSERT_EQ(tips.size(), 3u);
  // Unscaled by the eigenvalues: the arrows are the correlations themselves.
  EXPECT_NEAR(std::fabs(tips[2].first), 0.935822, 2e-6);

  bench.setoption("triplotSpin", "2.0");
  const auto doubled = arrowtips(w->grc);
  ASSERT_EQ(doubled.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_DOUBLE_EQ(doubled[j].first, 2 * tips[j].first);
    EXPECT_DOUBLE_EQ(doubled[j].second, 2 * tips[j].second);
  }

  // Scaling type 2 moves species and sites and refills the table, not the arrows.
  const QString scores = gridtotext(*w->TMSFMXGrid1);
  auto points = [&] {
    std::vector<double> v;
    for (const auto& o : w->grc->grobjects)
      if (o->otyp != otype::Line) v.push_back(o->x1);
    return v;
  };
  const std::vector<double> before = points();
  bench.setoption("scalingCheck", "true");
  EXPECT_NE(points(), before);
  EXPECT_NE(gridtotext(*w->TMSFMXGrid1), scores);
  EXPECT_EQ(arrowtips(w->grc), doubled);
  // Species scale by sqrt(lambda1): Pandhali's axis-1 score 3.3738653 * sqrt(0.36597869).
  EXPECT_NEAR(std::fabs(cellvalue(w->TMSFMXGrid1->cell(1, 1))), 3.3738653 * std::sqrt(0.36597869), 2e-5);

  // Without site dots and labels the sites go with their ellipses, hulls and group labels.
  for (const char* o : {"ellipseCheck", "convexCheck", "grouplabelsCheck"})
    bench.setoption(o, "true");
  const int labels = countkind(w->grc, otype::Txt);
  EXPECT_EQ(countkind(w->grc, otype::Ellipse), 3);
  EXPECT_EQ(countkind(w->grc, otype::Polygon), 3);
  EXPECT_EQ(countkind(w->grc, otype::TxtCenter), 3);
  bench.setoption("rowCheck", "false");
  EXPECT_EQ(countkind(w->grc, otype::Ellipse), 3);  // the labels still place the sites
  bench.setoption("rowlabelsCheck", "false");
  EXPECT_EQ(countkind(w->grc, otype::Txt), labels - 18);
  for (otype kind : {otype::Ellipse, otype::Polygon, otype::TxtCenter})
    EXPECT_EQ(countkind(w->grc, kind), 0) << static_cast<int>(kind);
  EXPECT_EQ(arrowtips(w->grc).size(), 3u);
}

// Every site with the same species profile: the table has no inertia, so the shares of the axes read
// 0 rather than NaN.
TEST(cca, tablewithoutinertia) {
  const QString sheet = columnsheet({{"x1", {"1", "2", "4", "3", "6"}},
                                     {"x2", {"3", "1", "2", "5", "4"}},
                                     {"a", {"1", "2", "3", "4", "5"}},
                                     {"b", {"2", "4", "6", "8", "10"}},
                                     {"c", {"1", "2", "3", "4", "5"}}});
  ccabench bench;
  TccaForm* w = bench.open(sheet, "2");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible()) << messagetexts(bench.messages()).join('|').toStdString();
  const Tresultgrid* g = w->TMSFMXGrid2;
  ASSERT_GE(g->rowcount(), 2);
  for (int r = 1; r < g->rowcount(); ++r)
    for (int c = 2; c <= 3; ++c)
      EXPECT_EQ(g->cell(c, r), "0") << c << "," << r;
}

}  // namespace test_cca
