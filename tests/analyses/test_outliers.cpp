#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTabWidget>

#include "analyses/univariate/outlierUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "support/commandbench.h"
#include "support/testdata.h"

using namespace lumo;
using namespace lumo::test;

namespace test_outliers {

const QString outliercommand = "Univariate/Outlier tests";
using outlierbench = commandbench<ToutlierForm>;
constexpr Talphacolor pink = 0xFFFAEBD7, white = 0xFFFFFFFF;

const QStringList eight = {"2.1", "2.3", "2.2", "2.4", "2.0", "2.2", "3.9", "2.3"};

// A sheet of one column, rows named r1, r2, ... ("" an empty cell).
QString namedcolumn(const QStringList& cells) {
  QString s = "\t-\n\tx";
  for (int i = 0; i < cells.size(); ++i)
    s += "\nr" + QString::number(i + 1) + "\t" + cells[i];
  return s;
}

// R's islands (write.table with its row names).
QString islandssheet() {
  QFile f(QString(LUMO_TEST_DATA) + "/islands.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return "\t-\n" + QString::fromUtf8(f.readAll()).trimmed();
}

struct tablerow {
  QString row, value, R, Rcrit, outlier;
  Talphacolor colour;
};

std::vector<tablerow> table(const Tresultgrid& g) {
  std::vector<tablerow> v;
  for (int r = 1; r < g.rowcount(); ++r)
    v.push_back({g.cell(0, r), g.cell(1, r), g.cell(2, r), g.cell(3, r), g.cell(4, r), g.background(0, r)});
  return v;
}

// The number after a label of the report's plain text, "" when the label is not there.
QString after(const QString& plain, const QString& label, int from = 0) {
  const qsizetype i = plain.indexOf(label, from);
  if (i < 0) return {};
  const qsizetype start = i + label.size() + 1;  // the tab
  return plain.mid(start, plain.indexOf("\r\n", start) - start);
}

// G by hand from the mean and sd; its p: the same bisection transcribed in R with qt (the closed
// form gives 0.000186). Q = (3.9 - 2.4) / (3.9 - 2.1) by hand; its p from an R simulation of the
// same rule (0.00065). R and Rcrit by hand with qt(0.05/16, 6).
TEST(outliers, eightvalues) {
  outlierbench bench(outliercommand);
  bench.sheet(namedcolumn(eight));
  ToutlierForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString markup = w->TMSFMXHTMLText1->text();
  EXPECT_TRUE(markup.startsWith(
      "<b>Grubbs test</b><br><br><b><i>G</i>:</b><ind x=\"100\">2.423<br>"
      "<b><i>p(no outlier)</i>:</b><ind x=\"100\">0.0001868<br><br>"
      "The value 3.9 in row r7 is an outlier at p&lt;0.05<br><hr>"
      "<br><b>Dixon <i>Q</i> test</b><br><br><b><i>Q (r11)</i>:</b><ind x=\"100\">0.8333<br>"))
      << markup.toStdString();
  EXPECT_TRUE(markup.endsWith("<br><br>The value 3.9 in row r7 is an outlier at p&lt;0.05<br><hr>"));
  const QString plain = w->TMSFMXHTMLText1->plaintext();
  const double p = after(plain, "p(no outlier):", plain.indexOf("Dixon")).toDouble();
  EXPECT_GE(p, 0.0004);
  EXPECT_LE(p, 0.001);

  const auto rows = table(*w->TMSFMXGrid1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].row + rows[0].value + rows[0].R + rows[0].Rcrit + rows[0].outlier, "r73.92.4232.127Yes");
  EXPECT_EQ(rows[0].colour, pink);
  EXPECT_EQ(w->TMSFMXGrid1->cell(4, 0), "Outlier");

  // Copy takes the report also from the table's tab.
  w->TabControl1->setCurrentIndex(1);
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), plain);
}

// G and its critical values by hand in R: qt(0.05/(2m), m - 2) into the critical-value formula for
// m = 48 .. 40; G beyond the critical value at p = 0.0001 reports p = 0 (closed form 3.1E-6).
TEST(outliers, islandsgeneralizedesd) {
  outlierbench bench(outliercommand);
  bench.sheet(islandssheet());
  ToutlierForm* w = bench.run();
  ASSERT_TRUE(w);
  const QString plain = w->TMSFMXHTMLText1->plaintext();
  EXPECT_EQ(after(plain, "G:"), "4.668");
  EXPECT_EQ(after(plain, "p(no outlier):"), "0");
  EXPECT_TRUE(plain.contains("The value 16988 in row Asia is an outlier at p<0.05"));
  EXPECT_TRUE(plain.endsWith("Dixon Q test\r\n\r\nSample size too large for Dixon test (n>30)\r\n"));
  const auto rows = table(*w->TMSFMXGrid1);
  ASSERT_EQ(rows.size(), 9u);
  const QStringList names = {"Asia",   "Africa",    "North America", "South America", "Antarctica",
                             "Europe", "Australia", "Greenland",     "New Guinea"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(rows[i].row, names[i]);
    EXPECT_EQ(rows[i].outlier, "Yes");
    EXPECT_EQ(rows[i].colour, pink);
  }
  EXPECT_EQ(rows[0].value, "16988");
  EXPECT_EQ(rows[0].R + " " + rows[0].Rcrit, "4.668 3.112");
  EXPECT_EQ(rows[8].R + " " + rows[8].Rcrit, "3.374 3.036");
}

