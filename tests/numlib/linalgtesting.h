// Helpers shared by the linear-algebra tests: one-based matrices from literals, and recorders for
// the numeric library's messages and event-loop calls.
#pragma once

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "onebased.h"
#include "numlib/eventloop.h"
#include "numlib/numlibmessage.h"

namespace lumo::test {

// Rows of values become a[1..rows][1..cols].
inline TarrayDD matrix(std::initializer_list<std::initializer_list<double>> rows) {
  int m = int(rows.size()), n = m ? int(rows.begin()->size()) : 0;
  TarrayDD a(m + 1, n + 1);
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (double x : row)
      a[i][j++] = x;
    i++;
  }
  return a;
}

// Elements drawn uniformly from [-1, 1): a general m x n matrix, or a symmetric n x n one.
inline TarrayDD randommatrix(int m, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  TarrayDD a(m + 1, n + 1);
  for (int i = 1; i <= m; i++)
    for (int j = 1; j <= n; j++)
      a[i][j] = u(gen);
  return a;
}

inline TarrayDD randomsymmetric(int n, unsigned seed) {
  TarrayDD a = randommatrix(n, n, seed);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j < i; j++)
      a[i][j] = a[j][i];
  return a;
}

// Messages of the numeric library while the object lives.
struct messagerecorder {
  std::vector<std::string> texts;
  messagerecorder() {
    setmessagehook([this](messagekind, const std::string& text) { texts.push_back(text); });
  }
  ~messagerecorder() { setmessagehook(nullptr); }
};

// Counts the event-loop calls while the object lives.
struct yieldcounter {
  static inline int calls = 0;
  yieldcounter() {
    calls = 0;
    setprocessmessageshook([] { calls++; });
  }
  ~yieldcounter() { setprocessmessageshook(nullptr); }
};

}  // namespace lumo::test
