// Readers shared by the tests of the windows that compare diversity across samples.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "numlib/numtext.h"
#include "support/workbench.h"

namespace lumo::test {

// The messages shown, one a line.
inline std::string shownerrors(workbench& bench) {
  QStringList list;
  for (const QString& t : bench.messages().texts())
    list << t;
  return list.join('\n').toStdString();
}

// A cell's number, failing the test when it is none.
inline double gridnumber(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

}  // namespace lumo::test
