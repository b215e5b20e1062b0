// More long computations as background tasks: mixture analysis, the logarithmic spiral fit, Fisher's exact test of the
// contingency table, the diversity bootstrap, k-nearest neighbours, the leave-one-out fits of
// weighted averaging and WA-PLS, CABFAC's cross-validation and its reconstruction from a file, the
// parsimony search, the bootstrap of the summary statistics, the species packing fits, and the
// network plot's layouts. On inputs of some seconds' work the event loop keeps turning, the bar
// advances, Stop ends the run at once with the earlier outputs kept and the sheet untouched, closing
// the window stops it, and a run to its end shows what the computation gives in the foreground from
// the same seed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "analyses/calibration/analogmeasures.h"
#include "analyses/calibration/cabfacUnit.h"
#include "analyses/calibration/cabfacfile.h"
#include "analyses/calibration/cabreconUnit.h"
#include "analyses/calibration/matUnit.h"
#include "analyses/calibration/waPLSUnit.h"
#include "analyses/calibration/waUnit.h"
#include "analyses/classifiers/KnnUnit.h"
#include "analyses/common/distancebyindex.h"
#include "analyses/common/distancerows.h"
#include "analyses/curvefit/gausspackUnit.h"
#include "analyses/curvefit/logspiralUnit.h"
#include "analyses/curvefit/mixtureUnit.h"
#include "analyses/diversity/diversityUnit.h"
#include "analyses/ordination/pcoUnit.h"
#include "analyses/plot/networkUnit.h"
#include "analyses/univariate/contingencyUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "longrunstesting.h"
#include "numlib/classifiers.h"
#include "numlib/descriptivestats.h"
#include "numlib/diversity.h"
#include "numlib/fexact.h"
#include "numlib/gaussresponse.h"
#include "numlib/mixturefit.h"
#include "numlib/networklayout.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/spiralfit.h"
#include "ordinationtesting.h"
#include "pointplottesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsmisc {

// n values spread evenly over 0 .. 100 without a gap: groups of any count overlap wholly, so that
// the likelihood creeps and every start of the fit runs to the iteration cap.
QString evenvalues(int n) {
  QStringList cells;
  for (int i = 1; i <= n; ++i)
    cells << QString::number((i * 7919) % n * 100.0 / n, 'g', 10);
  return columnsheet({{"x", cells}});
}

// A 5 x 6 table of 106 counts drawn at random: its network has a great many nodes, for minutes of
// work.
const char* fisher56 =
    "\t-\t-\t-\t-\t-\t-\n\tA\tB\tC\tD\tE\tF"
    "\n\t1\t7\t6\t2\t4\t3\n\t5\t6\t0\t0\t7\t3\n\t6\t0\t3\t6\t1\t8\n\t7\t0\t0\t4\t8\t3\n\t1\t3\t0\t1\t3\t4";

// The count of taxon t in sample c of the generated communities: some are 0.
int taxoncount(int c, int t) { return (c * 31 + t * 17) % 23 + (t % 5 == 0 ? 40 : 0); }

// m samples of 40 taxa each.
QString communities(int m) {
  std::vector<std::pair<QString, QStringList>> columns;
  for (int c = 1; c <= m; ++c) {
    QStringList cells;
    for (int t = 1; t <= 40; ++t)
      cells << QString::number(taxoncount(c, t));
    columns.emplace_back(QStringLiteral("S%1").arg(c), cells);
  }
  return columnsheet(columns);
}

// n rows of 10 columns in two groups, every fifth row of unknown group.
QString classifierrows(int n) {
  QString s =
      QStringLiteral("\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tGroup\n\tc1\tc2\tc3\tc4\tc5\tc6\tc7\tc8\tc9\tc10\tg");
  for (int i = 1; i <= n; ++i) {
    s += QStringLiteral("\nr%1").arg(i);
    for (int j = 1; j <= 10; ++j)
      s += QStringLiteral("\t%1").arg((i * (j + 12) * 37) % 1009 + (i % 2) * 50);
    s += i % 5 == 0 ? QStringLiteral("\t?") : i % 2 ? QStringLiteral("\ta") : QStringLiteral("\tb");
  }
  return s;
}

// A calibration table: `modern` samples with Temp spread over 0 .. 25 and `downcore` without, and
// `taxa` taxa of unimodal counts along Temp plus a little noise, so that no row or column is empty.
QString calibrationsheet(int modern, int downcore, int taxa) {
  QString s = QStringLiteral("\t-"), names = QStringLiteral("\tTemp");
  for (int k = 1; k <= taxa; ++k) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tT%1").arg(k);
  }
  s += QStringLiteral("\n") + names;
  for (int i = 1; i <= modern + downcore; ++i) {
    const double e = (i * 379 % 1000) / 40.0;
    s += i <= modern ? QStringLiteral("\nm%1\t%2").arg(i).arg(e) : QStringLiteral("\nd%1\t").arg(i - modern);
    for (int k = 1; k <= taxa; ++k) {
      const double optimum = 25.0 * k / (taxa + 1);
      s += QStringLiteral("\t%1").arg(std::lround(40 * std::exp(-(e - optimum) * (e - optimum) / 8)) +
                                      (i * k) % 3 + 1);
    }
  }
  return s;
}

// A short calibration run: the first 30 modern samples alone (with the warning that there are no
// downcore samples), then a long one: the whole table.
void calibrationshortrun(workbench& b, const char* path) {
  EXPECT_TRUE(b.select("A1:U30"));
  EXPECT_EQ(b.command(path).status, workbench::outcome::ran);
}
void calibrationlongrun(workbench& b, const char* path) {
  EXPECT_TRUE(b.select("all"));
  EXPECT_EQ(b.command(path).status, workbench::outcome::ran);
}
const char* const wapath = "Multivariate/Calibration/Weighted average (WA)";
const char* const plspath = "Multivariate/Calibration/WA-PLS";