// Two tied highest values: the first in column order is taken first; its R (by hand) is below the
// critical value but the second's is above, so both are outliers. Equal gaps at both ends of
// 1, 2, 3 test the high end.
TEST(outliers, tiesandlaterstepsmarkearlierrows) {
  outlierbench bench(outliercommand);
  bench.sheet(namedcolumn({"4.1", "5.0", "5.2", "4.8", "5.5", "4.9", "5.1", "4.7", "9.0", "9.0"}));
  ToutlierForm* w = bench.run();
  ASSERT_TRUE(w);
  const auto rows = table(*w->TMSFMXGrid1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row + "|" + rows[0].value + "|" + rows[0].R + "|" + rows[0].Rcrit + "|" + rows[0].outlier,
            "r9|9|1.857|2.29|Yes");
  EXPECT_EQ(rows[0].colour, white);
  EXPECT_EQ(rows[1].row + "|" + rows[1].value + "|" + rows[1].R + "|" + rows[1].Rcrit + "|" + rows[1].outlier,
            "r10|9|2.566|2.215|Yes");
  EXPECT_EQ(rows[1].colour, pink);

  bool lowend = true;
  TarrayD x(4);
  x[1] = 1, x[2] = 2, x[3] = 3;
  EXPECT_EQ(dixonratio(x, 3, lowend), 0.5);
  EXPECT_FALSE(lowend);
  EXPECT_STREQ(dixonname(3), "r10");
}

// The value's row counts from the block's first row, not from the column's first value.
TEST(outliers, rownamesbelowanemptyfirstrow) {
  outlierbench bench(outliercommand);
  QStringList cells = eight;
  cells.prepend("");
  bench.sheet(namedcolumn(cells));
  ToutlierForm* w = bench.run("A1:A9");
  ASSERT_TRUE(w);
  EXPECT_EQ(QString(w->TMSFMXHTMLText1->text()).count("The value 3.9 in row r8 is an outlier"), 2);
  EXPECT_EQ(w->TMSFMXGrid1->cell(0, 1), "r8");
}

// 0, 0 and twelve 5s: r22's range x[14] - x[3] is 0; the ratio is 0, which every simulated sample
// reaches.
TEST(outliers, tieddataleavedixonnothingtodivide) {
  QStringList cells = {"0", "0"};
  for (int i = 0; i < 12; ++i)
    cells << "5";
  outlierbench bench(outliercommand);
  bench.sheet(namedcolumn(cells));
  ToutlierForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString plain = w->TMSFMXHTMLText1->plaintext();
  const qsizetype dixon = plain.indexOf("Dixon");
  EXPECT_EQ(after(plain, "Q (r22):", dixon), "0");
  EXPECT_EQ(after(plain, "p(no outlier):", dixon), "1");
  EXPECT_TRUE(plain.endsWith("No significant outliers\r\n"));
}

TEST(outliers, badselections) {
  const struct {
    QString fixture, range, message;
  } cases[] = {
      {columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "5", "6"}}}), "all", "One column must be selected"},
      {namedcolumn({"1", "2"}), "all", "At least 3 values must be given"},
      {namedcolumn({"4", "", "4", "4"}), "all", "All values are equal"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message.toStdString());
    outlierbench bench(outliercommand);
    bench.sheet(k.fixture);
    ToutlierForm* w = bench.run(k.range);
    EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: " + k.message}));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->columns);
  }
}

// 31 values: Grubbs and the table, no Dixon test; N div 5 = 6 rows.
TEST(outliers, thirtyonevalues) {
  QStringList cells;
  for (int i = 1; i <= 31; ++i)
    cells << QString::number(i * i % 17);
  outlierbench bench(outliercommand);
  bench.sheet(namedcolumn(cells));
  ToutlierForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->TMSFMXHTMLText1->text().contains("Sample size too large for Dixon test (n>30)"));
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 7);
}

// The two ends compared step by step against a plain rescan of the values left.
TEST(outliers, esdstepsmatcharescan) {
  TarrayD v(201);
  std::uint32_t s = 12345;
  for (int i = 1; i <= 200; ++i) {
    s = s * 1103515245u + 12345u;
    v[i] = (i % 37 == 0) ? missingvalue : double((s >> 16) % 50) + (i % 11 == 0 ? 80 : 0);
  }
  const auto steps = esdsteps(v, 30);
  std::vector<std::pair<double, int>> left;
  for (int i = 1; i <= 200; ++i)
    if (v[i] != missingvalue) left.push_back({v[i], i});
  for (const Tesdstep& step : steps) {
    double m = 0, ss = 0;
    for (auto& [x, q] : left)
      m += x;
    m /= left.size();
    for (auto& [x, q] : left)
      ss += (x - m) * (x - m);
    const double sd = std::sqrt(ss / (left.size() - 1));
    std::size_t best = 0;
    for (std::size_t i = 1; i < left.size(); ++i)
      if (std::fabs(left[i].first - m) > std::fabs(left[best].first - m)) best = i;
    ASSERT_EQ(step.position, left[best].second);
    EXPECT_NEAR(step.R, std::fabs(left[best].first - m) / sd, 1e-9);
    left.erase(left.begin() + best);
  }
}

}  // namespace test_outliers
