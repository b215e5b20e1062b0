// The long computations of the multivariate windows run as background tasks: the event loop keeps
// turning, the one bar advances, Stop ends the run at once with the earlier outputs kept and the
// sheet as it was, and a run to its end computes what the window computed in the foreground.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analyses/clustering/dbscanUnit.h"
#include "analyses/clustering/neighjoinUnit.h"
#include "analyses/multitests/boxmUnit.h"
#include "analyses/multitests/multinormUnit.h"
#include "analyses/multitests/permdispUnit.h"
#include "analyses/multitests/similarityUnit.h"
#include "analyses/ordination/detrendUnit.h"
#include "analyses/ordination/isomapUnit.h"
#include "analyses/ordination/nmdsUnit.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/ordination/pcoUnit.h"
#include "analyses/ordination/seriationUnit.h"
#include "analyses/ordination/umapUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/classifiers.h"
#include "numlib/dca.h"
#include "numlib/dispersion.h"
#include "numlib/distances.h"
#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/multinormality.h"
#include "numlib/neighjoin.h"
#include "numlib/nonlinearembed.h"
#include "numlib/numtext.h"
#include "numlib/pcoord.h"
#include "numlib/permtests.h"
#include "numlib/randomgenerators.h"
#include "numlib/seriation.h"
#include "numlib/similaritymatrix.h"
#include "numlib/svd.h"
#include "numlib/twoblockpls.h"
#include "ordinationtesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsmultivariate {

// n rows of `columns` columns of spread-out values, then the group columns (levels 1, 2, 3, 1 ...
// and 1, 1, 2, 2, 1 ..., numbered as they first appear), so that neither distances nor groups are
// trivial.
QString generatedsheet(int n, int columns, int groupcolumns) {
  QString types = QStringLiteral("\t"), names = QStringLiteral("\t");
  for (int c = 1; c <= columns; ++c) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tc%1").arg(c);
  }
  for (int g = 1; g <= groupcolumns; ++g) {
    types += QStringLiteral("\tGroup");
    names += QStringLiteral("\tg%1").arg(g);
  }
  QString s = types.mid(1) + QStringLiteral("\n") + names.mid(1);
  for (int i = 1; i <= n; ++i) {
    s += QStringLiteral("\nr%1").arg(i);
    for (int c = 1; c <= columns; ++c)
      s += QStringLiteral("\t%1").arg((i * (31 + 6 * c) + c * c * 7) % (97 + c) + (i % (c + 2)) * 0.5);
    if (groupcolumns >= 1) s += QStringLiteral("\t%1").arg(1 + (i - 1) % 3);
    if (groupcolumns >= 2) s += QStringLiteral("\t%1").arg(1 + ((i - 1) / 2) % 2);
  }
  return s;
}

TarrayDD fixturedata(const QString& sheet, int columns, TarrayI* g1 = nullptr, TarrayI* g2 = nullptr) {
  const QStringList lines = sheet.split('\n');
  const int n = static_cast<int>(lines.size()) - 2;
  TarrayDD X(n + 1, columns + 1, 0.0);
  if (g1) *g1 = TarrayI(n + 1, 0);
  if (g2) *g2 = TarrayI(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const QStringList cells = lines[i + 1].split('\t');
    for (int c = 1; c <= columns; ++c)
      X[i][c] = cells[c].toDouble();
    if (g1) (*g1)[i] = cells[columns + 1].toInt();
    if (g2) (*g2)[i] = cells[columns + 2].toInt();
  }
  return X;
}

TarrayDD euclidean(const TarrayDD& X, int n, int m, bool squared) {
  TarrayDD d(n + 1, n + 1, 0.0);
  std::int32_t err = 0;
  euclideandist(X, d, n, m, err);
  EXPECT_EQ(err, 0);
  if (squared)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        d[i][j] *= d[i][j];
  return d;
}

// The columns 1..m of X, rows 1..n, each less its mean.
TarrayDD centred(TarrayDD X, int n, int m) {
  for (int j = 1; j <= m; ++j) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
      s += X[i][j];
    for (int i = 1; i <= n; ++i)
      X[i][j] -= s / n;
  }
  return X;
}

