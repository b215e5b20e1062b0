#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <vector>

#include "analyses/timeseries/smoothUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_smooth {

const QString simplesmoothers = "Timeseries/Simple smoothers";

QStringList lhcells() {
  QFile f(QString(LUMO_TEST_DATA) + "/lh.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
}

std::vector<double> numbers(const QStringList& cells) {
  std::vector<double> v;
  for (const QString& c : cells)
    v.push_back(c.toDouble());
  return v;
}

struct smoothbench : commandbench<TsmoothForm> {
  smoothbench() : commandbench(simplesmoothers) {}
  TsmoothForm* on(const QStringList& cells) {
    sheet(columnsheet({{"lh", cells}}));
    return run();
  }
};

// The table's row k - 1 holds position k.
QString at(const TsmoothForm* w, int position) { return w->TMSFMXGrid1->cell(0, position - 1); }

// R's lh, each smoother at positions worked by hand or by numpy: the moving average and median on
// the cut windows, the Gaussian kernel exp(-j^2 / (2 (3/5)^2)) renormalised where cut, AR1 by its
// recursion, Savitzky-Golay 2 near the start by the coefficients (17, 12, -3)/35 and (12, 17, 12,
// -3)/35 divided by their sums.
TEST(smooth, smoothersonlh) {
  struct example {
    const char* smoother;
    int points;  // 0: Points is not used (and disabled)
    std::vector<std::pair<int, QString>> expected;  // position, text
  };
  const example cases[] = {
      {"Moving average", 3, {{1, "2.4"}, {2, "2.4"}, {3, "2.3333"}, {48, "2.95"}}},
      // numpy: sum(w * lh[i-2:i+3]) / sum(w) on the cut windows
      {"Gaussian", 5, {{2, "2.3995"}, {11, "1.8858"}}},
      {"Moving median", 5, {{11, "2"}, {1, "2.4"}}},
      {"AR1 (exponential)", 0, {{1, "2.4"}, {2, "2.4"}, {3, "2.4"}, {4, "2.3"}}},
      // scipy.signal.savgol_filter has other edge rules; position 2: (12 + 17 + 12) 2.4 - 3 (2.2) over 38.
      {"Savitzky-Golay 2", 5, {{1, "2.4"}, {2, "2.4158"}, {11, "1.7886"}}},
  };
  smoothbench bench;
  TsmoothForm* w = bench.on(lhcells());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Simple smoothers");
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 48);
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 1);
  for (const example& e : cases) {
    SCOPED_TRACE(e.smoother);
    bench.setoption("filtertypeCombo", e.smoother);
    if (e.points > 0) bench.setoption("avnSpin", QString::number(e.points));
    for (const auto& [position, text] : e.expected)
      EXPECT_EQ(at(w, position), text) << position;
    EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// What execute sets up: Points from 3 with the maximum ndata div 2 (at least 3, 500 above 1000
// cells), Alpha 0.5, Lambda a tenth of the range with 3 digits; an even Points becomes odd; the
// controls a smoother does not use are disabled.
TEST(smooth, controlsandtheirlimits) {
  smoothbench bench;
  TsmoothForm* w = bench.on(lhcells());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->avnSpin->value(), 3);
  EXPECT_EQ(w->avnSpin->maximum(), 24);
  EXPECT_EQ(w->alphaSpin->value(), 0.5);
  EXPECT_EQ(w->lambdaEdit->text(), "0.21");  // (3.5 - 1.4) / 10
  EXPECT_TRUE(w->avnSpin->isEnabled());
  EXPECT_FALSE(w->alphaSpin->isEnabled());
  EXPECT_FALSE(w->lambdaEdit->isEnabled());
  EXPECT_FALSE(w->searchSpin->isEnabled());
  bench.setoption("filtertypeCombo", "AR1 (exponential)");
  EXPECT_FALSE(w->avnSpin->isEnabled());
  EXPECT_TRUE(w->alphaSpin->isEnabled());
  bench.setoption("filtertypeCombo", "Non-local means");
  EXPECT_TRUE(w->avnSpin->isEnabled());
  EXPECT_TRUE(w->lambdaEdit->isEnabled());
  EXPECT_TRUE(w->searchSpin->isEnabled());
  EXPECT_FALSE(w->alphaSpin->isEnabled());

  bench.setoption("filtertypeCombo", "Moving average");
  bench.setoption("avnSpin", "4");
  EXPECT_EQ(w->avnSpin->value(), 5);
  EXPECT_EQ(at(w, 1), "2.4");  // (2.4 + 2.4 + 2.4) / 3
  EXPECT_EQ(at(w, 3), "2.3");  // (3 x 2.4 + 2.2 + 2.1) / 5
  bench.setoption("avnSpin", "24");
  EXPECT_EQ(w->avnSpin->value(), 23);

  // Three cells smooth with Points 3; above 1000 the maximum is 500.
  smoothbench small;
  TsmoothForm* s = small.on({"1", "2", "6"});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->avnSpin->maximum(), 3);
  EXPECT_EQ(at(s, 1), "1.5");
  EXPECT_EQ(at(s, 2), "3");
  EXPECT_EQ(s->lambdaEdit->text(), "0.5");
  smoothbench large;
  QStringList many;
  for (int i = 0; i < 1001; ++i)
    many << QString::number(i % 7);
  TsmoothForm* l = large.on(many);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->avnSpin->maximum(), 500);
}