const char* const matpath = "Multivariate/Calibration/Modern Analog Technique";
const char* const cabfacpath = "Multivariate/Ordination/Factor analysis (CABFAC)";

const char* const reconpath = "Multivariate/Calibration/Reconstruction from CABFAC";
const char* const parsimonypath = "Multivariate/Phylogenetic/Parsimony (cladistic)";

// A transfer-function file of 20 taxa and 2 factors: small, that of a model fitted to 30 samples; or
// large, of 250,000 training samples all alike, whose reading alone takes seconds.
QString transferfile(bool large) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(large ? "large.txt" : "small.txt");
  if (QFile::exists(path)) return path;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  const int N = 20;
  if (large) {
    f.write("20\r\n250000\r\n4\r\n2\r\n");
    for (int j = 1; j <= N; ++j)
      f.write(QByteArray("0.5\t").repeated(4) + "\r\n");
    const QByteArray line = QByteArray("0.2\t").repeated(N) + "\r\n";
    for (int i = 1; i <= 250000; ++i)
      f.write(line);
    f.write("6\r\n");
    for (int t = 1; t <= 6; ++t)
      f.write(" 1.00000000000000E+0000\r\n");
    return path;
  }
  Tcabfacmodel m;
  m.M = 30;
  m.N = N;
  m.abund = TarrayDD(31, N + 1);
  TarrayD env(31), fitted;
  for (int i = 1; i <= 30; ++i) {
    env[i] = i;
    for (int j = 1; j <= N; ++j)
      m.abund[i][j] = taxoncount(i, j) + 1;
  }
  cabfacscalerows(m.abund, 30, N);
  cabfaceigen(m, true);
  cabfacrotate(m, 2);
  EXPECT_TRUE(cabfacfit(m, env, fitted, true));
  f.write(cabfacfiletext(m).toLatin1());
  return path;
}

// Reconstruction from CABFAC of the taxa of the sheet's table from file.
void reconstructfrom(workbench& b, const QString& file) {
  b.messages().queue(file);
  EXPECT_TRUE(b.select("B1:U40"));
  EXPECT_EQ(b.command(reconpath).status, workbench::outcome::ran);
}

// CABFAC on range, Temp taken as the environmental variable.
void cabfacon(workbench& b, const char* range) {
  b.messages().queue(true);
  EXPECT_TRUE(b.select(range));
  EXPECT_EQ(b.command(cabfacpath).status, workbench::outcome::ran);
}

// The analogue window needs downcore samples in a short run too: beside a calibration table of
// `modern` samples (columns A..U) a small one of 30 modern and 5 downcore samples (V..AP, rows 1..35).
QString analoguesheet(int modern) {
  const QStringList big = calibrationsheet(modern, 50, 20).split('\n'),
                    small = calibrationsheet(30, 5, 20).split('\n');
  QStringList lines;
  for (qsizetype i = 0; i < big.size(); ++i)
    lines << (i < small.size() ? big[i] + small[i].mid(small[i].indexOf('\t')) : big[i]);
  return lines.join('\n');
}

// Counts of `taxa` taxa in `rows` samples, the samples in four groups (a Group column last).
QString indicatorsheet(int rows, int taxa) {
  QStringList lines;
  QString types, names;
  for (int j = 0; j < taxa; ++j) {
    types += QStringLiteral("\t-");
    names += QStringLiteral("\tt%1").arg(j + 1);
  }
  lines << types + QStringLiteral("\tGroup") << names + QStringLiteral("\tg");
  for (int i = 0; i < rows; ++i) {
    QString line = QStringLiteral("r%1").arg(i + 1);
    for (int j = 0; j < taxa; ++j) line += QStringLiteral("\t%1").arg((i * 31 + j * 17 + (i % 4) * j) % 7);
    lines << line + QStringLiteral("\t%1").arg(i % 4 + 1);
  }
  return lines.join('\n');
}

// n points along r = 1 + theta / 2 over two turns, exactly: an Archimedean fit about a centre that
// closes in on the true one keeps improving its residual towards 0, so that the search runs to its
// evaluation limit.
QString archimedeanspiral(int n) {
  QStringList x, y;
  for (int i = 1; i <= n; ++i) {
    const double th = 0.5 + 12.0 * i / n, r = 1 + 0.5 * th;
    x << QString::number(3 + r * std::cos(th), 'g', 17);
    y << QString::number(-2 + r * std::sin(th), 'g', 17);
  }
  return columnsheet({{"x", x}, {"y", y}});
}

const char* const spiralpath = "Model/Logarithmic spiral";

