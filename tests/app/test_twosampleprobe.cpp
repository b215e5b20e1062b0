// The two-sample tests window from a shell: lumo-probe runs the command on a native file, waits for
// the background task and prints every message and report.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_twosampleprobe {

const QString twosample = "Univariate/Two-sample tests/Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)";

QStringList outputlines(const QString& out) {
  QStringList lines = out.split(QRegularExpression("\r?\n"));
  return lines;
}

QStringList messagelines(const QString& out) {
  QStringList lines;
  for (const QString& line : outputlines(out))
    if (line.startsWith("message: ")) lines << line;
  return lines;
}

// Expected: R t.test(1:5, 3:7) with and without var.equal for t and p; the intervals by the t
// quantiles 2.776445 (4 df) and 2.305979 (8 df, the program's Cornish-Fisher expansion; R's qt gives
// 2.306004 and -0.30600); 32 of the 252 splits of the pooled values reach 2, so 33/253; the 13-stage
// midpoint rule of the JZS integrand gives 1.40706 (scipy quad 1.40687); Cohen's D 2/sqrt(2.5).
TEST(twosampleprobe, ttestofthetwocolumns) {
  proberun r = probe({(QString(LUMO_TEST_DATA) + QStringLiteral("/twosample.dat")), "--command", twosample});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_TRUE(messagelines(r.out).isEmpty()) << r.out.toStdString();
  const QStringList lines = outputlines(r.out);
  const int report = lines.indexOf("## report t_HTMLText");
  ASSERT_GE(report, 0) << r.out.toStdString();
  const QStringList expected = {
      "t tests for equal means",
      "",
      "A\tB",
      "N:\t5\tN:\t5",
      "Mean:\t3\tMean:\t5",
      "95% conf.:\t(1.0368 4.9632)\t95% conf.:\t(3.0368 6.9632)",
      "Variance:\t2.5\tVariance:\t2.5",
      "",
      "Difference between means:\t2",
      "95% conf. interval (parametric):\t(-0.30598 4.306)",
  };
  EXPECT_EQ(lines.mid(report + 1, expected.size()), expected);
  for (const char* line :
       {"t :\t2\tp (same mean):\t0.080516\tCritical t value (p=0.05):\t2.306",
        "Uneq. var. t :\t2\tp (same mean):\t0.080516", "Exact permutation:\tp (same mean):\t0.13043",
        "Bayes factor:\t1.407\tCohen\u00B4s D:\t1.265",
        "No evidence for either equal or unequal means\tVery large effect size"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
}

// The input checks, each message printed once; the accepted split is headed by its group names.
TEST(twosampleprobe, inputlayoutsandchecks) {
  const QString file = (QString(LUMO_TEST_DATA) + QStringLiteral("/twosampleinput.dat"));
  struct row {
    const char* name;
    const char* range;
    int status;
    QStringList messages;
  };
  const row cases[] = {
      {"only a group column", "B1:B6", 1, {"message: Error: No data selected"}},
      {"three columns", "D1:F6", 1, {"message: Error: Two columns or groups must be selected"}},
      {"one column split in three", "C1:D6", 1, {"message: Error: Two columns or groups must be selected"}},
      {"two valid values", "E1:F6", 1, {"message: Error: At least 3 values required for each sample"}},
      {"one column split in two", "A1:B6", 0, {}},
  };
  for (const row& c : cases) {
    proberun r = probe({file, "--select", c.range, "--command", twosample});
    EXPECT_EQ(r.status, c.status) << c.name << r.err.toStdString();
    EXPECT_EQ(messagelines(r.out), c.messages) << c.name << "\n" << r.out.toStdString();
    if (c.status == 0) {
      EXPECT_TRUE(outputlines(r.out).contains("a\tb")) << r.out.toStdString();
      EXPECT_TRUE(outputlines(r.out).contains("N:\t3\tN:\t3")) << r.out.toStdString();
    }
  }
}

}  // namespace test_twosampleprobe
