/*
 * Runs the command for wavelets on unequally spaced data as a user would, and checks the window it
 * fills. The bench puts times and values into a two-column sheet, selects them, starts the command
 * and waits for the background scan, after which the tests read the result grid. One test compares
 * a fixture with reference values in two row orders, one checks the static helpers and the refused
 * inputs, and one holds the scan on a latch to see the busy state.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <future>
#include <random>

#include "analyses/timeseries/waveletUnequalUnit.h"
#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_waveletunequal {

const QString unequal = "Timeseries/Spectral analysis/Wavelets for unequal spacing";

struct unequalbench : commandbench<TwaveletUnequalForm> {
  unequalbench() : commandbench(unequal) {}
  TwaveletUnequalForm* ran(const QStringList& t, const QStringList& x) {
    sheet(columnsheet({{"t", t}, {"x", x}}));
    // The range reaches down to the longer column, so a shorter one leaves blank cells inside the
    // selection: 40 times and 39 values select A1:B40.
    TwaveletUnequalForm* w = run(QString("A1:B%1").arg(std::max(t.size(), x.size())));
    // The scan ends in the background, so callers may read the grid only after this wait.
    EXPECT_TRUE(waitidle());
    return w;
  }
};

// The 81 pairs of the fixture, in file order.
std::vector<std::pair<QString, QString>> pairs81() {
  QFile f((QString(LUMO_TEST_DATA) + QStringLiteral("/wavelet_unequal.txt")));
  // EXPECT, since gtest's ASSERT macros return without a value and so need a void function.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList l = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  // The first line holds headings. Every line after it must contain a tab, or c[1] is out of
  // range.
  l.removeFirst();
  std::vector<std::pair<QString, QString>> p;
  for (const QString& line : l) {
    const QStringList c = line.split('\t');
    p.emplace_back(c[0], c[1]);
  }
  return p;
}

QStringList firsts(const std::vector<std::pair<QString, QString>>& p) {
  QStringList s;
  for (const auto& e : p)
    s << e.first;
  return s;
}
QStringList seconds(const std::vector<std::pair<QString, QString>>& p) {
  QStringList s;
  for (const auto& e : p)
    s << e.second;
  return s;
}

// numpy on the fixture: the values detrended on the times, then at each shift and frequency the
// weighted least squares of 1, cos z, sin z with weights exp(-z^2 / 72), z = 2 pi f (t - tau), and
// Z = (neff - 3) V_fit / (2 (V_x - V_fit)) with neff = (sum w)^2 / sum w^2.
TEST(waveletunequal, zofanirregularsineandshuffledrows) {
  const auto p = pairs81();
  ASSERT_EQ(p.size(), 81u);
  QStringList first;
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    auto rows = p;
    // Whole pairs move, so each time keeps its value and only the row order changes.
    if (order == 1) std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    unequalbench bench;
    TwaveletUnequalForm* w = bench.ran(firsts(rows), seconds(rows));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Wavelets for unequally spaced data");
    EXPECT_TRUE(bench.messages().messages.empty());
    Tresultgrid& g = *w->TMSFMXGrid1;
    // Cells are addressed column first. Row 0 holds the times and column 0 the frequencies, which
    // leaves 1001 frequencies by 401 times.
    ASSERT_EQ(g.rowcount(), 1002);
    ASSERT_EQ(g.colcount(), 402);
    EXPECT_EQ(g.cell(0, 0), "Freq\\time");
    EXPECT_EQ(g.cell(0, 1), "0.00250992");
    EXPECT_EQ(g.cell(201, 0).left(6), "199.20");
    // Starts below the heading row; the strict comparison keeps the lowest row on a tie.
    int best = 1;
    for (int r = 1; r <= 1001; ++r)
      if (g.cell(201, r).toDouble() > g.cell(201, best).toDouble()) best = r;
    EXPECT_EQ(best, 92);
    EXPECT_EQ(g.cell(0, 92), "0.0251218");
    EXPECT_EQ(g.cell(201, 92), "142.42");
    EXPECT_EQ(g.cell(1, 1), "0.36428");
    EXPECT_EQ(g.cell(100, 200), "0.0084903");
    // The cone as a frequency: 100000 at both ends.
    EXPECT_DOUBLE_EQ(w->coi[1], 100000);
    EXPECT_DOUBLE_EQ(w->coi[401], 100000);
    // Every seventh row from 0 to 1001, heading included, compared as text: the shuffled run must
    // show the same digits as the run in file order.
    QStringList column;
    for (int r = 0; r <= 1001; r += 7)
      column << g.cell(150, r);
    if (order == 0)
      first = column;
    else
      EXPECT_EQ(column, first);
  }
}

TEST(waveletunequal, gridsandrefusals) {
  QStringList t, x;
  for (int i = 0; i <= 400; ++i) {
    t << QString::number(i);
    x << QString::number(std::sin(i * 0.3) + 0.001 * i * i);
  }
  double step = 0;
  // Elements 1 to 401 are used, so the array needs 402 places; the times run from 0 to 400.
  TarrayD times(402);
  for (int i = 1; i <= 401; ++i)
    times[i] = i - 1;
  // 401 shifts over a span of 400 lie 1 apart, so they fall on the times themselves.
  const TarrayD tau = TwaveletUnequalForm::maketau(times, 401, step);
  ASSERT_EQ(tau.length(), 402);
  for (int i = 1; i <= 401; ++i)
    EXPECT_DOUBLE_EQ(tau[i], i - 1);
  const TarrayD f = TwaveletUnequalForm::makefreq(times, 401);
  ASSERT_EQ(f.length(), 1002);
  // 0.0025 is 1 / 400, one cycle over the whole span. A thousand equal steps of 0.0002475 then
  // lead up to 0.25.
  EXPECT_DOUBLE_EQ(f[1], 0.0025);
  EXPECT_NEAR(f[2] - f[1], 0.0002475, 1e-15);
  EXPECT_NEAR(f[1001], 0.25, 1e-15);

  // A singular fit (all weight on one time) has no inverse; a regular one inverts.
  double d[3][3] = {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}};
  EXPECT_FALSE(TwaveletUnequalForm::matinv(d));
  double e[3][3] = {{0, 1, 0}, {1, 2, 0}, {0, 0, 4}};  // a zero pivot the next row fixes
  ASSERT_TRUE(TwaveletUnequalForm::matinv(e));
  // The inverse replaces the matrix in place. The upper block {0, 1; 1, 2} has determinant -1 and
  // inverse {-2, 1; 1, 0}, and the lone 4 becomes 0.25.
  EXPECT_DOUBLE_EQ(e[0][0], -2);
  EXPECT_DOUBLE_EQ(e[0][1], 1);
  EXPECT_DOUBLE_EQ(e[1][0], 1);
  EXPECT_DOUBLE_EQ(e[1][1], 0);
  EXPECT_DOUBLE_EQ(e[2][2], 0.25);

  struct row {
    QStringList t, x;
    const char* message;
  };
  QStringList t31 = t.mid(0, 31), x31 = x.mid(0, 31), tgap = t.mid(0, 32), same;
  // One blank among 32 rows leaves 31 complete pairs, one too few, so the count is of pairs and
  // not of selected rows.
  tgap[5] = "";
  // Forty equal times pass the length check, so the refusal comes from their lack of spread.
  for (int i = 0; i < 40; ++i)
    same << "3";
  const row cases[] = {{t31, x31, "At least 32 values must be given"},
                       {tgap, x.mid(0, 32), "At least 32 values must be given"},
                       {t.mid(0, 40), x.mid(0, 39), "Columns must have equal number of data points"},
                       {same, x.mid(0, 40), "Zero variance in column"}};
  for (const row& k : cases) {
    SCOPED_TRACE(k.message);
    unequalbench bench;
    TwaveletUnequalForm* w = bench.ran(k.t, k.x);
    EXPECT_TRUE(!w || !w->isVisible());
    ASSERT_FALSE(bench.messages().messages.empty());
    EXPECT_EQ(bench.messages().messages.back().text, k.message);
  }
  // A single column goes around ran(), which builds two.
  unequalbench bench;
  bench.sheet(columnsheet({{"t", t}}));
  bench.select("A1:A401");
  bench.command(unequal);
  EXPECT_EQ(bench.messages().messages.back().text, "Two columns must be selected");
}

// While the scan runs (held here on a latch) the bar and Stop show, and the command again replaces
// the run; the hand-back fills the window.
TEST(waveletunequal, busywhilethescanruns) {
  QStringList t, x;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  double time = 0;
  for (int i = 0; i < 2000; ++i) {
    // Steps lie between 0.2 and 1.2, so the times rise unevenly and never repeat.
    time += 0.2 + u(rng);
    t << QString::number(time, 'g', 12);
    x << QString::number(std::sin(time / 7) + u(rng), 'g', 12);
  }
  unequalbench bench;
  bench.sheet(columnsheet({{"t", t}, {"x", x}}));
  ASSERT_TRUE(bench.select("A1:B2000"));
  // The first run's window, to hang the latch on.
  TwaveletUnequalForm* w = bench.run("A1:B2000");
  ASSERT_TRUE(w);
  // The first run must be over before the hook is set, so that the count below covers just the two
  // later runs.
  ASSERT_TRUE(bench.waitidle());
  std::promise<void> opened;
  // Shared, because both held runs wait on the same gate and one set_value releases them together.
  std::shared_future<void> gate = opened.get_future().share();
  // Atomic, as the hook counts from the background while the test goes on.
  std::atomic<int> runs{0};
  w->taskhook = [gate, &runs] {
    ++runs;
    gate.wait();
  };
  ASSERT_TRUE(bench.select("A1:B2000"));
  ASSERT_EQ(bench.command(unequal).status, workbench::outcome::ran);
  bench.processevents();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  // The earlier run is still held at the gate here, so this command meets a busy window.
  ASSERT_EQ(bench.command(unequal).status, workbench::outcome::ran);
  EXPECT_TRUE(w->isVisible());
  // The gate has to open before the wait, which would otherwise be for runs that cannot end.
  opened.set_value();
  ASSERT_TRUE(bench.waitidle());
  // The replaced run counts too: it had reached the hook before the second command.
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1002);
  EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(w->close());
}

}  // namespace test_waveletunequal