QString fmt(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// The small input of the foreground comparisons: 24 rows of three columns, two group columns.
QString smallsheet() { return generatedsheet(24, 3, 2); }

// n rows of four numeric, two ordinal, two nominal and two binary columns, for "Mixed".
QString mixedsheet(int n) {
  QString s = QStringLiteral("\t-\t-\t-\t-\tOrdinal\tOrdinal\tNominal\tNominal\tBinary\tBinary\n");
  for (int c = 1; c <= 10; ++c)
    s += QStringLiteral("\tc%1").arg(c);
  for (int i = 1; i <= n; ++i) {
    s += QStringLiteral("\nr%1").arg(i);
    for (int c = 0; c < 10; ++c) {
      const int h = (i * 7919 + c * 104729 + i * c * 31) % 1009;
      s += QStringLiteral("\t%1").arg(c < 4 ? h / 10.0 + c : c < 6 ? h % 7 : c < 8 ? h % 4 : h % 2);
    }
  }
  return s;
}

// The mixed distance routine called directly on the n rows of a mixedsheet, with the numeric and
// ordinal indices at those positions of the dialog's lists and the first nominal and binary ones;
// empty when the routine fails.
TarrayDD mixedforeground(const QString& sheet, int n, std::int32_t cont, std::int32_t ord) {
  const QStringList lines = sheet.split('\n');
  TarrayDD X(n + 1, 11, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= 10; ++c)
      X[i][c] = lines[i + 1].split('\t')[c].toDouble();
  const std::vector<std::string> types = {"-",       "-",       "-",       "-",      "Ordinal",
                                          "Ordinal", "Nominal", "Nominal", "Binary", "Binary"};
  TarrayDD d;
  std::int32_t err = 0, nom = 0, bin = 0;
  mixeddist(X, d, n, 10, types, err, true, cont, ord, nom, bin, nullptr);
  return err == 0 ? d : TarrayDD();
}

// The index chosen, and "Mixed" for its dialog's first index of every type: another index first,
// so that "Mixed" chosen again is a change.
void choosemixed(commandbench<QWidget>& bench) {
  bench.setoption("corrCombo", "Euclidean");
  bench.messages().queue(dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
  bench.setoption("corrCombo", "Mixed");
}

struct longcase {
  const char* name;
  const char* path;
  QString big;        // generated input of some seconds' work
  const char* bar;    // the progress bar's objectName
  const char* count;  // the permutation count's control, or nullptr
  // Starts the long run again on a window that has shown a result.
  std::function<void(commandbench<QWidget>&)> relaunch;
  // On the small input, from the seed -2 (and 7 for the second generator): the window's results
  // equal those of the foreground computation (a test of its own where the run starts on opening).
  std::function<void(QWidget*)> sameasforeground;
  const char* answer = nullptr;  // to the question the window asks as it opens
};

void clickrecompute(commandbench<QWidget>& bench) { EXPECT_TRUE(bench.click("recomputeButton")); }
// A window without "Recompute" runs again when its command is chosen again.
void reopen(commandbench<QWidget>& bench, const char* path) {
  EXPECT_EQ(bench.command(QString::fromLatin1(path)).status, workbench::outcome::ran);
}

// The UMAP window's layout from the settings it opens with on n rows, as the routine computes it.
TarrayDD umapforeground(const TarrayDD& X, int n, int m, bool descent, int iterations) {
  Tumapsettings settings;
  settings.embedneighbours = n / 2 + 1;
  settings.umapneighbours = n <= 28 ? n / 2 + 1 : 15;
  settings.descent = descent;
  settings.iterations = iterations;
  double a = 0, b = 0;
  return umaplayout(euclidean(X, n, m, true), n, settings, a, b);
}

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"two-way PERMANOVA", "Multivariate/Tests/Two-way PERMANOVA", generatedsheet(600, 4, 2),
       "TMSFMXProgressBar1", "NEdit", clickrecompute,
       [](QWidget* w) {
         TarrayI A, B;
         const TarrayDD X = fixturedata(smallsheet(), 3, &A, &B);
         const TarrayDD D = euclidean(X, 24, 3, true);
         setrandomseed(-2);
         const twowaypermanovaresult r = twowaypermanovatest(D, A, B, 24, 3, 2, 9999);
         const QString report = w->findChild<Treportview*>("TMSFMXHTMLText1")->text();
         for (const QString& cell :
              {fmt(r.FA, 5), fmt(r.pA, 5), fmt(r.FB, 5), fmt(r.pB, 6), fmt(r.FAB, 5), fmt(r.pAB, 5)})
           EXPECT_TRUE(report.contains(QStringLiteral("\">") + cell + QStringLiteral("<")))
               << cell.toStdString();
         EXPECT_LT(r.pA, 1);
       }},
      {"multivariate dispersion", "Multivariate/Tests/Multivariate dispersion", generatedsheet(700, 4, 1),
       "TMSFMXProgressBar1", "nNumber", clickrecompute,
       [](QWidget* w) {
         auto* form = qobject_cast<TpermdispForm*>(w);
         ASSERT_TRUE(form);
         TarrayI g;
         const TarrayDD X = fixturedata(smallsheet(), 3, &g);
         TarrayI groupn(4, 0);
         for (int i = 1; i <= 24; ++i)
           ++groupn[g[i]];
         TarrayDD A = centreddistances(euclidean(X, 24, 3, false), 24, 2), v;
         TarrayD d;
         pcoeigen(A, 24, d, v);
         const TarrayD z = centroiddistances(v, d, 24, dispersionaxes(d, 24, 3), g, 3, groupn);
         ASSERT_EQ(form->z.length(), 25);
         for (int i = 1; i <= 24; ++i)
           EXPECT_EQ(form->z[i], z[i]) << i;
         setrandomseed(-2);
         TarrayI h = g;
         const dispersionresult r = dispersiontest(z, h, 24, 3, groupn, 9999);
         const QString report = form->TMSFMXHTMLText1->text();
         EXPECT_TRUE(report.contains(QStringLiteral("<ind x=\"450\">") + formatnumber(r.p, 4) + "<br>"))
             << report.toStdString();
         // The first pair, groups 2 and 1, after the overall test.
         std::vector<int> rows;
         for (int i = 1; i <= 24; ++i)
           if (g[i] <= 2) rows.push_back(i);
         TarrayD zp(static_cast<int>(rows.size()) + 1, 0.0);
         TarrayI hp(static_cast<int>(rows.size()) + 1, 0), sizes{0, groupn[1], groupn[2]};
         for (std::size_t q = 0; q < rows.size(); ++q) {
           zp[static_cast<int>(q) + 1] = z[rows[q]];
           hp[static_cast<int>(q) + 1] = g[rows[q]];
         }
         const dispersionresult pr = dispersiontest(zp, hp, static_cast<int>(rows.size()), 2, sizes, 9999);
         EXPECT_EQ(form->pairs.p[2][1], pr.p);
       }},
      {"principal coordinates", "Multivariate/Ordination/Principal coordinates (PCoA)",
       generatedsheet(1100, 6, 0), "AniIndicator1", nullptr, clickrecompute,
       [](QWidget* w) {
         auto* form = qobject_cast<TpcoForm*>(w);
         ASSERT_TRUE(form);
         const TarrayDD X = fixturedata(smallsheet(), 3);
         TarrayDD A = centreddistances(euclidean(X, 24, 3, false), 24, 2), v;
         TarrayD d;
         pcoeigen(A, 24, d, v);
         ASSERT_EQ(form->d.length(), 25);
         for (int i = 1; i <= 24; ++i) {
           EXPECT_EQ(form->d[i], d[i]) << i;
           for (int k = 1; k <= 24; ++k)
             EXPECT_EQ(form->v[i][k], v[i][k]) << i << " " << k;
         }
       }},
      {"similarity and distance matrix", "Multivariate/Similarity and distance indices",
       generatedsheet(1400, 30, 0), "TMSFMXProgressBar1", nullptr,
       [](commandbench<QWidget>& bench) { bench.setoption("corrCombo", "Rho"); },
       [](QWidget* w) {
         auto* form = qobject_cast<TsimilarityForm*>(w);
         ASSERT_TRUE(form);
         const TarrayDD X = fixturedata(smallsheet(), 3);
         const TarrayDD d = euclidean(X, 24, 3, false);
         for (int i = 1; i <= 24; ++i)
           for (int j = 1; j <= 24; ++j)
             EXPECT_EQ(form->d[i][j], d[i][j]) << i << " " << j;
       }},
      // "Mixed" asks for its indices on the window's thread; its distances are the task's.
      {"similarity and distance matrix, Mixed", "Multivariate/Similarity and distance indices",
       mixedsheet(5000), "TMSFMXProgressBar1", nullptr, choosemixed, nullptr},
      {"non-metric MDS", "Multivariate/Ordination/Non-metric MDS", generatedsheet(450, 5, 0),
       "TMSFMXProgressBar1", nullptr, clickrecompute,
       [](QWidget* w) {
         auto* form = qobject_cast<TnmdsForm*>(w);
         ASSERT_TRUE(form);
         const TarrayDD X = fixturedata(smallsheet(), 3);
         secondrandomseed(7);
         TnmdsForm::Tbestrun best = TnmdsForm::bestrun(euclidean(X, 24, 3, false), 24, 2, {});
         principalrotate2d(best.vec1, best.vec2, 24);
         for (TarrayD* v : {&best.vec1, &best.vec2})
           if ((*v)[1] > (*v)[24])
             for (int i = 1; i <= 24; ++i)
               (*v)[i] = -(*v)[i];
         EXPECT_EQ(form->beststress, best.stress);
         for (int i = 1; i <= 24; ++i) {
           EXPECT_EQ(form->vec1[i], best.vec1[i]) << i;
           EXPECT_EQ(form->vec2[i], best.vec2[i]) << i;
         }
       }},
      {"Box's M", "Multivariate/Tests/Box's M for equal var-covar", generatedsheet(3000, 25, 1),
       "AniIndicator1", nullptr,
       [](commandbench<QWidget>& bench) { reopen(bench, "Multivariate/Tests/Box's M for equal var-covar"); },
       nullptr},
      {"multivariate normality", "Multivariate/Tests/Multivariate normality", generatedsheet(2500, 150, 1),
       "TMSFMXProgressBar1", nullptr,
       [](commandbench<QWidget>& bench) {
         // "Within-groups" recomputes at once.
         auto* within = bench.commandwindow()->findChild<QCheckBox*>("groupCheck");
         ASSERT_TRUE(within);
         bench.setoption("groupCheck", within->isChecked() ? "false" : "true");
       },
       [](QWidget* w) {
         const TarrayDD X = centred(fixturedata(smallsheet(), 3), 24, 3);
         const Tmultinormresult t = multinormtests(X, 24, 3);
         const QString report = w->findChild<Treportview*>("TMSFMXHTMLText1")->text();
         for (double v : {t.b1p, t.A, t.Ap, t.Ac, t.Acp, t.b2p, t.z, t.zp, t.Ep, t.omnibusp})
           EXPECT_TRUE(report.contains(QStringLiteral("\">") + fmt(v, 4) + QStringLiteral("<")))
               << fmt(v, 4).toStdString() << " " << report.toStdString();
       }},
      {"principal components", "Multivariate/Ordination/Principal components (PCA)",
       generatedsheet(2000, 10, 0), "TMSFMXProgressBar1", nullptr,
       [](commandbench<QWidget>& bench) {
         // The bootstrap's replicates are the long part.
         bench.setoption("bootNumber", "99999");
         clickrecompute(bench);
       },
       [](QWidget* w) {
         auto* form = qobject_cast<TpcaForm*>(w);
         ASSERT_TRUE(form);
         TarrayDD X = centred(fixturedata(smallsheet(), 3), 24, 3), V(4, 4);
         TarrayD d(4);
         std::int32_t err = 0;
         svdecompose(X, 24, 3, d, V, err, false, false);
         ASSERT_EQ(err, 0);
         for (int k = 1; k <= 3; ++k)
           d[k] = d[k] * d[k] / 23;
         sorteigen(d, V, 3);
         ASSERT_EQ(form->d.length(), 4);
         for (int k = 1; k <= 3; ++k)
           EXPECT_EQ(form->d[k], d[k]) << k;
       }},
      {"PLS", "Multivariate/Ordination/Partial Least Squares (PLS)", generatedsheet(200, 12, 0),
       "TMSFMXProgressBar1", "permutEdit", clickrecompute, nullptr, "6"},
      {"ISOMAP", "Multivariate/Ordination/Nonlinear ordination (ISOMAP)", generatedsheet(1000, 4, 0),
       "TMSFMXProgressBar1", nullptr, clickrecompute,
       [](QWidget* w) {
         auto* form = qobject_cast<TisomapForm*>(w);
         ASSERT_TRUE(form);
         const TarrayDD X = fixturedata(smallsheet(), 3);
         TarrayD d;
         TarrayDD v;
         ASSERT_TRUE(isomapscaling(euclidean(X, 24, 3, false), 24, 13, d, v));
         ASSERT_EQ(form->d.length(), 25);
         for (int i = 1; i <= 24; ++i) {
           EXPECT_EQ(form->d[i], d[i]) << i;
           for (int c = 1; c <= 2; ++c)
             EXPECT_EQ(form->ordvecs[i][c], v[i][c]) << i << " " << c;
         }
       }},
      {"UMAP", "Multivariate/Ordination/Nonlinear ordination (UMAP)", generatedsheet(400, 4, 0),
       "TMSFMXProgressBar1", nullptr,
       [](commandbench<QWidget>& bench) {
         bench.setoption("umapRadio", "true");
         clickrecompute(bench);
       },
       [](QWidget* w) {
         auto* form = qobject_cast<TumapForm*>(w);
         ASSERT_TRUE(form);
         const TarrayDD y = umapforeground(fixturedata(smallsheet(), 3), 24, 3, false, 100);
         ASSERT_EQ(form->yfinal.length(), 25);
         for (int i = 1; i <= 24; ++i)
           for (int c = 1; c <= 2; ++c)
             EXPECT_EQ(form->yfinal[i][c], y[i][c]) << i << " " << c;
       }},
      // The passes and 30 rounds of shuffling and seriating again; the command chosen again runs anew.
      {"seriation", "Multivariate/Ordination/Seriation", generatedsheet(8000, 50, 0), "ProgressBar1", nullptr,
       [](commandbench<QWidget>& bench) { reopen(bench, "Multivariate/Ordination/Seriation"); },
       [](QWidget* w) {
         auto six = [](double x) { return QString::fromStdString(formatg(x, 6, 2)); };
         auto* form = qobject_cast<TseriationForm*>(w);
         ASSERT_TRUE(form && form->arr);
         const int M = form->M, N = form->N;
         TarrayDD d(M + 1, N + 1, 0.0);
         for (int i = 1; i <= M; ++i)
           for (int j = 1; j <= N; ++j)
             d[i][j] = form->arr->arr[i][j];
         seriate(d, M, N, false);
         const double crit = seriationcriterion(d, M, N);
         EXPECT_EQ(form->critLabel->text(), six(crit));
         for (int i = 1; i <= M; ++i)
           for (int j = 1; j <= N; ++j)
             EXPECT_EQ(form->data[i][j], d[i][j]) << i << " " << j;
         // The Monte Carlo rounds from the same seed of the second generator.
         auto idle = [] { return eventsuntil([] { return pendingpooltasks() == 0; }, 60000); };
         form->unconstrainedRadio->setChecked(true);
         ASSERT_TRUE(idle());
         secondrandomseed(7);
         form->constrainedRadio->setChecked(true);
         ASSERT_TRUE(idle());
         secondrandomseed(7);
         const seriationtest t = seriationmontecarlo(d, M, N, crit);
         EXPECT_EQ(form->meanLabel->text(), six(t.mean));
         EXPECT_EQ(form->stdLabel->text(), six(t.stdev));
         EXPECT_EQ(form->zLabel->text(), six(t.z));
       }},
      // The four axes' power iterations; the command chosen again runs anew.
      {"detrended correspondence", "Multivariate/Ordination/Detrended correspondence (DCA)",
       generatedsheet(40000, 10, 0), "AniIndicator1", nullptr,
       [](commandbench<QWidget>& bench) {
         reopen(bench, "Multivariate/Ordination/Detrended correspondence (DCA)");
       },
       [](QWidget* w) {
         auto* form = qobject_cast<TdetrendForm*>(w);
         ASSERT_TRUE(form && form->dcarr);
         Tdetrendcomputation dca(*form->dcarr, form->dcaM, form->dcaN, 0, 30);
         ASSERT_TRUE(dca.run());
         ASSERT_EQ(form->axes, dca.axes);
         const QLabel* labels[] = {form->e1Label, form->e2Label, form->e3Label, form->e4Label};
         for (int k = 1; k <= dca.axes; ++k)
           EXPECT_EQ(labels[k - 1]->text(), QString::fromStdString(formatg(dca.eig[k], 4))) << k;
         for (int k = 1; k <= std::min(dca.axes, 3); ++k)
           for (int s = 1; s <= dca.MI; ++s)
             EXPECT_EQ(form->rowscores[k].at(dca.samplerow[s]), dca.sampscores[k][s]) << k << " " << s;
       }},
  };
  return table;
}

