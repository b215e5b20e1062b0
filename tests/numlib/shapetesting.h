// Reading landmark fixtures and comparing fitted configurations with a published fit, for the tests
// of the Procrustes fits and of the windows that write them. No Qt: the numeric tests use it too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/arrays.h"
#include "numlib/svd.h"
#include "support/testdata.h"

namespace lumo {

using landmarkrows = std::vector<std::vector<double>>;

// The numeric lines of a tab-separated fixture, skipping a header line and "#" comments; skip
// leading fields of each line are dropped, at most take rows are read.
inline landmarkrows readrows(const std::string& file, bool header, int skip, int take = 1 << 30) {
  std::string path = LUMO_TEST_DATA;
  path += '/';
  path += file;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << file;
  landmarkrows out;
  std::string line;
  if (header) std::getline(in, line);
  while (static_cast<int>(out.size()) < take && std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    std::vector<double> v;
    for (int k = 0; std::getline(fields, field, '\t'); ++k)
      if (k >= skip) v.push_back(std::stod(field));
    out.push_back(v);
  }
  return out;
}

inline TarrayDD rowmatrix(const landmarkrows& r) {
  TarrayDD X(static_cast<std::ptrdiff_t>(r.size()) + 1, static_cast<std::ptrdiff_t>(r[0].size()) + 1);
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = 0; j < r[i].size(); ++j)
      X[i + 1][j + 1] = r[i][j];
  return X;
}

// The largest distance between the landmarks of X and of the reference after X is moved onto the
// reference by one common scale and orthogonal transformation (reflection allowed), relative to the
// reference's largest coordinate: an implementation's own choice of overall size and orientation
// does not count, any difference in the configurations' shapes or relative sizes does.
inline double aligneddifference(const TarrayDD& X, const landmarkrows& ref, int dim) {
  const int M = static_cast<int>(ref.size()), n = static_cast<int>(ref[0].size()), N = n / dim;
  TarrayDD a(dim + 1, dim + 1), v(dim + 1, dim + 1);
  TarrayD w(dim + 1);
  double xx = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 0; j < N; ++j)
      for (int r = 1; r <= dim; ++r) {
        xx += X[i][dim * j + r] * X[i][dim * j + r];
        for (int c = 1; c <= dim; ++c)
          a[r][c] += X[i][dim * j + r] * ref[i - 1][dim * j + c - 1];
      }
  std::int32_t err = 0;
  svdecompose(a, dim, dim, w, v, err, false, true);
  EXPECT_EQ(err, 0);
  double trace = 0;
  for (int k = 1; k <= dim; ++k)
    trace += w[k];
  const double scale = trace / xx;
  double largest = 0, worst = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 0; j < N; ++j)
      for (int c = 1; c <= dim; ++c) {
        // X R with R = U V^T from X^T ref = U W V^T.
        double fitted = 0;
        for (int r = 1; r <= dim; ++r) {
          double R = 0;
          for (int k = 1; k <= dim; ++k)
            R += a[r][k] * v[c][k];
          fitted += X[i][dim * j + r] * R;
        }
        const double target = ref[i - 1][dim * j + c - 1];
        largest = std::max(largest, std::fabs(target));
        worst = std::max(worst, std::fabs(scale * fitted - target));
      }
  return worst / largest;
}

// The root of the summed squared differences between row i and the mean of the rows.
inline double fromthemean(const TarrayDD& X, int M, int n, int i) {
  double ss = 0;
  for (int c = 1; c <= n; ++c) {
    double mean = 0;
    for (int h = 1; h <= M; ++h)
      mean += X[h][c] / M;
    ss += (X[i][c] - mean) * (X[i][c] - mean);
  }
  return std::sqrt(ss);
}

}  // namespace lumo
