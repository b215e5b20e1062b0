// A Yes/No/Cancel question answered from a shell: CABFAC asks whether the first column holds the
// environmental variable.
#include <gtest/gtest.h>

#include <QStringList>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

namespace test_cabfacprobe {

const char* const cabfac = "Multivariate/Ordination/Factor analysis (CABFAC)";

// The rows after "## grid NAME" up to the next "## " line.
QStringList gridrows(const QString& out, const QString& name) {
  const QStringList lines = out.split('\n');
  QStringList rows;
  for (int i = lines.indexOf("## grid " + name) + 1; i > 0 && i < lines.size() && !lines[i].startsWith("## ");
       ++i)
    if (!lines[i].isEmpty()) rows << lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
  return rows;
}

// The calibration fixture as a native file: column A Temp, B..G the taxa, rows 1..20 the modern
// samples. Yes takes Temp as the environment: R's svd of the row-normalised taxa gives the
// eigenvalues d^2 (as in the window's own tests). No takes Temp as a seventh taxon; Cancel, or no
// answer left, ends the command with nothing computed.
TEST(cabfacprobe, threewayanswers) {
  const QString file = QString(LUMO_TEST_DATA) + "/calibration.dat";
  proberun yes = probe({file, "--select", "A1:G20", "--command", cabfac, "--answer", "yes"});
  ASSERT_EQ(yes.status, 0) << yes.err.toStdString();
  EXPECT_EQ(gridrows(yes.out, "summaryGrid"),
            QStringList({"PC\tEigenvalue\t% variance", "1\t10.002\t50.01", "2\t5.3704\t26.85",
                         "3\t2.9497\t14.75", "4\t1.2459\t6.23", "5\t0.39125\t1.96", "6\t0.041209\t0.21"}));

  proberun no = probe({file, "--select", "A1:G20", "--command", cabfac, "--answer", "No"});
  ASSERT_EQ(no.status, 0) << no.err.toStdString();
  const QStringList seven = gridrows(no.out, "summaryGrid");
  ASSERT_EQ(seven.size(), 8);
  EXPECT_TRUE(seven[7].startsWith("7\t")) << seven[7].toStdString();

  for (const QStringList& answer : {QStringList{"--answer", "cancel"}, QStringList{}}) {
    proberun cancelled = probe(QStringList{file, "--select", "A1:G20", "--command", cabfac} + answer);
    EXPECT_EQ(cancelled.status, 0) << cancelled.err.toStdString();
    EXPECT_TRUE(gridrows(cancelled.out, "summaryGrid").isEmpty()) << cancelled.out.toStdString();
  }
}

}  // namespace test_cabfacprobe
