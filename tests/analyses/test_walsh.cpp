#include <gtest/gtest.h>

#include <QLabel>
#include <cstdint>
#include <random>

#include "analyses/timeseries/walshUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_walsh {

const QString walshtransform = "Timeseries/Spectral analysis/Walsh transform";

struct walshbench : commandbench<TwalshForm> {
  walshbench() : commandbench(walshtransform) {}
  TwalshForm* ran(const std::vector<std::pair<QString, QStringList>>& columns) {
    sheet(columnsheet(columns));
    return run();
  }
  QString last() { return messages().messages.empty() ? QString() : messages().messages.back().text; }
};

QStringList column(const Tresultgrid& g, int c) {
  QStringList cells;
  for (int r = 1; r < g.rowcount(); ++r)
    cells << g.cell(c, r);
  return cells;
}

// The table's texts of exact powers, in the program's number format.
QStringList texts(const std::vector<double>& values) {
  QStringList t;
  for (double v : values)
    t << formatnumber(v, 5);
  return t;
}

// Sequency, power and peak of small series worked by hand: 2x - 1 truncated towards zero (0.7 -> 0,
// 2.6 -> 4), padding to a power of two with zeros, blank cells dropped, the lowest of equal peaks.
TEST(walsh, spectraofsmallseries) {
  struct example {
    const char* name;
    QStringList values;
    QStringList sequencies;
    std::vector<double> powers;
    QString peak, power;
  };
  const example cases[] = {
      {"binary", {"1", "0", "1", "0"}, {"0", "0.25", "0.5"}, {0, 0, 1}, "0.5", "1"},
      {"blank cell closes up", {"1", "", "0", "1", "0"}, {"0", "0.25", "0.5"}, {0, 0, 1}, "0.5", "1"},
      {"truncated", {"0.7", "2.6", "0", "1"}, {"0", "0.25", "0.5"}, {1, 1.25, 2.25}, "0.5", "2.25"},
      // xi = 1, 3, 5, 7, 9 padded with three zeros; powers from scipy as in the test below.
      {"five values",
       {"1", "2", "3", "4", "5"},
       {"0", "0.125", "0.25", "0.375", "0.5"},
       {9.765625, 5.28125, 1.28125, 3.90625, 0.390625},
       "0.125",
       "5.281"},
      {"tie",
       {"0", "0", "0", "0", "0", "0", "0", "1"},
       {"0", "0.125", "0.25", "0.375", "0.5"},
       {0.5625, 0.125, 0.125, 0.125, 0.0625},
       "0.125",
       "0.125"},
  };
  for (const example& e : cases) {
    SCOPED_TRACE(e.name);
    walshbench bench;
    TwalshForm* w = bench.ran({{"A", e.values}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Walsh-Hadamard transform");
    const Tresultgrid& g = *w->TMSFMXGrid1;
    EXPECT_EQ(g.cell(0, 0), "Sequency");
    EXPECT_EQ(g.cell(1, 0), "Power");
    EXPECT_EQ(column(g, 0), e.sequencies);
    EXPECT_EQ(column(g, 1), texts(e.powers));
    EXPECT_EQ(w->fLabel->text(), e.peak);
    EXPECT_EQ(w->powLabel->text(), e.power);
    EXPECT_FALSE(w->PaintBox1->graph()->grobjects.empty());
  }
}

// The coefficients of 3, 1, 4, 1, 5, 9, 2, 6, 5, 3 (xi padded to 16) as scipy gives them:
// scipy.linalg.hadamard(16) with its rows sorted by their number of sign changes, @ xi, / 16.
TEST(walsh, coefficientsagreewithscipy) {
  const int v[10] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  TarrayI xi(17);
  for (int i = 0; i < 10; ++i)
    xi[i + 1] = 2 * v[i] - 1;
  TarrayD X(17);
  TwalshForm::WT(xi, X, 16);
  const double scipy[16] = {4.25,  2.5,    -2.5,   -0.75, 0,     -1.75, -0.25,  1.5,
                            0.125, -0.375, -0.375, 0.125, 1.875, 1.375, -0.625, -0.125};
  for (int j = 1; j <= 16; ++j)
    EXPECT_EQ(X[j] / 16, scipy[j - 1]) << j;

  walshbench bench;
  TwalshForm* w = bench.ran({{"A", {"3", "1", "4", "1", "5", "9", "2", "6", "5", "3"}}});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->fLabel->text(), "0.0625");
  EXPECT_EQ(w->powLabel->text(), "12.5");
  EXPECT_EQ(column(*w->TMSFMXGrid1, 1),
            texts({18.0625, 12.5, 0.5625, 3.125, 2.265625, 0.28125, 3.53125, 2.28125, 0.015625}));
}

// The fast transform gives the very sums of the direct evaluation through the Walsh function, for
// every padded length up to 1024, values near the 32-bit limits included.
TEST(walsh, fasttransformequalsthedirectsums) {
  EXPECT_EQ(TwalshForm::walsh(1, 0.25), 1);
  EXPECT_EQ(TwalshForm::walsh(1, 0.5), 0);
  const double quarters[4] = {0.0, 0.25, 0.5, 0.75};
  const int signs[4][4] = {{1, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}};
  for (int w = 0; w < 4; ++w)
    for (int q = 0; q < 4; ++q)
      EXPECT_EQ(TwalshForm::walsh(w, quarters[q]), signs[w][q]) << w << " " << q;

  std::mt19937 generator(20261215);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX), small(-5, 5);
  for (int a = 4; a <= 1024; a *= 2) {
    TarrayI x(a + 1);
    for (int j = 1; j <= a; ++j)
      x[j] = j % 3 == 0 ? any(generator) : small(generator);
    TarrayD fast(a + 1);
    TwalshForm::WT(x, fast, a);
    for (int i = 0; i < a; ++i) {
      std::int64_t sum = 0;
      for (int j = 0; j < a; ++j)
        sum += TwalshForm::walsh(static_cast<std::uint16_t>(i), static_cast<double>(j) / a)
                   ? x[j + 1]
                   : -std::int64_t(x[j + 1]);
      ASSERT_EQ(fast[i + 1], static_cast<double>(sum)) << "a " << a << " index " << i;
    }
  }
}

