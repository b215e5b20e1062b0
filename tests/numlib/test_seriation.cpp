#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "numlib/randomgenerators.h"
#include "numlib/seriation.h"

using namespace lumo;

namespace test_seriation {

TarrayDD matrix(const std::vector<std::vector<double>>& rows) {
  const int M = static_cast<int>(rows.size()), N = static_cast<int>(rows[0].size());
  TarrayDD a(M + 1, N + 1, 0.0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      a[i][j] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return a;
}

// Criterion by hand: holes inside each row's run over the runs' total length.
TEST(seriationcriterion, holesoverruns) {
  struct criterioncase {
    std::vector<std::vector<double>> rows;
    double want;
  };
  const criterioncase cases[] = {
      {{{1, 0, 1, 0}, {0, 1, 1, 1}}, 1 - 1.0 / 6},
      {{{1, -2, 1}}, 1 - 1.0 / 3},        // negative values are absences
      {{{0.5, 0, 0.5}}, 1 - 1.0 / 3},     // values between 0 and 1 are presences
      {{{0, 0, 0}, {0, 1, 1}}, 1},        // an empty row adds neither run nor hole
      {{{0, 0}, {0, 0}}, 0},
  };
  for (const criterioncase& c : cases) {
    const TarrayDD a = matrix(c.rows);
    EXPECT_DOUBLE_EQ(seriationcriterion(a, static_cast<int>(c.rows.size()), static_cast<int>(c.rows[0].size())),
                     c.want);
  }
}

// Rows sort by the mean position of their presences, empty rows last, names following; a matrix in
// order stays as it is after one pass.
TEST(seriate, rowsandcolumnsbymeanposition) {
  TarrayDD a = matrix({{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}});
  std::vector<int> rows{0, 1, 2, 3, 4};
  EXPECT_EQ(seriate(a, 4, 4, false, &rows), 2);
  EXPECT_EQ(rows, (std::vector<int>{0, 2, 4, 1, 3}));
  EXPECT_EQ(a[1][1], 1);
  EXPECT_EQ(a[4][1] + a[4][2] + a[4][3] + a[4][4], 0);
  EXPECT_DOUBLE_EQ(seriationcriterion(a, 4, 4), 1);

  // Columns 2 and 4 hold the run of row 1 and 1 and 3 that of row 2: unconstrained they close up.
  TarrayDD b = matrix({{0, 1, 0, 1}, {1, 0, 1, 0}});
  std::vector<int> r{0, 1, 2}, c{0, 1, 2, 3, 4};
  seriate(b, 2, 4, true, &r, &c);
  EXPECT_DOUBLE_EQ(seriationcriterion(b, 2, 4), 1);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 4; ++j)
      EXPECT_EQ(b[i][j], (matrix({{0, 1, 0, 1}, {1, 0, 1, 0}})[r[static_cast<std::size_t>(i)]][c[static_cast<std::size_t>(j)]]));
}

// Shuffling keeps each row's values; two columns come back unchanged.
TEST(shufflerows, keepsrowcontents) {
  secondrandomseed(7);
  TarrayDD a = matrix({{1, 0, 2, 0, 3}, {0, 0, 0, 1, 1}});
  shufflerows(a, 2, 5);
  std::vector<double> r1{a[1][1], a[1][2], a[1][3], a[1][4], a[1][5]};
  std::sort(r1.begin(), r1.end());
  EXPECT_EQ(r1, (std::vector<double>{0, 0, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(a[2][1] + a[2][2] + a[2][3] + a[2][4] + a[2][5], 2);
  TarrayDD two = matrix({{1, 0}, {0, 1}});
  shufflerows(two, 2, 2);
  EXPECT_EQ(two[1][1], 1);
  EXPECT_EQ(two[2][2], 1);
  const seriationtest t = seriationmontecarlo(two, 2, 2, 1);
  EXPECT_EQ(t.stdev, 0);
  EXPECT_EQ(t.z, 0);
  EXPECT_NEAR(t.p, 1, 1e-6);  // erfc(0) to the accuracy of the program's erfc
}

}  // namespace test_seriation