struct longcase {
  const char* name;
  const char* path;
  std::function<QString()> sheet;  // an input of some seconds' work
  const char* bar;
  std::vector<const char*> labels;  // figures shown outside the grids and reports
  // After the command has started on the sheet: a run that ends soon in its place.
  std::function<void(workbench&)> shortrun;
  // Starts a long run; attempt 0 and 1 differ where the same option would not start it again.
  std::function<void(workbench&, int attempt)> longrun;
  // The answer to the question the command asks as it opens, when it asks one.
  std::function<void(workbench&)> opening = {};
};

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"mixture",
       "Model/Mixture analysis",
       [] { return evenvalues(20000); },
       "ProgressBar1",
       {"lhoodLabel", "akaLabel"},
       [](workbench& b) { EXPECT_TRUE(b.set("groupSpin", "1")); },
       [](workbench& b, int attempt) { EXPECT_TRUE(b.set("groupSpin", attempt == 0 ? "8" : "7")); }},
      {"logarithmic spiral",
       spiralpath,
       [] { return archimedeanspiral(100000); },
       "ProgressBar1",
       {"wLabel"},
       [](workbench& b) {
         // The type changed on all the points starts a long run, which the short one replaces.
         EXPECT_TRUE(b.set("archimedesRadioButton", "true"));
         EXPECT_TRUE(b.select("A1:B30"));
         EXPECT_EQ(b.command(spiralpath).status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command(spiralpath).status, workbench::outcome::ran);
       }},
      {"contingency",
       "Univariate/Contingency table (chi^2 etc.)",
       [] { return QString::fromLatin1(fisher56); },
       "AniIndicator1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.select("A1:B2"));
         EXPECT_EQ(b.command("Univariate/Contingency table (chi^2 etc.)").status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command("Univariate/Contingency table (chi^2 etc.)").status, workbench::outcome::ran);
       }},
      {"diversity",
       "Diversity/Diversity indices",
       [] { return communities(225); },
       "TMSFMXProgressBar1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.set("bootCombo", "Boot, percentiles"));
         EXPECT_TRUE(b.set("bootEdit", "5"));
         EXPECT_TRUE(b.click("computeButton"));
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.set("bootEdit", "2000"));
         EXPECT_TRUE(b.click("computeButton"));
       }},
      {"k-nearest neighbours",
       "Multivariate/Classifiers/K-nearest neighbors",
       [] { return classifierrows(20000); },
       "ProgressBar1",
       {"jackLabel"},
       [](workbench& b) {
         EXPECT_TRUE(b.select("A1:K40"));
         EXPECT_EQ(b.command("Multivariate/Classifiers/K-nearest neighbors").status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command("Multivariate/Classifiers/K-nearest neighbors").status, workbench::outcome::ran);
       }},
      {"weighted averaging",
       wapath,
       [] { return calibrationsheet(7000, 50, 20); },
       "ProgressBar1",
       {"rmseLabel", "rmsepLabel", "r2Label"},
       [](workbench& b) { calibrationshortrun(b, wapath); },
       [](workbench& b, int) { calibrationlongrun(b, wapath); }},
      {"WA-PLS",
       plspath,
       [] { return calibrationsheet(5000, 50, 20); },
       "ProgressBar1",
       {"rmseLabel", "rmsepLabel", "r2Label"},
       [](workbench& b) { calibrationshortrun(b, plspath); },
       [](workbench& b, int attempt) {
         calibrationlongrun(b, plspath);
         // Four components, each a step of the bar: the new number replaces the run just started.
         if (attempt == 1) {
           EXPECT_TRUE(b.set("ncompSpin", "4"));
         }
       }},
      {"modern analog technique",
       matpath,
       [] { return analoguesheet(4000); },
       "ProgressBar1",
       {"rmsepLabel", "r2Label", "r2matLabel"},
       [](workbench& b) {
         EXPECT_TRUE(b.select("V1:AP35"));
         EXPECT_EQ(b.command(matpath).status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("A1:U4050"));
         EXPECT_EQ(b.command(matpath).status, workbench::outcome::ran);
       }},
      {"CABFAC",
       cabfacpath,
       [] { return calibrationsheet(8000, 0, 20); },
       "ProgressBar1",
       {"r2Label", "rmsepLabel"},
       [](workbench& b) { cabfacon(b, "A1:U30"); },
       // Leave one out refits the whole model for each of the 8000 samples; the choice stays for
       // the second run.
       [](workbench& b, int attempt) {
         cabfacon(b, "all");
         if (attempt == 0) {
           EXPECT_TRUE(b.set("crossvalCombo", "Leave one out"));
         }
       },
       [](workbench& b) { b.messages().queue(true); }},
      // Eleven taxa whose two characters are singletons: branch and bound cuts nothing off and
      // visits all 34,459,425 trees, a hundredth of them in a second or so.
      {"parsimony",
       parsimonypath,
       [] {
         return columnsheet({{"c1", {"0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
                             {"c2", {"0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}}});
       },
       "ProgressBar1",
       {"evaLabel", "sLabel", "nsLabel", "nmptLabel"},
       [](workbench& b) {
         EXPECT_TRUE(b.set("nniRadio", "true"));
         EXPECT_TRUE(b.click("computeButton"));
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.set("branchboundRadio", "true"));
         EXPECT_TRUE(b.click("computeButton"));
       }},
      {"summary statistics",
       "Univariate/Summary statistics",
       [] { return evenvalues(3000); },
       "TMSFMXProgressBar1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.set("bootnNumber", "100"));
         EXPECT_TRUE(b.set("bootCheck", "true"));
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.set("bootnNumber", "99999"));
         EXPECT_TRUE(b.click("Button1"));
       }},
      // 9,999 permutations of a table of 2,000 samples in four groups, each refilling every
      // taxon's group sums.
      {"indicator species",
       "Multivariate/Tests/Indicator species",
       [] { return indicatorsheet(2000, 40); },
       "TMSFMXProgressBar1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.select("A1:AO12"));
         EXPECT_EQ(b.command("Multivariate/Tests/Indicator species").status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command("Multivariate/Tests/Indicator species").status, workbench::outcome::ran);
       }},
      // Every pair of rows of the first two groups, taxon by taxon: 5,000 x 5,000 pairs of 40 taxa.
      {"SIMPER",
       "Multivariate/Tests/SIMPER",
       [] { return indicatorsheet(20000, 40); },
       "ProgressBar1",
       {"deltaLabel"},
       [](workbench& b) {
         EXPECT_TRUE(b.select("A1:AO12"));
         EXPECT_EQ(b.command("Multivariate/Tests/SIMPER").status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command("Multivariate/Tests/SIMPER").status, workbench::outcome::ran);
       }},
      // Every fit over all rows is some hundred evaluations of its curve.
      {"species packing",
       "Model/Species packing (Gaussian)",
       [] { return calibrationsheet(30000, 0, 40); },
       "ProgressBar1",
       {},
       [](workbench& b) {
         EXPECT_TRUE(b.select("A1:C30"));
         EXPECT_EQ(b.command("Model/Species packing (Gaussian)").status, workbench::outcome::ran);
       },
       [](workbench& b, int) {
         EXPECT_TRUE(b.select("all"));
         EXPECT_EQ(b.command("Model/Species packing (Gaussian)").status, workbench::outcome::ran);
       }},
      {"reconstruction from CABFAC",
       reconpath,
       [] { return calibrationsheet(40, 0, 20); },
       "ProgressBar1",
       {},
       [](workbench& b) { reconstructfrom(b, transferfile(false)); },
       // A file of 5 x 10^6 values, each read in turn.
       [](workbench& b, int) { reconstructfrom(b, transferfile(true)); },
       [](workbench& b) { b.messages().queue(transferfile(false)); }},
  };
  return table;
}

