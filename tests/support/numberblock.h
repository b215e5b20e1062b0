// Generated fixtures for commandbench::sheet: large selections are generated rather than stored.
#pragma once

#include <QString>
#include <random>
#include <vector>

namespace lumo::test {

// A fixture for commandbench::sheet of rows x cols generated numbers (columns c1.., rows r1..): a
// few shared factors plus noise, from a fixed seed, written with six significant digits. Large
// selections are generated rather than stored.
inline QString numberblock(int rows, int cols, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  QString s;
  s.reserve(qsizetype(rows) * cols * 10);
  for (int j = 1; j <= cols; ++j)
    s += QStringLiteral("\t-");
  s += QStringLiteral("\n");
  for (int j = 1; j <= cols; ++j)
    s += QStringLiteral("\tc") + QString::number(j);
  std::vector<double> load(std::size_t(cols) * 3);
  for (double& l : load)
    l = normal(gen);
  for (int i = 1; i <= rows; ++i) {
    const double f[3] = {normal(gen), normal(gen), normal(gen)};
    s += QStringLiteral("\nr") + QString::number(i);
    for (int j = 0; j < cols; ++j) {
      const double* lj = &load[std::size_t(j) * 3];
      s += QStringLiteral("\t") + QString::number(3 * f[0] * lj[0] + 2 * f[1] * lj[1] + f[2] * lj[2] + normal(gen), 'g', 6);
    }
  }
  return s;
}

}  // namespace lumo::test
