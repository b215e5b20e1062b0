// The fixture of the file tests: the program, a folder for the files, and the cells it reads into.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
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
    QString p = path(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return p;
  }
  QByteArray bytes(const QString& p) {
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  std::vector<QString> row(int r, int from, int to) {
    std::vector<QString> v;
    for (int c = from; c <= to; ++c)
      v.push_back(cell(c, r));
    return v;
  }
};

}  // namespace lumo::test