// On an input of some seconds' work: a long run keeps the event loop turning and its bar moving
// until Stop, which ends it at once and leaves the window and the sheet as they were; closing the
// window during a second run ends that one.
TEST(longrunsmultivariate, responsiveandstoppable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.big);
    if (c.answer) bench.messages().queue(QString::fromLatin1(c.answer));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>(c.bar);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    // The earlier outputs: a short run of the counted tests, else the first run to its end.
    if (c.count) {
      bench.setoption(c.count, "9");
      clickrecompute(bench);
    }
    ASSERT_TRUE(bench.waitidle());
    EXPECT_FALSE(stop->isVisible());
    const std::string before = outputs(w);
    const QStringList sheet = sheetcells(bench);

    if (c.count) bench.setoption(c.count, "1000000");
    c.relaunch(bench);
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(outputs(w), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window ends a run as Stop does.
    c.relaunch(bench);
    expectclosestops(bench, w, *bar, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// From the same seed a run to its end gives the numbers of the foreground computation.
TEST(longrunsmultivariate, runtotheendasintheforeground) {
  for (const longcase& c : cases()) {
    if (!c.sameasforeground) continue;  // compared in a test of its own
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(smallsheet());
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    // The similarity matrix has no button: its opening run is the one compared.
    if (c.count) bench.setoption(c.count, "9999");
    if (w->findChild<QPushButton*>("recomputeButton")) {
      setrandomseed(-2);
      secondrandomseed(7);
      clickrecompute(bench);
      ASSERT_TRUE(bench.waitidle());
    }
    if (c.sameasforeground) c.sameasforeground(w);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
}

// Box's M of the groups as group holds them, by the formula written out: the pooled and the groups'
// covariance matrices (divisor size - 1) and their log determinants.
double boxm(const TarrayDD& X, const TarrayI& group, int n, int p, int g) {
  auto logdet = [p](TarrayDD C) {
    TarrayI indx(p + 1, 0);
    double d = 1, sign = 0, logabs = 0;
    EXPECT_TRUE(ludecompose(C, p, indx, d));
    ludeterminant(C, p, d, sign, logabs);
    return logabs;
  };
  TarrayDD pooled(p + 1, p + 1, 0.0);
  double L = 0;
  for (int k = 1; k <= g; ++k) {
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i)
      if (group[i] == k) rows.push_back(i);
    const double nk = static_cast<double>(rows.size());
    TarrayD mean(p + 1, 0.0);
    for (int i : rows)
      for (int a = 1; a <= p; ++a)
        mean[a] += X[i][a] / nk;
    TarrayDD C(p + 1, p + 1, 0.0);
    for (int i : rows)
      for (int a = 1; a <= p; ++a)
        for (int b = 1; b <= p; ++b)
          C[a][b] += (X[i][a] - mean[a]) * (X[i][b] - mean[b]) / (nk - 1);
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b)
        pooled[a][b] += (nk - 1) * C[a][b] / (n - g);
    L += (nk - 1) * logdet(C);
  }
  return (n - g) * logdet(pooled) - L;
}

// Box's M runs as it opens, in the background: from the seed -2 its statistic and its Monte Carlo p
// are those of the formula and of 1999 shuffles of the groups drawn in the window's order.
TEST(longrunsmultivariate, boxmasintheforeground) {
  commandbench<QWidget> bench("Multivariate/Tests/Box's M for equal var-covar");
  bench.sheet(smallsheet());
  setrandomseed(-2);
  QWidget* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  TarrayI group;
  const TarrayDD X = fixturedata(smallsheet(), 3, &group);
  const double M = boxm(X, group, 24, 3, 3);
  setrandomseed(-2);
  int count = 0;
  for (int rep = 1; rep <= 1999; ++rep) {
    for (int i = 24; i >= 2; --i)
      std::swap(group[static_cast<int>(std::trunc(uniformrandom() * i)) + 1], group[i]);
    if (boxm(X, group, 24, 3, 3) >= M - 1e-9 * std::fabs(M)) ++count;
  }
  const QString report = w->findChild<Treportview*>("TMSFMXHTMLText1")->text();
  EXPECT_TRUE(report.contains(QStringLiteral("<ind x=\"150\">") + fmt(M, 5) + "<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("Monte Carlo <i>p</i>:</b><ind x=\"150\">") +
                              fmt((count + 1.0) / 2000, 5) + "<br>"))
      << report.toStdString() << " " << count;
  EXPECT_GT(count, 0);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// PLS's permutation test in the background: from the seed -2 its p values are those of the routine
// called on the centred blocks.
TEST(longrunsmultivariate, plsasintheforeground) {
  commandbench<QWidget> bench("Multivariate/Ordination/Partial Least Squares (PLS)");
  const QString sheet = generatedsheet(30, 4, 0);
  bench.sheet(sheet);
  bench.messages().queue(QStringLiteral("2"));
  QWidget* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  bench.setoption("permutEdit", "999");
  setrandomseed(-2);
  clickrecompute(bench);
  ASSERT_TRUE(bench.waitidle());
  const TarrayDD a = centred(fixturedata(sheet, 4), 30, 4);
  TarrayI identity(31);
  for (int k = 1; k <= 30; ++k)
    identity[k] = k;
  TarrayDD r12, f1, f2;
  TarrayD d, p;
  plscovar(a, 30, 2, 2, identity, r12);
  ASSERT_TRUE(plsdecompose(r12, 2, 2, f1, d, f2, true));
  setrandomseed(-2);
  plspermutationtest(a, 30, 2, 2, d, 999, p);
  const auto* grid = w->findChild<Tresultgrid*>("summaryGrid");
  ASSERT_TRUE(grid);
  for (int k = 1; k <= 2; ++k)
    EXPECT_EQ(grid->cell(3, k), fmt(p[k], 5)) << k;
  EXPECT_LT(p[1], 1);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// UMAP's gradient steps, their product split in blocks of rows that Stop can end between, make the
// layout of the routine that splits it in two halves at once.
TEST(longrunsmultivariate, umapdescentasintheforeground) {
  commandbench<QWidget> bench("Multivariate/Ordination/Nonlinear ordination (UMAP)");
  bench.sheet(smallsheet());
  auto* w = qobject_cast<TumapForm*>(bench.run());
  ASSERT_TRUE(w);
  bench.setoption("umapRadio", "true");
  bench.setoption("iterNumber", "30");
  clickrecompute(bench);
  ASSERT_TRUE(bench.waitidle());
  const TarrayDD y = umapforeground(fixturedata(smallsheet(), 3), 24, 3, true, 30);
  ASSERT_EQ(w->yfinal.length(), 25);
  for (int i = 1; i <= 24; ++i)
    for (int c = 1; c <= 2; ++c)
      EXPECT_EQ(w->yfinal[i][c], y[i][c]) << i << " " << c;
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// One-way PERMANOVA and ANOSIM take their distances (and ANOSIM their ranks) in the task: on a
// selection whose distances take seconds and whose permutations take none, the event loop turns and
// the bar moves inside the share of that step (a window that took them on its own thread would be
// frozen through them and then end at once); Stop ends a run at once, and a stopped first run's
// report says so.
TEST(longrunsmultivariate, distancesinthetaskreportandstop) {
  const struct {
    const char* path;
    const char* count;
    int share;  // the percent of the bar that the distances of all rows and of the pairs fill
  } cases[] = {{"Multivariate/Tests/One-way PERMANOVA", "NEdit", 20},
               {"Multivariate/Tests/One-way ANOSIM", "nNumber", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(4000, 120, 1));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    auto* stop = w->findChild<QPushButton*>("stopButton");
    auto* report = w->findChild<Treportview*>("TMSFMXHTMLText1");
    ASSERT_TRUE(bar && stop && report);
    EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 30000));
    expectstopends(bench, *stop);
    EXPECT_EQ(report->text(), "Stopped");

    bench.setoption(c.count, "9");
    EXPECT_TRUE(bench.click("recomputeButton"));
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_LE(bar->value(), c.share / 2) << "the bar should still be in the distances of all rows";
    expectstopends(bench, *stop);
    EXPECT_EQ(report->text(), "Stopped");
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
}

// "Mixed" asks for its indices before the run, once, and the run to its end shows the foreground
// routine's matrix with those indices (here the dialog's first of each type), as distances.
TEST(longrunsmultivariate, mixedsimilarityasintheforeground) {
  commandbench<QWidget> bench("Multivariate/Similarity and distance indices");
  const QString sheet = mixedsheet(30);
  bench.sheet(sheet);
  auto* w = qobject_cast<TsimilarityForm*>(bench.run());
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  bench.messages().dialogs.clear();
  choosemixed(bench);
  EXPECT_EQ(bench.messages().dialogs.size(), 1u);
  EXPECT_EQ(pendingpooltasks(), 1);
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  const TarrayDD d = mixedforeground(sheet, 30, 0, 0);
  ASSERT_EQ(d.length(), 31);
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 30; ++j)
      EXPECT_EQ(w->d[i][j], d[i][j]) << i << " " << j;
}

// mixedsheet(n) with a column of three groups; with unknowns every fifth row's group is unknown,
// for a classifier to assign.
QString mixedgroupsheet(int n, bool unknowns) {
  QStringList lines = mixedsheet(n).split('\n');
  lines[0] += QStringLiteral("\tGroup");
  lines[1] += QStringLiteral("\tg");
  for (int i = 1; i <= n; ++i)
    lines[i + 1] +=
        unknowns && i % 5 == 0 ? QStringLiteral("\t?") : QStringLiteral("\t%1").arg(1 + (i - 1) % 3);
  return lines.join('\n');
}

// The distance-based windows that offer "Mixed", and how each starts a run once its index is set.
struct mixedwindow {
  const char* path;
  bool unknowns;  // the classifier wants rows of unknown group
  std::function<void(commandbench<QWidget>&)> recompute;
  double share;      // the part of the bar (0 to 1) that the distances of a run fill
  std::size_t asks;  // the questions of a run: one for each matrix of three groups' rows
  // Where the window's results depend on more than the distances (the number of columns), its
  // results checked against the routines on the n x n distances d of the rows in groups g; else
  // compared with the window's results for the matrix d as "User-supplied distance".
  std::function<void(QWidget*, const TarrayDD& d, int n, const TarrayI& g)> sameas;
};

// The dispersion test's distances to the group centroids, of the ten columns' axes.
void dispersionasroutines(QWidget* w, const TarrayDD& D, int n, const TarrayI& g) {
  auto* form = qobject_cast<TpermdispForm*>(w);
  ASSERT_TRUE(form);
  TarrayI groupn(4, 0);
  for (int i = 1; i <= n; ++i)
    ++groupn[g[i]];
  TarrayDD A = centreddistances(D, n, 2), v;
  TarrayD d;
  pcoeigen(A, n, d, v);
  const TarrayD z = centroiddistances(v, d, n, dispersionaxes(d, n, 10), g, 3, groupn);
  ASSERT_EQ(form->z.length(), n + 1);
  for (int i = 1; i <= n; ++i)
    EXPECT_EQ(form->z[i], z[i]) << i;
}

// The joined tree, its nodes in post-order: index, replicates and both branch lengths.
void joiningasroutines(QWidget* w, const TarrayDD& D, int n, const TarrayI&) {
  auto* form = qobject_cast<TneighjoinForm*>(w);
  ASSERT_TRUE(form && form->root);
  TarrayDD d = D;
  std::vector<nj::nodetypeP> leaves;
  for (int i = 1; i <= n; ++i)
    leaves.push_back(nj::newleaf(i));
  nj::nodetypeP root = nullptr;
  nj::neighjoin(root, leaves, d, n, 0);
  const std::vector<nj::nodetypeP> want = nj::postorder(root), got = nj::postorder(form->root);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k]->index, want[k]->index) << k;
    EXPECT_EQ(got[k]->numrep, want[k]->numrep) << k;
    EXPECT_EQ(got[k]->lbranchlength, want[k]->lbranchlength) << k;
    EXPECT_EQ(got[k]->rbranchlength, want[k]->rbranchlength) << k;
  }
  nj::freetree(root);
}

