// The fixture of the file tests: the program, a folder for the files, and the cells it reads into.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "support/filefixture.h"
#include "support/workbench.h"

namespace lumo::test {

class sheetfiletest : public ::testing::Test {
protected:
  workbench wb;
  QTemporaryDir dir;

  TmainForm& mf() { return wb.mainform(); }
  Tgridmodel& grid() { return mf().grid(); }
  QString cell(int c, int r) { return grid().cell(c, r); }
  QString path(const QString& name) { return dir.filePath(name); }
  // A file of that content in the folder; its path.
  QString file(const QByteArray& content, const QString& name) {
    bool ok = false;
    QString p = writefile(path(name), content, &ok);
    EXPECT_TRUE(ok);
    return p;
  }
  QByteArray bytes(const QString& p) { return readfile(p); }
  std::vector<QString> row(int r, int from, int to) {
    std::vector<QString> v;
    for (int c = from; c <= to; ++c)
      v.push_back(cell(c, r));
    return v;
  }
};

}  // namespace lumo::test