// Each refusal shows its message and leaves the window hidden.
TEST(walsh, refusals) {
  struct refusal {
    std::vector<std::pair<QString, QStringList>> columns;
    const char* message;
  };
  const refusal cases[] = {
      {{{"a", {"1", "0", "1", "0"}}, {"b", {"1", "0", "1", "0"}}}, "One column must be selected"},
      {{{"a", {"1", "0", "", "1"}}}, "At least four values must be given"},
      // 2 x 1.1e9 - 1 leaves the 32-bit range: never a wrapped number.
      {{{"a", {"1", "0", "1100000000", "0"}}}, "Values must lie between -1073741823 and 1073741824"},
      {{{"a", {"1", "0", "-1073741824", "0"}}}, "Values must lie between -1073741823 and 1073741824"},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.message);
    walshbench bench;
    TwalshForm* w = bench.ran(r.columns);
    EXPECT_EQ(bench.messages().messages.size(), 1u);
    EXPECT_EQ(bench.last(), r.message);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(!w || !w->columns);
  }
  // The largest value that still maps into the range: 2 x 1073741823.5 - 1 = 2147483646.
  walshbench bench;
  TwalshForm* w = bench.ran({{"a", {"1", "0", "-1073741823", "1073741823.5"}}});
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The sequency index has 16 bits: 65536 values are transformed, one more is refused.
TEST(walsh, atmost65536values) {
  walshbench bench;
  QString fixture = "\t-\n\tA";
  for (int i = 0; i < 65537; ++i)
    fixture += i % 2 ? "\n\t1" : "\n\t0";
  bench.sheet(fixture);
  TwalshForm* w = bench.run("A1:A65536");
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 32768 + 2);
  EXPECT_EQ(w->fLabel->text(), "0.5");
  EXPECT_EQ(w->powLabel->text(), "1");
  w->close();
  bench.processevents();
  w = bench.run("A1:A65537");
  EXPECT_EQ(bench.last(), "At most 65536 values can be given");
  EXPECT_TRUE(!w || !w->isVisible());
}

}  // namespace test_walsh