const std::vector<mixedwindow>& mixedwindows() {
  static const std::vector<mixedwindow> list = {
      {"Multivariate/Tests/One-way PERMANOVA", false,
       [](commandbench<QWidget>& b) { EXPECT_TRUE(b.click("recomputeButton")); }, 0.2, 4},
      {"Multivariate/Tests/One-way ANOSIM", false,
       [](commandbench<QWidget>& b) { EXPECT_TRUE(b.click("recomputeButton")); }, 0.1, 4},
      {"Multivariate/Tests/Multivariate dispersion", false,
       [](commandbench<QWidget>& b) { EXPECT_TRUE(b.click("recomputeButton")); }, 0.1, 1,
       dispersionasroutines},
      {"Multivariate/Clustering/K-medoids", false,
       [](commandbench<QWidget>& b) { b.setoption("groupSpin", "4"); }, 0.2, 1},
      {"Multivariate/Clustering/Neighbour  joining", false,
       [](commandbench<QWidget>& b) { EXPECT_TRUE(b.click("recomputeButton")); }, 0.1, 1, joiningasroutines},
      {"Multivariate/Classifiers/K-nearest neighbors", true,
       [](commandbench<QWidget>& b) { EXPECT_TRUE(b.click("computeButton")); }, 0.2, 1},
  };
  return list;
}

