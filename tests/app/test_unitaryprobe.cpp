// The unitary associations window from a shell: lumo-probe opens a native file of taxa columns and
// a section column and runs the command; the selections it cannot zone give their message and no
// window.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/proberun.h"

using namespace lumo::test;

namespace test_unitaryprobe {

// A native file of taxa data columns (with a "Section" group column when group is set) and two
// samples of one section.
QString writefile(const QTemporaryDir& dir, int taxa, bool group) {
  QString types = ":\t\t", names = "\t\t", row1 = "Black\tDot\tr1", row2 = "Black\tDot\tr2";
  for (int t = 1; t <= taxa; ++t) {
    types += "\t-";
    names += "\tt" + QString::number(t);
    row1 += "\t1";
    row2 += "\t0";
  }
  if (group) types += "\tGroup", names += "\tSection", row1 += "\tS1", row2 += "\tS1";
  const QString path = dir.filePath(QString("ua%1%2.dat").arg(taxa).arg(group));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  for (const QString& line : {types, names, row1, row2})
    f.write((line + "\t\r\n").toLatin1());
  return path;
}

TEST(unitaryprobe, selectionchecks) {
  struct checkcase {
    int taxa;
    bool group;
    int status;
    QString message;
  } cases[] = {
      {4096, true, 1, "message: Error: Too many taxa (max 4095)"},
      {4095, true, 0, ""},
      {1, true, 1, "message: Error: Too few taxa (min 2)"},
      {3, false, 1, "message: Error: Need one group column (sections)"},
  };
  QTemporaryDir dir;
  for (const checkcase& c : cases) {
    SCOPED_TRACE(c.taxa);
    proberun r = probe({writefile(dir, c.taxa, c.group), "--command", "Stratigraphy/Unitary Associations"});
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_FALSE(r.out.contains("message: ")) << r.out.left(400).toStdString();
      EXPECT_TRUE(r.out.contains("## grid secsimGrid\nSection 1\tSection 2\tCommon species\tPercentage\r\n"));
    } else {
      EXPECT_TRUE(r.out.startsWith(c.message + "\n")) << r.out.left(400).toStdString();
      // No window was filled: the section table is still empty.
      EXPECT_FALSE(r.out.contains("Section 1"));
    }
  }
}

}  // namespace test_unitaryprobe
