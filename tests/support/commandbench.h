// A workbench for the tests of one command window: fill the sheet from a fixture text, select, run the
// command from its menu path and get its window back, change its options as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "support/testdata.h"
#include "support/workbench.h"

namespace lumo::test {

// A fixture for commandbench::sheet from named numeric columns, each a list of cell texts from the
// first data row down ("" an empty cell); shorter columns end in empty cells.
inline QString columnsheet(const std::vector<std::pair<QString, QStringList>>& columns) {
  qsizetype rows = 0;
  QString types, names;
  for (const auto& [name, cells] : columns) {
    rows = std::max(rows, cells.size());
    types += QStringLiteral("\t-");
    names += QStringLiteral("\t") + name;
  }
  QString s = types + QStringLiteral("\n") + names;
  for (qsizetype r = 0; r < rows; ++r) {
    s += QStringLiteral("\n");
    for (const auto& column : columns)
      s += QStringLiteral("\t") + column.second.value(r);
  }
  return s;
}

// A fixture for commandbench::sheet of typed columns ("-" numbers, "String", "Group") named v1, v2,
// ..., the cell of row i (from 0) and column c (from 0) from cell(i, c).
inline QString typedsheet(const QStringList& types, int rows, const std::function<QString(int, int)>& cell) {
  QString s, names;
  for (int c = 0; c < types.size(); ++c) {
    s += u'\t' + types[c];
    names += QStringLiteral("\tv%1").arg(c + 1);
  }
  s += u'\n' + names;
  for (int i = 0; i < rows; ++i) {
    s += u'\n';
    for (int c = 0; c < types.size(); ++c)
      s += u'\t' + cell(i, c);
  }
  return s;
}

// A fixture for commandbench::sheet from a tab-separated file of tests/data whose first line names
// the columns: types is the type row (its cells each led by a tab), the rows are named 1, 2, ...
inline QString filesheet(const QString& file, const QString& types) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s = types;
  for (int i = 0; i < lines.size(); ++i)
    s += "\n" + (i == 0 ? QString() : QString::number(i)) + "\t" + lines[i];
  return s;
}

template <class Form>
class commandbench : public workbench {
public:
  explicit commandbench(QString path) : path_(std::move(path)) {}

  // The fixture's first line is the type row, its second the names, so it starts at the attribute columns.
  void sheet(const QString& fixture) { fill(fixture, 3, 1); }
  // Selects the block and runs the command; the window, whether it is shown or not.
  Form* run(const QString& range = "all") {
    EXPECT_TRUE(select(range));
    EXPECT_EQ(command(path_).status, outcome::ran);
    processevents();
    return qobject_cast<Form*>(commandwindow());
  }
  void setoption(const QString& name, const QString& value) {
    QString error;
    EXPECT_TRUE(set(name, value, &error)) << error.toStdString();
  }

private:
  QString path_;
};

}  // namespace lumo::test