// "Mixed" asks for its indices on the window's thread (for every matrix it makes: the tests of
// groups also for each pair) before a run that takes its distances in the task: each window shows with
// "Mixed" on a small typed table what it shows with "User-supplied distance" on the matrix that the
// mixed distance routine, called directly, makes of that table. The dialog is given indices that
// depend on the two rows compared alone (Chord, Hamming, Hamming, Jaccard), so that a pair of groups
// has the distances of its rows in the whole matrix.
TEST(longrunsmultivariate, mixedinthetaskasitsdistancematrix) {
  const int n = 24;
  for (const mixedwindow& c : mixedwindows()) {
    SCOPED_TRACE(c.path);
    const QString sheet = mixedgroupsheet(n, c.unknowns);
    const QStringList lines = sheet.split('\n');
    const TarrayDD d = mixedforeground(sheet, n, 1, 3);
    ASSERT_EQ(d.length(), n + 1);
    // The same rows and groups with the matrix in place of the columns, every value exact.
    QString matrix = QStringLiteral("\t-").repeated(n) + QStringLiteral("\tGroup\n");
    for (int j = 1; j <= n; ++j)
      matrix += QStringLiteral("\tc%1").arg(j);
    matrix += QStringLiteral("\tg");
    for (int i = 1; i <= n; ++i) {
      matrix += QStringLiteral("\nr%1").arg(i);
      for (int j = 1; j <= n; ++j)
        matrix += QStringLiteral("\t") + QString::number(d[i][j], 'g', 17);
      matrix += QStringLiteral("\t") + lines[i + 1].split('\t').last();
    }

    TarrayI g(n + 1, 0);
    for (int i = 1; i <= n; ++i)
      g[i] = 1 + (i - 1) % 3;
    auto shown = [&](const QString& input, const char* index, bool mixed) {
      commandbench<QWidget> bench(c.path);
      bench.sheet(input);
      QWidget* w = bench.run();
      EXPECT_TRUE(w && bench.waitidle());
      if (!w) return std::string();
      bench.messages().dialogs.clear();
      for (std::size_t k = 0; k < (mixed ? c.asks : 0); ++k)
        bench.messages().queue(dialogaction([](QDialog& dialog) {
          dialog.findChild<QComboBox*>("contCombo")->setCurrentIndex(1);
          dialog.findChild<QComboBox*>("ordinalCombo")->setCurrentIndex(3);
          dialog.findChild<QPushButton*>("closeButton")->click();
        }));
      bench.setoption("corrCombo", index);
      c.recompute(bench);
      EXPECT_EQ(bench.messages().dialogs.size(), mixed ? c.asks : 0u);
      EXPECT_TRUE(bench.waitidle());
      EXPECT_TRUE(bench.messages().messages.empty())
          << messagetexts(bench.messages()).join("|").toStdString();
      if (mixed && c.sameas) c.sameas(w, d, n, g);
      return outputs(w);
    };
    const std::string withmixed = shown(sheet, "Mixed", true);
    if (c.sameas) continue;
    EXPECT_FALSE(withmixed.empty());
    EXPECT_EQ(withmixed, shown(matrix, "User-supplied distance", false));
  }
}