// A blank cell stays "?" and drops out of its neighbours' windows; AR1 goes on from the value
// smoothed at position 9: 2.4 2.4 2.4 2.3 2.2 1.85 2.075 2.1875 2.34375, then (2.34375 + 1.9) / 2.
TEST(smooth, gapsstaymissing) {
  QStringList cells = lhcells();
  cells[9] = "";
  smoothbench bench;
  TsmoothForm* w = bench.on(cells);
  ASSERT_TRUE(w);
  EXPECT_EQ(at(w, 10), "?");
  EXPECT_EQ(at(w, 9), "2.4");   // (2.3 + 2.5) / 2
  EXPECT_EQ(at(w, 11), "1.8");  // (1.9 + 1.7) / 2
  bench.setoption("filtertypeCombo", "AR1 (exponential)");
  EXPECT_EQ(at(w, 9), "2.3438");
  EXPECT_EQ(at(w, 10), "?");
  EXPECT_EQ(at(w, 11), "2.1219");
  bench.setoption("filtertypeCombo", "Moving median");
  EXPECT_EQ(at(w, 10), "?");
  EXPECT_EQ(at(w, 11), "1.8");  // the median of 1.9 and 1.7
  bench.setoption("filtertypeCombo", "Non-local means");
  EXPECT_EQ(at(w, 10), "?");
  EXPECT_FALSE(at(w, 11) == "?");
}

// Savitzky-Golay: order 2 on 5 points is the convolution with scipy.signal.savgol_coeffs(5, 2) =
// (-3, 12, 17, 12, -3) / 35 inside the series; order 4 with Points 3 widens the window to 5, where
// the quartic passes through every point, and order 2 with Points 3 keeps 3, where the parabola does.
TEST(smooth, savitzkygolaywindows) {
  const std::vector<double> lh = numbers(lhcells());
  const int n = static_cast<int>(lh.size());
  TarrayD vec(n + 1);
  for (int i = 1; i <= n; ++i)
    vec[i] = lh[i - 1];
  TsmoothForm::Toptions o;
  o.points = 5;
  const TarrayD sg2 = TsmoothForm::smoothed(vec, n, TsmoothForm::savitzkygolay2, o);
  const double c[5] = {-3, 12, 17, 12, -3};
  for (int i = 3; i <= n - 2; ++i) {
    double expected = 0;
    for (int j = -2; j <= 2; ++j)
      expected += c[j + 2] * vec[i + j] / 35;
    EXPECT_NEAR(sg2[i], expected, 1e-6) << i;
  }
  o.points = 3;
  for (int smoother : {TsmoothForm::savitzkygolay4, TsmoothForm::savitzkygolay2}) {
    const TarrayD exact = TsmoothForm::smoothed(vec, n, smoother, o);
    const int edge = smoother == TsmoothForm::savitzkygolay4 ? 2 : 1;
    for (int i = 1 + edge; i <= n - edge; ++i)
      EXPECT_NEAR(exact[i], vec[i], 1e-6) << smoother << " " << i;
  }
  // The wrap-around slots: offset 0 first, then -1, -2, and offsets 2, 1 at the end.
  TarrayD coeffs(6);
  TsmoothForm::savgol(coeffs, 5, 2, 2, 0, 2);
  const double wrapped[5] = {17, 12, -3, -3, 12};
  for (int k = 1; k <= 5; ++k)
    EXPECT_NEAR(coeffs[k], wrapped[k - 1] / 35, 1e-7) << k;
}

