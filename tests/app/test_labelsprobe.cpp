// What a window shows outside its grids and reports, from a shell: lumo-probe's "## label" lines.
#include <gtest/gtest.h>

#include <QStringList>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_labelsprobe {

// The text after each "## label NAME" line of the output, by NAME.
QString label(const QString& out, const QString& name) {
  const QStringList lines = out.split('\n');
  const int at = lines.indexOf("## label " + name);
  return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : QStringLiteral("(no label)");
}

// R: decorana(sipoo)$evals.decorana (vegan's sipoo, 18 islands x 50 birds, as a native file).
TEST(labelsprobe, dcaeigenvalues) {
  proberun r = probe({QString(LUMO_TEST_DATA) + "/sipooislands.dat", "--command",
                      "Multivariate/Ordination/Detrended correspondence (DCA)"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(label(r.out, "e1Label"), "0.4154");
  EXPECT_EQ(label(r.out, "e2Label"), "0.2465");
  EXPECT_EQ(label(r.out, "e3Label"), "0.1391");
  EXPECT_EQ(label(r.out, "e4Label"), "0.04992");
  // The labels follow the grids, each once, in a fixed order.
  const int grids = r.out.lastIndexOf("## grid "), first = r.out.indexOf("## label ");
  EXPECT_GT(first, grids);
  EXPECT_EQ(r.out.count("## label e1Label\n"), 1);
  EXPECT_LT(r.out.indexOf("## label e1Label"), r.out.indexOf("## label e4Label"));
  proberun again = probe({QString(LUMO_TEST_DATA) + "/sipooislands.dat", "--command",
                          "Multivariate/Ordination/Detrended correspondence (DCA)"});
  EXPECT_EQ(again.out, r.out);
}

}  // namespace test_labelsprobe