// On thousands of typed rows, every window's "Mixed" run keeps the event loop turning with its bar
// moving inside the distances' share of the bar (a window that took them on its own thread would be
// frozen through them), and Stop ends it at once.
TEST(longrunsmultivariate, mixeddistancesturnandstop) {
  for (const mixedwindow& c : mixedwindows()) {
    SCOPED_TRACE(c.path);
    commandbench<QWidget> bench(c.path);
    bench.sheet(mixedgroupsheet(3000, c.unknowns));
    // The first run, by "Euclidean", stopped at once.
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>();
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    if (stop->isVisible()) stop->click();
    ASSERT_TRUE(bench.waitidle());
    bench.messages().dialogs.clear();
    for (std::size_t k = 0; k < c.asks; ++k)
      bench.messages().queue(
          dialogaction([](QDialog& d) { d.findChild<QPushButton*>("closeButton")->click(); }));
    bench.setoption("corrCombo", "Mixed");
    c.recompute(bench);
    EXPECT_EQ(bench.messages().dialogs.size(), c.asks);
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_LE(bar->value(), 100 * c.share) << "the bar should still be in the distances";
    expectstopends(bench, *stop);
    // Neighbour joining warns of its compressed plot on opening; nothing else is said.
    for (const QString& text : messagetexts(bench.messages()))
      EXPECT_TRUE(text.startsWith(QStringLiteral("Showing compressed plot"))) << text.toStdString();
  }
}

