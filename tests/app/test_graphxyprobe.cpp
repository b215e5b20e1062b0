// The XY graph's refusals from a shell: each selection ends with its one message, exit status 1 and
// no window's output.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/proberun.h"
#include "support/testdata.h"

using namespace lumo::test;

TEST(graphxyprobe, refusedselections) {
  const QString file = (QString(LUMO_TEST_DATA) + QStringLiteral("/xyrefused.dat"));
  struct {
    const char* what;
    const char* range;
    const char* message;
  } cases[] = {
      {"three columns", "A1:C10", "message: Error: Even number of columns required"},
      {"y one value short", "A1:B10", "message: Error: Unequal number of points in x/y columns"},
      {"y a row below x", "C1:D10", "message: Error: Unequal number of points in x/y columns"},
      {"a group column only", "E1:E10", "message: Error: No data selected"},
  };
  for (const auto& c : cases) {
    QTemporaryDir svg;
    proberun r = probe({file, "--select", c.range, "--command", "Plot/XY graph", "--svg", svg.path()});
    EXPECT_EQ(r.status, 1) << c.what << r.err.toStdString();
    // The message, and no grid or report; the window's caption of its style box follows.
    EXPECT_EQ(r.out.trimmed(), QString(c.message) + "\n## label styleLabel\nPlot style") << c.what;
  }
  // The pair that passes draws.
  QTemporaryDir svg;
  proberun r = probe({file, "--select", "A1:B9", "--command", "Plot/XY graph", "--svg", svg.path()});
  EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(svg.filePath("PaintBox1.svg")));
}
