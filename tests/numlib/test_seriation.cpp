#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "numlib/descriptivestats.h"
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

// The passes as the cells move in them, one sorting step of the whole matrix after the other: the
// routine's form before it kept only the permutations; kept as the reference.
void referencesort(TarrayDD& data, int M, int N, bool bycolumn, std::vector<int>& names, bool& changed) {
  const int count = bycolumn ? N : M, across = bycolumn ? M : N;
  auto cell = [&](TarrayDD& a, int item, int k) -> double& { return bycolumn ? a[k][item] : a[item][k]; };
  TarrayD score(count + 1, 0.0), index(count + 1, 0.0);
  for (int i = 1; i <= count; ++i) {
    double sum = 0;
    int n = 0;
    for (int k = 1; k <= across; ++k)
      if (cell(data, i, k) > 0) {
        sum += k;
        ++n;
      }
    score[i] = n > 0 ? sum / n : 1e10;
    index[i] = i;
  }
  sortpair(count, score, index);
  TarrayDD moved(M + 1, N + 1, 0.0);
  std::vector<int> movednames(names);
  for (int i = 1; i <= count; ++i) {
    const int from = static_cast<int>(index[i]);
    movednames[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(from)];
    for (int k = 1; k <= across; ++k) {
      cell(moved, i, k) = cell(data, from, k);
      changed = changed || cell(moved, i, k) != cell(data, i, k);
    }
  }
  data = std::move(moved);
  names = std::move(movednames);
}

int referenceseriate(TarrayDD& data, int M, int N, bool columns, std::vector<int>& rows, std::vector<int>& cols) {
  int level = 0;
  bool changed = true;
  while (changed && level < 50) {
    changed = false;
    referencesort(data, M, N, false, rows, changed);
    if (columns) referencesort(data, M, N, true, cols, changed);
    ++level;
  }
  return level;
}

// Random tables whose rows are copies of a few kinds (so that equal rows tie, and other rows tie
// now and then, some orders cycling to the pass limit), with empty rows, negative values and
// fractions: the same passes, cells and orders as the cells moved pass by pass.
TEST(seriate, sameasmovingthecells) {
  secondrandomseed(11);
  int limited = 0, settled = 0;
  for (int round = 0; round < 80; ++round) {
    const int N = 4 + secondrandomint(16), kinds = 2 + secondrandomint(10), M = kinds + secondrandomint(30);
    const bool columns = round % 2 == 1;
    TarrayDD kind(kinds + 1, N + 1, 0.0);
    for (int k = 2; k <= kinds; ++k)  // kind 1 is the empty row
      for (int j = 1; j <= N; ++j) {
        const int v = secondrandomint(20);
        kind[k][j] = v < 12 ? 0.0 : v == 12 ? -1.0 : v == 13 ? 0.5 : v - 13;
      }
    TarrayDD a(M + 1, N + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
      const int k = 1 + secondrandomint(kinds);
      for (int j = 1; j <= N; ++j)
        a[i][j] = kind[k][j];
    }
    TarrayDD b = a;
    std::vector<int> rows(static_cast<std::size_t>(M) + 1), cols(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i <= M; ++i)
      rows[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j <= N; ++j)
      cols[static_cast<std::size_t>(j)] = j;
    std::vector<int> refrows(rows), refcols(cols);
    const int level = seriate(a, M, N, columns, &rows, &cols);
    const int reflevel = referenceseriate(b, M, N, columns, refrows, refcols);
    if (reflevel == 50) ++limited;
    else if (reflevel > 1) ++settled;
    ASSERT_EQ(level, reflevel) << round;
    EXPECT_EQ(rows, refrows) << round;
    EXPECT_EQ(cols, refcols) << round;
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        ASSERT_EQ(a[i][j], b[i][j]) << round << " " << i << " " << j;
  }
  EXPECT_GT(limited, 0);
  EXPECT_GT(settled, 10);
}

// The Monte Carlo rounds as the cells moved in them, from the same seed.
TEST(seriationmontecarlo, sameasmovingthecells) {
  TarrayDD a(31, 9, 0.0);
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 8; ++j)
      a[i][j] = ((i * 7 + j * 3) % 5 < 2) ? 1 : 0;
  secondrandomseed(3);
  const seriationtest t = seriationmontecarlo(a, 30, 8, 0.9);
  secondrandomseed(3);
  TarrayD crit(31, 0.0);
  std::vector<int> rows(31), cols(9);
  for (int r = 1; r <= 30; ++r) {
    shufflerows(a, 30, 8);
    referenceseriate(a, 30, 8, false, rows, cols);
    crit[r] = seriationcriterion(a, 30, 8);
  }
  EXPECT_EQ(t.mean, mean(crit));
  EXPECT_EQ(t.stdev, stdev(crit));
}

}  // namespace test_seriation