// DBSCAN clusters as a background task: on thousands of rows the event loop turns and the bar
// moves, Stop leaves the window as it was, closing stops the run, and a run to its end gives the
// clusters and k-distances of the routines called directly.
TEST(longrunsmultivariate, dbscaninthebackground) {
  {
    commandbench<QWidget> bench("Multivariate/Clustering/DBSCAN");
    bench.sheet(generatedsheet(12000, 4, 0));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    const std::string before = outputs(w);
    const QStringList sheet = sheetcells(bench);
    EXPECT_TRUE(bench.click("computeButton"));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
    expectstopends(bench, *stop);
    EXPECT_EQ(outputs(w), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.click("computeButton"));
    expectclosestops(bench, w, *bar, 60000);
  }
  commandbench<QWidget> bench("Multivariate/Clustering/DBSCAN");
  bench.sheet(smallsheet());
  auto* w = qobject_cast<TdbscanForm*>(bench.run());
  ASSERT_TRUE(w);
  bench.setoption("minptsNumber", "4");
  bench.setoption("epsilonNumberBox", "30");
  EXPECT_TRUE(bench.click("computeButton"));
  ASSERT_TRUE(bench.waitidle());
  const TarrayDD d = euclidean(fixturedata(smallsheet(), 3), 24, 3, false);
  TarrayI labels;
  const std::int32_t c = dbscan(d, 24, 30, 4, labels);
  EXPECT_GT(c, 0);
  EXPECT_EQ(w->c, c);
  EXPECT_EQ(w->clustersLabel->text(), QString::number(c));
  for (int i = 1; i <= 24; ++i)
    EXPECT_EQ(w->dbscanGrid->cell(1, i), QString::number(labels[i])) << i;
  const TarrayD k = kdistances(d, 24, 4);
  ASSERT_EQ(w->kdistvec.length(), 25);
  for (int i = 1; i <= 24; ++i)
    EXPECT_EQ(w->kdistvec[i], k[i]) << i;
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

}  // namespace test_longrunsmultivariate
