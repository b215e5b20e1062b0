#include "numlib/seriation.h"

#include <algorithm>
#include <cmath>

#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

constexpr double nopresence = 1e10;

// The order that sorts score[1..n] ascending, by the program's pair sort so that ties fall as it
// leaves them.
std::vector<int> sortedorder(TarrayD& score, int n) {
  TarrayD index(n + 1, 0.0);
  for (int i = 1; i <= n; ++i)
    index[i] = i;
  sortpair(n, score, index);
  std::vector<int> order(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i)
    order[static_cast<std::size_t>(i)] = static_cast<int>(index[i]);
  return order;
}

void follow(std::vector<int>* names, const std::vector<int>& order) {
  if (!names) return;
  std::vector<int> moved(*names);
  for (std::size_t i = 1; i < order.size(); ++i)
    moved[i] = (*names)[static_cast<std::size_t>(order[i])];
  *names = std::move(moved);
}

}  // namespace

// The passes move whole rows and columns, so that the matrix is the selection's with its rows and
// columns permuted: the passes keep only the two permutations and the presences, and the cells are
// moved once at the end. A row's score needs only the positions of its presences; whether a step
// changed a cell needs only whether a row (or column) now stands where one of other values stood,
// which the classes of equal rows (and of equal columns) tell.
int seriate(TarrayDD& data, int M, int N, bool columns, std::vector<int>* roworder, std::vector<int>* colorder,
            int maxpasses, const std::function<void()>& step) {
  const std::size_t m = static_cast<std::size_t>(M), n = static_cast<std::size_t>(N);
  // The presences of each row (by column) and of each column (by row), of the matrix as given.
  std::vector<std::int64_t> rowstart(m + 2, 0), colstart(n + 2, 0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (data[i][j] > 0) {
        ++rowstart[static_cast<std::size_t>(i) + 1];
        ++colstart[static_cast<std::size_t>(j) + 1];
      }
  for (std::size_t i = 1; i <= m; ++i)
    rowstart[i + 1] += rowstart[i];
  for (std::size_t j = 1; j <= n; ++j)
    colstart[j + 1] += colstart[j];
  std::vector<int> rowcols(static_cast<std::size_t>(rowstart[m + 1])), colrows(rowcols.size());
  {
    std::vector<std::int64_t> fill(colstart);
    std::int64_t k = 0;
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        if (data[i][j] > 0) {
          rowcols[static_cast<std::size_t>(k++)] = j;
          colrows[static_cast<std::size_t>(fill[static_cast<std::size_t>(j)]++)] = i;
        }
  }
  // Classes of rows of equal cells, and of columns of equal cells (as != compares them).
  auto classes = [](int count, auto less) {
    std::vector<int> order(static_cast<std::size_t>(count)), cls(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i)
      order[static_cast<std::size_t>(i)] = i + 1;
    std::stable_sort(order.begin(), order.end(), less);
    int c = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k == 0 || less(order[k - 1], order[k])) ++c;
      cls[static_cast<std::size_t>(order[k])] = c;
    }
    return cls;
  };
  const std::vector<int> rowclass = classes(M, [&data, N](int a, int b) {
    for (int j = 1; j <= N; ++j) {
      if (data[a][j] < data[b][j]) return true;
      if (data[b][j] < data[a][j]) return false;
    }
    return false;
  });
  std::vector<int> colclass;
  if (columns)
    colclass = classes(N, [&data, M](int a, int b) {
      for (int i = 1; i <= M; ++i) {
        if (data[i][a] < data[i][b]) return true;
        if (data[i][b] < data[i][a]) return false;
      }
      return false;
    });

  // rows[i]: the given row now at position i; rowpos its inverse; likewise for the columns.
  std::vector<int> rows(m + 1), rowpos(m + 1), cols(n + 1), colpos(n + 1);
  for (int i = 0; i <= M; ++i)
    rows[static_cast<std::size_t>(i)] = rowpos[static_cast<std::size_t>(i)] = i;
  for (int j = 0; j <= N; ++j)
    cols[static_cast<std::size_t>(j)] = colpos[static_cast<std::size_t>(j)] = j;
  // Sorts the items at positions 1..count on their scores (sums of whole positions, exact in a
  // double whatever their order) and moves them; true when an item of another class took a place.
  // An item's score changes only when the other items move: with fixed, they are made once.
  auto sortstep = [](int count, std::vector<int>& items, std::vector<int>& pos, const std::vector<int>& cls,
                     const std::vector<std::int64_t>& start, const std::vector<int>& members,
                     const std::vector<int>& otherpos, std::vector<double>& itemscore, bool fixed) {
    if (!fixed || itemscore.empty()) {
      itemscore.assign(static_cast<std::size_t>(count) + 1, 0.0);
      for (int item = 1; item <= count; ++item) {
        const std::int64_t first = start[static_cast<std::size_t>(item)],
                           last = start[static_cast<std::size_t>(item) + 1];
        double sum = 0;
        for (std::int64_t k = first; k < last; ++k)
          sum += otherpos[static_cast<std::size_t>(members[static_cast<std::size_t>(k)])];
        itemscore[static_cast<std::size_t>(item)] = last > first ? sum / static_cast<double>(last - first) : nopresence;
      }
    }
    TarrayD score(count + 1, 0.0);
    for (int i = 1; i <= count; ++i)
      score[i] = itemscore[static_cast<std::size_t>(items[static_cast<std::size_t>(i)])];
    const std::vector<int> order = sortedorder(score, count);
    std::vector<int> moved(items.size());
    bool changed = false;
    for (int i = 1; i <= count; ++i) {
      moved[static_cast<std::size_t>(i)] = items[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
      changed = changed || cls[static_cast<std::size_t>(moved[static_cast<std::size_t>(i)])] !=
                               cls[static_cast<std::size_t>(items[static_cast<std::size_t>(i)])];
    }
    items.swap(moved);
    for (int i = 1; i <= count; ++i)
      pos[static_cast<std::size_t>(items[static_cast<std::size_t>(i)])] = i;
    return changed;
  };

  int level = 0;
  bool changed = true;
  std::vector<double> rowscore, colscore;
  while (changed && level < maxpasses) {
    if (step) step();
    changed = sortstep(M, rows, rowpos, rowclass, rowstart, rowcols, colpos, rowscore, !columns);
    if (columns) changed = sortstep(N, cols, colpos, colclass, colstart, colrows, rowpos, colscore, false) || changed;
    ++level;
  }

  TarrayDD moved(M + 1, N + 1, 0.0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      moved[i][j] = data[rows[static_cast<std::size_t>(i)]][cols[static_cast<std::size_t>(j)]];
  data = std::move(moved);
  follow(roworder, rows);
  if (columns) follow(colorder, cols);
  return level;
}

double seriationcriterion(const TarrayDD& data, int M, int N) {
  double range = 0, holes = 0;
  for (int i = 1; i <= M; ++i) {
    int first = 0, last = 0;
    for (int j = 1; j <= N; ++j)
      if (data[i][j] > 0) {
        if (first == 0) first = j;
        last = j;
      }
    if (first == 0) continue;
    range += last - first + 1;
    for (int j = first; j <= last; ++j)
      if (data[i][j] <= 0) holes += 1;
  }
  return range == 0 ? 0 : 1 - holes / range;
}

void shufflerows(TarrayDD& data, int M, int N) {
  if (N < 2) return;  // no two distinct cells to swap
  for (int i = 1; i <= M; ++i)
    for (int k = 1; k <= N; ++k) {
      int a = 0, b = 0;
      do {
        a = secondrandomint(N);
        b = secondrandomint(N);
      } while (a == b);
      std::swap(data[i][a + 1], data[i][b + 1]);
    }
}

seriationtest seriationmontecarlo(TarrayDD data, int M, int N, double observed, int rounds,
                                  const std::function<void(double done, double total)>& step) {
  TarrayD crit(rounds + 1, 0.0);
  for (int r = 1; r <= rounds; ++r) {
    if (step) step(r - 1, rounds);
    shufflerows(data, M, N);
    seriate(data, M, N, false, nullptr, nullptr, 50, [&] {
      if (step) step(r - 1, rounds);
    });
    crit[r] = seriationcriterion(data, M, N);
  }
  seriationtest t;
  t.mean = mean(crit);
  t.stdev = stdev(crit);
  t.z = t.stdev == 0 ? 0 : (t.mean - observed) / t.stdev;
  t.p = erfc(std::fabs(t.z) / std::sqrt(2.0));
  return t;
}

}  // namespace lumo
