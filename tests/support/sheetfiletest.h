// The fixture of the file tests: the program, a folder for the files, and the cells it reads into.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "fileio/importfileUnit.h"
#include "numlib/numtext.h"
#include "sheet/gridmodel.h"
#include "support/filefixture.h"
#include "support/workbench.h"

namespace lumo::test {

// The program's decimal separator set for the life of the object.
class scopedseparator {
public:
  explicit scopedseparator(char c) : was_(decimalseparator()) { setdecimalseparator(c); }
  ~scopedseparator() { setdecimalseparator(was_); }
  scopedseparator(const scopedseparator&) = delete;
  scopedseparator& operator=(const scopedseparator&) = delete;

private:
  char was_;
};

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
  // Opens the file as File > Open does; true when that ended in the text import window on it, which
  // is then closed.
  bool openedastext(const QString& p) {
    wb.open(p);
    auto* importwindow = mf().findChild<TimportfileForm*>();
    const bool opened = importwindow && importwindow->isVisible() && importwindow->filename == p;
    if (importwindow) {
      importwindow->close();
      wb.processevents();
    }
    return opened;
  }
  std::vector<QString> row(int r, int from, int to) {
    std::vector<QString> v;
    for (int c = from; c <= to; ++c)
      v.push_back(cell(c, r));
    return v;
  }
};

}  // namespace lumo::test
