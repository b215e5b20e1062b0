// Fixtures and readers shared by the tests of the distance-based ordination windows.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/resultgrid.h"
#include "numlib/numtext.h"
#include "support/messagecapture.h"
#include "support/workbench.h"
#include "support/testdata.h"

namespace lumo::test {

// A sheet fixture of tests/data: the type row, the names, then one line per row.
inline QString datafixture(const char* name) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(f.readAll());
}

// "Compute" of window w starts its run in the background: the window is busy with Stop shown until
// the run has ended.
inline void expectbusyuntilidle(workbench& bench, QWidget* w, const bool& processing) {
  EXPECT_TRUE(bench.click("recomputeButton"));
  EXPECT_TRUE(processing);
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(bench.waitidle());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_FALSE(processing);
}

inline double cellvalue(const QString& cell) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(cell.toStdString(), decimalseparator(), v)) << cell.toStdString();
  return v;
}

inline std::vector<double> gridrow(const Tresultgrid* g, int r, int from = 1) {
  std::vector<double> v;
  for (int c = from; c < g->colcount(); ++c)
    v.push_back(cellvalue(g->cell(c, r)));
  return v;
}

inline QStringList messagetexts(const messagecapture& m) {
  QStringList texts;
  for (const recordedmessage& r : m.messages)
    texts << r.text;
  return texts;
}

// Values equal up to a common sign, for axes whose orientation the eigen routine chooses.
inline void expectuptosign(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(std::fabs(got[i]), std::fabs(want[i]), tol) << i;
}

}  // namespace lumo::test
