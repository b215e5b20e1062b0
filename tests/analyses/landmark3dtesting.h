// The fixture of the 3-D landmark window tests: R's shapes::macaques (18 skulls, 7 landmarks in 3-D)
// with its sex as a Group column and the centroid size "cs".
#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QStringList>
#include <vector>

#include "graph/scene3d.h"
#include "support/testdata.h"

namespace lumo::test {

// The sheet of tests/data/macaques.txt from its columns in that order (0 sex, 1 cs, 2 x1 .. 22 z7);
// sex is a Group column, the rest numbers.
inline QString macaquessheet(const std::vector<int>& columns) {
  QFile f(QString(LUMO_TEST_DATA) + "/macaques.txt");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  QString s;
  for (int c : columns)
    s += c == 0 ? "\tGroup" : "\t-";
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split('\t');
    s += "\n" + (i == 0 ? QString() : QString::number(i));
    for (int c : columns)
      s += "\t" + cells.value(c);
  }
  return s;
}

// Columns 2 .. 22: the 21 coordinates.
inline std::vector<int> coordinatecolumns() {
  std::vector<int> v;
  for (int c = 2; c <= 22; ++c)
    v.push_back(c);
  return v;
}

inline std::vector<const Tobject3d*> ofkind(const Tscene3d& s, int tag, Tshape3d k) {
  std::vector<const Tobject3d*> v;
  for (const Tobject3d* o : s.tagged(tag))
    if (o->kind == k) v.push_back(o);
  return v;
}

inline void expectnear3(const Tvec3& a, const Tvec3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace lumo::test