// On an input of some seconds' work: a long run keeps the event loop turning and its bar moving
// until Stop, which ends it at once and leaves the window and the sheet as they were; then a long
// run ended by closing the window.
TEST(longrunsmisc, responsivestoppableandclosable) {
  for (const longcase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(c.sheet());
    if (c.opening) c.opening(bench);
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>(c.bar);
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);

    c.shortrun(bench);
    ASSERT_TRUE(bench.waitidle());
    EXPECT_FALSE(stop->isVisible());
    const QString before = shownresults(w, c.labels);
    EXPECT_FALSE(before.isEmpty());
    const QStringList sheet = sheetcells(bench);
    bench.messages().clear();

    c.longrun(bench, 0);
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 30000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_EQ(shownresults(w, c.labels), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    c.longrun(bench, 1);
    expectclosestops(bench, w, *bar, 30000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// The fit the window shows is the one the fit routine gives in the foreground from the same seed.
TEST(longrunsmisc, mixturetotheendasintheforeground) {
  const std::vector<double> values = {1.2, 1.9, 2.1, 2.4, 2.2, 3.0, 5.8, 6.1, 6.4, 7.0, 6.6, 5.9, 2.7, 6.2};
  QStringList cells;
  for (double v : values)
    cells << QString::number(v);
  commandbench<TmixtureForm> bench("Model/Mixture analysis");
  bench.sheet(columnsheet({{"x", cells}}));
  secondrandomseed(77);
  TmixtureForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());

  const auto n = static_cast<std::int32_t>(values.size());
  TarrayD vec(n + 1);
  for (std::int32_t i = 1; i <= n; ++i)
    vec[i] = values[static_cast<std::size_t>(i - 1)];
  Tmixturefit ref;
  secondrandomseed(77);
  mixturefit(Tmixturemodel::normal, 2, vec, n, ref);
  ASSERT_FALSE(ref.failed);
  EXPECT_EQ(w->fit.logl, ref.logl);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(w->fit.pk[j], ref.pk[j]) << j;
    EXPECT_EQ(w->fit.mk[j], ref.mk[j]) << j;
    EXPECT_EQ(w->fit.sk[j], ref.sk[j]) << j;
  }
  EXPECT_EQ(w->lhoodLabel->text(), formatnumber(ref.logl, 4));
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), formatnumber(ref.mk[1], 5));
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The window's p is the p of the routine run in the foreground on the same table.
TEST(longrunsmisc, fishertotheendasintheforeground) {
  const std::vector<std::vector<int>> counts = {{3, 1, 0, 2}, {0, 4, 1, 1}, {2, 0, 3, 1}};
  QString sheet = QStringLiteral("\t-\t-\t-\t-\n\tA\tB\tC\tD");
  TarrayII table(4, 5, 0);
  for (int i = 0; i < 3; ++i) {
    sheet += QStringLiteral("\n");
    for (int j = 0; j < 4; ++j) {
      sheet += QStringLiteral("\t%1").arg(counts[i][j]);
      table[i + 1][j + 1] = counts[i][j];
    }
  }
  commandbench<TcontingencyForm> bench("Univariate/Contingency table (chi^2 etc.)");
  bench.sheet(sheet);
  TcontingencyForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_TRUE(bench.waitidle());
  ASSERT_TRUE(w->exact);
  const std::atomic<int> seconds{0};
  Tfexactrun run(seconds);
  fexact(3, 4, table, 3, run);
  ASSERT_FALSE(run.exact_err);
  EXPECT_FALSE(w->exact->exact_err);
  EXPECT_EQ(w->exact->fisherp, run.pre);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The limits the window shows are those of the bootstrap run sample after sample in the foreground
// from the same seed.
TEST(longrunsmisc, diversitytotheendasintheforeground) {
  taskbench<TdiversityForm> bench("Diversity/Diversity indices");
  bench.sheet(communities(3));
  TdiversityForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("bootCombo", "Boot, percentiles");
  bench.setoption("bootEdit", "999");
  setrandomseed(-2);
  EXPECT_TRUE(bench.click("computeButton"));
  ASSERT_EQ(w->shown.boot.size(), 3u);

  setrandomseed(-2);
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    // The sample's taxa present, in row order.
    std::vector<double> present;
    for (int t = 1; t <= 40; ++t)
      if (taxoncount(c + 1, t) > 0) present.push_back(taxoncount(c + 1, t));
    TarrayD counts(static_cast<std::ptrdiff_t>(present.size()) + 1);
    for (std::size_t i = 0; i < present.size(); ++i)
      counts[static_cast<std::ptrdiff_t>(i) + 1] = present[i];
    const Tdiversityindices figures = diversityindices(counts, w->shown.options);
    const Tdiversitylimits ref = diversitybootstrap(counts, figures, w->shown.options, 999, false);
    for (int f = 1; f <= diversityfigures; ++f) {
      EXPECT_EQ(w->shown.boot[static_cast<std::size_t>(c)].lo[f], ref.lo[f]) << f;
      EXPECT_EQ(w->shown.boot[static_cast<std::size_t>(c)].hi[f], ref.hi[f]) << f;
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The groups and the leave-one-out rate the window shows are those of the classifier run in the
// foreground on the same rows and options.
TEST(longrunsmisc, knntotheendasintheforeground) {
  taskbench<TknnForm> bench("Multivariate/Classifiers/K-nearest neighbors");
  bench.sheet(classifierrows(300));
  ASSERT_TRUE(bench.run());
  bench.setoption("kSpin", "4");
  EXPECT_TRUE(bench.click("computeButton"));
  auto* w = qobject_cast<TknnForm*>(bench.commandwindow());

  TarrayDD matrix;
  const std::unique_ptr<Tdistancerows> d = groupdistancerows(*w->arr, 0, w, matrix);
  ASSERT_TRUE(d);
  Tknnclassifier knn(*d, w->arr->group1nums, w->arr->numgroups1);
  const std::int32_t training = w->m - w->misscnt;
  EXPECT_EQ(w->jackLabel->text(), percentcorrect(knn.leaveoneoutcorrect(4, knnweighting::dudani), training));
  const std::vector<std::int32_t> unknown = unknownrows(*w->arr);
  ASSERT_EQ(w->knnGrid->rowcount(), static_cast<int>(unknown.size()) + 1);
  for (std::size_t r = 0; r < unknown.size(); ++r) {
    const std::int32_t g = knn.classify(unknown[r], 4, knnweighting::dudani);
    EXPECT_EQ(w->knnGrid->cell(1, static_cast<int>(r) + 1), w->arr->group1names.value(g - 1)) << r;
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The leave-one-out run of a weighted-averaging window as the window computed it in the foreground:
// the fit on all modern samples, then each modern sample left out in turn.
struct weightedreference {
  TarrayD x, xhat, xpal, uhat, crossval;
  double rmse = 0, rmsep = 0;
};
template <class Fit, class Fitone>
weightedreference leaveoneoutreference(int nmod, const Fitone& fitone) {
  weightedreference ref;
  Fit fit;
  fitone(0, fit);
  ref.rmse = rms(fit.x, fit.xhat, nmod);
  ref.crossval = TarrayD(nmod + 1);
  for (int i = 1; i <= nmod; ++i)
    ref.crossval[i] = fitone(i, fit);
  ref.rmsep = rms(fit.x, ref.crossval, nmod);
  ref.x = fit.x;
  ref.xhat = fit.xhat;
  ref.xpal = fit.xpal;
  ref.uhat = fit.uhat;
  return ref;
}

// What the window holds and shows is the reference bit for bit.
template <class Form>
void expectshowsreference(Form* w, const weightedreference& ref) {
  const int nmod = w->shown.sizes.nmod, npal = w->shown.sizes.npal;
  EXPECT_EQ(elements(w->fit.x), elements(ref.x));
  EXPECT_EQ(elements(w->fit.xhat), elements(ref.xhat));
  EXPECT_EQ(elements(w->fit.xpal), elements(ref.xpal));
  EXPECT_EQ(elements(w->fit.uhat), elements(ref.uhat));
  EXPECT_EQ(elements(w->crossval), elements(ref.crossval));
  EXPECT_EQ(w->view.rmseLabel->text(), formatnumber(ref.rmse, 5));
  EXPECT_EQ(w->view.rmsepLabel->text(), formatnumber(ref.rmsep, 5));
  ASSERT_EQ(w->view.TMSFMXGrid2->rowcount(), nmod + 1);
  for (int i = 1; i <= nmod; ++i)
    EXPECT_EQ(w->view.TMSFMXGrid2->cell(2, i), formatnumber(ref.crossval[i], 5)) << i;
  ASSERT_EQ(w->view.TMSFMXGrid1->rowcount(), npal + 1);
  for (int j = 1; j <= npal; ++j)
    EXPECT_EQ(w->view.TMSFMXGrid1->cell(1, j), formatnumber(ref.xpal[j], 4)) << j;
  EXPECT_EQ(w->view.TMSFMXGridOptima->cell(1, 1), QString::fromStdString(formatg(ref.uhat[1], 4)));
}

// Both weightings of WA, run to the end, give the foreground fits on the window's copy.
TEST(longrunsmisc, weightedaveragingtotheendasintheforeground) {
  taskbench<TwaForm> bench(wapath);
  bench.sheet(calibrationsheet(80, 6, 9));
  TwaForm* w = bench.run();
  ASSERT_TRUE(w);
  for (bool tolweighted : {true, false}) {
    SCOPED_TRACE(tolweighted);
    bench.setoption("tolwCheck", tolweighted ? "true" : "false");
    const Tcalibsizes s = w->input.sizes;
    ASSERT_EQ(s.nmod, 80);
    ASSERT_EQ(s.npal, 6);
    const TarrayDD& a = w->input.arr->arr;
    expectshowsreference(w, leaveoneoutreference<Twafit>(s.nmod, [&](int i, Twafit& fit) {
                           return computewa(a, s.nmod, s.npal, s.ntax, i, tolweighted, fit);
                         }));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// CABFAC's runs to their end: the model, the fit and each cross-validation are those of the
// routines in the foreground from the same seed, and a new number of factors refits.
TEST(longrunsmisc, cabfactotheendasintheforeground) {
  taskbench<TcabfacForm> bench(cabfacpath);
  bench.sheet(calibrationsheet(60, 0, 9));
  bench.messages().queue(true);
  TcabfacForm* w = bench.run();
  ASSERT_TRUE(w);
  struct cvcase {
    const char* choice;
    int item, factors;
  };
  for (const cvcase& c : {cvcase{"5-fold", 3, 4}, cvcase{"Leave one out", 1, 3}, cvcase{"2-fold", 4, 3}}) {
    SCOPED_TRACE(c.choice);
    bench.setoption("factorsSpin", QString::number(c.factors));
    setrandomseed(-11);
    bench.setoption("crossvalCombo", c.choice);

    const TarrayDD& raw = w->arr->arr;
    Tcabfacmodel m;
    m.M = 60;
    m.N = 9;
    m.abund = TarrayDD(61, 10);
    TarrayD env(61);
    for (int i = 1; i <= 60; ++i) {
      env[i] = raw[i][1];
      for (int j = 1; j <= 9; ++j)
        m.abund[i][j] = raw[i][j + 1];
    }
    cabfacscalerows(m.abund, 60, 9);
    cabfaceigen(m, false);
    cabfacrotate(m, c.factors);
    TarrayD fitted;
    ASSERT_TRUE(cabfacfit(m, env, fitted, false));
    setrandomseed(-11);
    const TarrayD recon = cabfaccrossvalidate(raw, 60, 9, c.factors, c.item);

    EXPECT_EQ(w->model.factorsn, c.factors);
    EXPECT_EQ(elements(w->model.lambda), elements(m.lambda));
    for (int i = 1; i <= 60; ++i)
      for (int f = 1; f <= c.factors; ++f)
        EXPECT_EQ(w->model.F[i][f], m.F[i][f]);
    EXPECT_EQ(elements(w->model.b), elements(m.b));
    EXPECT_EQ(elements(w->Yhatct), elements(fitted));
    EXPECT_EQ(elements(w->recon), elements(recon));
    ASSERT_EQ(w->reconGrid->rowcount(), 61);
    EXPECT_EQ(w->reconGrid->cell(2, 7), QString::fromStdString(formatg(fitted[7], 5)));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The reconstruction the window shows, run to its end, is the file's model applied in the foreground.
TEST(longrunsmisc, reconstructiontotheendasintheforeground) {
  taskbench<TcabreconForm> bench(reconpath);
  bench.sheet(calibrationsheet(40, 0, 20));
  bench.messages().queue(transferfile(false));
  TcabreconForm* w = bench.run("B1:U40");
  ASSERT_TRUE(w);
  QFile file(transferfile(false));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Tcabfacfile f;
  ASSERT_EQ(readcabfacfile(QString::fromLatin1(file.readAll()), 20, f), cabfacread::ok);
  TmyarrayP arr;
  ASSERT_TRUE(bench.select("B1:U40"));
  ASSERT_TRUE(bench.mainform().getarray(arr, false));
  const TarrayD recon = cabfacreconstruct(f, arr->arr, 40);
  ASSERT_EQ(w->stringGrid1->rowcount(), 40);
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(w->stringGrid1->cell(1, i - 1), QString::fromStdString(formatg(recon[i], 3))) << i;
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The spiral the window shows, run to the end, is the one fitted in the foreground on the same
// points, of each type; a type changed while a fit runs replaces that fit with its own.
TEST(longrunsmisc, spiraltotheendasintheforeground) {
  taskbench<TlogspiralForm> bench(spiralpath);
  bench.sheet(archimedeanspiral(3000));
  TlogspiralForm* w = bench.run();
  ASSERT_TRUE(w && w->computed);
  auto expectfit = [w](bool logarithmic) {
    const Tspiralfit f = fitspiral(w->vecx, w->vecy, w->N, logarithmic);
    EXPECT_EQ(w->spirtype, logarithmic ? 1 : 2);
    EXPECT_EQ(w->afit, f.afit);
    EXPECT_EQ(w->bfit, f.bfit);
    EXPECT_EQ(w->xfit, f.xfit);
    EXPECT_EQ(w->yfit, f.yfit);
    EXPECT_EQ(w->rms, f.rms);
    EXPECT_EQ(w->th_min, f.th_min);
    EXPECT_EQ(w->th_max, f.th_max);
  };
  ASSERT_EQ(w->N, 3000);
  expectfit(true);
  // Both changes at once: the second run replaces the first, whose result never shows.
  EXPECT_TRUE(bench.set("archimedesRadioButton", "true"));
  EXPECT_TRUE(bench.set("logRadioButton", "true"));
  EXPECT_TRUE(bench.set("archimedesRadioButton", "true"));
  ASSERT_TRUE(bench.waitidle());
  expectfit(false);
  // A new selection's points come with its fit, not before.
  EXPECT_TRUE(bench.select("A1:B400"));
  EXPECT_EQ(bench.command(spiralpath).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle());
  ASSERT_EQ(w->N, 400);
  expectfit(false);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// Every taxon's curve the window shows, run to the end, is the one fitted in the foreground on the
// same rows.
TEST(longrunsmisc, speciespackingtotheendasintheforeground) {
  taskbench<TspeciespackForm> bench("Model/Species packing (Gaussian)");
  bench.sheet(calibrationsheet(60, 0, 5));
  TspeciespackForm* w = bench.run();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->N, 5);
  const TarrayDD& a = w->arr->arr;
  TarrayD x(61), y(61);
  double minx = 1e300, maxx = -1e300;
  for (int i = 1; i <= 60; ++i) {
    minx = std::min(minx, a[i][1]);
    maxx = std::max(maxx, a[i][1]);
  }
  for (int j = 1; j <= 5; ++j) {
    for (int i = 1; i <= 60; ++i) {
      x[i] = a[i][1];
      y[i] = a[i][j + 1];
    }
    const Tgaussianresponse r = gaussianresponse(x, y, 60, minx, maxx);
    EXPECT_EQ(w->avec[j], r.a) << j;
    EXPECT_EQ(w->bvec[j], r.u) << j;
    EXPECT_EQ(w->cvec[j], r.t) << j;
    EXPECT_EQ(w->r2vec[j], r.r2) << j;
  }
  EXPECT_EQ(w->minx, minx);
  EXPECT_EQ(w->maxx, maxx);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

const QString networkcommand = "Plot/Network plot";

// n rows of `columns` columns drawn at random, the same on every machine; with many columns most
// pairs of rows lie near the typical distance, so that few reach the edge cutoff and the drawing
// stays quick. Every ninth cell of the first column is missing, and rows 2 and 3 tie.
QString randomrows(int n, int columns) {
  std::mt19937 draw(611);
  std::vector<std::pair<QString, QStringList>> cells;
  for (int c = 1; c <= columns; ++c)
    cells.emplace_back(QStringLiteral("c%1").arg(c), QStringList());
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= columns; ++c) {
      const double v = i == 3 ? cells[c - 1].second.back().toDouble() : draw() / 4294967296.0 * 100;
      cells[c - 1].second << (c == 1 && i % 9 == 0 ? QString() : QString::number(v, 'g', 17));
    }
  return columnsheet(cells);
}

// What the network window shows: every graph object's kind and place, and the fields it draws from.
std::vector<std::tuple<int, double, double, double, double, double>> drawn(const TnetworkForm& w) {
  std::vector<std::tuple<int, double, double, double, double, double>> out;
  if (w.grc)
    for (const auto& o : w.grc->grobjects)
      out.emplace_back(int(o->otyp), o->x1, o->y1, o->x2, o->y2, o->r);
  out.emplace_back(w.computedlayout, w.cutoff, w.maxcard, w.M, w.Vposx.length(), 0);
  for (int i = 1; i < w.Vposx.length(); ++i)
    out.emplace_back(-1, w.Vposx[i], w.Vposy[i], w.cardinality[i], 0, 0);
  return out;
}

// On 1200 rows the principal-coordinates layout is seconds of work: the event loop keeps turning
// and the bar moving until Stop, which ends it at once with the drawing, the fields and the sheet as
// they were; a change of option while it runs replaces it; closing the window stops it.
TEST(longrunsmisc, networkresponsivestoppableandclosable) {
  commandbench<TnetworkForm> bench(networkcommand);
  bench.sheet(randomrows(1200, 30));
  TnetworkForm* w = bench.run();
  ASSERT_TRUE(w);
  auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(bar && stop);
  // The circle the window opens with.
  ASSERT_TRUE(bench.waitidle(60000));
  ASSERT_EQ(w->computedlayout, TnetworkForm::circular);
  EXPECT_FALSE(stop->isVisible());
  const auto before = drawn(*w);
  ASSERT_GT(before.size(), 2400u);
  const QStringList sheet = sheetcells(bench);
  bench.messages().clear();

  bench.setoption("algoCombo", "Principal Coordinates");
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
  // Into the eigen-decomposition, past the similarities' tenth of the bar.
  EXPECT_TRUE(eventsuntil([&] { return bar->value() > 15; }, 60000)) << "the bar stayed at " << bar->value();
  EXPECT_EQ(pendingpooltasks(), 1);
  const qint64 stopped = msuntilidle(bench, [&] { EXPECT_TRUE(bench.click("stopButton")); });
  RecordProperty("stopms", static_cast<int>(stopped));
  EXPECT_GE(stopped, 0);
  EXPECT_LT(stopped, stoplimitms);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(drawn(*w) == before);
  EXPECT_EQ(sheetcells(bench), sheet);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

  // Changes of option while the layout computes: each run gives way to the next, and the last, back
  // on the circle with another index and cutoff, ends soon.
  bench.setoption("corrCombo", "Manhattan");
  EXPECT_TRUE(eventsuntil([&] { return bar->value() > 0; }, 60000));
  bench.setoption("algoCombo", "Circular");
  bench.setoption("cutoffEdit", "60");
  ASSERT_TRUE(bench.waitidle(60000));
  EXPECT_EQ(w->computedlayout, TnetworkForm::circular);
  EXPECT_EQ(w->cutoff, 60);
  TarrayDD s;
  ASSERT_TRUE(similaritybyindex(3, w->arr->arr, 1200, 30, w->arr->datatypes, nullptr, s));
  percentofrange(s, 1200);
  TarrayI card;
  std::int32_t maxcard = 0;
  edgecounts(s, 1200, 60, card, maxcard);
  EXPECT_EQ(w->maxcard, maxcard);
  for (int i = 1; i <= 1200; ++i)
    ASSERT_EQ(w->cardinality[i], card[i]) << i;

  bench.setoption("algoCombo", "Principal Coordinates");
  expectclosestops(bench, w, *bar, 60000);
  EXPECT_EQ(sheetcells(bench), sheet);
}

// Each similarity layout run to its end gives the fields of the routines run in the foreground on
// the same rows and options, the force-directed one from the same seed.
TEST(longrunsmisc, networktotheendasintheforeground) {
  taskbench<TnetworkForm> bench(networkcommand);
  bench.sheet(randomrows(70, 4));
  TnetworkForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("corrCombo", "Gower");
  bench.setoption("cutoffEdit", "45");
  const int n = 70;
  TarrayDD s;
  ASSERT_TRUE(similaritybyindex(1, w->arr->arr, n, 4, w->arr->datatypes, nullptr, s));
  percentofrange(s, n);
  for (int layout :
       {TnetworkForm::circular, TnetworkForm::fruchtermanreingold, TnetworkForm::principalcoordinates}) {
    SCOPED_TRACE(layout);
    secondrandomseed(19);
    bench.setoption("algoCombo", w->algoCombo->itemText(layout));
    ASSERT_EQ(w->computedlayout, layout);
    TarrayD x, y;
    secondrandomseed(19);
    if (layout == TnetworkForm::circular)
      circularlayout(n, x, y);
    else if (layout == TnetworkForm::fruchtermanreingold)
      frlayout(s, n, 45, x, y);
    else
      ASSERT_TRUE(pcolayout(s, n, x, y));
    TarrayI card;
    std::int32_t maxcard = 0;
    edgecounts(s, n, 45, card, maxcard);
    EXPECT_EQ(w->maxcard, maxcard);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(w->Vposx[i], x[i]) << i;
      EXPECT_EQ(w->Vposy[i], y[i]) << i;
      EXPECT_EQ(w->cardinality[i], card[i]) << i;
      for (int j = 1; j <= n; ++j)
        ASSERT_EQ(w->carr[i][j], s[i][j]) << i << " " << j;
    }
    EXPECT_EQ(objectsof(*w->grc, otype::Bubble).size(), std::size_t(n));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// WA-PLS run to the end gives the foreground fits; a number of components chosen while a run goes
// replaces it, and only the last choice is shown.
TEST(longrunsmisc, waplstotheendasintheforeground) {
  taskbench<TwaPLSForm> bench(plspath);
  bench.sheet(calibrationsheet(80, 6, 9));
  TwaPLSForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.set("ncompSpin", "5"));  // not waited for
  bench.setoption("ncompSpin", "3");
  const Tcalibsizes s = w->input.sizes;
  const TarrayDD& a = w->input.arr->arr;
  EXPECT_EQ(w->fit.components, 3);
  expectshowsreference(w, leaveoneoutreference<Twaplsfit>(s.nmod, [&](int i, Twaplsfit& fit) {
                         return computepls(a, s.nmod, s.npal, s.ntax, i, 3, fit);
                       }));
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The analogue window's results, run to the end, are those of its routines in the foreground on the
// window's copy: the dissimilarities, their default threshold (in full, not as its box rounds it),
// and the reconstructions with each modern sample left out; again after a new measure and weighting.
TEST(longrunsmisc, analoguestotheendasintheforeground) {
  taskbench<TmatForm> bench(matpath);
  bench.sheet(calibrationsheet(120, 6, 9));
  TmatForm* w = bench.run();
  ASSERT_TRUE(w);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    if (attempt == 1) {
      bench.setoption("corrCombo", "Bray-Curtis");
      bench.setoption("weightCombo", "Inverse dissimilarity");
      bench.setoption("NanaEdit", "7");
      EXPECT_TRUE(bench.click("computeButton"));
    }
    const Tcalibsizes s = w->shown.sizes;
    ASSERT_EQ(s.nmod, 120);
    ASSERT_EQ(s.npal, 6);
    const int nmod = s.nmod, npal = s.npal, ntax = s.ntax;
    const TarrayDD& a = w->shown.arr->arr;
    TarrayDD modern(nmod + 1, ntax + 1), downcore(npal + 1, ntax + 1);
    TarrayD env(nmod + 1);
    for (int i = 1; i <= nmod; ++i) {
      env[i] = a[i][1];
      for (int k = 1; k <= ntax; ++k)
        modern[i][k] = a[i][k + 1];
    }
    for (int j = 1; j <= npal; ++j)
      for (int k = 1; k <= ntax; ++k)
        downcore[j][k] = a[nmod + j][k + 1];
    const int measure = attempt == 0 ? 5 : 7;
    TarrayDD moddist(nmod + 1, nmod + 1), crossdist(npal + 1, nmod + 1);
    matdissimilarity(measure, moddist, modern, modern, nmod, nmod, ntax);
    matdissimilarity(measure, crossdist, downcore, modern, npal, nmod, ntax);
    TarrayD pairs(nmod * (nmod - 1) / 2 + 1);
    for (int j = 1, n = 0; j <= nmod; ++j)
      for (int m = 1; m < j; ++m)
        pairs[++n] = moddist[j][m];
    sortvector(nmod * (nmod - 1) / 2, pairs);
    EXPECT_EQ(elements(w->distances->moddist_vec), elements(pairs));
    const QString threshold = formatnumber(pairs[nmod * (nmod - 1) / 20], 4);
    EXPECT_EQ(w->distEdit->text(), threshold);

    Tmatoptions o;
    o.weighting = attempt;
    o.nretain = attempt == 0 ? 5 : 7;
    o.dist_threshold = pairs[nmod * (nmod - 1) / 20];
    TarrayD crossval(nmod + 1), recon(npal + 1);
    matrecon(o, moddist, env, crossval, nmod, nmod, true);
    matrecon(o, crossdist, env, recon, nmod, npal, false);
    EXPECT_EQ(elements(w->modreconenv), elements(crossval));
    EXPECT_EQ(elements(w->palreconenv), elements(recon));
    EXPECT_EQ(w->dist_threshold, o.dist_threshold);
    double ss = 0;
    for (int i = 1; i <= nmod; ++i)
      ss += (crossval[i] - env[i]) * (crossval[i] - env[i]);
    EXPECT_EQ(w->rmsepLabel->text(), formatnumber(std::sqrt(ss / nmod), 4));
    for (int j = 1; j <= npal; ++j)
      EXPECT_EQ(w->TMSFMXGrid1->cell(1, j), formatnumber(recon[j], 4)) << j;
    ASSERT_EQ(w->pairsN, nmod * (nmod - 1) / 2);
    EXPECT_EQ(w->dvec[1], moddist[2][1]);
    EXPECT_EQ(w->svec[w->pairsN], 0.5 * (env[nmod] - env[nmod - 1]) * (env[nmod] - env[nmod - 1]));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

}  // namespace test_longrunsmisc
