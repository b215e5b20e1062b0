#include "numlib/seriation.h"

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

bool seriationpass(TarrayDD& data, int M, int N, bool columns, std::vector<int>* roworder,
                   std::vector<int>* colorder) {
  bool changed = false;
  TarrayD score(M + 1, 0.0);
  for (int i = 1; i <= M; ++i) {
    double sum = 0;
    int count = 0;
    for (int j = 1; j <= N; ++j)
      if (data[i][j] > 0) {
        sum += j;
        ++count;
      }
    score[i] = count > 0 ? sum / count : nopresence;
  }
  const std::vector<int> rows = sortedorder(score, M);
  TarrayDD moved(M + 1, N + 1, 0.0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      moved[i][j] = data[rows[static_cast<std::size_t>(i)]][j];
      changed = changed || moved[i][j] != data[i][j];
    }
  data = std::move(moved);
  follow(roworder, rows);

  if (columns) {
    TarrayD cscore(N + 1, 0.0);
    for (int j = 1; j <= N; ++j) {
      double sum = 0;
      int count = 0;
      for (int i = 1; i <= M; ++i)
        if (data[i][j] > 0) {
          sum += i;
          ++count;
        }
      cscore[j] = count > 0 ? sum / count : nopresence;
    }
    const std::vector<int> cols = sortedorder(cscore, N);
    TarrayDD cmoved(M + 1, N + 1, 0.0);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) {
        cmoved[i][j] = data[i][cols[static_cast<std::size_t>(j)]];
        changed = changed || cmoved[i][j] != data[i][j];
      }
    data = std::move(cmoved);
    follow(colorder, cols);
  }
  return changed;
}

int seriate(TarrayDD& data, int M, int N, bool columns, std::vector<int>* roworder, std::vector<int>* colorder,
            int maxpasses) {
  int level = 0;
  bool changed = true;
  while (changed && level < maxpasses) {
    changed = seriationpass(data, M, N, columns, roworder, colorder);
    ++level;
  }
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

seriationtest seriationmontecarlo(TarrayDD data, int M, int N, double observed, int rounds) {
  TarrayD crit(rounds + 1, 0.0);
  for (int r = 1; r <= rounds; ++r) {
    shufflerows(data, M, N);
    seriate(data, M, N, false);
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
