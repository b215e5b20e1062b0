#include <gtest/gtest.h>

#include <QLineEdit>
#include <vector>

#include "analyses/univariate/FandtUnit.h"
#include "app/reportview.h"
#include "support/commandbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_fandt {

const QString fandt = "Univariate/Two-sample tests/F and t tests from parameters";

struct fandtbench : commandbench<TFandtForm> {
  fandtbench() : commandbench(fandt) {}
  // Types the six values in the order mean, variance, N of sample 1, then of sample 2, and computes.
  QStringList compute(const QStringList& values) {
    const char* names[] = {"mean1Edit", "var1Edit", "N1Edit", "mean2Edit", "var2Edit", "N2Edit"};
    for (int i = 0; i < 6; ++i)
      setoption(names[i], values[i]);
    QString error;
    EXPECT_TRUE(click("computeButton", &error)) << error.toStdString();
    auto* w = qobject_cast<TFandtForm*>(commandwindow());
    return w ? w->p_HTMLText->plaintext().split("\r\n", Qt::SkipEmptyParts) : QStringList{};
  }
};

// Expected: scipy ttest_ind_from_stats(m1, sqrt(v1), n1, m2, sqrt(v2), n2[, equal_var=False]);
// the F p as 2 * scipy f.sf(F, df1, df2).
TEST(fandt, reports) {
  struct row {
    const char* name;
    QStringList values, report;
  };
  const std::vector<row> rows = {
      {"equal variances",
       {"10", "4", "10", "12", "4", "10"},
       {"F :\t1\tp (same var.):\t1", "t :\t-2.2361\tp (same mean):\t0.03825",
        "Uneq. var. t :\t-2.2361\tp (same mean):\t0.03825"}},
      // The larger variance is sample 2's: df1 = 14, df2 = 7; a negative mean is accepted.
      {"unequal",
       {"-3", "2.5", "8", "1", "9", "15"},
       {"F :\t3.6\tp (same var.):\t0.0951", "t :\t-3.4952\tp (same mean):\t0.0021567",
        "Uneq. var. t :\t-4.1874\tp (same mean):\t0.00041538"}},
      {"N1 with a decimal point", {"10", "4", "2.5", "12", "4", "10"}, {"Invalid value for sample 1 size N"}},
      {"bad mean 1", {"x", "4", "10", "12", "4", "10"}, {"Invalid value for mean 1"}},
      {"bad variance 2", {"10", "4", "10", "12", "", "10"}, {"Invalid value for variance 2"}},
      {"bad N2", {"10", "4", "10", "12", "4", "ten"}, {"Invalid value for sample 2 size"}},
      {"zero variance",
       {"10", "0", "10", "12", "4", "10"},
       {"Invalid value (negative or zero) for variance"}},
      {"size 1", {"10", "4", "10", "12", "4", "1"}, {"Invalid value for sample size N"}},
  };
  fandtbench bench;
  ASSERT_TRUE(bench.run());
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(bench.compute(r.values).join("|").toStdString(), r.report.join("|").toStdString());
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The window opens empty, computes nothing by itself and keeps what was typed when the command is
// chosen again.
TEST(fandt, keepstypedvalues) {
  fandtbench bench;
  TFandtForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->mean1Edit->text().isEmpty());
  EXPECT_TRUE(w->p_HTMLText->plaintext().isEmpty());
  bench.compute({"10", "4", "10", "12", "4", "10"});
  EXPECT_EQ(bench.run(), w);
  EXPECT_EQ(w->N2Edit->text(), "10");
  EXPECT_TRUE(w->p_HTMLText->plaintext().startsWith("F :"));
}

}  // namespace test_fandt