// Non-local means on lh with Points 3, Search 7 and the default Lambda 0.21: the values a direct
// evaluation of every patch distance gives (numpy, checked once: 2.4, 2.4, 2.3345 at 1..3, 2.0184
// at 20, 2.95 at 48), and the same direct evaluation here at every position.
TEST(smooth, nonlocalmeans) {
  smoothbench bench;
  TsmoothForm* w = bench.on(lhcells());
  ASSERT_TRUE(w);
  bench.setoption("filtertypeCombo", "Non-local means");
  EXPECT_EQ(at(w, 1), "2.4");
  EXPECT_EQ(at(w, 2), "2.4");
  EXPECT_EQ(at(w, 3), "2.3345");
  EXPECT_EQ(at(w, 20), "2.0184");
  EXPECT_EQ(at(w, 48), "2.95");

  const std::vector<double> x = numbers(lhcells());
  const int n = static_cast<int>(x.size()), c = 1, D = 7;
  const double lambda = 0.21;
  for (int i = c + 1; i < n - c; ++i) {  // zero-based: positions c + 2 .. n - c
    double num = 0, W = 0;
    for (int b = -D; b <= D; ++b) {
      double q = 0;
      for (int k = i - c; k <= i + c; ++k)
        if (k + b >= 0 && k + b < n) q += (x[k] - x[k + b]) * (x[k] - x[k + b]);
      const double wt = std::exp(-q / (2 * (2 * c + 1) * lambda * lambda));
      if (i + b >= 0 && i + b < n) {
        num += wt * x[i + b];
        W += wt;
      }
    }
    EXPECT_NEAR(w->vecout[i + 1], num / W, 1e-12) << i + 1;
  }

  // A Lambda that is no number is refused and changes nothing; the last valid one stays in use.
  bench.setoption("lambdaEdit", "5");
  const QString with5 = at(w, 20);
  EXPECT_NE(with5, "2.0184");
  bench.setoption("lambdaEdit", "abc");
  EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: Illegal value for lambda"}));
  EXPECT_EQ(at(w, 20), with5);
  bench.setoption("searchSpin", "9");
  bench.setoption("searchSpin", "7");
  EXPECT_EQ(at(w, 20), with5);

  // A constant series has identical patches everywhere, and Lambda 0.
  smoothbench flat;
  TsmoothForm* f = flat.on({"2", "2", "2", "2", "2", "2", "2", "2"});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->lambdaEdit->text(), "0");
  flat.setoption("filtertypeCombo", "Non-local means");
  for (int p = 1; p <= 8; ++p)
    EXPECT_EQ(at(f, p), "2") << p;
}

TEST(smooth, refusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const refusal cases[] = {
      {{{"A", {"1", "2", "3"}}, {"B", {"4", "5", "6"}}}, "Error: One column must be selected"},
      {{{"A", {"1", "2"}}}, "Error: At least 3 values must be given"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.message);
    smoothbench bench;
    bench.sheet(columnsheet(r.columns));
    TsmoothForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{r.message}));
  }
}

}  // namespace test_smooth
