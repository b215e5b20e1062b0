// What a window shows outside its grids and reports, from a shell: lumo-probe's "## label" lines.
#include <gtest/gtest.h>

#include <QStringList>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_labelsprobe {

// R: decorana(sipoo)$evals.decorana (vegan's sipoo, 18 islands x 50 birds, as a native file).
TEST(labelsprobe, dcaeigenvalues) {
  proberun r = probe({QString(LUMO_TEST_DATA) + "/sipooislands.dat", "--command",
                      "Multivariate/Ordination/Detrended correspondence (DCA)"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(probelabel(r.out, "Scatter plot/e1Label"), "0.4154");
  EXPECT_EQ(probelabel(r.out, "Scatter plot/e2Label"), "0.2465");
  EXPECT_EQ(probelabel(r.out, "Scatter plot/e3Label"), "0.1391");
  EXPECT_EQ(probelabel(r.out, "Scatter plot/e4Label"), "0.04992");
  // The labels follow the grids, each once, in a fixed order.
  const int grids = r.out.lastIndexOf("## grid "), first = r.out.indexOf("## label ");
  EXPECT_GT(first, grids);
  EXPECT_EQ(r.out.count("## label Scatter plot/e1Label\n"), 1);
  EXPECT_LT(r.out.indexOf("## label Scatter plot/e1Label"), r.out.indexOf("## label Scatter plot/e4Label"));
  proberun again = probe({QString(LUMO_TEST_DATA) + "/sipooislands.dat", "--command",
                          "Multivariate/Ordination/Detrended correspondence (DCA)"});
  EXPECT_EQ(again.out, r.out);
}

}  // namespace test_labelsprobe
